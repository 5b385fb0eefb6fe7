// The clip script ("Demo/ClipScript.txt"): the pictures and envelopes of the clips and the clips
// themselves with their time windows, read once during window creation into the clip tables of
// DemoContext. Load time.
#pragma once

#include "core/demo_context.h"

namespace zarvo::data {

constexpr const char* kClipScriptPath = "Demo/ClipScript.txt";

// Empties the clip tables, then runs the script's "begin" ... "end" section: "load texture PATH
// ALIAS" and "load envelope PATH ALIAS" load through `ctx.hooks.load_clip_texture` and
// `load_clip_envelope`; "play clip ..." appends a clip whose aliases name the last texture or
// envelope loaded under them. Then builds the clip resources (`ctx.hooks.build_clip_resources`),
// whether or not the script had clips. A script missing from the archive, or holding no word at
// all, gives no clips and no error. Throws core::DemoError naming the script, and the command's
// keywords, when it ends before "begin" or "end" or inside a command, a time or number is
// malformed, a time lies before 0, an alias is too long or a table is full.
void clip_script_read(const char* path, core::DemoContext& ctx);

}  // namespace zarvo::data
