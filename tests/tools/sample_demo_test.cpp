// The sample demo's content as the player's readers see it: every file the script and the scenes
// name is in the archive and reads, the content covers what the sample is for, the generator
// gives the same bytes every run, and the music is a real MP3 as long as the demo.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/envelope.h"
#include "content/image.h"
#include "content/lwo_reader.h"
#include "content/mesh_geometry.h"
#include "content/scene_loader.h"
#include "content/texture.h"
#include "core/demo_context.h"
#include "data/archive.h"
#include "data/clip_script.h"
#include "data/demo_script.h"
#include "data/timeline.h"
#include "effects/binding_table.h"
#include "effects/blobs/blob_path.h"
#include "effects/blobs/light_blob.h"
#include "effects/scene_settings.h"
#include "effects/typing/timing_file.h"
#include "effects/typing/typing.h"
#include "support/archive_fixture.h"
#include "support/temp_dir.h"
#include "tools/sample/sample_demo.h"
#include "tools/sample/sample_scenes.h"
#include "tools/sample/segments.h"

namespace zarvo::tools::sample {
namespace {

namespace fs = std::filesystem;

// The sample loaded the way the player loads it, minus GL: both script passes, every scene with
// its render settings and parent links, then every object and every frame of every clip.
class SampleContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    entries_ = new std::vector<data::PackEntry>(sample_entries());
    data::archive_load_bytes(data::archive_pack(*entries_, true), "demo.dat");
    ctx_ = new core::DemoContext();
    ctx_->hooks.load_scene = [](core::DemoContext&, content::Scene& scene, const char* path) {
      effects::scene_settings_apply(scene.render, path);
      content::scene_load(scene, path);
      content::scene_resolve_parents(scene);
      scene_paths_->push_back(path);
    };
    scene_paths_ = new std::vector<std::string>();
    data::script_read_settings(data::kDemoScriptPath, *ctx_);
    data::timeline_init(*ctx_);
    data::script_load_scenes(data::kDemoScriptPath, *ctx_);
  }
  static void TearDownTestSuite() {
    data::archive_close();
    delete ctx_;
    delete entries_;
    delete scene_paths_;
  }

  static const content::Scene* scene_named(const std::string& name) {
    for (const content::Scene& s : ctx_->scenes) {
      if (name == s.name) return &s;
    }
    return nullptr;
  }

  static std::vector<data::PackEntry>* entries_;
  static core::DemoContext* ctx_;
  static std::vector<std::string>* scene_paths_;
};

std::vector<data::PackEntry>* SampleContent::entries_ = nullptr;
core::DemoContext* SampleContent::ctx_ = nullptr;
std::vector<std::string>* SampleContent::scene_paths_ = nullptr;

TEST_F(SampleContent, ScriptSettingsMatchTheMusic) {
  EXPECT_EQ(ctx_->duration, sample_length_ms());
  EXPECT_EQ(ctx_->end_time, sample_length_ms());
  EXPECT_EQ(ctx_->start_time, 0);
  EXPECT_NE(ctx_->release_first, nullptr) << "no garbage_collection point";
}

// Every "play" of the script put its scene and camera on screen at its time; a name the script
// and the scene disagree on would have inserted nothing.
TEST_F(SampleContent, EveryPlayIsOnTheTimeline) {
  std::istringstream script(sample_script());
  std::string word;
  int plays = 0;
  std::set<std::string> scenes_played;
  while (script >> word) {
    if (word != "play") continue;
    std::string kind, scene, camera, w1, t1;
    script >> kind >> scene >> camera >> w1 >> t1;
    int m = 0, s = 0, ms = 0;
    ASSERT_EQ(std::sscanf(t1.c_str(), "%d:%d:%d", &m, &s, &ms), 3) << t1;
    const int32_t at = m * 60000 + s * 1000 + ms;
    const core::TimelineEntry* e = data::timeline_entry_at(*ctx_, at + 1);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->scene, nullptr) << "nothing on screen at " << t1;
    EXPECT_EQ(std::string(e->scene->name), scene) << t1;
    ASSERT_NE(e->camera, nullptr);
    EXPECT_EQ(std::string(e->camera->name), camera) << t1;
    // Cuts fall on the beat.
    EXPECT_EQ(at % 500, 0) << t1;
    scenes_played.insert(scene);
    ++plays;
  }
  EXPECT_GE(plays, 10);
  EXPECT_EQ(scenes_played.size(), scene_paths_->size()) << "a loaded scene is never played";
  // Something is on screen until the end.
  const core::TimelineEntry* last = data::timeline_entry_at(*ctx_, sample_length_ms() - 1);
  ASSERT_NE(last, nullptr);
  EXPECT_NE(last->scene, nullptr);
}

// The brief of the sample: settings rows with and without envelope files and the fallback, all
// light types, fog, a skinned item, a null with children, several cameras per scene.
TEST_F(SampleContent, ScenesCoverTheSettingsAndSceneFeatures) {
  std::set<std::string> keys;
  for (int r = 0; r < effects::kSceneSettingsRows; ++r) keys.insert(effects::scene_settings_key(r));
  int keyed = 0, fallback = 0, shadowed = 0, fogged = 0, skinned = 0, parented = 0;
  std::set<int32_t> light_types;
  for (size_t i = 0; i < scene_paths_->size(); ++i) {
    (keys.count((*scene_paths_)[i]) ? keyed : fallback) += 1;
    const content::Scene& s = ctx_->scenes[i];
    shadowed += s.render.shadow_enabled;
    fogged += s.render.fog_type != 0;
    for (int l = 0; l < s.light_count; ++l) light_types.insert(s.lights[l].type);
    for (const content::SceneItem& item : s.items) {
      skinned += item.bone_count > 0;
      parented += item.parent_kind == content::PARENT_ITEM;
    }
  }
  EXPECT_GE(keyed, 4);
  EXPECT_GE(fallback, 1);
  EXPECT_GE(shadowed, 1);
  EXPECT_GE(fogged, 1);
  EXPECT_GE(skinned, 1);
  EXPECT_GE(parented, 1);
  EXPECT_EQ(light_types, (std::set<int32_t>{0, 1, 2}));
  int multi_camera = 0;
  for (const content::Scene& s : ctx_->scenes) multi_camera += s.camera_count >= 2;
  EXPECT_GE(multi_camera, 3);
}

// Every object of every scene reads, every frame of every clip is in the archive and decodes,
// and together they use every layer channel, the opacity kinds, the four image formats and an
// animated sequence.
TEST_F(SampleContent, ObjectsAndEveryImageFrameRead) {
  std::set<std::string> objects;
  for (const content::Scene& s : ctx_->scenes) {
    for (const content::SceneItem& item : s.items) {
      if (!item.is_null) objects.insert(item.name);
    }
  }
  ASSERT_FALSE(objects.empty());
  std::set<std::string> channels;
  std::set<int> opacity_types, kinds;
  int sequences = 0, skinned_objects = 0;
  for (const std::string& path : objects) {
    SCOPED_TRACE(path);
    const std::unique_ptr<content::LwoObject> o = content::lwo_read(path.c_str());
    ASSERT_GT(o->triangle_count, 0);
    skinned_objects += o->weight_map_last >= 1;
    for (int s = 0; s < o->surface_count; ++s) {
      const content::LwoSurface& surface = o->surfaces[s];
      for (int l = 0; l < surface.layer_count; ++l) {
        const content::LwoLayer& layer = surface.layers[l];
        channels.insert(content::lwo_channel_name(layer.channel));
        opacity_types.insert(layer.opacity_type);
        EXPECT_GE(layer.image, 0) << "a layer without an image";
      }
    }
    for (int c = 0; c <= o->clip_last; ++c) {
      const content::LwoClip& clip = o->clips[c];
      content::TextureEntry entry = content::texture_entry_of_clip(clip);
      const int frames = std::max(1, clip.end - clip.start);
      sequences += frames > 1;
      for (int f = 0; f < frames; ++f) {
        const std::string frame = content::texture_frame_path(entry, f);
        SCOPED_TRACE(frame);
        data::VirtualFile file = data::vfile_open(frame.c_str(), "rb");
        const content::ImageKind kind = content::image_kind(file);
        const std::optional<content::PixelBuffer> pixels = content::image_decode(entry, file, kind);
        data::vfile_rewind(file);  // as texture loading does: objects share images
        ASSERT_TRUE(pixels.has_value());
        EXPECT_GT(entry.width, 0);
        EXPECT_EQ(pixels->size(), size_t(entry.width) * entry.height * entry.bits / 8);
        kinds.insert(kind);
      }
    }
  }
  EXPECT_EQ(channels, (std::set<std::string>{"COLR", "REFL", "SPEC", "TRAN", "TRNL", "BUMP", "DIFF",
                                             "LUMI", "GLOS", "RIND"}));
  EXPECT_EQ(opacity_types, (std::set<int>{0, 2, 3, 5, 7}));
  EXPECT_EQ(kinds, (std::set<int>{content::IMAGE_BMP, content::IMAGE_TGA, content::IMAGE_PNG,
                                  content::IMAGE_JPEG}));
  EXPECT_GE(sequences, 1);
  EXPECT_GE(skinned_objects, 1);
}

// The effect nulls of the sample: every row of the binding table is placed, a null with another
// name stays unbound, and every file a placed effect loads is there and reads as the effect reads
// it: the pictures decode, objects read, the typed login's timing file and font atlas, the light
// blobs' path scenes and the bubble paths' envelope files (one a line) read.
TEST_F(SampleContent, EffectNullsBindAndTheirFilesRead) {
  std::set<std::string> bound, unbound;
  auto decodes = [](const char* path) {
    SCOPED_TRACE(path);
    content::TextureEntry entry;
    std::snprintf(entry.prefix, sizeof entry.prefix, "%s", path);
    data::VirtualFile file = data::vfile_open(path, "rb");
    const content::ImageKind kind = content::image_kind(file);
    ASSERT_TRUE(content::image_decode(entry, file, kind).has_value());
    EXPECT_GT(entry.width, 0);
  };
  for (const content::Scene& s : ctx_->scenes) {
    for (const content::SceneItem& item : s.items) {
      if (!item.is_null) continue;
      const effects::BindingRow* row = effects::binding_row_find(item.name);
      (row != nullptr ? bound : unbound).insert(item.name);
      if (row == nullptr || row->file_name[0] == '\0') continue;
      if (row->family == &effects::kTypingFamily) {
        content::EffectInstance slot;
        effects::binding_row_apply(*row, slot);
        EXPECT_EQ(effects::timing_file_read(row->file_name, slot.param[38].as_int()).size(),
                  size_t(slot.param[38].as_int()));
        decodes(effects::kFontAtlasPath);
        continue;
      }
      if (row->family == &effects::kLightBlobFamily) {
        // A light blob's path scene, read as the blob reads it: its 210 path nulls.
        auto path = std::make_unique<effects::BlobPath>();
        EXPECT_NO_THROW(effects::blob_path_read(row->file_name, *path)) << row->file_name;
        continue;
      }
      if (std::string(row->file_name).ends_with(".lwo")) {
        EXPECT_GT(content::lwo_read(row->file_name)->triangle_count, 0) << row->file_name;
        continue;
      }
      std::istringstream names(row->file_name);
      for (std::string name; std::getline(names, name);) {
        if (!name.ends_with(".env")) {
          decodes(name.c_str());
          continue;
        }
        SCOPED_TRACE(name);
        content::Envelope e;
        content::envelope_load_file(e, name.c_str());
        EXPECT_GT(e.key_count, 1);
      }
    }
  }
  std::set<std::string> rows;
  for (const effects::BindingRow& row : effects::binding_table()) rows.insert(row.item_name);
  EXPECT_EQ(bound, rows);
  EXPECT_FALSE(unbound.empty());
}

// The solid objects are closed and their faces point out, as the player reads them. Through a
// hole a camera sees into a shape, where only back faces are, and the shape seems drawn inside
// out: the serpent's open ends did that.
TEST_F(SampleContent, SolidObjectsAreClosedAndFaceOut) {
  for (const char* path :
       {"Demo/Serpent.lwo", "Demo/Glass.lwo", "Demo/Orb.lwo", "Demo/Cube.lwo", "Demo/Knot.lwo",
        "Demo/SoftBody.lwo", "Demo/SoftBody2.lwo", "Demo/Meta.lwo", "Demo/SoftBox.lwo",
        "Demo/BubbleWhale.lwo", "Demo/BubbleDiver.lwo", "Demo/BubbleStatue.lwo"}) {
    SCOPED_TRACE(path);
    const std::unique_ptr<content::LwoObject> o = content::lwo_read(path);
    // One id per place: a lattice repeats its points along a texture seam and at a pole.
    constexpr float kNear = 1e-4f;
    std::vector<std::array<float, 3>> places;
    std::map<std::array<long, 3>, std::vector<int>> cells;
    auto place = [&](const float* p) {
      const std::array<long, 3> cell = {std::lround(p[0] / kNear), std::lround(p[1] / kNear),
                                        std::lround(p[2] / kNear)};
      for (long dx = -1; dx <= 1; ++dx) {
        for (long dy = -1; dy <= 1; ++dy) {
          for (long dz = -1; dz <= 1; ++dz) {
            const auto found = cells.find({cell[0] + dx, cell[1] + dy, cell[2] + dz});
            if (found == cells.end()) continue;
            for (int id : found->second) {
              const auto& q = places[size_t(id)];
              if (std::fabs(q[0] - p[0]) < kNear && std::fabs(q[1] - p[1]) < kNear &&
                  std::fabs(q[2] - p[2]) < kNear) {
                return id;
              }
            }
          }
        }
      }
      places.push_back({p[0], p[1], p[2]});
      cells[cell].push_back(int(places.size()) - 1);
      return int(places.size()) - 1;
    };
    std::map<std::pair<int, int>, int> edges;  // directed, as the faces run
    double volume = 0;
    for (const content::LwoTriangle& t : o->triangles) {
      const float* a = o->points[size_t(t.corners[0])].position;
      const float* b = o->points[size_t(t.corners[1])].position;
      const float* c = o->points[size_t(t.corners[2])].position;
      const int ia = place(a), ib = place(b), ic = place(c);
      if (ia == ib || ib == ic || ic == ia) continue;  // no area: a triangle at a pole
      ++edges[{ia, ib}];
      ++edges[{ib, ic}];
      ++edges[{ic, ia}];
      // Faces whose (b - a) x (c - a) points out enclose a positive volume.
      volume +=
          (double(a[0]) * (b[1] * c[2] - b[2] * c[1]) + double(a[1]) * (b[2] * c[0] - b[0] * c[2]) +
           double(a[2]) * (b[0] * c[1] - b[1] * c[0])) /
          6;
    }
    int open = 0, turned = 0;
    for (const auto& [edge, count] : edges) {
      open += edges.count({edge.second, edge.first}) == 0;
      turned += count != 1;
    }
    EXPECT_EQ(open, 0) << "edges with no face on their other side";
    EXPECT_EQ(turned, 0) << "edges that two faces run the same way: a face turned over";
    EXPECT_GT(volume, 0) << "the faces point in";
  }
}

// A soft body's particles are its first surface's vertices: each point must make exactly one,
// or the body would tear along the seam where two vertices share a point.
TEST_F(SampleContent, SoftBodiesAreWeldedMeshesOfAFewHundredPoints) {
  for (const char* path : {"Demo/SoftBody.lwo", "Demo/SoftBody2.lwo", "Demo/Meta.lwo"}) {
    SCOPED_TRACE(path);
    const std::unique_ptr<content::LwoObject> o = content::lwo_read(path);
    ASSERT_EQ(o->surface_count, 1);
    const content::ObjectGeometry g = content::object_geometry(*o, path);
    EXPECT_EQ(g.surfaces[0].vertex_count(), int32_t(o->points.size()));
    EXPECT_GE(o->points.size(), 100u);
    EXPECT_LE(o->points.size(), 1000u);
  }
}

TEST(SampleGenerator, IsDeterministicAndIsWhatTheBuildWrote) {
  const std::vector<uint8_t> first = data::archive_pack(sample_entries(), true);
  const std::vector<uint8_t> second = data::archive_pack(sample_entries(), true);
  EXPECT_EQ(first, second);
  EXPECT_EQ(test::read_file(fs::path(ZARVO_SAMPLE_DIR) / "demo.dat"), first)
      << "the build's sample is not what the generator makes now";
}

// Without the encoder the generator says to install it and writes nothing, not even the folder:
// a demo.dat without its music would be a sample that plays in silence.
TEST(SampleGenerator, WithoutLameStopsBeforeWritingAnything) {
  const test::TempDir root("zarvo_no_lame");
  fs::create_directories(root / "bin");
  const char* saved = std::getenv("PATH");
  const std::string old_path = saved != nullptr ? saved : "";
  ::setenv("PATH", (root / "bin").c_str(), 1);
  std::string message;
  try {
    sample_write(root / "out");
  } catch (const std::runtime_error& e) {
    message = e.what();
  }
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_NE(message.find("lame"), std::string::npos) << message;
  EXPECT_NE(message.find("install it"), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(root / "out"));
}

// MPEG-1 Layer III frame headers, walked from the first to the last: a real MP3 is an unbroken
// chain of them, and its length is frames * 1152 samples.
TEST(SampleMusic, IsAnUnbrokenMp3AsLongAsTheDemo) {
  const std::vector<uint8_t> mp3 = test::read_file(fs::path(ZARVO_SAMPLE_DIR) / "demo.mp3");
  ASSERT_GT(mp3.size(), 4u);
  size_t pos = 0;
  if (mp3[0] == 'I' && mp3[1] == 'D' && mp3[2] == '3') {
    pos = 10 + (size_t(mp3[6] & 0x7F) << 21 | size_t(mp3[7] & 0x7F) << 14 |
                size_t(mp3[8] & 0x7F) << 7 | size_t(mp3[9] & 0x7F));
  }
  static const int kBitrates[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                    112, 128, 160, 192, 224, 256, 320, 0};
  int frames = 0;
  while (pos + 4 <= mp3.size()) {
    const uint8_t* h = &mp3[pos];
    ASSERT_EQ(h[0], 0xFF) << "broken frame chain at byte " << pos;
    ASSERT_EQ(h[1] & 0xFE, 0xFA) << "not MPEG-1 Layer III at byte " << pos;
    const int bitrate = kBitrates[h[2] >> 4];
    ASSERT_EQ((h[2] >> 2) & 3, 0) << "not 44.1 kHz";
    ASSERT_NE(h[3] >> 6, 3) << "mono; the soundtrack is stereo";
    ASSERT_GT(bitrate, 0);
    pos += size_t(144000 * bitrate / 44100 + ((h[2] >> 1) & 1));
    ++frames;
  }
  EXPECT_EQ(pos, mp3.size()) << "trailing bytes after the last frame";
  const double seconds = frames * 1152.0 / 44100.0;
  // The encoder's start delay and padding add a frame or two; its header frame is counted too.
  EXPECT_NEAR(seconds, sample_length_ms() / 1000.0, 0.1);
}

// The decoded music is not silence and has a beat: loudness changes from quarter beat to
// quarter beat once the drums are in.
TEST(SampleMusic, DecodesToSoundWithABeat) {
  const std::string command = "ffmpeg -loglevel error -i '" +
                              (fs::path(ZARVO_SAMPLE_DIR) / "demo.mp3").string() +
                              "' -f s16le -ac 1 -ar 8000 - 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<int16_t> samples;
  int16_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, sizeof buffer[0], std::size(buffer), pipe)) > 0) {
    samples.insert(samples.end(), buffer, buffer + n);
  }
  if (::pclose(pipe) != 0 && samples.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  ASSERT_NEAR(samples.size() / 8000.0, sample_length_ms() / 1000.0, 0.2);
  // Loudness of each 125 ms window between 10 s and 50 s.
  std::vector<double> rms;
  for (size_t start = 10 * 8000; start + 1000 <= 50 * 8000; start += 1000) {
    double sum = 0;
    for (size_t i = start; i < start + 1000; ++i) sum += double(samples[i]) * samples[i];
    rms.push_back(std::sqrt(sum / 1000));
  }
  double mean = 0;
  for (double r : rms) mean += r;
  mean /= double(rms.size());
  EXPECT_GT(mean, 1500) << "too quiet to be music";
  // Windows on the beat (every fourth, the kick) are louder than those just after them.
  double on = 0, off = 0;
  for (size_t i = 0; i + 2 < rms.size(); i += 4) {
    on += rms[i];
    off += rms[i + 2];
  }
  EXPECT_GT(on, off * 1.1);
}

}  // namespace
}  // namespace zarvo::tools::sample
