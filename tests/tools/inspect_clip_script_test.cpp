// `inspect` for the clip script: the loads with their paths and aliases, and the clips with what
// their aliases resolved to; a malformed script refused with the reader's message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "tools/inspect.h"

namespace zarvo::tools {
namespace {

std::vector<uint8_t> bytes_of(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The alias pic is loaded twice and the clip gets texture 1, the later of the two. Aliases that no
// load defines (unknown, nothing) come out as null, just like the word null. Times are
// minutes:seconds:milliseconds, so 0:02:500 is 2500 and 1:00:001 is 60001. The second clip has a
// and b where the first has from and to, which shows that those two words are skipped whatever
// they say.
TEST(InspectClipScript, ListsTheLoadsAndTheClipsWithTheirResolvedAliases) {
  const std::string script =
      "begin\n"
      "load texture Demo/A.png pic\nload texture Demo/B.png pic\nload texture Demo/M.png mask\n"
      "load envelope Demo/Fade.env fade\n"
      "play clip pic mask from 0:01:000 to 0:02:500 0.25 0.5 0.5 0.125 0 1 1 0 "
      "fade null fade nothing electro\n"
      "play clip unknown null a 1:00:000 b 1:00:001 0 0 1 1 0 1 1 0 null null null null null\n"
      "end\n";
  EXPECT_EQ(
      inspect_clip_script_json("Demo/ClipScript.txt", bytes_of(script)),
      "{\"file\":\"Demo/ClipScript.txt\","
      "\"textures\":[{\"path\":\"Demo/A.png\",\"alias\":\"pic\"},"
      "{\"path\":\"Demo/B.png\",\"alias\":\"pic\"},{\"path\":\"Demo/M.png\",\"alias\":\"mask\"}],"
      "\"envelopes\":[{\"path\":\"Demo/Fade.env\",\"alias\":\"fade\"}],"
      "\"clips\":[{\"texture\":1,\"mask_texture\":2,\"start_ms\":1000,\"end_ms\":2500,"
      "\"rect\":[0.25,0.5,0.5,0.125],\"uv\":[0,1,1,0],\"offset_x_envelope\":0,"
      "\"offset_y_envelope\":null,\"alpha_envelope\":0,\"scale_envelope\":null,"
      "\"electro\":true},"
      "{\"texture\":null,\"mask_texture\":null,\"start_ms\":60000,\"end_ms\":60001,"
      "\"rect\":[0,0,1,1],\"uv\":[0,1,1,0],\"offset_x_envelope\":null,"
      "\"offset_y_envelope\":null,\"alpha_envelope\":null,\"scale_envelope\":null,"
      "\"electro\":false}]}");
}

// The script stops after the clip's first alias, so the reader runs out of words within the
// command.
TEST(InspectClipScript, RefusesAMalformedScriptNamingIt) {
  try {
    inspect_clip_script_json("my/ClipScript.txt", bytes_of("begin play clip pic"));
    // Without this a script that was accepted would pass the test, as no expectation would run.
    FAIL() << "no error";
  } catch (const core::DemoError& e) {
    EXPECT_EQ(e.message(), "my/ClipScript.txt: the script ends inside \"play clip\"");
  }
}

TEST(InspectClipScript, IsChosenByTheScriptsName) {
  // Letter case, the folder and a prefix before the name make no difference.
  for (const char* path : {"Demo/ClipScript.txt", "clipscript.TXT", "/a/b/MyClipScript.txt"}) {
    EXPECT_TRUE(inspect_is_clip_script_path(path)) << path;
  }
  // The name has to end in clipscript.txt, so a further extension is refused; "txt" is shorter
  // than that ending.
  for (const char* path : {"Demo/Skrypt.txt", "ClipScript.txt.bak", "Script.txt", "txt"}) {
    EXPECT_FALSE(inspect_is_clip_script_path(path)) << path;
  }
}

}  // namespace
}  // namespace zarvo::tools
