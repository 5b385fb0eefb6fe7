// The program caches: probe sequence and collisions, a full table, and the sharing rule of the
// material generators (one program per distinct text) over a generated table of setups.
#include "programs/program_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "material_test_support.h"
#include "programs/material_fragment_program.h"
#include "programs/material_vertex_program.h"

namespace zarvo::programs {
namespace {

using namespace content;
using test::setup_with;

TEST(ProgramCache, CollidingSignaturesFollowTheirStride) {
  auto cache = std::make_unique<ProgramCache>();
  const uint32_t first = 5, second = 5 + 2081, third = 5 + 2 * 2081;
  ASSERT_EQ(program_cache_start_slot(second), 5);
  EXPECT_EQ(program_cache_insert(*cache, first, "a", 11), 5);
  // Slot 5 is taken: the second goes one step of (2086 mod 97) + 1 = 50 further.
  EXPECT_EQ(program_cache_step(second), 50);
  EXPECT_EQ(program_cache_insert(*cache, second, "b", 12), 55);
  // The third's step is (4167 mod 97) + 1 = 94; with slot 99 taken too it goes on to 193.
  EXPECT_EQ(program_cache_step(third), 94);
  EXPECT_EQ(program_cache_insert(*cache, 99, "c", 13), 99);
  EXPECT_EQ(program_cache_insert(*cache, third, "d", 14), 193);
  // Wrapping past the end of the table.
  EXPECT_EQ(program_cache_insert(*cache, 2080, "e", 15), 2080);
  EXPECT_EQ(program_cache_insert(*cache, 2080 + 2081, "f", 16), (2080 + 4161 % 97 + 1) % 2081);

  const std::pair<uint32_t, GLuint> stored[] = {{first, 11}, {second, 12}, {99, 13}, {third, 14}};
  const char* texts[] = {"a", "b", "c", "d"};
  for (size_t i = 0; i < 4; ++i) {
    const ProgramCacheSlot* hit = program_cache_find(*cache, stored[i].first, texts[i]);
    ASSERT_NE(hit, nullptr) << i;
    EXPECT_EQ(hit->program, stored[i].second) << i;
  }
  EXPECT_EQ(program_cache_find(*cache, 5 + 3 * 2081, "a"), nullptr);
  EXPECT_EQ(cache->count, 6);
}

TEST(ProgramCache, EqualSignaturesWithDifferentTextsAreKeptApart) {
  auto cache = std::make_unique<ProgramCache>();
  const int a = program_cache_insert(*cache, 0, "one", 1);
  const int b = program_cache_insert(*cache, 0, "two", 2);
  EXPECT_NE(a, b);
  ASSERT_NE(program_cache_find(*cache, 0, "two"), nullptr);
  EXPECT_EQ(program_cache_find(*cache, 0, "two")->program, 2u);
  EXPECT_EQ(program_cache_find(*cache, 0, "one")->program, 1u);
  EXPECT_EQ(program_cache_find(*cache, 0, "three"), nullptr);
}

TEST(ProgramCache, AFullTableRefusesMoreAndStillAnswers) {
  auto cache = std::make_unique<ProgramCache>();
  for (uint32_t i = 0; i < kProgramCacheSlots; ++i) program_cache_insert(*cache, i * 7, "x", i + 1);
  EXPECT_EQ(cache->count, kProgramCacheSlots);
  EXPECT_THROW(program_cache_insert(*cache, 3, "y", 1), core::DemoError);
  EXPECT_EQ(program_cache_find(*cache, 3, "y"), nullptr);
  ASSERT_NE(program_cache_find(*cache, 7 * 100, "x"), nullptr);
  EXPECT_EQ(program_cache_find(*cache, 7 * 100, "x")->program, 101u);
  // No program is made for a setup the table cannot keep.
  int loads = 0;
  program_set_sink([&](GLenum, std::string_view) { ++loads; });
  EXPECT_THROW(program_cache_get(*cache, 3, "y", GL_VERTEX_PROGRAM_ARB), core::DemoError);
  program_set_sink({});
  EXPECT_EQ(loads, 0);
  program_cache_clear(*cache);
  EXPECT_EQ(cache->count, 0);
  EXPECT_EQ(program_cache_find(*cache, 7 * 100, "x"), nullptr);
}

// A table of setups that puts side by side what the signature layout alone would confuse or keep
// apart: point and spot lights at one index, trailing spot lights, eight lights, eight layers of
// every kind and op, the shadow flag with and without caustics, shadow modes, flags in unusual
// mixtures.
std::vector<MaterialSetup> sharing_table() {
  const std::vector<std::vector<int32_t>> lights = {{},
                                                    {0},
                                                    {1},
                                                    {2},
                                                    {1, 2},
                                                    {2, 1},
                                                    {0, 2, 2},
                                                    {0, 0, 0, 0, 0, 0, 0, 0},
                                                    {0, 0, 0, 0, 0, 0, 0, 1},
                                                    {1, 1, 1, 1, 1, 1, 1, 1},
                                                    {5}};
  const std::vector<std::vector<uint32_t>> layers = {
      {},
      {0},
      {LAYER_UV | LAYER_OP_MUL},
      {LAYER_UV | LAYER_OP_ADD},
      {LAYER_UV},
      {LAYER_UV | LAYER_OP_MUL, 0},
      {LAYER_UV | LAYER_REFLECTION | LAYER_OP_MUL},
      {LAYER_REFLECTION | LAYER_OP_MUL},
      {LAYER_CAUSTICS | LAYER_OP_ADD},
      {LAYER_CAUSTICS | LAYER_OP_MUL},
      {LAYER_BUMP | LAYER_UV | LAYER_OP_MUL, LAYER_UV | LAYER_OP_MUL},
      {LAYER_BUMP | LAYER_UV},
      {LAYER_SPECULAR_MAP | LAYER_UV | LAYER_OP_MUL},
      {LAYER_GLOSS_MAP | LAYER_UV | LAYER_OP_MUL},
      {LAYER_HEIGHT | LAYER_OP_MUL},
      {LAYER_HEIGHT | LAYER_OP_ADD},
      {LAYER_ALPHA | LAYER_UV | LAYER_OP_MUL},
      {LAYER_ALPHA | LAYER_UV | LAYER_OP_ADD},
      {LAYER_GLOW | LAYER_UV},
      {LAYER_ADDITIVE | LAYER_UV, LAYER_GLOW | LAYER_BUMP},
      {LAYER_UV | LAYER_OP_ADD, LAYER_UV | LAYER_OP_DIFFERENCE},
      {LAYER_UV | LAYER_OP_ADD, LAYER_UV | LAYER_OP_ADD},
      {LAYER_UV | LAYER_OP_MUL, LAYER_UV | LAYER_OP_DIFFERENCE},
      {LAYER_UV | LAYER_OP_MUL, LAYER_CAUSTICS | LAYER_OP_MUL, LAYER_REFLECTION | LAYER_OP_ADD,
       LAYER_UV | LAYER_OP_MUL, LAYER_UV | LAYER_OP_ADD, LAYER_CAUSTICS | LAYER_UV,
       LAYER_REFLECTION | LAYER_OP_MUL, LAYER_UV | LAYER_ALPHA},
      {LAYER_UV | LAYER_OP_MUL, LAYER_CAUSTICS | LAYER_OP_MUL, LAYER_REFLECTION | LAYER_OP_ADD,
       LAYER_UV | LAYER_OP_MUL, LAYER_UV | LAYER_OP_ADD, LAYER_CAUSTICS | LAYER_UV,
       LAYER_REFLECTION | LAYER_OP_MUL, LAYER_REFLECTION},
  };
  struct Scene {
    bool fog, shadow;
    uint8_t mode;
  };
  const Scene scenes[] = {{false, false, 0}, {true, false, 0}, {false, true, 1},
                          {true, true, 2},   {true, false, 2}, {false, true, 0}};
  std::vector<MaterialSetup> table;
  for (const auto& l : lights) {
    for (const auto& y : layers) {
      for (const Scene& sc : scenes) {
        for (int surface = 0; surface < 8; ++surface) {
          MaterialSetup s;
          for (int32_t t : l) s.light_types[static_cast<size_t>(s.light_count++)] = t;
          for (uint32_t f : y) s.layer_flags[static_cast<size_t>(s.layer_count++)] = f;
          s.fog = sc.fog;
          s.shadow_enabled = sc.shadow;
          s.shadow_mode = sc.mode;
          s.skinned = surface & 1;
          s.specularity = surface & 2 ? 0.5f : 0.0f;
          s.glow = surface & 4 ? 0.5f : 0.0f;
          if (!y.empty() && (y[0] & LAYER_BUMP)) s.bump_layer = 1;
          table.push_back(s);
        }
      }
    }
  }
  return table;
}

// Every setup through one cache: two setups share a name only when their texts are equal, and
// always when their signatures are equal too. Fragment signatures are taken over what the text
// depends on, so there equal texts have equal signatures and meet in the table; the vertex
// signature keeps its fixed layout, which records inputs that may leave no trace in the text
// (the shadow flag without a caustics layer), so equal vertex texts may get programs apart.
template <typename Text, typename Signature, typename Program>
void check_sharing(Text text_of, Signature signature_of, Program program_of,
                   bool signature_follows_text) {
  auto cache = std::make_unique<ProgramCache>();
  std::map<std::pair<std::string, uint32_t>, GLuint> name_of_key;
  std::map<std::string, uint32_t> signature_of_text;
  std::map<GLuint, std::string> text_of_name;
  program_set_sink([](GLenum, std::string_view) {});
  int checked = 0;
  for (const MaterialSetup& s : sharing_table()) {
    const std::string text = text_of(s);
    const uint32_t signature = signature_of(s);
    const GLuint name = program_of(*cache, s);
    auto [it, fresh] = name_of_key.emplace(std::make_pair(text, signature), name);
    if (fresh) {
      EXPECT_TRUE(text_of_name.emplace(name, text).second) << "two texts share a program:\n"
                                                           << text_of_name[name] << "\n"
                                                           << text;
      const bool first_of_text = signature_of_text.emplace(text, signature).second;
      if (signature_follows_text) {
        EXPECT_TRUE(first_of_text) << "equal texts, two signatures:\n" << text;
      }
    } else {
      EXPECT_EQ(name, it->second) << "equal texts and signatures, different programs:\n" << text;
    }
    ++checked;
  }
  program_set_sink({});
  EXPECT_EQ(cache->count, static_cast<int32_t>(name_of_key.size()));
  EXPECT_GT(checked, cache->count);  // the table does hold shared setups
}

TEST(ProgramCache, VertexProgramsAreSharedExactlyWhenTheirTextsAreEqual) {
  check_sharing(
      material_vertex_text, material_vertex_signature,
      [](ProgramCache& c, const MaterialSetup& s) { return material_vertex_program(c, s); }, false);
}

TEST(ProgramCache, FragmentProgramsAreSharedExactlyWhenTheirTextsAreEqual) {
  for (FragmentDialect d : {FragmentDialect::ARB, FragmentDialect::NV}) {
    check_sharing(
        [d](const MaterialSetup& s) { return material_fragment_text(s, d); },
        [d](const MaterialSetup& s) { return material_fragment_signature(s, d); },
        [d](ProgramCache& c, const MaterialSetup& s) { return material_fragment_program(c, s, d); },
        true);
  }
}

TEST(ProgramCache, SetupsWhoseSignaturesCollideGetTheirOwnPrograms) {
  // Eight lights overflow the light count into the first layer's bits.
  const MaterialSetup eight_points = setup_with({1, 1, 1, 1, 1, 1, 1, 1}, {});
  const MaterialSetup one_uv_layer = setup_with({}, {LAYER_UV});
  ASSERT_EQ(material_vertex_signature(eight_points), material_vertex_signature(one_uv_layer));
  const MaterialSetup eight_lights = setup_with({0, 0, 0, 0, 0, 0, 0, 0}, {});
  const MaterialSetup multiplied = setup_with({}, {LAYER_UV | LAYER_OP_MUL});
  ASSERT_EQ(material_fragment_signature(eight_lights, FragmentDialect::ARB),
            material_fragment_signature(multiplied, FragmentDialect::ARB));

  auto caches = std::make_unique<ProgramCaches>();
  program_set_sink([](GLenum, std::string_view) {});
  EXPECT_NE(material_vertex_program(caches->vertex, eight_points),
            material_vertex_program(caches->vertex, one_uv_layer));
  EXPECT_NE(material_fragment_program(caches->fragment, eight_lights, FragmentDialect::ARB),
            material_fragment_program(caches->fragment, multiplied, FragmentDialect::ARB));
  program_set_sink({});
  EXPECT_EQ(caches->vertex.count, 2);
  EXPECT_EQ(caches->fragment.count, 2);
}

TEST(ProgramCache, SameSetupInAnotherSceneSharesTheName) {
  // Two surfaces of different objects in different scenes: only the setup matters.
  auto caches = std::make_unique<ProgramCaches>();
  program_set_sink([](GLenum, std::string_view) {});
  MaterialSetup first = setup_with({0, 1}, {LAYER_UV | LAYER_OP_MUL});
  first.fog = true;
  MaterialSetup second = first;
  const GLuint vp = material_vertex_program(caches->vertex, first);
  const GLuint fp = material_fragment_program(caches->fragment, first, FragmentDialect::ARB);
  const GLuint other = material_vertex_program(caches->vertex, setup_with({1, 1}, {LAYER_UV}));
  EXPECT_EQ(material_vertex_program(caches->vertex, second), vp);
  EXPECT_EQ(material_fragment_program(caches->fragment, second, FragmentDialect::ARB), fp);
  EXPECT_NE(other, vp);
  // A spot light lights as a point light does: the same text and signature, the same program.
  MaterialSetup spot = setup_with({1, 2}, {LAYER_UV});
  EXPECT_EQ(material_vertex_program(caches->vertex, spot), other);
  // A setup whose signature is 0 is shared too.
  const MaterialSetup plain;
  ASSERT_EQ(material_vertex_signature(plain), 0u);
  EXPECT_EQ(material_vertex_program(caches->vertex, plain),
            material_vertex_program(caches->vertex, plain));
  program_set_sink({});
}

}  // namespace
}  // namespace zarvo::programs
