// The three dialogs in real offscreen windows, driven by scripted mouse and key input, with their
// pictures read back.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>

#include "app/diagnostics_dialog.h"
#include "app/dialog_controls.h"
#include "app/gamma_dialog.h"
#include "app/setup_dialog.h"
#include "platform/dialog_window.h"
#include "support/gl_context.h"
#include "support/temp_dir.h"

namespace zarvo::app {
namespace {

// What a user does, one action at a time, in the dialog whose title the action names.
struct Action {
  std::string title;
  int id = 0;     // control to click, when key is ImGuiKey_COUNT
  int item = -1;  // entry of an open drop-down list
  ImGuiKey key = ImGuiKey_COUNT;
  int hold = 1;  // frames the button stays down
  // A drag to this height instead of a click, asked for once the dialog has drawn.
  std::function<float()> drag_to_y;
};

Action click(const std::string& title, int id, int item = -1) {
  return {title, id, item, ImGuiKey_COUNT, 1, {}};
}
Action hold(const std::string& title, int id, int item, int frames) {
  return {title, id, item, ImGuiKey_COUNT, frames, {}};
}
// The pointer moves onto the control and stays there, with no button down.
Action hover(const std::string& title, int id, int item = -1) {
  return {title, id, item, ImGuiKey_COUNT, 0, {}};
}
Action press(const std::string& title, ImGuiKey key) {
  return {title, 0, -1, key, 1, {}};
}
Action drag(const std::string& title, int id, int item, std::function<float()> to_y) {
  return {title, id, item, ImGuiKey_COUNT, 1, std::move(to_y)};
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top row first

  const uint8_t* at(int x, int y) const {
    return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
  }
};

// Plays the actions as mouse moves, presses and releases, one step per frame, and keeps the
// picture each dialog drew last.
class ScriptedUser {
 public:
  explicit ScriptedUser(std::vector<Action> actions) : actions_(actions.begin(), actions.end()) {
    platform::DialogScript script;
    script.before_frame = [this](const std::string& title, int frame) { step(title, frame); };
    script.after_frame = [this](const std::string& title, int, int w, int h) { keep(title, w, h); };
    platform::dialog_set_script(script);
  }
  ~ScriptedUser() { platform::dialog_set_script({}); }

  bool finished() const { return actions_.empty(); }
  const Picture& picture(const std::string& title) { return pictures_[title]; }
  // Titles of the dialogs in the order they opened.
  const std::vector<std::string>& opened() const { return opened_; }
  // Where the pointer pressed in each mouse action, in order.
  const std::vector<ImVec2>& presses() const { return presses_; }

 private:
  void step(const std::string& title, int frame) {
    if (frame == 0) opened_.push_back(title);
    if (++frames_ > 3000) throw std::runtime_error("the script stalled in " + title);
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 0.05f;  // button repeat runs on frames, not on the machine's speed
    // A key goes up in the frame after it went down, if its dialog is still there.
    if (held_key_ != ImGuiKey_COUNT && held_title_ == title) {
      io.KeysDown[io.KeyMap[held_key_]] = false;
      held_key_ = ImGuiKey_COUNT;
      return;
    }
    // The first frame lays the controls out; nothing can be found before it.
    if (actions_.empty() || actions_.front().title != title || frame == 0) return;
    const Action& a = actions_.front();
    if (a.key != ImGuiKey_COUNT) {
      io.KeysDown[io.KeyMap[a.key]] = true;
      held_key_ = a.key;
      held_title_ = title;
      next();
      return;
    }
    // Phases: hover, `hold` frames down, then (for a drag) down at the target, then up. A click
    // or a hover follows its control, which may still be settling (a list's entries on the frame
    // the list opens); a press held or dragged stays where it began, as the pressed part may move.
    const bool dragging = static_cast<bool>(a.drag_to_y);
    const int up = 1 + a.hold + (dragging ? 1 : 0);
    if (phase_ == 0 || (!dragging && a.hold <= 1)) {
      const std::optional<ControlRect> r = control_rect(title, a.id, a.item);
      if (!r) return;  // a list entry shows once its list has opened
      press_at_ = ImVec2(r->x + r->width / 2, r->y + r->height / 2);
    }
    io.MousePos = press_at_;
    if (dragging && phase_ > a.hold) io.MousePos.y = a.drag_to_y();
    io.MouseDown[0] = phase_ > 0 && phase_ < up;
    if (phase_++ == up) {
      presses_.push_back(press_at_);
      next();
    }
  }

  void next() {
    actions_.pop_front();
    phase_ = 0;
  }

  void keep(const std::string& title, int width, int height) {
    Picture& p = pictures_[title];
    p.width = width;
    p.height = height;
    p.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    std::vector<uint8_t> rows(p.rgb.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
      std::copy_n(&rows[static_cast<size_t>(height - 1 - y) * stride], stride,
                  &p.rgb[static_cast<size_t>(y) * stride]);
    }
  }

  std::deque<Action> actions_;
  int phase_ = 0;
  ImVec2 press_at_;
  ImGuiKey held_key_ = ImGuiKey_COUNT;
  std::string held_title_;
  int frames_ = 0;
  std::map<std::string, Picture> pictures_;
  std::vector<std::string> opened_;
  std::vector<ImVec2> presses_;
};

// Keeps the picture beside the test binary for a person to look at; never in the sources.
void save(const Picture& p, const char* name) {
  if (FILE* f = std::fopen(name, "wb")) {
    std::fprintf(f, "P6\n%d %d\n255\n", p.width, p.height);
    std::fwrite(p.rgb.data(), 1, p.rgb.size(), f);
    std::fclose(f);
  }
}

bool near(const uint8_t* px, int r, int g, int b, int tolerance = 8) {
  return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
         std::abs(px[2] - b) <= tolerance;
}

// Pixels of colour (r, g, b) inside a control of the dialog as drawn last.
int count_in(const Picture& p, const std::string& title, int id, int r, int g, int b,
             int tolerance = 8) {
  const std::optional<ControlRect> rect = control_rect(title, id);
  if (!rect) return -1;
  int n = 0;
  for (int y = static_cast<int>(rect->y); y < static_cast<int>(rect->y + rect->height); ++y) {
    for (int x = static_cast<int>(rect->x); x < static_cast<int>(rect->x + rect->width); ++x) {
      if (x >= 0 && y >= 0 && x < p.width && y < p.height && near(p.at(x, y), r, g, b, tolerance))
        ++n;
    }
  }
  return n;
}

// True when the control was drawn and shows more than the dialog's bare face.
void expect_drawn(const Picture& p, const std::string& title, int id) {
  const std::optional<ControlRect> rect = control_rect(title, id);
  ASSERT_TRUE(rect) << "control " << id << " of " << title;
  const int area = static_cast<int>(rect->width) * static_cast<int>(rect->height);
  EXPECT_LT(count_in(p, title, id, 212, 208, 200, 1), area) << "control " << id;
}

// The capability table of the shared context, the one a probe on this machine gives.
core::DemoContext probed_context() {
  core::DemoContext ctx;
  ctx.caps = std::make_unique<core::CapabilityTable>(*test::gl_demo_context().caps);
  ctx.max_anisotropy = 16;
  return ctx;
}

// Each run of the setup dialog remembers its choices in the user's configuration folder: every
// test gets a folder of its own, so none starts from another's choices or touches the user's.
class SetupDialog : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_CONFIG_HOME", config.path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
  test::TempDir config{"zarvo_dialog_config"};
};

TEST_F(SetupDialog, MachineMeetsTheRequirements) {
  // The other tests rely on it: llvmpipe offers every required row.
  ASSERT_TRUE(test::gl_demo_context().caps);
  EXPECT_TRUE(requirements_met(*test::gl_demo_context().caps));
}

TEST_F(SetupDialog, StartsWithTheChosenSettings) {
  core::DemoContext ctx = probed_context();
  SetupChoices choices;
  choices.loop = 0;
  GammaState gamma;
  ScriptedUser user({
      click(kSetupTitle, 1008),     // Z Buffer ...
      click(kSetupTitle, 1008, 0),  // ... "16"
      click(kSetupTitle, 1010),     // Anisotropy ...
      click(kSetupTitle, 1010, 2),  // ... "x4"
      click(kSetupTitle, 1013),     // Screen Mode: the offscreen display has no 640 x 480
      click(kSetupTitle, 1013, 0), click(kSetupTitle, 1011),  // Texture Format ...
      click(kSetupTitle, 1011, 0),                            // ... "16"
      click(kSetupTitle, 1000),                               // Windowed
      click(kSetupTitle, 1003),                               // Loop
      click(kSetupTitle, 1),                                  // Start
  });
  EXPECT_TRUE(setup_dialog(ctx, choices, gamma));
  EXPECT_TRUE(user.finished());
  EXPECT_EQ(ctx.depth_bits, 16);
  EXPECT_EQ(choices.anisotropy, 4);
  EXPECT_EQ(choices.texture_format, 1);
  EXPECT_EQ(choices.loop, 1);
  EXPECT_EQ(ctx.fullscreen, 0);
  EXPECT_EQ(ctx.music_off, 0);
  EXPECT_EQ(ctx.samples, 0);
  const std::vector<platform::DisplayMode> modes = platform::display_modes();
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(ctx.width, modes[0].width);
  EXPECT_EQ(ctx.height, modes[0].height);
  EXPECT_EQ(ctx.color_bits, 32);
  EXPECT_EQ(ctx.refresh_rate, refresh_rate_for(modes, 32, ctx.width, ctx.height));

  // The next run starts from these choices: Start alone gives the same settings.
  core::DemoContext again = probed_context();
  SetupChoices next;
  ScriptedUser second({click(kSetupTitle, 1)});
  EXPECT_TRUE(setup_dialog(again, next, gamma));
  EXPECT_EQ(again.depth_bits, 16);
  EXPECT_EQ(next.anisotropy, 4);
  EXPECT_EQ(next.texture_format, 1);
  EXPECT_EQ(next.loop, 1);
  EXPECT_EQ(again.fullscreen, 0);

  // The picture shows every control.
  const Picture& p = user.picture(kSetupTitle);
  save(p, "dialog_setup.ppm");
  EXPECT_EQ(p.width, 410);
  EXPECT_EQ(p.height, 355);
  for (int id : {1, 2, 1000, 1002, 1003, 1008, 1010, 1011, 1012, 1013, 1014, 1015}) {
    expect_drawn(p, kSetupTitle, id);
  }
}

TEST_F(SetupDialog, MissingExtensionRefusesUntilExit) {
  core::DemoContext ctx = probed_context();
  ctx.caps->status[core::CAP_ARB_TEXTURE_COMPRESSION] = core::NOT_FOUND;
  SetupChoices choices;
  choices.loop = 1;
  GammaState gamma;
  ScriptedUser user({click(kSetupTitle, 1), press(kSetupTitle, ImGuiKey_Enter),
                     click(kSetupTitle, 1003), click(kSetupTitle, 2)});
  testing::internal::CaptureStderr();
  const bool started = setup_dialog(ctx, choices, gamma);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(started);
  EXPECT_TRUE(user.finished());  // still open after both refusals, so "Exit" was clicked
  const std::string shown = std::string("Error: ") + kRequirementMessage + "\n";
  EXPECT_EQ(err, shown + shown);
  // Nothing was stored.
  EXPECT_EQ(choices.loop, 1);
  EXPECT_EQ(ctx.fullscreen, 0);
  EXPECT_EQ(ctx.depth_bits, 24);
}

TEST_F(SetupDialog, EscapeExits) {
  core::DemoContext ctx = probed_context();
  SetupChoices choices;
  GammaState gamma;
  ScriptedUser user({press(kSetupTitle, ImGuiKey_Escape)});
  EXPECT_FALSE(setup_dialog(ctx, choices, gamma));
  EXPECT_TRUE(user.finished());
}

// An open drop-down list has Escape and Enter to itself: Escape closes it as it was, Enter chooses
// the entry under the pointer or the one the arrow keys moved to. Only then does Enter start.
TEST_F(SetupDialog, OpenListTakesEscapeAndEnter) {
  struct Case {
    const char* name;
    std::vector<Action> in_list;  // after the list was opened by a click
    int list;
    int32_t depth_bits, texture_format;
  };
  const Case cases[] = {
      {"escape", {press(kSetupTitle, ImGuiKey_Escape)}, 1008, 24, 2},
      {"enter on the entry under the pointer",
       {hover(kSetupTitle, 1008, 0), press(kSetupTitle, ImGuiKey_Enter)},
       1008,
       16,
       2},
      {"enter after the arrow keys",
       {press(kSetupTitle, ImGuiKey_UpArrow), press(kSetupTitle, ImGuiKey_UpArrow),
        press(kSetupTitle, ImGuiKey_DownArrow), press(kSetupTitle, ImGuiKey_Enter)},
       1011,
       24,
       0},  // "compressed", up to "16", down to "32"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(config.path() / "zarvo");  // each case from the defaults
    core::DemoContext ctx = probed_context();
    SetupChoices choices;
    GammaState gamma;
    std::vector<Action> actions = {click(kSetupTitle, c.list)};
    actions.insert(actions.end(), c.in_list.begin(), c.in_list.end());
    actions.push_back(press(kSetupTitle, ImGuiKey_Enter));  // the list is closed: Start
    ScriptedUser user(actions);
    EXPECT_TRUE(setup_dialog(ctx, choices, gamma));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(ctx.depth_bits, c.depth_bits);
    EXPECT_EQ(choices.texture_format, c.texture_format);
  }
}

TEST_F(SetupDialog, OpensDiagnosticsAndGamma) {
  core::DemoContext ctx = probed_context();
  ctx.caps->status[core::CAP_EXT_BGRA] = core::NOT_FOUND;
  SetupChoices choices;
  GammaState gamma;
  gamma_state_init(gamma, 1.0f);
  ScriptedUser user({
      click(kSetupTitle, 1014),
      press(kDiagnosticsTitle, ImGuiKey_Escape),
      click(kSetupTitle, 1014),
      click(kDiagnosticsTitle, 1015),  // "Close"
      click(kSetupTitle, 1015),
      click(kGammaTitle, 1071, kScrollUpArrow),  // red bar: one line up
      click(kGammaTitle, 1072, kScrollPageUp),   // green bar: one page up
      // Blue thumb to the middle of its track: the pointer stays where it grabbed the thumb.
      drag(kGammaTitle, 1073, kScrollThumb,
           [] {
             const ControlRect up = *control_rect(kGammaTitle, 1073, kScrollUpArrow);
             const ControlRect down = *control_rect(kGammaTitle, 1073, kScrollDownArrow);
             return (up.y + up.height + down.y) / 2;
           }),
      click(kGammaTitle, 1069),  // OK
      click(kSetupTitle, 2),
  });
  EXPECT_FALSE(setup_dialog(ctx, choices, gamma));
  EXPECT_TRUE(user.finished());
  EXPECT_EQ(user.opened(), (std::vector<std::string>{kSetupTitle, kDiagnosticsTitle,
                                                     kDiagnosticsTitle, kGammaTitle}));
  // OK keeps what the sliders say: red moved from 74 to 73, green to 58, blue to about 45 (the
  // pointer lands on whole pixels, and a pixel of the track is more than four positions).
  EXPECT_FLOAT_EQ(gamma.gamma[0], gamma_from_position(73));
  EXPECT_FLOAT_EQ(gamma.gamma[1], gamma_from_position(58));
  EXPECT_NEAR(gamma.gamma[2], gamma_from_position(45), 4.5 / 30);
  platform::GammaRamp expected{};
  gamma_ramp_build(gamma.gamma, expected);
  EXPECT_EQ(std::memcmp(&gamma.ramp, &expected, sizeof expected), 0);

  // The diagnostics picture: every status in its colour, the missing row in red.
  const Picture& d = user.picture(kDiagnosticsTitle);
  save(d, "dialog_diagnostics.ppm");
  EXPECT_EQ(d.width, 534);
  EXPECT_EQ(d.height, 510);
  for (int id : {1015, 1021, 1022, 1024}) expect_drawn(d, kDiagnosticsTitle, id);
  const std::vector<DiagnosticsRow> rows = diagnostics_rows(*ctx.caps);
  for (int i = 0; i < 19; ++i) {
    const DiagnosticsRow& row = rows[static_cast<size_t>(i)];
    EXPECT_GT(count_in(d, kDiagnosticsTitle, 1045 + i, row.red, row.green, row.blue), 20)
        << row.label;
  }
  EXPECT_STREQ(rows[core::CAP_EXT_BGRA].status_text, "NOT_FOUND");
}

TEST(GammaDialog, CancelPutsTheGammasBackAndThePlotFollowsTheSliders) {
  GammaState gamma;
  gamma_state_init(gamma, 1.0f);
  gamma.gamma[2] = 2.0f;
  gamma_ramp_build(gamma.gamma, gamma.ramp);
  const GammaState before = gamma;
  ScriptedUser user({
      click(kGammaTitle, 1072, kScrollPageUp),  // green bar: two pages up
      click(kGammaTitle, 1072, kScrollPageUp),
      press(kGammaTitle, ImGuiKey_End),  // green to the bottom
      click(kGammaTitle, 1070),          // Cancel
  });
  gamma_dialog(gamma);
  EXPECT_TRUE(user.finished());
  EXPECT_EQ(gamma.gamma, before.gamma);
  EXPECT_EQ(std::memcmp(&gamma.ramp, &before.ramp, sizeof before.ramp), 0);

  // Before "Cancel" the plot showed green at gamma 0.5: its curve sags below the red one.
  const Picture& p = user.picture(kGammaTitle);
  save(p, "dialog_gamma.ppm");
  EXPECT_EQ(p.width, 180);
  EXPECT_EQ(p.height, 400);
  for (int id : {1069, 1070, 1071, 1072, 1073}) expect_drawn(p, kGammaTitle, id);
  struct Box {
    int top, r, g, b;
  };
  for (const Box& box : {Box{36, 255, 0, 0}, Box{146, 0, 255, 0}, Box{256, 0, 0, 255}}) {
    int pen = 0, frame = 0;
    for (int y = box.top; y <= box.top + 64; ++y) {
      for (int x = 36; x <= 100; ++x) {
        if (near(p.at(x, y), box.r, box.g, box.b, 2)) ++pen;
        if (near(p.at(x, y), 0, 0, 0, 2)) ++frame;
      }
    }
    // Each curve crosses its 64-pixel plot; where its ends meet the frame, rasterisers differ
    // by a pixel or two (one fewer for the red diagonal on an AVX-512 host).
    EXPECT_GE(pen, 60) << box.top;
    EXPECT_GE(frame, 200) << box.top;
  }
  // At the middle column the gamma 0.5 curve is lower (larger y) than the gamma 1.03 one.
  auto curve_y = [&p](int top, int r, int g, int b) {
    for (int y = top; y <= top + 64; ++y) {
      if (near(p.at(69, y), r, g, b, 2)) return y - top;
    }
    return -1;
  };
  const int red_y = curve_y(36, 255, 0, 0);
  const int green_y = curve_y(146, 0, 255, 0);
  ASSERT_GE(red_y, 0);
  ASSERT_GE(green_y, 0);
  EXPECT_GT(green_y, red_y + 10);
}

TEST(GammaDialog, HeldPageStopsWithTheThumbUnderThePointer) {
  GammaState gamma;
  gamma_state_init(gamma, 1.0f);
  ScriptedUser user({hold(kGammaTitle, 1072, kScrollPageUp, 40), click(kGammaTitle, 1069)});
  gamma_dialog(gamma);
  ASSERT_TRUE(user.finished());
  // More than one page up, and no further than the pointer.
  EXPECT_GT(gamma.gamma[1], gamma_from_position(74 - 16));
  const ControlRect thumb = *control_rect(kGammaTitle, 1072, kScrollThumb);
  const float pressed = user.presses()[0].y;
  EXPECT_GE(pressed, thumb.y - 1);
  EXPECT_LE(pressed, thumb.y + thumb.height);
  EXPECT_FLOAT_EQ(gamma.gamma[0], gamma_from_position(74));
}

}  // namespace
}  // namespace zarvo::app
