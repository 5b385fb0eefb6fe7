// The binding table's rows and the binding of effect slots: listed, unlisted and duplicated
// names, what a slot copies from its null, and the setup loop with its loading-bar steps.
#include "effects/binding_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/envelope.h"
#include "core/error.h"

namespace zarvo::effects {
namespace {

using content::EffectInstance;
using content::Envelope;
using content::Scene;

// Applies each row found to a fresh slot, so the slot shows what that row alone sets.
TEST(BindingTable, RowsOfThisIssueAndNamesThatMatchNone) {
  struct Case {
    const char* name;
    bool listed;
    int32_t kind;
    const char* file_name;
    int param_words = 0;  // words param[0] .. param[param_words - 1] may be set, the rest are 0
  };
  const Case cases[] = {
      {"SoftBody", true, content::EFFECT_IN_OBJECT_PASS, "Demo/SoftBody.lwo", 29},
      {"SoftSkrzynia", true, content::EFFECT_IN_OBJECT_PASS, "Demo/Meta.lwo", 29},
      {"SoftBody2", true, content::EFFECT_IN_OBJECT_PASS, "Demo/SoftBody2.lwo", 29},
      {"SoftBody3", true, content::EFFECT_IN_OBJECT_PASS, "Demo/SoftBody2.lwo", 29},
      {"SoftBody4", true, content::EFFECT_IN_OBJECT_PASS, "Demo/SoftBody2.lwo", 29},
      {"Softbody", false, 0, ""},
      {"PleaseDontDissappear", true, content::EFFECT_IN_OBJECT_PASS,
       "Demo/Please_dont_dissappear.png"},
      {"Apocalypse", true, content::EFFECT_IN_OBJECT_PASS, "Demo/Apocalypse.png"},
      {"HorizontalGaussian", true, content::EFFECT_AFTER_OVERLAYS, ""},
      // Exact, case-sensitive matches only.
      {"horizontalgaussian", false, 0, ""},
      {"HorizontalGaussian ", false, 0, ""},
      {"Apocalyps", false, 0, ""},
      {"", false, 0, ""},
      {"Herring_boids", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BindingRow* row = binding_row_find(c.name);
    // Stops the whole test on a mismatch, because the row is dereferenced below.
    ASSERT_EQ(row != nullptr, c.listed);
    if (!c.listed) continue;
    EffectInstance slot;
    binding_row_apply(*row, slot);
    EXPECT_EQ(slot.kind, c.kind);
    EXPECT_STREQ(slot.file_name, c.file_name);
    EXPECT_NE(slot.setup, nullptr);
    EXPECT_NE(slot.frame, nullptr);
    EXPECT_EQ(slot.variant, nullptr);
    // Looks at raw bits, so a word passes only if it is zero as an integer and as a float. Rows
    // that leave param_words at 0 have every word checked.
    for (int i = c.param_words; i < content::kEffectParams; ++i) EXPECT_EQ(slot.param[i].bits, 0u);
  }
  // The soft bodies differ only in their words; all five share one family.
  for (const char* name : {"SoftSkrzynia", "SoftBody2", "SoftBody3", "SoftBody4"}) {
    // Families are compared by address: rows share one only if they point to the same EffectFamily
    // object.
    EXPECT_EQ(binding_row_find(name)->family, binding_row_find("SoftBody")->family);
  }
  // The two pictures share their routines; every name has one row.
  EXPECT_EQ(binding_row_find("Apocalypse")->family,
            binding_row_find("PleaseDontDissappear")->family);
  std::set<std::string> names;
  // insert() reports false in .second for a name already in the set, so a repeated row name fails
  // here.
  for (const BindingRow& row : binding_table()) EXPECT_TRUE(names.insert(row.item_name).second);
}

TEST(BindingTable, BlobRowsCarryTheirPathScenesAndColours) {
  struct Case {
    const char* name;
    const char* file_name;
    float diffuse[4];
    float specular[4];
  };
  const Case cases[] = {
      {"LightBlob", "Demo/Kula_swiatla_powierzchnia.lws", {0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}},
      {"LightBlobSpotkanie",
       "Demo/Kula_swiatla_powierzchnia_spotkanie.lws",
       {1, 1, 1, 1},
       {1, 1, 1, 1}},
      {"Kula_przy_statku",
       "Demo/Kula_swiatla_powierzchnia_statek.lws",
       {0.7f, 0.7f, 0.7f, 0.7f},
       {1, 1, 1, 1}},
      {"MetaBalls", "", {0.1f, 0.2f, 0.2f, 1}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BindingRow* row = binding_row_find(c.name);
    ASSERT_NE(row, nullptr);
    EffectInstance slot;
    binding_row_apply(*row, slot);
    EXPECT_EQ(slot.kind, content::EFFECT_IN_OBJECT_PASS);
    EXPECT_STREQ(slot.file_name, c.file_name);
    EXPECT_EQ(slot.variant, nullptr);
    for (int i = 0; i < 4; ++i) {
      // Words 40 to 43 hold the diffuse colour and 44 to 47 the specular one. Exact comparison
      // works because the floats are stored and read back without arithmetic.
      EXPECT_EQ(slot.param[40 + i].as_float(), c.diffuse[i]) << i;
      EXPECT_EQ(slot.param[44 + i].as_float(), c.specular[i]) << i;
    }
    // The metaballs' ball count is an integer word; no other word is set.
    const bool metaballs = std::strcmp(c.name, "MetaBalls") == 0;
    // The type of the word matters: 3 stored as a float would read back here as a huge integer.
    EXPECT_EQ(slot.param[38].as_int(), metaballs ? 3 : 0);
    for (int i = 0; i < 38; ++i) EXPECT_EQ(slot.param[i].bits, 0u) << i;
  }
  // The three light blobs share one family; the metaballs have their own.
  EXPECT_EQ(binding_row_find("LightBlob")->family, binding_row_find("Kula_przy_statku")->family);
  EXPECT_NE(binding_row_find("LightBlob")->family, binding_row_find("MetaBalls")->family);
}

// Builds an envelope with one key and constant behaviour before and after it, so it gives the same
// value at whatever time a test evaluates it.
Envelope constant(float value) {
  Envelope e;
  e.keys = std::shared_ptr<content::EnvelopeKey[]>(new content::EnvelopeKey[1]);
  e.keys[0].value = value;
  e.keys[0].shape = content::SHAPE_LINEAR;
  e.key_count = 1;
  e.pre_behavior = e.post_behavior = content::BEHAVIOR_CONSTANT;
  return e;
}

// What the test families' setups and the loading bar saw, in order.
std::vector<std::string> g_events;

// A state type private to these tests; the counter shows whether a slot's state came from exactly
// one setup.
struct CountingState {
  int setups = 0;
};

// Creates the slot's state as a setup routine does, then logs scene, slot index and restart flag.
// The index comes from subtracting pointers, which is valid only because the slot lies inside
// scene.effects.
void record_setup(Scene& scene, EffectInstance& slot) {
  CountingState& state = effect_state_create<CountingState>(slot);
  ++state.setups;
  g_events.push_back(std::string("setup ") + scene.name + "/" +
                     std::to_string(&slot - scene.effects) + " restart " +
                     std::to_string(slot.restart));
}
// Does nothing, but gives the families a non-null frame routine, so a test can tell a bound slot
// from an unlisted one.
void no_frame(core::DemoContext&, EffectInstance&, int32_t) {}

// The two families differ only in kind, so a slot's kind shows which one its row named.
const EffectFamily kInPass = {content::EFFECT_IN_OBJECT_PASS, record_setup, no_frame};
const EffectFamily kAfter = {content::EFFECT_AFTER_OVERLAYS, record_setup, no_frame};
// Each entry gives a word index and a value, so the list can be sparse; words it skips, such as 4,
// must stay zero.
constexpr ParamWord kBetaParams[] = {int_word(3, -7), float_word(16, 2.5f), float_word(47, -1)};
// effects_bind takes its rows as an argument, so this small table stands in for binding_table()
// and the setups it runs are the recording ones above.
const BindingRow kTestRows[] = {
    {"Alpha", &kInPass, nullptr, "Demo/alpha.png", {}},
    {"Beta", &kAfter, nullptr, "", kBetaParams},
};

content::SceneItem item(const char* name, bool is_null, float x = 0) {
  content::SceneItem i;
  std::strncpy(i.name, name, sizeof i.name - 1);
  i.is_null = is_null;
  // Channel 0 carries x, which tells the nulls apart; channels 6 to 8 are 1 and the rest 0. The
  // binding test reads channels 0 and 6 back from the slots.
  for (int c = 0; c < 9; ++c) i.motion[c] = constant(c == 0 ? x : c >= 6 ? 1.0f : 0.0f);
  return i;
}

class EffectsBindTest : public ::testing::Test {
 protected:
  EffectsBindTest() {
    // The log is global and outlives a fixture, so events of an earlier test have to go first.
    g_events.clear();
    ctx.scenes.resize(3);
    ctx.scene_count = 3;
    const char* names[] = {"A", "B", "C"};
    for (int s = 0; s < 3; ++s) std::strcpy(ctx.scenes[size_t(s)].name, names[s]);
    // Ticks and setups write to the same log, which makes their interleaving visible. Capturing
    // this is fine because the hook lives in ctx, a member of the same fixture.
    ctx.hooks.loading_tick = [this](int32_t steps) {
      ticks += steps;
      g_events.push_back("tick");
    };
  }
  core::DemoContext ctx;
  int ticks = 0;
};

TEST_F(EffectsBindTest, EveryNullGetsASlotInItemOrderAndListedOnesTheirRow) {
  Scene& a = ctx.scenes[0];
  a.items = {item("Alpha", true, 0.5f), item("Alpha", false), item("Unlisted", true),
             item("Alpha", true, 1.5f), item("Beta", true, 0.25f)};
  // Points into the items vector, so it is set only after the list is complete; growing the vector
  // later could leave it dangling.
  a.items[4].parent = &a.items[1];
  a.items[4].parent_kind = content::PARENT_ITEM;
  ctx.scenes[1].items = {item("Demo/mesh.lwo", false)};  // no nulls: no slot
  ctx.scenes[2].items = {item("Beta", true)};
  // The stale count must be replaced, not added to: the scene ends with 4 slots, not 13.
  a.effect_count = 9;  // whatever an earlier binding left
  effects_bind(ctx, kTestRows);

  struct Expected {
    int32_t kind;
    const char* file_name;
    bool setup;
    float x;
  };
  // The mesh item named "Alpha" takes no slot; the unlisted null takes one that does nothing.
  const Expected expected[] = {
      {content::EFFECT_IN_OBJECT_PASS, "Demo/alpha.png", true, 0.5f},
      {content::EFFECT_NEVER, "", false, 0},
      {content::EFFECT_IN_OBJECT_PASS, "Demo/alpha.png", true, 1.5f},
      {content::EFFECT_AFTER_OVERLAYS, "", true, 0.25f},
  };
  // Ends the test on a wrong count, before the loop reads slots that were never bound.
  ASSERT_EQ(a.effect_count, 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const EffectInstance& slot = a.effects[i];
    EXPECT_EQ(slot.kind, expected[i].kind);
    EXPECT_STREQ(slot.file_name, expected[i].file_name);
    EXPECT_EQ(slot.setup != nullptr, expected[i].setup);
    EXPECT_EQ(slot.frame != nullptr, expected[i].setup);
    EXPECT_EQ(slot.effect_state != nullptr, expected[i].setup);
    // Slot 2 must give 1.5, from the fourth item: slots are numbered by nulls, so the mesh item
    // before it leaves no gap. The unlisted null's slot still gets its channels, here x = 0.
    EXPECT_FLOAT_EQ(content::envelope_evaluate(slot.channels[0], 3), expected[i].x);
    EXPECT_FLOAT_EQ(content::envelope_evaluate(slot.channels[6], 3), 1);
    EXPECT_EQ(slot.restart, 1);
  }
  // The slot keeps the pointer to the parent item itself, not to a slot, as that parent is a mesh
  // and has none.
  EXPECT_EQ(a.effects[3].parent, &a.items[1]);
  EXPECT_EQ(a.effects[3].parent_kind, content::PARENT_ITEM);
  EXPECT_EQ(a.effects[3].param[3].as_int(), -7);
  EXPECT_FLOAT_EQ(a.effects[3].param[16].as_float(), 2.5f);
  EXPECT_FLOAT_EQ(a.effects[3].param[47].as_float(), -1);
  // Word 4 lies between the listed words 3 and 16 and must not pick up a value from either.
  EXPECT_EQ(a.effects[3].param[4].bits, 0u);
  EXPECT_EQ(ctx.scenes[1].effect_count, 0);
  EXPECT_EQ(ctx.scenes[2].effect_count, 1);

  // Duplicated names: two slots, each with its own state from its own setup.
  EXPECT_NE(a.effects[0].effect_state, a.effects[2].effect_state);
  EXPECT_EQ(effect_state<CountingState>(a.effects[0]).setups, 1);
  EXPECT_EQ(effect_state<CountingState>(a.effects[2]).setups, 1);

  // One step per slot, the unlisted one too; restart is raised before each setup; the scene
  // without nulls adds nothing.
  const std::vector<std::string> events = {"setup A/0 restart 1",
                                           "tick",
                                           "tick",
                                           "setup A/2 restart 1",
                                           "tick",
                                           "setup A/3 restart 1",
                                           "tick",
                                           "setup C/0 restart 1",
                                           "tick"};
  // The two ticks in a row belong to slots 0 and 1 of scene A: the first follows the setup of slot
  // 0, the second is the unlisted slot, which has no setup to log.
  EXPECT_EQ(g_events, events);
  // Four slots in A and one in C, at one step each.
  EXPECT_EQ(ticks, 5);
}

TEST_F(EffectsBindTest, MoreNullsThanSlotsStopsNamingTheScene) {
  Scene& b = ctx.scenes[1];
  // Unlisted nulls are enough to fill the scene, since each takes a slot although it has no row.
  for (int i = 0; i < content::kMaxEffectSlots; ++i) b.items.push_back(item("Unlisted", true));
  effects_bind(ctx, kTestRows);
  // A scene filled exactly to the limit still binds; only the next null goes over it.
  EXPECT_EQ(b.effect_count, content::kMaxEffectSlots);
  b.items.push_back(item("Alpha", true));
  try {
    effects_bind(ctx, kTestRows);
    FAIL() << "17 nulls bound";
  } catch (const core::DemoError& e) {
    // The error carries the scene's name in its file field, and its text must mention the limit of
    // 16.
    EXPECT_EQ(e.file(), "B");
    EXPECT_NE(e.problem().find("16"), std::string::npos) << e.problem();
  }
}

// Slot states are looked up by type: asking an empty slot, or asking for a type other than the
// stored one, throws instead of returning a wrong reference.
TEST(EffectState, TheStateOfAnotherFamilyIsRefused) {
  EffectInstance slot;
  EXPECT_THROW(effect_state<CountingState>(slot), core::DemoError);
  // effect_state_create returns a reference to the stored object, so the 3 written here is what
  // the next lookup finds.
  effect_state_create<CountingState>(slot).setups = 3;
  EXPECT_EQ(effect_state<CountingState>(slot).setups, 3);
  EXPECT_THROW(effect_state<int>(slot), core::DemoError);
}

}  // namespace
}  // namespace zarvo::effects
