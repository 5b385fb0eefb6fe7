// The resources the electro effects share.
#include "effects/electro/electro_resources.h"

#include <GL/glext.h>

#include <cstdio>

#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "programs/program_body.h"
#include "programs/program_slots.h"
#include "programs/program_text.h"

namespace zarvo::effects::electro {

namespace {

struct Resources {
  content::TextureEntry maps[2];  // by ColourMap
  GLuint glow = 0;
};
Resources g_resources;

constexpr const char* kMapPaths[2] = {"Demo/Kolorki.JPG", "Demo/Kolorki2.JPG"};

// A name recorded here that the one owner no longer holds (everything was released at the end
// of a run) has to be made again.
bool exists(core::gl_names::Kind kind, GLuint name) {
  return name != 0 && core::gl_names::owns(kind, name);
}

void set_anisotropy(GLenum target, const content::TextureSettings& settings) {
  if (settings.anisotropy != 0) {
    glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(settings.anisotropy));
  }
}

}  // namespace

GLuint colour_map(ColourMap which, const content::TextureSettings& settings) {
  content::TextureEntry& map = g_resources.maps[static_cast<int>(which)];
  if (!map.textures.empty() && exists(core::gl_names::TEXTURE, map.textures[0])) {
    return map.textures[0];
  }
  map = content::TextureEntry{};  // a still image: start 0, end 1, no digits
  std::snprintf(map.prefix, sizeof map.prefix, "%s", kMapPaths[static_cast<int>(which)]);
  content::texture_load(map, settings);
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, map.textures[0]);
  if (which == ColourMap::surface) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  set_anisotropy(GL_TEXTURE_2D, settings);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return map.textures[0];
}

// glow = colour x (1 - |s - turb t|^local0), squared, with turb = texel x local3 + local2 and
// t = saturate(local1 - t^2) over the glow coordinates (s, t); alpha = |glow|^2 + 0.35^2; the
// output is glow and alpha squared once more.
std::string glow_program_text(bool grey) {
  using namespace programs;  // the GPU slots
  ProgramBody p;
  p.add("TEMP glow, turb, y, t, mid, color;\n");
  p.addf("TEX\t\tcolor, fragment.texcoord[%d], texture[%d], 2D;\n", kElectroSetColour,
         kElectroUnitColour);
  if (grey) p.add("MOV\t\tcolor,color.r;\n");
  p.addf("TEX\t\tturb, fragment.texcoord[%d], texture[%d], 3D;\n", kElectroSetTurbulence,
         kElectroUnitTurbulence);
  p.addf("MAD\t\tturb.x, turb.x, program.local[%d], program.local[%d];\n",
         kElectroLocalTurbulenceScale, kElectroLocalTurbulenceOffset);
  p.addf("MAD_SAT\tt.x, fragment.texcoord[%d].y, -fragment.texcoord[%d].y, program.local[%d];\n",
         kElectroSetGlow, kElectroSetGlow, kElectroLocalWidth);
  p.addf("MAD\t\ty, turb.x, -t.x, fragment.texcoord[%d].x;\n", kElectroSetGlow);
  p.add("ABS\t\ty, y;\n");
  p.addf("POW\t\tglow.x, y.x, program.local[%d].x;\n", kElectroLocalExponent);
  p.add("MAD\t\tglow, -glow.x, color, color;\n");
  p.add("MUL\t\tglow, glow, glow;\n");
  p.add("MOV\t\tglow.a,0.35;\n");
  p.add("DP4\t\tglow.a,glow,glow;\n");
  p.add("MUL\t\tresult.color, glow, glow;\n");
  return p.take();
}

GLuint glow_program(bool grey) {
  if (exists(core::gl_names::PROGRAM, g_resources.glow)) return g_resources.glow;
  programs::program_begin(&g_resources.glow, GL_FRAGMENT_PROGRAM_ARB);
  programs::program_append(glow_program_text(grey).c_str());
  programs::program_finish(g_resources.glow, GL_FRAGMENT_PROGRAM_ARB);
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
  return g_resources.glow;
}

void electro_resources_reset() {
  for (content::TextureEntry& map : g_resources.maps) {
    for (GLuint& name : map.textures) {
      if (exists(core::gl_names::TEXTURE, name))
        core::gl_names::release(core::gl_names::TEXTURE, name);
    }
  }
  if (exists(core::gl_names::PROGRAM, g_resources.glow)) {
    core::gl_names::release(core::gl_names::PROGRAM, g_resources.glow);
  }
  g_resources = Resources{};
}

}  // namespace zarvo::effects::electro
