// Mesh building on the real offscreen Mesa context: buffers read back from the driver, display
// lists executed and their state queried, the shared tables, and the scene loader's object hooks.
#include "content/mesh_builder.h"

#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "content/image_fixtures.h"
#include "content/mesh_geometry.h"
#include "core/error.h"
#include "core/gl_ext.h"
#include "support/gl_clean_state.h"
#include "support/gl_context.h"
#include "tools/lightwave/lwo_writer.h"
#include "tools/lightwave/scene_writer.h"

namespace zarvo::content {
namespace {

namespace lw = tools::lightwave;

// Covers the longest sequence in the test objects, so it is also the number of display lists
// expected for surface "Anim".
constexpr int kSequenceFrames = 30;
// Shorter than the colour sequence on purpose of the cycling check: list 7 must bind glow texture
// 7 % 3 = 1 and list 29 must bind 29 % 3 = 2.
constexpr int kGlowFrames = 3;

// `image` counts from 1 in the order of the object's clips. The wrap values show up in the display
// list checks: 0 gives clamp to border, 1 repeat, 2 leaves the texture's modes alone and 3 gives
// clamp to edge. A `pixel_blending` of 0 gives nearest filtering, 1 gives linear filtering with
// mipmaps.
lw::LwoLayerDesc layer(const char* channel, uint32_t image, uint16_t wrap_width = 1,
                       uint16_t wrap_height = 1, uint16_t pixel_blending = 1) {
  lw::LwoLayerDesc l = lw::image_layer(channel, image, "UV");
  l.wrap_width = wrap_width;
  l.wrap_height = wrap_height;
  l.pixel_blending = pixel_blending;
  return l;
}

// Prefix, digit count and frame count have to agree with the names that archive_files() writes:
// "Demo/seq" with 2 digits and 30 frames stands for Demo/seq00.tga to Demo/seq29.tga.
lw::LwoClipDesc sequence(const char* prefix, int digits, int frames) {
  return lw::sequence_clip(prefix, ".tga", digits, frames);
}

// Two quads. Surface "Anim": a 30-frame colour sequence, a clamped still transparency layer and
// a 3-frame glow sequence. Surface "Still": colour and bump layers on the still image. Two weight
// maps make the object skinned.
lw::LwoObjectDesc animated_object() {
  lw::LwoObjectDesc desc;
  desc.tags = {"Anim", "Still"};
  for (int q = 0; q < 2; ++q) {
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
      // Points 0 to 3 lie at z = 0 and points 4 to 7 at z = 1, so a bounding box taken from one
      // surface alone would have no depth and fail the bounds check.
      desc.points.push_back({float(x), float(y), float(q)});
    }
  }
  // The number after the corners is an index into `tags`, which puts the first quad on "Anim" and
  // the second on "Still".
  desc.triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}, {{4, 5, 6}, 1}, {{4, 6, 7}, 1}};
  lw::LwoUvMapDesc uv{"UV", {}};
  for (uint32_t p = 0; p < 8; ++p) uv.entries.push_back({p, desc.points[p][0], desc.points[p][1]});
  desc.uv_maps = {uv};
  // The order of the maps matters: a bone that names "Lower" must resolve to index 1. Points
  // without an entry carry no weight, yet the whole object still counts as skinned.
  desc.weight_maps = {{"Upper", {{0, 1}, {4, 0.5f}}}, {"Lower", {{4, 0.5f}}}};
  // This order fixes both numberings: layers refer to the clips as images 1, 2 and 3, and the
  // builder enters them in the texture table as 0, 1 and 2.
  desc.clips = {sequence("Demo/seq", 2, kSequenceFrames), lw::still_clip("Demo/still.tga"),
                sequence("Demo/glow", 1, kGlowFrames)};
  lw::LwoSurfaceDesc anim;
  anim.name = "Anim";
  // The colour components differ so that the material check can tell them apart. Scaled by diffuse
  // 0.8 they give 0.4, 0.2, 0.8; scaled by specularity 0.5 they give 0.25, 0.125, 0.5.
  anim.color = {0.5f, 0.25f, 1};
  anim.diffuse = 0.8f;
  anim.specularity = 0.5f;
  anim.glossiness = 0.4f;
  // The transparency layer has different wrap modes for width and height, so swapping the two axes
  // would be noticed. It is also what makes the object count as transparent.
  anim.layers = {layer("COLR", 1), layer("TRAN", 2, 0, 3, 0), layer("LUMI", 3)};
  lw::LwoSurfaceDesc flat;
  flat.name = "Still";
  // The bump layer comes second because bump_layer counts from 1 and keeps 0 for "none"; the
  // expected value for this surface is 2.
  flat.layers = {layer("COLR", 2), layer("BUMP", 2)};
  desc.surfaces = {anim, flat};
  return desc;
}

// One triangle with a colour layer on the still image, mirrored in both axes; no weights.
lw::LwoObjectDesc still_object() {
  lw::LwoObjectDesc desc;
  desc.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  desc.triangles = {{{0, 1, 2}, 0}};
  desc.uv_maps = {{"UV", {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}}}};
  // The still image is clip 1 here but clip 2 in animated_object(), so the two objects can share a
  // texture entry only if it is matched by image name, not by clip number.
  desc.clips = {lw::still_clip("Demo/still.tga")};
  lw::LwoSurfaceDesc s;
  s.layers = {layer("COLR", 1, 2, 2)};
  desc.surfaces = {s};
  return desc;
}

std::vector<data::PackEntry> archive_files() {
  std::vector<data::PackEntry> files = {
      {"Demo/a.lwo", lw::lwo_object_bytes(animated_object())},
      {"Demo/b.lwo", lw::lwo_object_bytes(still_object())},
      {"Demo/still.tga", test::tga_file(2, 1, 1, 24, {1, 2, 3})},
  };
  // Frames are numbered from 0 and padded to two digits, as sequence("Demo/seq", 2, ...) expects.
  // The first pixel byte holds the frame number, so no two frames have the same content.
  for (int i = 0; i < kSequenceFrames; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Demo/seq%02d.tga", i);
    files.push_back({name, test::tga_file(2, 1, 1, 24, {uint8_t(i), 0, 0})});
  }
  // The number is not padded, which matches the one-digit glow clip only while there are at most
  // ten frames.
  for (int i = 0; i < kGlowFrames; ++i) {
    files.push_back(
        {"Demo/glow" + std::to_string(i) + ".tga", test::tga_file(2, 1, 1, 24, {9, 9, 9})});
  }
  return files;
}

SceneItem item_named(const char* path) {
  SceneItem item;
  std::strncpy(item.name, path, kItemNameSize - 1);
  return item;
}

// Gives each test empty object and texture tables, a context that builds into them, and the full
// archive. GoogleTest makes a new fixture per test, so table indices start at 0 every time.
class MeshBuilderGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::gl_window(), nullptr);
    test::load_archive(archive_files());
    // glGetError hands out one recorded error per call, so the loop drains whatever earlier GL
    // work left. Without it TearDown could blame this test for an older error.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Six distinct numbers let a test tell from a mesh which variant was picked: 11 and 14 are the
    // rigid vertex programs, 12 and 15 the skinned ones, 13 and 16 the fragment programs that do
    // not depend on skinning.
    ctx.programs.dof_depth_vp = 11;
    ctx.programs.dof_depth_vp_skinned = 12;
    ctx.programs.dof_depth_fp = 13;
    ctx.programs.shadow_depth_vp = 14;
    ctx.programs.shadow_depth_vp_skinned = 15;
    ctx.programs.shadow_depth_fp = 16;
    // Expected back as the maximum anisotropy of the mipmapped colour texture.
    ctx.settings.anisotropy = 4;
    ctx.texture_units = test::gl_demo_context().texture_units;
  }
  void TearDown() override {
    // The lists of a transparent surface turn blending on and leave it on, so it is switched off
    // here before other tests use the context.
    glDisable(GL_BLEND);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }

  // Declared before `ctx`, which is initialised from both tables; members are initialised in
  // declaration order.
  ObjectTable objects;
  TextureTable textures;
  MeshBuildContext ctx{objects, textures, {}, {}, 0};
};

// The bytes of a buffer object as the driver holds them.
template <typename T>
std::vector<T> buffer_contents(GLenum target, GLuint buffer) {
  gl::glBindBufferARB(target, buffer);
  GLint size = -1;
  gl::glGetBufferParameterivARB(target, GL_BUFFER_SIZE_ARB, &size);
  // The driver reports the size in bytes, so it is divided by the element size: 48 bytes read as
  // uint16_t give 24 elements.
  std::vector<T> out(size_t(size) / sizeof(T));
  gl::glGetBufferSubDataARB(target, 0, GLsizeiptrARB(out.size() * sizeof(T)), out.data());
  gl::glBindBufferARB(target, 0);
  return out;
}

// Compares the uploaded data with geometry computed a second time from the same object bytes. It
// therefore checks the upload and the bookkeeping, while the geometry itself is tested without GL.
TEST_F(MeshBuilderGl, BuffersHoldTheBuiltArraysAndTheEntryIsFilled) {
  SceneItem item = item_named("Demo/a.lwo");
  // The return value is the object's index in the table, 0 for the first one built.
  ASSERT_EQ(object_build(ctx, item), 0);

  std::unique_ptr<LwoObject> lwo =
      lwo_read_bytes(lw::lwo_object_bytes(animated_object()), "Demo/a.lwo");
  const ObjectGeometry want = object_geometry(*lwo, "Demo/a.lwo");

  ASSERT_EQ(objects.objects.size(), 1u);
  const LoadedObject& object = *objects.objects[0];
  EXPECT_EQ(object.name, "Demo/a.lwo");
  EXPECT_EQ(object.weight_map_names, (std::vector<std::string>{"Upper", "Lower"}));
  EXPECT_EQ(object.weight_map_count, 2);
  EXPECT_EQ(object.transparent, 1);
  ASSERT_EQ(object.surface_count, 2);
  // The item points at the object the table owns instead of holding a copy, and its surface
  // bindings likewise point at the table's meshes.
  EXPECT_EQ(item.object, &object);
  ASSERT_EQ(item.surface_count, 2);
  ASSERT_EQ(item.surfaces.size(), 2u);
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const SurfaceMesh& mesh = *object.surfaces[size_t(s)];
    const SurfaceGeometry& g = want.surfaces[size_t(s)];
    EXPECT_EQ(item.surfaces[size_t(s)].mesh, &mesh);
    EXPECT_EQ(mesh.vertex_stride, g.layout.stride());
    EXPECT_EQ(mesh.vertex_count, g.vertex_count());
    EXPECT_EQ(mesh.triangle_count, 2);
    EXPECT_EQ(buffer_contents<float>(GL_ARRAY_BUFFER_ARB, mesh.vertex_buffer), g.vertices);
    EXPECT_EQ(buffer_contents<uint16_t>(GL_ELEMENT_ARRAY_BUFFER_ARB, mesh.index_buffer), g.indices);
    // The skinned vertex variants, since the object has weight maps.
    EXPECT_EQ(std::vector<GLuint>({mesh.depth_vertex_program, mesh.depth_fragment_program,
                                   mesh.shadow_vertex_program, mesh.shadow_fragment_program}),
              std::vector<GLuint>({12, 13, 15, 16}));
    EXPECT_EQ(mesh.current_list, 0);
  }
  // The box spans both surfaces: the first lies at z = 0, the second at z = 1.
  EXPECT_EQ(std::vector<float>(object.bounds_min, object.bounds_min + 3),
            (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(std::vector<float>(object.bounds_max, object.bounds_max + 3),
            (std::vector<float>{1, 1, 1}));
  const SurfaceMesh& anim = *object.surfaces[0];
  EXPECT_EQ(anim.layer_count, 3);
  EXPECT_EQ(anim.shininess, 64);
  EXPECT_EQ(anim.bump_layer, 0);
  EXPECT_EQ(std::vector<uint32_t>(anim.layer_flags, anim.layer_flags + 3),
            (std::vector<uint32_t>{LAYER_UV | LAYER_OP_MUL, LAYER_ALPHA | LAYER_UV | LAYER_OP_MUL,
                                   LAYER_GLOW | LAYER_UV | LAYER_OP_MUL}));
  EXPECT_EQ(object.surfaces[1]->bump_layer, 2);
  // The clips entered the texture table in clip order.
  EXPECT_EQ(textures.count, 3);
  EXPECT_EQ(std::vector<int32_t>(anim.layer_textures, anim.layer_textures + 3),
            (std::vector<int32_t>{0, 1, 2}));

  // No buffer stays bound and every unit is back to its default, unit 0 selected.
  EXPECT_EQ(test::gl_integer(GL_ARRAY_BUFFER_BINDING_ARB), 0);
  EXPECT_EQ(test::gl_integer(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB), 0);
  EXPECT_EQ(test::gl_integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
  // Three units, one for each layer of "Anim", the surface with the most layers.
  for (int u = 0; u < 3; ++u) {
    gl::glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + u));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << u;
  }
  gl::glActiveTextureARB(GL_TEXTURE0_ARB);
}

TEST_F(MeshBuilderGl, OneDisplayListPerFrameSetsMaterialBlendingAndTextures) {
  SceneItem item = item_named("Demo/a.lwo");
  object_build(ctx, item);
  const SurfaceMesh& anim = *item.surfaces[0].mesh;
  const SurfaceMesh& flat = *item.surfaces[1].mesh;
  ASSERT_EQ(anim.display_list_count, kSequenceFrames);
  ASSERT_EQ(anim.display_lists.size(), size_t(kSequenceFrames));
  EXPECT_EQ(flat.display_list_count, 1);
  EXPECT_EQ(flat.display_lists.size(), 1u);

  const TextureEntry& seq = textures.entries[0];
  const TextureEntry& still_image = textures.entries[1];
  const TextureEntry& glow = textures.entries[2];
  ASSERT_EQ(seq.textures.size(), size_t(kSequenceFrames));
  ASSERT_EQ(glow.textures.size(), size_t(kGlowFrames));
  // Leaves the queried unit active. The checks rely on this: `parameter` and
  // glIsEnabled(GL_TEXTURE_2D) read the unit chosen by the latest call to `bound`.
  auto bound = [](int unit) {
    gl::glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
    return GLuint(test::gl_integer(GL_TEXTURE_BINDING_2D));
  };
  auto parameter = [](GLenum name) {
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
  };
  // First, middle and last frame; modulo 3 they give 0, 1 and 2, so each glow texture is expected
  // once.
  for (int f : {0, 7, kSequenceFrames - 1}) {
    SCOPED_TRACE(f);
    // The previous list left blending on, so it is cleared to prove that each list enables it by
    // itself.
    glDisable(GL_BLEND);
    glCallList(anim.display_lists[size_t(f)]);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(test::gl_integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(test::gl_integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(bound(0), seq.textures[size_t(f)]);
    EXPECT_EQ(
        std::vector<GLint>({parameter(GL_TEXTURE_WRAP_S), parameter(GL_TEXTURE_WRAP_T),
                            parameter(GL_TEXTURE_MIN_FILTER), parameter(GL_TEXTURE_MAG_FILTER),
                            parameter(GL_TEXTURE_MAX_ANISOTROPY_EXT)}),
        std::vector<GLint>({GL_REPEAT, GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 4}));
    EXPECT_EQ(bound(1), still_image.textures[0]);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(
        std::vector<GLint>({parameter(GL_TEXTURE_WRAP_S), parameter(GL_TEXTURE_WRAP_T),
                            parameter(GL_TEXTURE_MIN_FILTER), parameter(GL_TEXTURE_MAG_FILTER)}),
        std::vector<GLint>({GL_CLAMP_TO_BORDER_ARB, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST}));
    // The shorter glow sequence cycles rather than running past its three textures.
    EXPECT_EQ(bound(2), glow.textures[size_t(f % kGlowFrames)]);
    gl::glActiveTextureARB(GL_TEXTURE0_ARB);
  }
  // Material state persists after a list has run, so these queries read what the last list set.
  float diffuse[4], specular[4];
  GLint shininess = 0;
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glGetMaterialiv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_EQ(std::vector<float>(diffuse, diffuse + 4),
            (std::vector<float>{0.8f * 0.5f, 0.8f * 0.25f, 0.8f, 1}));
  EXPECT_EQ(std::vector<float>(specular, specular + 4),
            (std::vector<float>{0.25f, 0.125f, 0.5f, 1}));
  EXPECT_EQ(shininess, 64);
}

TEST_F(MeshBuilderGl, TwoObjectsNamingOneImageShareOneTextureEntry) {
  SceneItem a = item_named("Demo/a.lwo"), b = item_named("Demo/b.lwo");
  EXPECT_EQ(object_build(ctx, a), 0);
  // Index 1 shows that the second object was appended after the first.
  EXPECT_EQ(object_build(ctx, b), 1);
  EXPECT_EQ(textures.count, 3) << "the still image was entered twice";
  // Image 1 of this object resolves to entry 1, the slot that the first object filled from its own
  // second clip.
  EXPECT_EQ(b.surfaces[0].mesh->layer_textures[0], 1);
  EXPECT_EQ(b.object->transparent, 0);
  // A rigid object gets the rigid vertex variants.
  EXPECT_EQ(b.surfaces[0].mesh->depth_vertex_program, 11u);
  EXPECT_EQ(b.surfaces[0].mesh->shadow_vertex_program, 14u);
  // Mirror wrapping leaves the texture's own modes alone.
  glBindTexture(GL_TEXTURE_2D, textures.entries[1].textures[0]);
  // The two axes get different modes, neither of them mirrored, so a list that wrote any one mode
  // to both axes would be caught.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glCallList(b.surfaces[0].mesh->display_lists[0]);
  GLint wrap[2] = {};
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap[0]);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap[1]);
  EXPECT_EQ(std::vector<GLint>(wrap, wrap + 2), std::vector<GLint>({GL_CLAMP_TO_EDGE, GL_REPEAT}));
  EXPECT_EQ(object_find(objects, "Demo/b.lwo"), 1);
  EXPECT_EQ(object_find(objects, "Demo/B.lwo"), -1) << "names compare exactly";
}

TEST_F(MeshBuilderGl, RefusalsLeaveTheObjectTableUnchanged) {
  {
    // Two bump layers on different UV maps.
    lw::LwoObjectDesc desc = still_object();
    desc.uv_maps.push_back({"Other", {{0, 0, 0}}});
    // Both layers use the same image; only the UV map name changed on the next line sets them
    // apart, so that alone must cause the refusal.
    desc.surfaces[0].layers = {layer("BUMP", 1), layer("BUMP", 1)};
    desc.surfaces[0].layers[1].uv_map = "Other";
    test::load_archive({{"Demo/two.lwo", lw::lwo_object_bytes(desc)},
                        {"Demo/still.tga", test::tga_file(2, 1, 1, 24, {1, 2, 3})}});
    SceneItem item = item_named("Demo/two.lwo");
    try {
      object_build(ctx, item);
      // ADD_FAILURE does not end the test, so the table checks after the block still run.
      ADD_FAILURE() << "two bump UV maps were accepted";
    } catch (const core::DemoError& e) {
      EXPECT_EQ(e.message(), "Object Demo/two.lwo has two different BumpUV maps");
      EXPECT_EQ(e.caption(), "Error");
    }
    EXPECT_TRUE(objects.objects.empty());
    EXPECT_EQ(item.object, nullptr);
  }
  {
    test::load_archive(archive_files());
    // Fills the table to its limit with unnamed placeholders. None matches "Demo/b.lwo", so the
    // build needs a new slot and must be refused.
    for (int i = 0; i < kMaxLoadedObjects; ++i) {
      objects.objects.push_back(std::make_unique<LoadedObject>());
    }
    SceneItem item = item_named("Demo/b.lwo");
    try {
      object_build(ctx, item);
      ADD_FAILURE() << "a 257th object was accepted";
    } catch (const core::DemoError& e) {
      EXPECT_EQ(e.file(), "Demo/b.lwo");
      EXPECT_NE(e.problem().find("256"), std::string::npos) << e.problem();
    }
    EXPECT_EQ(objects.objects.size(), size_t(kMaxLoadedObjects));
  }
}

TEST_F(MeshBuilderGl, SceneLoaderSharesOneObjectBetweenItemsAndScenes) {
  lw::ItemBlock a;
  a.name = "Demo/a.lwo";
  // Copied after the name is set, so both items name the same path and differ only in the bone.
  lw::ItemBlock a_with_bone = a;
  lw::BoneBlock bone;
  bone.weight_map = "Lower";
  a_with_bone.bones = {bone};
  lw::ItemBlock b;
  b.name = "Demo/b.lwo";
  std::vector<data::PackEntry> files = archive_files();
  files.push_back(test::text_entry(
      "Demo/scene.lws", lw::scene_text(lw::scene_of({a, a_with_bone, b, lw::null_item("Null")}))));
  test::load_archive(files);

  SceneHooks hooks;
  // Both loads go through the same hooks and thus the same tables, which is what lets the second
  // scene find the objects of the first.
  object_hooks_install(hooks, ctx);
  Scene first, second;
  scene_load(first, "Demo/scene.lws", hooks);
  scene_load(second, "Demo/scene.lws", hooks);

  // Two scenes with three object items each ask for an object six times, but only two different
  // paths are involved.
  ASSERT_EQ(objects.objects.size(), 2u) << "each path is built once for all scenes";
  ASSERT_EQ(first.item_count, 4);
  for (const Scene* scene : {&first, &second}) {
    const std::vector<SceneItem>& items = scene->items;
    EXPECT_EQ(items[0].object_index, 0);
    EXPECT_EQ(items[1].object_index, 0);
    EXPECT_EQ(items[2].object_index, 1);
    EXPECT_EQ(items[0].object, objects.objects[0].get());
    EXPECT_EQ(items[1].object, objects.objects[0].get());
    EXPECT_EQ(items[2].object, objects.objects[1].get());
    // A null item names no object file, so it stays without an object and takes no slot in the
    // table.
    EXPECT_EQ(items[3].object, nullptr);
    ASSERT_EQ(items[1].surface_count, 2);
    for (size_t s = 0; s < 2; ++s) {
      EXPECT_EQ(items[1].surfaces[s].mesh, objects.objects[0]->surfaces[s].get());
    }
    ASSERT_EQ(items[1].bone_count, 1);
    EXPECT_EQ(items[1].bones[0].weight_map, 1) << "\"Lower\" is the second weight map";
  }
  // Bindings are each item's own: a program set on one does not show on the other.
  first.items[0].surfaces[0].vertex_program = 99;
  EXPECT_EQ(first.items[1].surfaces[0].vertex_program, 0u);
}

}  // namespace
}  // namespace zarvo::content
