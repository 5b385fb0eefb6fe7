// The per-scene settings table: which row a scene path gets and what the row writes, with the
// envelope files it names read from a real archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/envelope.h"
#include "core/error.h"
#include "data/archive.h"
#include "effects/scene_settings.h"

namespace zarvo::effects {
namespace {

// An envelope file holding one constant key.
std::vector<uint8_t> constant_envelope(float value) {
  // std::to_string writes six decimals, so 0.125f goes in as "0.125000". The values packed below
  // are short binary fractions that survive this text form exactly; a value needing more digits
  // would come back rounded. The single key sits at time 0.
  const std::string text =
      "{ Envelope\n  1\n  Key " + std::to_string(value) + " 0 3 0 0 0 0 0 0\n  Behaviors 1 1\n}\n";
  // The iterator pair copies just the characters of the text; no terminating zero ends up in the
  // file.
  return {text.begin(), text.end()};
}

// The archive is process-wide state reached through free functions, so each test loads its own in
// SetUp and closes it in TearDown, and apply() is valid only between the two.
class SceneSettingsTest : public ::testing::Test {
 protected:
  // Packs eleven files: four shadow envelopes for each of two scenes and three colour envelopes.
  // Other rows may name files that are absent here, and the tests below rely on that, so adding an
  // entry can change what they prove.
  void SetUp() override {
    std::vector<data::PackEntry> entries;
    auto add = [&entries](const std::string& path, float value) {
      entries.push_back({path, constant_envelope(value)});
    };
    // The four files of a scene share one value, and the two scenes differ: 2.5 can only come from
    // the first set, 4.0 only from the second.
    for (const char* axis : {"X", "Y", "Z", "W"}) {
      add(std::string("Demo/Shadow_scena_z_fraktalami") + axis + ".env", 2.5f);
      add(std::string("Demo/Shadow_scena_skacze") + axis + ".env", 4.0f);
    }
    // Three different values, so a result tells which of these files it was read from.
    add("Demo/Obwiednia_Desaturate.env", 0.5f);
    add("Demo/Obwiednia_Desaturate3.env", 0.25f);
    add("Demo/Obwiednia_Balance.env", 0.125f);
    const std::vector<uint8_t> archive = data::archive_pack(entries, false);
    data::archive_load_bytes(archive, "settings.dat");
  }
  void TearDown() override { data::archive_close(); }

  // Starts from default-constructed settings, so a field the row leaves alone shows its default.
  // An error about a missing file passes through to the calling test.
  content::SceneRenderSettings apply(const char* path) {
    content::SceneRenderSettings s;
    scene_settings_apply(s, path);
    return s;
  }
};

TEST_F(SceneSettingsTest, TableHasItsRowsInOrder) {
  EXPECT_STREQ(scene_settings_key(0), "Demo/Scena_z_fraktalem.lws");
  EXPECT_STREQ(scene_settings_key(kSceneSettingsRows - 1), "Demo/Login.lws");
  EXPECT_THROW(scene_settings_key(kSceneSettingsRows), std::out_of_range);
}

// These rows must load although the archive holds none of their own files; a row that began to
// name one would throw out of apply() and fail here.
TEST_F(SceneSettingsTest, RowsWithoutEnvelopeFiles) {
  const content::SceneRenderSettings napisy = apply("Demo/Napisy.lws");
  EXPECT_TRUE(napisy.color_ops.empty());  // no colour-matrix pass for this scene
  EXPECT_EQ(napisy.texture_cycle_ms, 1033);
  EXPECT_FLOAT_EQ(napisy.caustics_scale, 0.25f);
  EXPECT_EQ(napisy.glow_mode, 1);
  EXPECT_EQ(napisy.glow_downsample, 4);
  EXPECT_EQ(napisy.fog_density, 0);

  const content::SceneRenderSettings kask = apply("Demo/Kask.lws");
  EXPECT_EQ(kask.shadow_enabled, 0);  // a depth scale but no shadow map
  EXPECT_FLOAT_EQ(kask.shadow_depth_scale, 1.2f);
  EXPECT_FLOAT_EQ(kask.fog_height_offset, -0.13f);
  EXPECT_FLOAT_EQ(kask.fog_density, -0.17f);
  // The size is asserted, not just expected, because the next lines index the vector.
  ASSERT_EQ(kask.color_ops.size(), 2u);
  EXPECT_EQ(kask.color_ops[0].op, 0);
  EXPECT_FLOAT_EQ(kask.color_ops[0].values[0], 0.9f);

  const content::SceneRenderSettings perceptron = apply("Demo/Scena_perceptron1.lws");
  EXPECT_EQ(perceptron.texture_cycle_ms, 516);  // written after the fog's 775
  EXPECT_EQ(perceptron.glow_downsample, 2);

  const content::SceneRenderSettings zoom = apply("Demo/Scena_z_dziadem_twarz_reka_zblizenie.lws");
  EXPECT_FLOAT_EQ(zoom.dof_depth_scale, 0.5f);
  EXPECT_FLOAT_EQ(zoom.dof_coc, 2);
  EXPECT_EQ(zoom.dof_from_camera, 1);
}

TEST_F(SceneSettingsTest, FallbackAndGlowColour) {
  // Keys compare byte for byte: another letter case is another path.
  for (const char* path : {"demo/kask.lws", "Demo/Nowhere.lws", ""}) {
    // An unlisted path is not an error: it gets a complete set of fallback settings.
    const content::SceneRenderSettings s = apply(path);
    EXPECT_FLOAT_EQ(s.caustics_scale, 0.45f) << path;
    EXPECT_EQ(s.texture_cycle_ms, 775);
    ASSERT_EQ(s.color_ops.size(), 2u);
    EXPECT_EQ(s.color_ops[0].op, 3);
    EXPECT_FLOAT_EQ(s.color_ops[0].values[0], 1.5f);
    EXPECT_EQ(s.color_ops[1].op, 0);
    EXPECT_FLOAT_EQ(s.color_ops[1].values[2], 0.8f);
    for (float c : s.glow_color) EXPECT_EQ(c, 1.0f);
  }
  const content::SceneRenderSettings login = apply("Demo/Login.lws");
  EXPECT_EQ(login.glow_mode, 2);
  EXPECT_EQ(login.glow_downsample, 2);
  EXPECT_FLOAT_EQ(login.glow_color[0], 0.5f);
  EXPECT_FLOAT_EQ(login.glow_color[2], 0.7f);
  for (int row = 0; row < kSceneSettingsRows; ++row) {
    // Login is the one row with a tinted glow; the others must keep white.
    if (std::string(scene_settings_key(row)) == "Demo/Login.lws") continue;
    // Declared outside the try block and passed directly, not through apply(), so that what the
    // row wrote before throwing can still be checked afterwards.
    content::SceneRenderSettings s;
    try {
      scene_settings_apply(s, scene_settings_key(row));
    } catch (const core::DemoError&) {
      // Rows whose envelope files this archive lacks; their glow was set before the files.
    }
    for (float c : s.glow_color) EXPECT_EQ(c, 1.0f) << scene_settings_key(row);
  }
}

TEST_F(SceneSettingsTest, ShadowsAndEnvelopeColourOperationsReadTheirFiles) {
  const content::SceneRenderSettings s = apply("Demo/Scena_z_fraktalami.lws");
  EXPECT_EQ(s.shadow_enabled, 1);
  EXPECT_EQ(s.shadow_mode, 1);
  EXPECT_FLOAT_EQ(s.shadow_floor, 0.2f);
  EXPECT_FLOAT_EQ(s.shadow_depth_scale, 0.02f);
  // Time 1 lies past the only key, at 0, so this also expects the key's value to be held after it.
  EXPECT_FLOAT_EQ(content::envelope_evaluate(s.shadow_size, 1.0f), 2.5f);
  ASSERT_EQ(s.color_ops.size(), 3u);
  EXPECT_EQ(s.color_ops[1].op, 3);
  EXPECT_EQ(s.color_ops[1].source, 1);
  // Each component follows its own envelope.
  EXPECT_FLOAT_EQ(content::envelope_evaluate(s.color_ops[1].envelopes[0], 0), 0.5f);
  // 0.25 exists only in Obwiednia_Desaturate3.env; reading component 0's file here would give 0.5.
  EXPECT_FLOAT_EQ(content::envelope_evaluate(s.color_ops[1].envelopes[2], 0), 0.25f);
  EXPECT_EQ(s.color_ops[2].op, 1);
  EXPECT_FLOAT_EQ(content::envelope_evaluate(s.color_ops[2].envelopes[1], 3), 0.125f);

  const content::SceneRenderSettings soft = apply("Demo/Scena_z_wielorybem_skacze.lws");
  EXPECT_EQ(soft.shadow_mode, 2);
  EXPECT_FLOAT_EQ(soft.shadow_softness, 20);
  EXPECT_FLOAT_EQ(soft.shadow_floor, 0.4f);
  EXPECT_FLOAT_EQ(content::envelope_evaluate(soft.shadow_x, 0), 4.0f);
}

TEST_F(SceneSettingsTest, MissingEnvelopeFileStopsNamingIt) {
  content::SceneRenderSettings s;
  try {
    scene_settings_apply(s, "Demo/Scena_z_fraktalem.lws");
    // Reached only when the call returns without throwing.
    FAIL() << "the shadow files of this row are not in the archive";
  } catch (const core::DemoError& e) {
    // SetUp packs the similarly named fraktalami files, not these. Only the path is searched for,
    // so the rest of the message may change freely.
    EXPECT_NE(e.message().find("Demo/Shadow_scena_fraktalemX.env"), std::string::npos)
        << e.message();
  }
}

}  // namespace
}  // namespace zarvo::effects
