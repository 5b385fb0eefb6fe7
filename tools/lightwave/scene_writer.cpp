// Writes LightWave scene files; runs when fixtures and sample content are made.
#include "tools/lightwave/scene_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace zarvo::tools::lightwave {
namespace {

// The format reads names as one word of at most 127 characters.
const std::string& checked_name(const std::string& name) {
  const bool one_word = !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
    // isspace is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
  });
  if (!one_word || name.size() > 127) {
    // The exception leaves through scene_text, so a bad name yields no text at all instead of a
    // partial scene.
    throw std::invalid_argument(
        "a LightWave scene name must be one word of 1 to 127 characters: \"" + name + "\"");
  }
  return name;
}

std::string hex(uint32_t v) {
  char buf[16];
  // Eight digits with leading zeros, so item_ref(2) comes out as "10000002".
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

std::string floats(const std::array<float, 3>& v) {
  return format_float(v[0]) + ' ' + format_float(v[1]) + ' ' + format_float(v[2]);
}

// N comes from the array: 9 channels for items, bones and lights, 6 for cameras. The count written
// and the blocks that follow therefore agree.
template <size_t N>
void write_channels(std::string& out, const std::array<EnvelopeBlock, N>& motion) {
  out += "NumChannels " + std::to_string(N) + '\n';
  for (size_t i = 0; i < N; ++i) {
    out += "Channel " + std::to_string(i) + '\n';
    write_envelope_block(out, motion[i]);
  }
}

// A value that may be animated: the number on the keyword's line, or "(envelope)" and the block.
void write_value(std::string& out, const char* keyword, float value,
                 const std::optional<EnvelopeBlock>& envelope) {
  out += keyword;
  // A set envelope wins and `value` is then ignored. An intensity of 1 without one gives
  // "LightIntensity 1".
  if (envelope) {
    out += " (envelope)\n";
    write_envelope_block(out, *envelope);
  } else {
    out += ' ' + format_float(value) + '\n';
  }
}

void write_bone(std::string& out, const BoneBlock& bone, uint32_t item, uint32_t index,
                int32_t version) {
  out += "AddBone";
  // From version 4 the bone's own reference follows the keyword; bone 2 of item 1 gives "AddBone
  // 40020001". In version 3 the keyword stands alone, and the newline that starts the next line
  // ends it either way.
  if (version >= 4) out += ' ' + hex(bone_ref(item, index));
  out += "\nBoneName " + checked_name(bone.name) + '\n';
  out += "ShowBone 1 -1 0.376471 0.878431 0.941176\n";
  out += "BoneActive 1\n";
  out += "BoneRestPosition " + floats(bone.rest_position) + '\n';
  out += "BoneRestDirection " + floats(bone.rest_direction) + '\n';
  out += "BoneRestLength " + format_float(bone.rest_length) + '\n';
  out += "BoneWeightMapName " + checked_name(bone.weight_map) + '\n';
  out += "BoneWeightMapOnly 1\n";
  out += "BoneNormalization 0\n";
  out += "BoneStrength 1\n";
  out += "ScaleBoneStrength 1\n";
  out += "BoneMotion\n";
  write_channels(out, bone.motion);
  out += '\n';
  // Unlike items, a bone gets this line even when its parent is 0: a root bone of item 1 writes
  // "ParentItem 10000001". These references do not depend on the version.
  out += "ParentItem " + hex(bone.parent != 0 ? bone.parent : item_ref(item)) + '\n';
  out += "IKAnchor 0\n\n";
}

void write_item(std::string& out, const ItemBlock& item, uint32_t index, int32_t version) {
  // The id brings its own trailing space, so the lines below come out right both with it and with
  // the empty string of version 3.
  const std::string id = version >= 4 ? hex(item_ref(index)) + ' ' : std::string();
  if (item.is_null) {
    out += "AddNullObject " + id + checked_name(item.name) + '\n';
  } else {
    out +=
        "LoadObjectLayer " + std::to_string(item.layer) + ' ' + id + checked_name(item.name) + '\n';
  }
  out += "ShowObject 6 3\n";
  out += "ObjectMotion\n";
  write_channels(out, item.motion);
  out += '\n';
  if (item.pivot) out += "PivotPosition " + floats(*item.pivot) + '\n';
  // 0 can mean "no parent" because a real reference has kind bits set; even item 0 is 0x10000000.
  if (item.parent != 0) out += "ParentItem " + hex(item.parent) + '\n';
  out += "IKInitialState 0\n";
  out += "SubPatchLevel 3 3\n";
  // Bones given to a null object are not written. For a mesh they are numbered from 0 in list
  // order, the number that bone_ref expects.
  if (!item.is_null) {
    uint32_t b = 0;
    for (const BoneBlock& bone : item.bones) write_bone(out, bone, index, b++, version);
  }
  out += "ShadowOptions 7\n\n";
}

void write_light(std::string& out, const LightBlock& light, uint32_t index, int32_t version) {
  out += "AddLight";
  if (version >= 4) out += ' ' + hex(light_ref(index));
  out += "\nLightName " + checked_name(light.name) + '\n';
  out += "ShowLight 1 -1 0.941176 0.376471 0.941176\n";
  out += "LightMotion\n";
  write_channels(out, light.motion);
  out += '\n';
  if (light.pivot) out += "PivotPosition " + floats(*light.pivot) + '\n';
  if (light.parent != 0) out += "ParentItem " + hex(light.parent) + '\n';
  out += "IKInitialState 0\n";
  out += "LightColor " + floats(light.color) + '\n';
  write_value(out, "LightIntensity", light.intensity, light.intensity_envelope);
  out += "AffectCaustics 1\n";
  out += "LightType " + std::to_string(light.type) + '\n';
  // The range goes with the falloff type, so setting `range` alone has no effect on the file.
  if (light.falloff_type) {
    out += "LightFalloffType " + std::to_string(*light.falloff_type) + '\n';
    out += "LightRange " + format_float(light.range) + '\n';
  }
  // Both angles are dropped for other light types, whatever they hold.
  if (light.type == 2) {
    out += "LightConeAngle " + format_float(light.cone_angle) + '\n';
    out += "LightEdgeAngle " + format_float(light.edge_angle) + '\n';
  }
  out += "ShadowType 1\n\n";
}

void write_camera(std::string& out, const CameraBlock& camera, uint32_t index, int32_t version) {
  out += "AddCamera";
  if (version >= 4) out += ' ' + hex(camera_ref(index));
  out += "\nCameraName " + checked_name(camera.name) + '\n';
  out += "ShowCamera 1 -1 0.125490 0.878431 0.125490\n";
  out += "CameraMotion\n";
  // Six channels here: a camera has no scale channels.
  write_channels(out, camera.motion);
  out += '\n';
  if (camera.parent != 0) out += "ParentItem " + hex(camera.parent) + '\n';
  out += "IKInitialState 0\n";
  write_value(out, "ZoomFactor", camera.zoom, camera.zoom_envelope);
  out += "ResolutionMultiplier 1.0\n";
  out += "FrameSize 640 480\n";
  out += "PixelAspect 1\n";
  out += "MaskPosition 0 0 640 480\n";
  out += "MotionBlur 0\n";
  out += "FieldRendering 0\n";
  // All three settings depend on the flag; distances and envelopes set without it are not written.
  if (camera.depth_of_field) {
    out += "DepthOfField " + std::to_string(camera.depth_of_field_value) + '\n';
    write_value(out, "FocalDistance", camera.focal_distance, camera.focal_distance_envelope);
    write_value(out, "LensFStop", camera.lens_fstop, camera.lens_fstop_envelope);
  }
  out += '\n';
}

}  // namespace

std::array<EnvelopeBlock, 9> still_motion() {
  std::array<EnvelopeBlock, 9> m;
  for (int i = 0; i < 9; ++i) m[size_t(i)] = constant_envelope(i >= 6 ? 1.0f : 0.0f);
  return m;
}

ItemBlock null_item(const std::string& name) {
  ItemBlock item;
  item.is_null = true;
  item.name = name;
  return item;
}

SceneFile scene_of(std::vector<ItemBlock> items) {
  SceneFile scene;
  scene.items = std::move(items);
  // Default light and camera blocks are enough here, since both have valid names and still motion.
  // The caller can still change or add to them before calling scene_text.
  scene.lights = {LightBlock{}};
  scene.cameras = {CameraBlock{}};
  return scene;
}

uint32_t item_ref(uint32_t item) {
  // The mask stops a large index from spilling into the kind bits. The light and camera forms
  // differ in the kind alone.
  return 0x10000000u | (item & 0x0fffffffu);
}
uint32_t light_ref(uint32_t light) {
  return 0x20000000u | (light & 0x0fffffffu);
}
uint32_t camera_ref(uint32_t camera) {
  return 0x30000000u | (camera & 0x0fffffffu);
}
uint32_t bone_ref(uint32_t item, uint32_t bone) {
  // Shifts bind tighter than |, so the bone number moves up before the parts are joined: item 1,
  // bone 2 gives 0x40000000 | 0x20000 | 1 = 0x40020001. Bone numbers wrap above 4095 and item
  // numbers above 65535.
  return 0x40000000u | (bone & 0xfffu) << 16 | (item & 0xffffu);
}

std::string scene_text(const SceneFile& scene) {
  std::string out = "LWSC\n" + std::to_string(scene.version) + "\n\n";
  out += "FirstFrame " + std::to_string(scene.first_frame) + '\n';
  out += "LastFrame " + std::to_string(scene.last_frame) + '\n';
  out += "FrameStep 1\n";
  out += "PreviewFirstFrame 0\n";
  // The preview range follows the scene's last frame but starts at 0, whatever first_frame is.
  out += "PreviewLastFrame " + std::to_string(scene.last_frame) + '\n';
  out += "PreviewFrameStep 1\n";
  out += "CurrentFrame 0\n";
  out += "FramesPerSecond " + std::to_string(scene.frames_per_second) + "\n\n";

  for (size_t i = 0; i < scene.items.size(); ++i) {
    // An object's number is its place in the vector, nulls included. Parent references made with
    // item_ref must use the same numbers, so inserting an item in front means renumbering them.
    write_item(out, scene.items[i], uint32_t(i), scene.version);
  }
  out += "AmbientColor 1 1 1\n";
  out += "AmbientIntensity 0.25\n\n";
  // Lights and cameras are each counted from 0 on their own; the kind bits keep equal numbers
  // apart.
  for (size_t i = 0; i < scene.lights.size(); ++i) {
    write_light(out, scene.lights[i], uint32_t(i), scene.version);
  }
  for (size_t i = 0; i < scene.cameras.size(); ++i) {
    write_camera(out, scene.cameras[i], uint32_t(i), scene.version);
  }

  // From here on the text is fixed apart from the backdrop colour and the fog settings.
  out += "SolidBackdrop 1\n";
  out += "BackdropColor " + floats(scene.backdrop) + '\n';
  out += "ZenithColor 0 0.1569 0.3137\n";
  out += "SkyColor 0.4706 0.7059 0.9412\n";
  out += "GroundColor 0.1961 0.1569 0.1176\n";
  out += "NadirColor 0.3922 0.3137 0.2353\n";
  // The fog lines are written even for type 0, so the distances, amounts and colour stay in the
  // file when fog is off.
  out += "FogType " + std::to_string(scene.fog_type) + '\n';
  out += "FogMinDistance " + format_float(scene.fog_min_distance) + '\n';
  out += "FogMaxDistance " + format_float(scene.fog_max_distance) + '\n';
  out += "FogMinAmount " + format_float(scene.fog_min_amount) + '\n';
  out += "FogMaxAmount " + format_float(scene.fog_max_amount) + '\n';
  out += "FogColor " + floats(scene.fog_color) + '\n';
  out += "BackdropFog 0\n";
  out += "DitherIntensity 1\n";
  out += "AnimatedDither 0\n\n";
  out += "RenderMode 2\n";
  out += "RayTraceEffects 0\n";
  out += "DataOverlayLabel  \n";
  out += "SaveRGB 0\n";
  out += "SaveAlpha 0\n\n";
  out += "ViewConfiguration 0\n";
  out += "DefineView 0\n";
  out += "ViewType 7\n\n";
  out += "GridNumber 40\n";
  out += "GridSize 1\n";
  out += "ShowMotionPath 1\n";
  out += "ShowFogRadius 0\n";
  out += "ShowFogEffect 0\n";
  out += "ShowSafeAreas 0\n";
  out += "ShowFieldChart 0\n\n";
  out += "CurrentObject 0\n";
  out += "CurrentLight 0\n";
  out += "CurrentCamera 0\n";
  return out;
}

}  // namespace zarvo::tools::lightwave
