// A local game set up and started from the menus of the running program
// with scripted keys and mouse: the map chosen in the browser loads into
// the turning preview (a map smaller than the preview window included),
// the option rows and their edit fields set the match, start leaves the
// menu for the game, the cheats of a local game answer in it, and a trick
// arena map plays to its finish, which saves the run's recording under its
// record name in the game directory, and the recording label is readable
// on every map the game comes with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "bmp_pixels.h"
#include "hostile_map.h"
#include "input_script.h"
#include "run_program.h"
#include "tests/common/contrast.h"
#include "tests/world/map/map_builder.h"

namespace {

using vrltest::Alike;
using vrltest::Frame24;
using vrltest::ProgramRun;
using vrltest::Rect;
using vrltest::ShotsOf;

// The preview frame's inside on the 640 x 480 menu, and the option rows.
constexpr Rect kPreview{44, 273, 203, 392};
constexpr Rect kOptions{280, 95, 639, 345};

class LocalScript : public vrltest::InputScript {
 public:
  using InputScript::Text;
  // Several presses of one key, `every` ticks apart from `tick` on; the
  // tick after the last press.
  int Keys(int tick, const std::string& name, int count, int every) {
    for (int i = 0; i < count; ++i) Key(tick + i * every, name);
    return tick + count * every;
  }
  void Text(int tick, const std::string& text) { Line(tick, "text " + text); }
  void Raw(int tick, const std::string& line) { Line(tick, line); }
  // The button pressed a tick after the pointer arrives.
  void Click(int tick, int x, int y) { InputScript::Click(tick, x, y, 1); }
  // A line typed into the console, which opens for it and closes after.
  void Console(int tick, const std::string& line) {
    Key(tick, "console", 1);
    Text(tick + 3, line);
    Key(tick + 5, "enter", 1);
    Key(tick + 8, "console", 1);
  }
  // A menu edit field opened by Enter on its row: the old value erased,
  // the new one typed and committed.
  int Edit(int tick, const std::string& value) {
    Key(tick, "enter");
    const int typed = Keys(tick + 12, "backspace", 4, 2);
    Text(typed, value);
    Key(typed + 2, "enter");
    return typed + 14;
  }
};

struct LocalGamePlayed {
  ProgramRun run;
  std::string home;
  std::map<int, Frame24> frames;
  const Frame24& At(int tick) const {
    static const Frame24 none;
    const auto it = frames.find(tick);
    return it == frames.end() ? none : it->second;
  }
};

struct Options {
  std::vector<std::string> args = {"+nosound"};
  std::string console;  // lines on standard input, run at start-up
  std::string video = "null";
  int ticks = 100;
  std::function<void(const std::string& home)> prepare;
};

LocalGamePlayed RunGame(const vrltest::TempDir& dir, const LocalScript& script, const Options& setup) {
  LocalGamePlayed r;
  r.home = vrltest::CopyBase(dir);
  if (setup.prepare) setup.prepare(r.home);
  const std::string script_file = dir / "input.txt";
  std::ofstream(script_file) << script.Text();
  r.run = vrltest::RunVrl(dir, r.home, setup.args,
                          {{"VRL_VIDEO", setup.video},
                           {"VRL_FIXED_CLOCK", "1"},
                           {"VRL_SEED", "3"},
                           {"VRL_QUIT_AFTER", std::to_string(setup.ticks)},
                           {"VRL_INPUT_SCRIPT", script_file},
                           {"VRL_SHOT_TICKS", script.Captures()}},
                          setup.console);
  r.frames = vrltest::ReadShots(r.home);
  return r;
}

double Brightness(const Frame24& f, Rect r) {
  if (f.w == 0) return -1;
  double sum = 0;
  int n = 0;
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x, ++n) {
      const uint32_t p = f.At(x, y);
      sum += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
    }
  return sum / (3.0 * n);
}

// The main page's key for the local game, with the pointer out of the way;
// the page is ready for keys (fade and input delay over) at tick 30.
constexpr int kPageReady = 30;
void OpenLocalGamePage(LocalScript& s) {
  s.Point(1, 639, 479);
  s.Key(5, "h");
}

// From the list (focus on the map list) over the option rows to the start
// button, and Enter there; the tick after it.
int StartFromList(LocalScript& s, int tick) {
  s.Key(tick, "rightarrow");
  s.Key(tick + 8, "rightarrow");
  s.Key(tick + 16, "enter");
  return tick + 18;
}

// The first number after `head` in a line of the output, or -1.
int NumberAfter(const ProgramRun& r, const std::string& head) {
  for (const auto& l : r.Lines()) {
    const size_t at = l.find(head);
    if (at == std::string::npos) continue;
    int v = 0;
    if (std::sscanf(l.c_str() + at + head.size(), "%d", &v) == 1) return v;
  }
  return -1;
}

// dm2 is the third map of the maps folder (ctf1, dm1, dm2, ...). On the
// page: player 2 off, warm-up 3 seconds, time limit 1 minute, then start.
// After the warm-up the console gives everything, the rocket launcher is
// picked by its key and fires (it is no map weapon at the spawn point, and the
// warm-up's weapons are gone with it); then "kill". The time limit's
// statistics show the rockets and the lost frag of the kill.
TEST(VrlLocalGame, Dm2FromTheMainMenuWithItsOptionsGiveAllAndKill) {
  vrltest::TempDir dir;
  LocalScript s;
  OpenLocalGamePage(s);
  int t = s.Keys(kPageReady, "downarrow", 2, 8);  // dm2, loaded at once
  s.Key(t, "rightarrow");                         // the option rows, row 0
  t = s.Keys(t + 8, "downarrow", 2, 8);           // "Disable player 2"
  s.Key(t, "enter");
  t = s.Keys(t + 14, "downarrow", 1, 8);  // warm-up
  t = s.Edit(t, "3");
  t = s.Keys(t, "downarrow", 1, 8);  // time limit
  t = s.Edit(t, "1");
  s.Key(t, "rightarrow");  // the start button
  s.Key(t + 8, "enter");
  const int started = t + 20;
  // The warm-up of 3 seconds is over at about started + 153.
  s.Console(started + 200, "give all");
  s.Console(started + 215, "bind 4 weapon4");
  s.Key(started + 230, "4");
  s.Raw(started + 245, "button down 1");
  s.Raw(started + 265, "button up 1");
  s.Console(started + 400, "kill");
  Options setup;
  setup.ticks = started + 3300;
  const LocalGamePlayed r = RunGame(dir, s, setup);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  // The time limit of one minute ended the match (ten would not have by
  // now), with one player's statistics: player 2 stayed out.
  ASSERT_EQ(r.run.Count("console: timelimit hit."), 1) << r.run.out;
  int stats = 0;
  for (const auto& l : r.run.Lines()) stats += l.rfind("console: Stats for: ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(stats, 1) << r.run.out;
  EXPECT_GT(ShotsOf(r.run, "Rocket L"), 0) << r.run.out;
  // "kill" after the warm-up costs a frag.
  EXPECT_EQ(NumberAfter(r.run, "Frags: "), -1) << r.run.out;
}

// The preview of dm2 (60 x 40 cells) turns: the window shows other cells
// two seconds later. A folder selected shows no preview frame. A map of
// 6 x 5 cells, smaller than the preview window, is drawn from the frame's
// top-left corner, stays still and leaves the rest of the frame empty; the
// game then starts on it.
TEST(VrlLocalGame, TheChosenMapTurnsInThePreviewAndATinyMapStaysInsideIt) {
  vrltest::TempDir dir;
  Options setup;
  setup.video = "soft";
  setup.prepare = [](const std::string& home) {
    std::filesystem::create_directories(home + "/maps/small");
    vrltest::TestMap::Boxed(6, 5).Code(2, 3, 34).Title("Tiny").WriteTo(home + "/maps/small/tiny.mapa");
  };
  LocalScript s;
  OpenLocalGamePage(s);
  s.Keys(kPageReady, "downarrow", 3, 8);  // the folder sorts first: dm2 is the fourth entry
  for (int tick : {60, 160}) s.Capture(tick);
  s.Key(170, "home");  // the folder "small"
  s.Capture(180);
  s.Key(185, "enter");      // into it: "..", tiny.mapa
  s.Key(200, "downarrow");  // tiny.mapa
  for (int tick : {215, 315}) s.Capture(tick);
  const int started = StartFromList(s, 330) + 20;
  s.Capture(started + 60);
  setup.ticks = started + 62;
  const LocalGamePlayed r = RunGame(dir, s, setup);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  const Frame24 &dm2 = r.At(60), &dm2_later = r.At(160), &folder = r.At(180), &tiny = r.At(215),
                &tiny_later = r.At(315), &game = r.At(started + 60);
  ASSERT_EQ(dm2.w, 640) << r.run.out;
  ASSERT_EQ(game.w, 640) << r.run.out;
  // dm2's window has moved; its title, author and size lines are shown.
  EXPECT_LT(Alike(dm2, dm2_later, kPreview), 0.8);
  const Rect info{10, 220, 200, 262};
  EXPECT_LT(Alike(dm2, folder, info), 0.9);
  // The tiny map: 6 x 5 cells of 8 x 4 pixels in the top-left corner of the
  // window, walls around, nothing else, and no drift.
  const Rect cells{44, 273, 44 + 6 * 8 - 1, 273 + 5 * 4 - 1}, rest{44 + 6 * 8 + 2, 273 + 5 * 4 + 2, 203, 392};
  EXPECT_EQ(Alike(tiny, tiny_later, kPreview), 1.0);
  EXPECT_GT(Brightness(tiny, cells), Brightness(tiny, rest) + 20);
  // The frame darkens what is behind it; with a folder selected there is
  // no frame.
  EXPECT_LT(Brightness(tiny, rest), Brightness(folder, rest) * 0.6);
  EXPECT_LT(Alike(tiny, dm2, kPreview), 0.8);
  // The game runs: the menu's options are gone.
  EXPECT_LT(Alike(game, tiny, kOptions), 0.5);
}

// A file the map loader refuses (a demo lying among the maps, or a map
// packed with palette sections past the loader's budget, first in the
// list) sends the menu back to the main page with its message box, once:
// coming back to the page does not refuse it again, and a map chosen
// after it starts.
TEST(VrlLocalGame, ARefusedFileSendsBackToTheMainPageOnlyOnce) {
  const struct Case {
    const char* file;
    std::function<void(const std::string&)> write;
  } cases[] = {
      {"aa.vdm", [](const std::string& path) { std::ofstream(path) << "no map"; }},
      {"aa.mapa", [](const std::string& path) { vrltest::WriteManyPaletteMap(path, 1u << 20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    vrltest::TempDir dir;
    Options setup;
    setup.video = "soft";
    setup.prepare = [&c](const std::string& home) { c.write(home + "/maps/" + c.file); };
    LocalScript s;
    OpenLocalGamePage(s);
    s.Key(40, "enter");  // closes the message box
    s.Key(60, "h");
    s.Keys(90, "downarrow", 2, 8);  // the refused file, ctf1, dm1
    s.Capture(110);
    const int started = StartFromList(s, 112) + 20;
    s.Capture(started + 40);
    setup.ticks = started + 42;
    const LocalGamePlayed r = RunGame(dir, s, setup);
    ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
    int refusals = 0;
    for (const auto& l : r.run.Lines()) refusals += l.find(c.file) != std::string::npos ? 1 : 0;
    EXPECT_EQ(refusals, 1) << r.run.out;
    ASSERT_EQ(r.At(110).w, 640) << r.run.out;
    EXPECT_GT(Brightness(r.At(110), kPreview), 5);  // dm1 in the preview
    EXPECT_LT(Alike(r.At(started + 40), r.At(110), kOptions), 0.5);
  }
}

// A game directory beside the program, made for one test and removed
// after it. Its name has capital letters, which a saved record's name must
// not change.
class GameDirFixture {
 public:
  explicit GameDirFixture(const std::string& tag)
      : name_("LocalTrix" + tag + std::to_string(::getpid())), path_(vrltest::BinaryDir() + "/game/" + name_) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_ + "/demos");
  }
  ~GameDirFixture() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Name() const { return name_; }
  std::string Demos() const { return path_ + "/demos/"; }

 private:
  std::string name_, path_;
};

// The finish line's time ("MM:SS") and frame, from the output.
bool FinishTime(const ProgramRun& r, std::string& clock, int& frames) {
  const std::string head = " finished the level. Time: ";
  for (const auto& l : r.Lines()) {
    const size_t at = l.find(head);
    if (at == std::string::npos) continue;
    const std::string rest = l.substr(at + head.size());
    const size_t dot = rest.find('.');
    if (dot == std::string::npos) return false;
    clock = rest.substr(0, dot);
    frames = std::stoi(rest.substr(dot + 1));
    return true;
  }
  return false;
}

// A trick arena map of 14 x 6 cells, "Zz Trix" (last in the maps folder),
// with its finish four columns right of the respawn point, started from
// the page. After the warm-up of the recording run the player runs right
// into the finish: the run ends and the run's recording in the game
// directory is renamed to its record name, made of safe parts in lower
// case, beside it, and plays back to the same finish; a record of the
// same name is never replaced.
TEST(VrlLocalGame, ATrickArenaRunPlaysToItsFinishAndSavesItsRecord) {
  std::string record;  // the name the first run saved under
  for (const bool taken : {false, true}) {
    vrltest::TempDir dir;
    GameDirFixture game(taken ? "Taken" : "Fresh");
    if (taken) std::ofstream(game.Demos() + record) << "older record";
    Options setup;
    setup.args = {"+nosound", "+game", game.Name()};
    setup.console = "trixmasta 1\nname ^1Bo/b\n";
    setup.prepare = [](const std::string& home) {
      vrltest::TestMap m = vrltest::TestMap::Boxed(14, 6);
      m.Code(2, 4, 34).Object(7, 10, 1, {{20, 2}, {16, 4}}).Title("Trick run");
      m.WriteTo(home + "/maps/Zz Trix.mapa");
    };
    LocalScript s;
    OpenLocalGamePage(s);
    s.Key(kPageReady, "end");
    const int started = StartFromList(s, kPageReady + 8) + 20;
    s.Key(started + 265, "rightarrow", 80);
    setup.ticks = started + 400;
    const LocalGamePlayed r = RunGame(dir, s, setup);
    ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
    std::string clock;
    int frames = -1;
    ASSERT_TRUE(FinishTime(r.run, clock, frames)) << r.run.out;
    EXPECT_EQ(r.run.Count("console: Rare zevev doesnt works in warmup."), 0) << r.run.out;
    std::string expected = "myrecords_zztrix_" + clock + "_" + std::to_string(frames) + "s_bob.vdm";
    expected[expected.find(':')] = '_';
    if (!taken) {
      record = expected;
      EXPECT_TRUE(r.run.Has("console: demo saved as \"" + expected + "\"")) << r.run.out;
      EXPECT_EQ(vrltest::ReadFile(game.Demos() + expected).substr(0, 8), "VRLDEMO-");
      EXPECT_FALSE(std::filesystem::exists(game.Demos() + "temp.vdm"));
      // The saved run plays back to the same finish at the same time.
      vrltest::TempDir replay_dir;
      Options replay;
      replay.args = {"+nosound", "+game", game.Name(), "+demo", expected.substr(0, expected.size() - 4)};
      replay.ticks = setup.ticks;
      const LocalGamePlayed back = RunGame(replay_dir, LocalScript(), replay);
      ASSERT_EQ(back.run.exit_code, 0) << back.run.out;
      std::string replay_clock;
      int replay_frames = -1;
      ASSERT_TRUE(FinishTime(back.run, replay_clock, replay_frames)) << back.run.out;
      EXPECT_EQ(replay_clock, clock);
      EXPECT_EQ(replay_frames, frames);
      EXPECT_TRUE(back.run.Has("console: Finished playing demo.")) << back.run.out;
    } else {
      ASSERT_EQ(expected, record) << "the same run, the same time";
      EXPECT_EQ(r.run.out.find("demo saved as"), std::string::npos) << r.run.out;
      EXPECT_EQ(vrltest::ReadFile(game.Demos() + expected), "older record");
      // The run's recording stays under its temporary name.
      EXPECT_EQ(vrltest::ReadFile(game.Demos() + "temp.vdm").substr(0, 8), "VRLDEMO-");
    }
    EXPECT_FALSE(std::filesystem::exists(r.home + "/demos/" + expected));
  }
}

// Where the frames of two runs differ in their top rows, and how the first
// run's pixels there split into ink and ground: the contrast of the two
// groups' mean luminances, with the split that best separates them.
struct LabelLook {
  Rect box{1 << 20, 1 << 20, -1, -1};
  std::vector<uint32_t> pixels;  // the first frame's, inside the box, row by row
  double contrast = 1;
};
LabelLook LookOfLabel(const Frame24& on, const Frame24& off) {
  LabelLook look;
  std::vector<double> lum;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < on.w; ++x) {
      if (on.At(x, y) == off.At(x, y)) continue;
      look.box = {std::min(look.box.x1, x), std::min(look.box.y1, y), std::max(look.box.x2, x),
                  std::max(look.box.y2, y)};
      lum.push_back(vrltest::Luminance(on.At(x, y)));
    }
  for (int y = look.box.y1; y <= look.box.y2; ++y)
    for (int x = look.box.x1; x <= look.box.x2; ++x) look.pixels.push_back(on.At(x, y));
  std::sort(lum.begin(), lum.end());
  const size_t n = lum.size();
  std::vector<double> sum(n + 1, 0);
  for (size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + lum[i];
  double best = -1;
  for (size_t k = 1; k < n; ++k) {
    const double dark = sum[k] / k, light = (sum[n] - sum[k]) / (n - k);
    const double between = static_cast<double>(k) * (n - k) * (light - dark) * (light - dark);
    if (between > best) {
      best = between;
      look.contrast = vrltest::ContrastOfLuminances(light, dark);
    }
  }
  return look;
}

// The largest difference of one colour channel between two lists of pixels.
int LargestChannelDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int most = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    for (int shift : {0, 8, 16})
      most = std::max(most, std::abs(static_cast<int>(a[i] >> shift & 0xFF) - static_cast<int>(b[i] >> shift & 0xFF)));
  return most;
}

// A local game on each map the game comes with (the maps folder's entries
// in order), recorded from the console, with the recording label shown or
// not: the two runs' frames differ only where the label is. The label
// keeps its place, centred at the top; its ink stands out from its ground
// and it looks the same whatever the map behind it.
TEST(VrlLocalGame, TheRecordingLabelIsReadableOnEveryMapTheGameComesWith) {
  const char* const maps[] = {"ctf1", "dm1", "dm2", "dom1", "rail1", "trix1"};
  std::vector<uint32_t> first;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(maps[i]);
    Frame24 frames[2];
    for (const bool label : {false, true}) {
      vrltest::TempDir dir;
      LocalScript s;
      OpenLocalGamePage(s);
      const int started = StartFromList(s, s.Keys(kPageReady, "downarrow", i, 8)) + 20;
      s.Console(started + 20, "record label");
      s.Capture(started + 120);
      Options setup;
      setup.video = "soft";
      setup.console = std::string("messagetime 0\nch_showrecordinglabel ") + (label ? "1" : "0") + "\n";
      setup.ticks = started + 121;
      const LocalGamePlayed r = RunGame(dir, s, setup);
      ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
      ASSERT_TRUE(r.run.Has("console: recording label.vdm")) << r.run.out;
      frames[label ? 1 : 0] = r.At(started + 120);
      ASSERT_EQ(frames[label ? 1 : 0].w, 640) << r.run.out;
    }
    const LabelLook look = LookOfLabel(frames[1], frames[0]);
    ASSERT_GT(look.pixels.size(), 300u);
    EXPECT_LE(look.box.y1, 1);
    EXPECT_LT(look.box.y2, 20);
    EXPECT_NEAR((look.box.x1 + look.box.x2) / 2, 320, 6);
    EXPECT_GE(look.contrast, 4.5);
    if (first.empty()) first = look.pixels;
    ASSERT_EQ(look.pixels.size(), first.size());
    EXPECT_LE(LargestChannelDifference(look.pixels, first), 24);
  }
}

// Under a virtual display, with the pointer alone: the main page's local
// game item, the map dm1 in the list, the start button; the game runs.
TEST(VrlLocalGame, ANewcomerStartsALocalMatchWithThePointerUnderXvfb) {
  if (!std::filesystem::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "no xvfb-run";
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  LocalScript s;
  s.Click(5, 320, 150);  // "LOCAL GAME"
  s.Click(40, 100, 95);  // the second row: dm1
  s.Capture(60);
  s.Click(70, 570, 440);  // start
  s.Capture(120);
  std::ofstream(dir / "input.txt") << s.Text();
  // The X client libraries keep some allocations for the whole process.
  const std::string cmd = "cd '" + dir.Path() + "' && env SDL_AUDIODRIVER=dummy " + vrltest::OwnAddressWords() +
                          " VRL_VIDEO=window VRL_FIXED_CLOCK=1 VRL_QUIT_AFTER=122 "
                          "VRL_INPUT_SCRIPT=input.txt VRL_SHOT_TICKS=" +
                          s.Captures() + " ASAN_OPTIONS=detect_leaks=0 VRL_HOME='" + home +
                          "' timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24' '" + vrltest::BinaryDir() +
                          "/game/vrl' +nosound < /dev/null > out.txt 2>&1";
  const int status = std::system(cmd.c_str());
  const std::string out = vrltest::ReadFile(dir / "out.txt");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  Frame24 page, game;
  ASSERT_TRUE(vrltest::LoadBmp24(home + "/shot60.bmp", page)) << out;
  ASSERT_TRUE(vrltest::LoadBmp24(home + "/shot120.bmp", game)) << out;
  ASSERT_EQ(page.w, game.w);
  // The page shows dm1's preview; the game has left the menu.
  EXPECT_GT(Brightness(page, kPreview), 5);
  EXPECT_LT(Alike(page, game, kOptions), 0.5);
}

}  // namespace
