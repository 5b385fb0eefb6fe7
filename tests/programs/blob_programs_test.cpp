// The light blob and metaball programs: where each light's vector goes and where the fragment
// programs read it, the fixed fog and glow constants, and every text accepted by the driver.
#include "programs/blob_programs.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
#include <vector>

#include "core/gl_names.h"
#include "programs/program_text.h"
#include "support/gl_context.h"

namespace zarvo::programs {
namespace {

// Checks the generated blob and metaball programs in two ways. The first test builds texts for
// small sets of light types and searches them for pieces that must or must not occur, so it needs
// no GL context. The second hands the texts to the driver and needs a current context first. The
// vertex generators take the list of light types, but the fragment generators take only a count,
// so the two sides agree only if both number the texture coordinate sets alike.
struct Case {
  const char* name;
  std::string text;
  // Each piece is searched for on its own, so order between pieces is not checked. A piece that
  // spans a newline does pin its statements as neighbours.
  std::vector<const char*> present;
  std::vector<const char*> absent;
};

TEST(BlobPrograms, LightVectorsFogAndGlowWhereTheTextsAgreeOnThem) {
  // The position in the list is the GL light index. Types 2 and 1 give a vector from the vertex to
  // the light, while type 0 copies the light's position unchanged.
  const std::vector<int32_t> spot_point_distant = {2, 1, 0};
  const std::vector<int32_t> area_distant = {4, 0};  // a light without a vector writes nothing
  // Sets are handed out without gaps while light indices stay as they are: for {4, 0} the blob
  // program writes light 1 to set 1 and leaves set 2 alone. Blob lights start at set 1, metaball
  // lights at set 2.
  const Case cases[] = {
      {"blob vertex, three lights",
       light_blob_vertex_text(spot_point_distant),
       {"OPTION ARB_position_invariant;\n", "SUB viewVector,program.env[1],eyeVertex;\n",
        "MAD lightVector,eyeNormal,0.4,0.4;SWZ result.texcoord[0],lightVector,x,y,z,1;",
        "SUB result.texcoord[1],state.light[0].position, eyeVertex;\n",
        "SUB result.texcoord[2],state.light[1].position, eyeVertex;\n",
        "MOV result.texcoord[3],state.light[2].position;\n"},
       {"fogcoord", "result.texcoord[4]"}},
      {"blob vertex, area then distant",
       light_blob_vertex_text(area_distant),
       {"MOV result.texcoord[1],state.light[1].position;\n"},
       {"state.light[0]", "result.texcoord[2]"}},
      {"metaball vertex, no fog",
       metaball_vertex_text(spot_point_distant, false),
       {"SUB viewVector,eyeVertex,program.env[0];\n",
        "SWZ result.texcoord[0],lightVector,-x,y,z,w;",
        "SUB result.texcoord[2],state.light[0].position, eyeVertex;\n",
        "MOV result.texcoord[4],state.light[2].position;\n"},
       {"fogcoord", "density", "result.texcoord[1]"}},
      {"metaball vertex, fog",
       metaball_vertex_text(area_distant, true),
       {"SUB viewVector,eyeVertex,program.env[1];\n", "PARAM density={-0.32,0.0,-0.01,0.0};\n",
        "MUL result.fogcoord.x,viewVector.w,viewVector.z;\n",
        "MOV result.texcoord[2],state.light[1].position;\n"},
       {"program.env[6]"}},
      {"blob fragment, two lights",
       light_blob_fragment_text(2),
       {"MOV light_vector,fragment.texcoord[1];\n", "MOV light_vector,fragment.texcoord[2];\n",
        "MUL color, texel,state.lightprod[0].diffuse;\n",
        "MAD_SAT color, texel,state.lightprod[1].diffuse, color;\n",
        "MUL light.w,light.w,state.material.shininess.x;\n",
        "MAD_SAT secondary_color, texel,state.lightprod[1].specular, secondary_color;\n",
        "TEX texel, fragment.texcoord[0],texture[0],2D;\nMUL color,color,2;\n",
        "MOV color.a,0;\nPARAM glow=0.9;", "MUL texel.b,texel.b,glow.a;\n"},
       {"fragment.texcoord[3]", "MOV color,0;", "fogcoord"}},
      {"blob fragment, no lights",
       light_blob_fragment_text(0),
       {"MOV color,0;\nMOV secondary_color,0;\n"},
       {"light_vector,fragment"}},
      {"metaball fragment, one light, fog",
       metaball_fragment_text(1, true),
       {"MOV light_vector,fragment.texcoord[2];\n", "PARAM glow=1.300000;\n",
        "MUL texel.b,texel.b,glow;\nMOV color.a,texel.b;\n",
        "PARAM one={1.0,1.0,1.0,1.0};\nEX2 factor,fragment.fogcoord.x;\n",
        "MAD color.rgb,color,factor,texel;\nMOV result.color,color;\n"},
       {"TEX", "fragment.texcoord[3]"}},
      {"metaball fragment, no fog",
       metaball_fragment_text(1, false),
       {"MOV color.a,texel.b;\nMOV result.color,color;\n"},
       {"fogcoord"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A missing piece does not stop the loop, so one run reports every mismatch.
    for (const char* piece : c.present) EXPECT_NE(c.text.find(piece), std::string::npos) << piece;
    for (const char* piece : c.absent) EXPECT_EQ(c.text.find(piece), std::string::npos) << piece;
  }
}

TEST(BlobPrograms, TheDriverAcceptsEveryText) {
  // The GL calls below need a context, so a missing window ends the test here.
  ASSERT_NE(test::gl_window(), nullptr);
  // Every type used here writes a vector, so the list's size is also the number of sets the
  // fragment programs may read. Five lights take the metaball programs up to set 6.
  const std::vector<std::vector<int32_t>> light_sets = {{}, {0}, {1, 2}, {0, 1, 2, 0, 1}};
  for (const std::vector<int32_t>& lights : light_sets) {
    const int count = static_cast<int>(lights.size());
    // The blob generators take no fog argument, so their texts are simply loaded again on the
    // second pass.
    for (bool fog : {false, true}) {
      SCOPED_TRACE(testing::Message() << count << " lights, fog " << fog);
      const struct {
        GLenum target;
        std::string text;
      } programs[] = {
          {GL_VERTEX_PROGRAM_ARB, light_blob_vertex_text(lights)},
          {GL_FRAGMENT_PROGRAM_ARB, light_blob_fragment_text(count)},
          {GL_VERTEX_PROGRAM_ARB, metaball_vertex_text(lights, fog)},
          {GL_FRAGMENT_PROGRAM_ARB, metaball_fragment_text(count, fog)},
      };
      for (const auto& p : programs) {
        GLuint name = 0;
        program_begin(&name, p.target);
        program_append(p.text.c_str());
        // A refused text is reported by an exception. The check records it with the whole text and
        // carries on, so the release below still runs.
        EXPECT_NO_THROW(program_finish(name, p.target)) << p.text;
        core::gl_names::release(core::gl_names::PROGRAM, name);
      }
    }
  }
}

}  // namespace
}  // namespace zarvo::programs
