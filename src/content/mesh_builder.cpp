// Mesh building with GL: the loaded-object table, display lists with the surfaces' material and
// texture state, the buffer uploads, and the scene loader's object hooks. Load time only.
#include "content/mesh_builder.h"

#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/image_prefetch.h"
#include "content/lwo_reader.h"
#include "content/mesh_geometry.h"
#include "core/error.h"
#include "core/gl_ext.h"
#include "core/gl_names.h"

namespace zarvo::content {

namespace {

// The largest exponent glMaterial accepts; the programs read the unclamped `shininess`.
constexpr GLint kMaxMaterialShininess = 128;

// GL wrap mode by "WRAP" mode: reset (border), repeat, mirror, edge. Mirror, and anything else,
// leaves the texture's mode as it is.
constexpr GLint kWrapModes[4] = {GL_CLAMP_TO_BORDER_ARB, GL_REPEAT, 0, GL_CLAMP_TO_EDGE};

// The mode becomes part of the texture bound to the active unit, so the layer's texture must be
// bound before this call. Testing the range first keeps the table index within its four entries; a
// zero entry marks a mode that issues no GL call.
void set_wrap(GLenum axis, uint8_t mode) {
  if (mode < 4 && kWrapModes[mode] != 0) glTexParameteri(GL_TEXTURE_2D, axis, kWrapModes[mode]);
}

// The texture a layer shows in animation frame `frame`. Surfaces animate as long as their longest
// clip; shorter sequences (or an entry shared with a shorter clip of the same path) cycle.
GLuint layer_texture(const TextureTable& table, int32_t entry, int32_t frame) {
  // object_build stores -1 for a layer without a usable clip; that becomes texture 0, GL's default
  // texture.
  if (entry < 0) return 0;
  const std::vector<GLuint>& textures = table.entries[entry].textures;
  // An entry with no textures must leave here, since the modulo below would divide by zero.
  if (textures.empty()) return 0;
  // With 3 textures, frame 7 shows texture 1; a still image has one texture, so each frame shows
  // texture 0.
  return textures[size_t(frame) % textures.size()];
}

// One display list: material, then per layer its unit, blending, texture and sampling state.
void compile_frame(const MeshBuildContext& ctx, const LwoSurface& surface,
                   const SurfaceGeometry& geometry, const SurfaceMesh& mesh, int32_t frame) {
  // The material alpha is fixed at 1, so the fourth component of mesh.color does not reach GL
  // through these materials.
  const float diffuse[4] = {mesh.diffuse * mesh.color[0], mesh.diffuse * mesh.color[1],
                            mesh.diffuse * mesh.color[2], 1.0f};
  const float specular[4] = {mesh.specularity * mesh.color[0], mesh.specularity * mesh.color[1],
                             mesh.specularity * mesh.color[2], 1.0f};
  glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMateriali(GL_FRONT, GL_SHININESS, std::clamp(mesh.shininess, 0, kMaxMaterialShininess));
  for (int32_t j = 0; j < geometry.layer_count; ++j) {
    const LwoLayer& layer = surface.layers[j];
    const uint32_t flags = geometry.layer_flags[j];
    // Layer j uses texture unit j, and the last layer's unit is still the active one when the list
    // ends.
    gl::glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + j));
    glEnable(GL_TEXTURE_2D);
    if (flags & LAYER_ALPHA) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Tested after LAYER_ALPHA, so a layer with both flags blends additively. Blending is one
    // state for all units: the last layer with either flag decides it for the whole surface, and
    // the list itself does not switch it off again.
    if (flags & LAYER_ADDITIVE) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
    // A layer without an image samples the default texture rather than changing another one.
    glBindTexture(GL_TEXTURE_2D, layer_texture(ctx.textures, mesh.layer_textures[j], frame));
    set_wrap(GL_TEXTURE_WRAP_S, layer.wrap_width);
    set_wrap(GL_TEXTURE_WRAP_T, layer.wrap_height);
    // Filters, like wrap modes, are kept in the texture object and not in the unit. Layers that
    // share a texture therefore overwrite each other's choice, and the list that ran last decides.
    if (layer.pixel_blending) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    if (ctx.settings.anisotropy != 0) {
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(ctx.settings.anisotropy));
    }
  }
}

// GL copies the data, so the caller may free it after the call. The new buffer stays bound to the
// target; object_build unbinds both targets once all surfaces are uploaded.
GLuint upload(GLenum target, const void* data, size_t bytes) {
  const GLuint buffer = core::gl_names::buffer();
  gl::glBindBufferARB(target, buffer);
  gl::glBufferDataARB(target, GLsizeiptrARB(bytes), data, GL_STATIC_DRAW_ARB);
  return buffer;
}

// The item receives plain pointers while the table keeps ownership, so the object must outlive the
// item's use of it. Assigning fresh bindings first drops whatever the item held from an earlier
// object.
void bind_surfaces(LoadedObject& object, SceneItem& item) {
  item.object = &object;
  item.surface_count = object.surface_count;
  item.surfaces.assign(object.surfaces.size(), SurfaceBinding{});
  for (size_t s = 0; s < object.surfaces.size(); ++s)
    item.surfaces[s].mesh = object.surfaces[s].get();
}

}  // namespace

int32_t object_find(const ObjectTable& table, const char* path) {
  for (size_t i = 0; i < table.objects.size(); ++i) {
    if (table.objects[i]->name == path) return int32_t(i);
  }
  return -1;
}

// An index outside the table, including the -1 of a failed object_find, makes at() throw
// std::out_of_range.
void object_share(ObjectTable& table, SceneItem& item, int32_t index) {
  bind_surfaces(*table.objects.at(size_t(index)), item);
}

// The result is -1 both for an item with no object and for an unknown name; of two equal names the
// first one wins.
int32_t object_weight_map_index(const SceneItem& item, const char* name) {
  if (item.object == nullptr) return -1;
  const std::vector<std::string>& names = item.object->weight_map_names;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return int32_t(i);
  }
  return -1;
}

// Needs a current GL context. It does not look for an object already loaded from the same path;
// object_find answers that. The object joins the table only as the last step, so an exception on
// the way adds no half-built object.
int32_t object_build(MeshBuildContext& ctx, SceneItem& item) {
  // The length is bounded because a name may fill the whole array without a terminating zero.
  const std::string path(item.name, strnlen(item.name, kItemNameSize));
  if (ctx.objects.objects.size() >= size_t(kMaxLoadedObjects)) {
    throw core::DemoError(path,
                          "more than " + std::to_string(kMaxLoadedObjects) + " objects to load");
  }
  std::unique_ptr<LwoObject> lwo = lwo_read(path.c_str());
  // The pictures of the object's new textures decode on workers while its geometry is built.
  std::vector<std::string> pictures;
  // clip_last is an index, hence the inclusive test; at -1 the loop does not run.
  for (int32_t c = 0; c <= lwo->clip_last; ++c) {
    if (texture_table_find(ctx.textures, lwo->clips[c].prefix) >= 0) continue;
    for (std::string& p : texture_frame_paths(texture_entry_of_clip(lwo->clips[c]))) {
      // Clips can name the same picture, which is queued for decoding once.
      if (std::find(pictures.begin(), pictures.end(), p) == pictures.end()) {
        pictures.push_back(std::move(p));
      }
    }
  }
  // Has to stay alive until the clips are added to the texture table below, which takes its
  // address.
  ImagePrefetch ahead(pictures);
  const ObjectGeometry geometry = object_geometry(*lwo, path);

  auto object = std::make_unique<LoadedObject>();
  object->name = path;
  object->weight_map_count = uint8_t(lwo->weight_map_last + 1);
  for (int32_t w = 0; w < object->weight_map_count; ++w) {
    object->weight_map_names.emplace_back(lwo->weight_map_names[w],
                                          strnlen(lwo->weight_map_names[w], kLwoMapNameSize));
  }
  object->surface_count = lwo->surface_count;
  object->transparent = geometry.transparent;

  std::vector<int32_t> clip_entries;
  // Pushes one entry per clip in file order, so a layer's image number indexes clip_entries
  // directly. This comes before the display lists, which record the texture names.
  for (int32_t c = 0; c <= lwo->clip_last; ++c) {
    clip_entries.push_back(
        texture_table_add_clip(ctx.textures, lwo->clips[c], ctx.settings, &ahead));
  }

  const bool skinned = object->weight_map_count != 0;
  for (int32_t s = 0; s < lwo->surface_count; ++s) {
    const LwoSurface& surface = lwo->surfaces[s];
    const SurfaceGeometry& g = geometry.surfaces[size_t(s)];
    auto mesh = std::make_unique<SurfaceMesh>();
    mesh->renderer_data[4] = mesh->renderer_data[5] = 0;
    mesh->depth_vertex_program =
        skinned ? ctx.programs.dof_depth_vp_skinned : ctx.programs.dof_depth_vp;
    mesh->depth_fragment_program = ctx.programs.dof_depth_fp;
    mesh->shadow_vertex_program =
        skinned ? ctx.programs.shadow_depth_vp_skinned : ctx.programs.shadow_depth_vp;
    mesh->shadow_fragment_program = ctx.programs.shadow_depth_fp;
    std::memcpy(mesh->color, surface.color, sizeof mesh->color);
    mesh->diffuse = surface.diffuse;
    mesh->glow = surface.glow;
    mesh->specularity = surface.specularity;
    mesh->shininess = surface.shininess;
    mesh->line = surface.line;
    mesh->layer_count = g.layer_count;
    mesh->bump_layer = g.bump_layer;
    mesh->vertex_stride = g.layout.stride();
    // Starting at 1 gives a surface without images one list for its material. A still image beside
    // a 12-image sequence gives 12 lists, with the still repeated in each.
    int32_t frames = 1;
    for (int32_t j = 0; j < g.layer_count; ++j) {
      mesh->layer_flags[j] = g.layer_flags[j];
      const int32_t image = surface.layers[j].image;
      const bool has_clip = image >= 0 && image < int32_t(clip_entries.size());
      mesh->layer_textures[j] = has_clip ? clip_entries[size_t(image)] : -1;
      if (has_clip) frames = std::max(frames, lwo->clips[image].end - lwo->clips[image].start);
    }
    mesh->display_list_count = frames;
    mesh->current_list = 0;
    // GL_COMPILE records the calls without running them. compile_frame reads the colours, factors
    // and layer textures from the mesh, so they are filled in above; changing them later does not
    // alter a finished list.
    for (int32_t f = 0; f < frames; ++f) {
      const GLuint list = core::gl_names::display_list();
      glNewList(list, GL_COMPILE);
      compile_frame(ctx, surface, g, *mesh, f);
      glEndList();
      mesh->display_lists.push_back(list);
    }

    // The first three floats of a vertex are its position, and the step is the whole vertex in
    // floats.
    for (size_t v = 0; v + 3 <= g.vertices.size(); v += size_t(g.layout.floats)) {
      // The initial minimum 1 above maximum -1 marks an empty box, which the first vertex replaces
      // on all axes. The test is made once per vertex because updating X already ends the empty
      // state, before Y and Z are set. The box then grows across all surfaces.
      const bool first = object->bounds_min[0] > object->bounds_max[0];
      for (int a = 0; a < 3; ++a) {
        const float x = g.vertices[v + size_t(a)];
        object->bounds_min[a] = first ? x : std::min(object->bounds_min[a], x);
        object->bounds_max[a] = first ? x : std::max(object->bounds_max[a], x);
      }
    }
    mesh->vertex_buffer =
        upload(GL_ARRAY_BUFFER_ARB, g.vertices.data(), g.vertices.size() * sizeof(float));
    mesh->vertex_count = g.vertex_count();
    mesh->index_buffer =
        upload(GL_ELEMENT_ARRAY_BUFFER_ARB, g.indices.data(), g.indices.size() * sizeof(uint16_t));
    mesh->triangle_count = int32_t(g.indices.size() / 3);
    object->surfaces.push_back(std::move(mesh));
  }
  // Later code draws from client memory too: leave no buffer bound.
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  texture_units_reset(ctx.texture_units);

  // Must come before the move, which leaves the local pointer null. The object itself stays at the
  // same address, so the item's pointers remain valid as the table grows.
  bind_surfaces(*object, item);
  ctx.objects.objects.push_back(std::move(object));
  return int32_t(ctx.objects.objects.size()) - 1;
}

// The hooks that need the context capture it by reference, so ctx must outlive them.
void object_hooks_install(SceneHooks& hooks, MeshBuildContext& ctx) {
  hooks.find_object = [&ctx](const char* path) { return object_find(ctx.objects, path); };
  hooks.share_object = [&ctx](SceneItem& item, int32_t index) {
    object_share(ctx.objects, item, index);
  };
  hooks.object_build = [&ctx](Scene& scene, int32_t item) {
    return object_build(ctx, scene.items.at(size_t(item)));
  };
  hooks.weight_map_index = object_weight_map_index;
}

}  // namespace zarvo::content
