/*
 * Checks how a clip script turns into the clip tables of a DemoContext: between "begin" and "end",
 * load commands put textures and envelopes under aliases, and "play clip" commands turn those
 * aliases into pointers. The fixture packs script text into an in-memory archive, reads it with
 * clip_script_read and logs the hook calls, so tests can compare both the tables and the order of
 * loads. The archive has to be loaded before the script is read, and one context can serve several
 * reads.
 */
#include "data/clip_script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/error.h"
#include "data/archive.h"

namespace zarvo::data {
namespace {

// Reads clip scripts through recording hooks: a texture load records its path and marks the
// entry's width with its order; an envelope load gives the envelope one key per load so far.
class ClipScriptTest : public ::testing::Test {
 protected:
  // Textures and envelopes share one log, so their numbers run across both kinds: a texture loaded
  // after one envelope gets width 2.
  void SetUp() override {
    ctx_ = std::make_unique<core::DemoContext>();
    ctx_->hooks.load_clip_texture = [this](content::TextureEntry& entry) {
      EXPECT_EQ(entry.start, 0);
      EXPECT_EQ(entry.end, 1);
      EXPECT_EQ(entry.digits, 0);
      EXPECT_TRUE(entry.textures.empty());
      // During the load the prefix holds the file path; after the read it holds the alias, so the
      // path has to be recorded here.
      loads_.push_back(std::string("texture ") + entry.prefix);
      entry.width = int32_t(loads_.size());
    };
    ctx_->hooks.load_clip_envelope = [this](content::Envelope& envelope, const char* path) {
      loads_.push_back(std::string("envelope ") + path);
      envelope.key_count = int32_t(loads_.size());
    };
    ctx_->hooks.build_clip_resources = [this](core::DemoContext& ctx) {
      EXPECT_EQ(&ctx, ctx_.get());
      // The clip count in the log pins the order: a call made before the play commands were read
      // would report too few clips.
      loads_.push_back("resources after " + std::to_string(ctx.clip_count) + " clips");
    };
  }
  // The archive is loaded and closed without a handle, so it is shared state that would otherwise
  // carry over into the next test.
  void TearDown() override { archive_close(); }

  // Packs `text` as the clip script (none when `text` is null) beside another entry, and reads it.
  void read(const char* text) {
    // This entry keeps the archive from being empty when the script is left out.
    std::vector<PackEntry> entries = {{"Demo/Skrypt.txt", {'x'}}};
    if (text != nullptr) entries.push_back({kClipScriptPath, {text, text + std::strlen(text)}});
    archive_load_bytes(archive_pack(entries, false), "demo.dat");
    // The log starts afresh, but ctx_ is kept, so whatever the reader does not reset carries over
    // from the read before.
    loads_.clear();
    clip_script_read(kClipScriptPath, *ctx_);
  }

  std::unique_ptr<core::DemoContext> ctx_;
  std::vector<std::string> loads_;
};

// A missing or blank script simply has no clips, while one with words but no "begin" is an error,
// as the malformed cases show. Words before "begin" and after "end" are passed over.
TEST_F(ClipScriptTest, NoClipsFromAMissingEmptyOrBareScriptAndTheResourcesAreBuiltAlways) {
  const char* scripts[] = {nullptr, "", " \n\t ", "begin end", "words first\nbegin\nend\nafter"};
  for (const char* text : scripts) {
    SCOPED_TRACE(text == nullptr ? "(missing)" : text);
    // Stale nonzero counts show that the reader clears them itself, even when there is no script
    // to read.
    ctx_->clip_count = ctx_->clip_texture_count = ctx_->clip_envelope_count = 9;
    read(text);
    EXPECT_EQ(ctx_->clip_count, 0);
    EXPECT_EQ(ctx_->clip_texture_count, 0);
    EXPECT_EQ(ctx_->clip_envelope_count, 0);
    EXPECT_EQ(loads_, std::vector<std::string>{"resources after 0 clips"});
  }
}

// After the times and eight numbers, a play command names its x offset, y offset, alpha and scale
// envelopes, then a style word. The last play command stands after "end", so it must not add a
// third clip.
TEST_F(ClipScriptTest, LoadsTexturesAndEnvelopesUnderTheirAliasesAndFillsTheClips) {
  read(
      "# the pictures\n"
      "begin\n"
      "load texture Demo/Title.png title\n"
      "load envelope Demo/FadeIn.env fade\n"
      "load texture Demo/LogoMask.png mask\n"
      "load envelope Demo/Move.env move\n"
      "play clip title null from 0:01:250 to 0:04:000 0.25 0.5 0.5 0.25 0 1 1 0 "
      "null move fade null null\n"
      "play clip title mask from 1:00:000 to 1:02:500 0 0 1 1 0.1 0.9 0.8 0.2 "
      "move null null fade electro\n"
      "end\n"
      "play clip title null a 0:0:0 b 0:0:0 0 0 0 0 0 0 0 0 null null null null null\n");
  EXPECT_EQ(loads_, (std::vector<std::string>{"texture Demo/Title.png", "envelope Demo/FadeIn.env",
                                              "texture Demo/LogoMask.png", "envelope Demo/Move.env",
                                              "resources after 2 clips"}));
  // Each kind has its own table in load order: "fade" is the second load overall but envelope 0.
  ASSERT_EQ(ctx_->clip_texture_count, 2);
  ASSERT_EQ(ctx_->clip_envelope_count, 2);
  EXPECT_STREQ(ctx_->clip_textures[0].prefix, "title");
  EXPECT_STREQ(ctx_->clip_textures[1].prefix, "mask");
  EXPECT_STREQ(ctx_->clip_envelope_names[0], "fade");
  EXPECT_STREQ(ctx_->clip_envelope_names[1], "move");
  ASSERT_EQ(ctx_->clip_count, 2);

  const core::Clip& a = ctx_->clips[0];
  EXPECT_EQ(a.texture, &ctx_->clip_textures[0]);
  EXPECT_EQ(a.mask_texture, nullptr);
  // Times are minutes:seconds:milliseconds, so 0:01:250 is 1000 + 250 = 1250 ms, and 1:02:500 in
  // the second clip is 60000 + 2000 + 500 = 62500 ms.
  EXPECT_EQ(a.start_ms, 1250u);
  EXPECT_EQ(a.end_ms, 4000u);
  const float rect_a[4] = {0.25f, 0.5f, 0.5f, 0.25f}, uv_a[4] = {0, 1, 1, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.rect[i], rect_a[i]);
    EXPECT_EQ(a.uv[i], uv_a[i]);
  }
  EXPECT_EQ(a.offset_x_envelope, nullptr);
  EXPECT_EQ(a.offset_y_envelope, &ctx_->clip_envelopes[1]);
  EXPECT_EQ(a.alpha_envelope, &ctx_->clip_envelopes[0]);
  EXPECT_EQ(a.scale_envelope, nullptr);
  EXPECT_EQ(a.electro, 0);

  const core::Clip& b = ctx_->clips[1];
  EXPECT_EQ(b.mask_texture, &ctx_->clip_textures[1]);
  EXPECT_EQ(b.start_ms, 60000u);
  EXPECT_EQ(b.end_ms, 62500u);
  EXPECT_EQ(b.uv[1], 0.9f);
  EXPECT_EQ(b.offset_x_envelope, &ctx_->clip_envelopes[1]);
  EXPECT_EQ(b.scale_envelope, &ctx_->clip_envelopes[0]);
  EXPECT_EQ(b.electro, 1);
}

// Loading an alias again adds a second table entry instead of replacing the first; lookups then
// give the later one, at index 1.
TEST_F(ClipScriptTest, AliasesNameTheLastLoadUnderThemAndPathsAreForgotten) {
  read(
      "begin\n"
      "load texture a.png pic load texture b.png pic\n"
      "load envelope e1.env env load envelope e2.env env\n"
      // Envelopes and textures are found by alias only; unknown aliases give none.
      "play clip pic pic w 0:0:0 w 0:0:1 0 0 1 1 0 1 1 0 env e1.env nothing null glowing\n"
      "play clip a.png nothing w 0:0:0 w 0:0:1 0 0 1 1 0 1 1 0 null null null null null\n"
      "end");
  ASSERT_EQ(ctx_->clip_count, 2);
  const core::Clip& c = ctx_->clips[0];
  EXPECT_EQ(c.texture, &ctx_->clip_textures[1]);
  EXPECT_EQ(c.texture->width, 2);  // the second load
  EXPECT_EQ(c.mask_texture, &ctx_->clip_textures[1]);
  EXPECT_EQ(c.offset_x_envelope, &ctx_->clip_envelopes[1]);
  EXPECT_EQ(c.offset_y_envelope, nullptr);
  EXPECT_EQ(c.alpha_envelope, nullptr);
  EXPECT_EQ(c.electro, 0);  // a style word other than "electro" is an ordinary clip
  // A clip with an unknown texture alias is still stored, with a null texture, so code that walks
  // the clips has to allow for null.
  EXPECT_EQ(ctx_->clips[1].texture, nullptr);
  EXPECT_EQ(ctx_->clips[1].mask_texture, nullptr);
}

TEST_F(ClipScriptTest, AnUnknownWordAfterLoadOrPlayEndsTheCommand) {
  // The words that follow are taken as commands and skipped, up to the next real one.
  read(
      "begin load picture x.png pic play movie pic load texture t.png t "
      "play clip t null w 0:0:0 w 0:0:1 0 0 1 1 0 1 1 0 null null null null electro end");
  EXPECT_EQ(loads_, (std::vector<std::string>{"texture t.png", "resources after 1 clips"}));
  ASSERT_EQ(ctx_->clip_count, 1);
  EXPECT_EQ(ctx_->clips[0].electro, 1);
}

TEST_F(ClipScriptTest, MalformedScriptsStopWithTheScriptAndTheCommand) {
  // The style word is left off, so a case can complete the command by adding "null " or let the
  // script end inside it.
  const std::string clip = "play clip t null w 0:0:0 w 0:0:1 0 0 1 1 0 1 1 0 null null null null ";
  std::string many_clips = "begin load texture t.png t ";
  // The <= writes one command more than the limit, 129 clips against 128. No "end" follows in
  // these scripts, so the full table must be reported before the missing end.
  for (int i = 0; i <= core::kMaxClips; ++i) many_clips += clip + "null ";
  std::string many_textures = "begin ";
  for (int i = 0; i <= core::kMaxClipTextures; ++i) many_textures += "load texture t.png t ";
  std::string many_envelopes = "begin ";
  for (int i = 0; i <= core::kMaxClipEnvelopes; ++i) many_envelopes += "load envelope e.env e ";
  const std::string long_alias = "begin load envelope e.env " + std::string(64, 'a') + " end";
  struct Case {
    std::string text, problem;
  };
  const Case cases[] = {
      {"no start here", "the script ends before \"begin\""},
      {"begin load texture t.png t", "the script ends before \"end\""},
      {"begin load texture t.png", "the script ends inside \"load texture\""},
      {"begin load envelope", "the script ends inside \"load envelope\""},
      {"begin load texture t.png t " + clip, "the script ends inside \"play clip\""},
      {"begin play clip t null w 0:01 w 0:0:1",
       "a time (minutes:seconds:milliseconds) is incomplete in \"play clip\""},
      {"begin play clip t null w 0:0:-5 w 0:0:1",
       "a clip time lies before 0:00:000 (\"play clip\")"},
      {"begin play clip t null w 0:0:0 w 0:0:1 0 0 x", "\"play clip\" needs a finite number"},
      {"begin play clip t null w 0:0:0 w 0:0:1 0 0 1 nan", "\"play clip\" needs a finite number"},
      {many_clips, "more than 128 clips (\"play clip\")"},
      {many_textures, "more than 16 clip textures (\"load texture\")"},
      {many_envelopes, "more than 64 clip envelopes (\"load envelope\")"},
      {long_alias, "the alias \"" + std::string(64, 'a') +
                       "\" is longer than 63 characters (\"load envelope\")"},
      {"begin " + std::string(128, 'w') + " end", "a word is longer than 127 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    try {
      read(c.text.c_str());
      ADD_FAILURE() << "no error";
    } catch (const core::DemoError& e) {
      EXPECT_EQ(e.file(), kClipScriptPath);
      // The text is compared in full, so a change to the wording of an error has to be made here
      // too.
      EXPECT_EQ(e.problem(), c.problem);
    }
  }
}

TEST_F(ClipScriptTest, LeavesTheScriptRewound) {
  read("begin load texture t.png t end");
  const VirtualFile file = vfile_open(kClipScriptPath, "r");
  EXPECT_EQ(file->pos, file->start);
}

}  // namespace
}  // namespace zarvo::data
