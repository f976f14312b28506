// The frame routine: the tick prologue, the menu tick and the game frame's
// order, and the frame capture of the game's own picture.
#include "game/app/frame_timer.h"

#include <string>
#include <vector>

#include "common/file_paths.h"
#include "common/key_codes.h"
#include "game/assets/bitmap_ex.h"
#include "game/console/console_draw.h"
#include "game/demo/demo_state.h"
#include "game/demo/record_stream.h"
#include "game/frame/frame_capture.h"
#include "game/frame/frame_loop.h"
#include "game/menu/menu_state.h"
#include "game/net/player_sync.h"
#include "game/net/send_operations.h"
#include "game/platform/input_events.h"
#include "game/platform/power_timer.h"
#include "game/world/map/map_search.h"
#include "tests/app/app_fixture.h"
#include "tests/common/allocation_counter.h"
#include "tests/common/test_dir.h"

namespace {

using namespace vrl;

std::vector<std::string>& Order() {
  static std::vector<std::string> o;
  return o;
}

class FrameTimer : public vrltest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Order().clear();
    UseFixedClock(true);
  }
  void TearDown() override {
    UseFixedClock(false);
    AppTest::TearDown();
  }
  void StartGraph(VideoBackend b, int w = 64, int h = 48) {
    Frame().PowerGraph.Width = w;
    Frame().PowerGraph.Height = h;
    ASSERT_TRUE(Frame().PowerGraph.Initialize(b)) << Frame().PowerGraph.ErrorText();
  }
};

TEST_F(FrameTimer, MenuTickClearsPresentsAndAdvancesNoGame) {
  StartGraph(VideoBackend::Null);
  // The menu presents its own frame; the queue is flushed after it.
  UseSocketForTests(std::make_unique<vrltest::SendWatch>(
      [] { Order().push_back("flush after " + std::to_string(Frame().PowerGraph.Counts().presents) + " present"); }));
  QueueOneDatagram();
  Frame().InMenu = 1;
  AdvanceFixedClock(20);
  DXTimerTimer();
  EXPECT_EQ(Frame().FrameTime, GetTickCount());
  EXPECT_EQ(Order(), (std::vector<std::string>{"flush after 1 present"}));
  EXPECT_EQ(Menu().CursorDivider, 1) << "the menu's frame ran";
  EXPECT_EQ(MatchFlow().GameFrames, 0);
  EXPECT_EQ(Frame().PowerGraph.Counts().clears, 1u);
  EXPECT_EQ(Frame().PowerGraph.Counts().begin_scenes, 1u);
  // psyhodelia: no clear.
  Vars().psyhodelia = 1;
  DXTimerTimer();
  EXPECT_EQ(Frame().PowerGraph.Counts().clears, 1u);
}

// The open console takes a menu frame's input, all but what its table lets
// through: a key held or a click that acts on a page with the console closed
// acts with it open only where the page takes it so.
TEST_F(FrameTimer, TheOpenConsoleLetsAPageOnlyTheInputItsTableNames) {
  StartGraph(VideoBackend::Null, 640, 480);
  const struct {
    const char* what;
    uint8_t page;
    int key;            // held in the frame's poll, 0 for none
    bool back_click;    // the left button came up over the back button
    bool with_console;  // it acts with the console open too
  } cases[] = {
      {"main page: S opens the setup", kPageMain, 'S', false, false},
      {"setup: Esc", kPageSetup, kKeyEsc, false, true},
      {"setup: the back button", kPageSetup, 0, true, true},
      {"credits: Esc", kPageCredits, kKeyEsc, false, true},
      {"demos: Esc", kPageDemos, kKeyEsc, false, true},
      {"demos: the back button", kPageDemos, 0, true, true},
      {"local game: Esc", kPageLocalGame, kKeyEsc, false, false},
      {"multiplayer: Esc", kPageMultiplayer, kKeyEsc, false, false},
      {"multiplayer: the back button", kPageMultiplayer, 0, true, false},
      {"player 1: Esc", kPagePlayer1, kKeyEsc, false, false},
      {"player 2: Esc", kPagePlayer2, kKeyEsc, false, true},
      {"controls 1: Esc", kPageControls1, kKeyEsc, false, false},
  };
  for (const auto& c : cases) {
    for (const uint8_t console : {uint8_t{1}, uint8_t{0}}) {
      ResetMenuState();
      Menu().MenuPage = c.page;
      Frame().InMenu = 1;
      Frame().ConsoleOpen = console;
      auto& in = Frame().DXInput;
      in.Reset();
      if (c.key != 0) {
        InputEvent ev;
        ev.kind = InputKind::KeyDown;
        ev.code = c.key;
        in.Feed(ev);
      }
      Frame().CursorX = 50;  // over the back button
      Frame().CursorY = 440;
      Frame().MouseClicked = c.back_click ? 1 : 0;
      AdvanceFixedClock(20);
      DXTimerTimer();
      EXPECT_EQ(Menu().MenuFadeState == 1, console == 0 || c.with_console)
          << c.what << (console ? ", console open" : "");
    }
  }
}

TEST_F(FrameTimer, GameFrameRunsItsStepsInOrder) {
  StartGraph(VideoBackend::Null);
  // The world and the HUD are drawn by the frame itself; the steps owned
  // above it are recorded with what they find. The match clock runs
  // between the demo step and the overlays, which count a message line's
  // time down; the open console slides down one step when it is drawn,
  // before the peers are synchronised, and the menu's fade moves after the
  // queue is flushed.
  PrintState().message_lines[0] = {"shown", 5};
  Frame().ConsoleOpen = 1;
  Menu().FadeLevel = 255;
  Menu().FadeTarget = 0;
  static const auto step = [](const char* name) {
    return std::string(name) + "@" + std::to_string(MatchFlow().GameFrames) + " line " +
           std::to_string(PrintState().message_lines[0].time) + " console " +
           std::to_string(ConsoleDraw().ConsoleHeight) + " fade " + std::to_string(static_cast<int>(Menu().FadeLevel));
  };
  // The demo step records the local player's state, stamped with the
  // clock it finds; the plug-in's main loop and the datagram the flush
  // sends record what they find. The peers are synchronised once the
  // console is drawn: the sync counter moves.
  Tplayer local;
  local.objname = "player";
  RegisterPlayer(local);
  Demo().DemoRecording = 1;
  vrltest::FakePlugin([] { Order().push_back(step("bot")); });
  UseSocketForTests(std::make_unique<vrltest::SendWatch>([] { Order().push_back(step("flush")); }));
  QueueOneDatagram();
  SetNetworkRole(NetRole::kServer);
  Vars().sync = 3;
  Sync().SyncCounter = 3;
  Frame().InMenu = 0;
  Frame().MouseClicked = 1;
  Frame().PowerGraph.SetDrawOffset(5, 5);
  PrintState().input_guard_frames = 2;
  DXTimerTimer();
  EXPECT_EQ(Order(),
            (std::vector<std::string>{"bot@0 line 5 console 0 fade 255", "flush@1 line 4 console 32 fade 255"}));
  EXPECT_EQ(Sync().SyncCounter, 2) << "the sync step ran";
  size_t pos = 0;
  RawRecord record;
  ASSERT_EQ(NextRecord(Demo().DemoStream, pos, record), RecordStep::kRecord) << "the demo step recorded";
  EXPECT_EQ(record.header.second, 0);
  EXPECT_EQ(record.header.frame, 0) << "the demo step runs before the clock's";
  EXPECT_EQ(Menu().FadeLevel, 220) << "the fade moved last";
  EXPECT_EQ(Menu().CursorDivider, 0) << "no menu frame in a game frame";
  const auto& c = Frame().PowerGraph.Counts();
  EXPECT_EQ(c.end_scenes, 1u);
  EXPECT_EQ(c.presents, 1u);
  EXPECT_EQ(Frame().MouseClicked, 0);
  EXPECT_EQ(Frame().PowerGraph.DrawOffsetX(), 0);
  EXPECT_EQ(PrintState().input_guard_frames, 1);
}

TEST_F(FrameTimer, TicksAllocateNothing) {
  StartGraph(VideoBackend::Null, 640, 480);
  Tplayer p;
  RegisterPlayer(p);
  for (int menu = 0; menu < 2; ++menu) {
    Frame().InMenu = static_cast<uint8_t>(menu);
    DXTimerTimer();  // first tick: anything made once is made here
    vrltest::AllocationCounter allocations;
    for (int i = 0; i < 200; ++i) DXTimerTimer();
    EXPECT_EQ(allocations.Count(), 0u) << (menu ? "menu tick" : "game tick");
  }
}

class Capture : public FrameTimer {
 protected:
  void SetUp() override {
    FrameTimer::SetUp();
    MapSearch().BaseDir = dir.Path();
    StartGraph(VideoBackend::Soft, 32, 24);
    Frame().InMenu = 0;
    Vars().fill_bgr = 0x204080;  // $BBGGRR: red 0x80, green 0x40, blue 0x20
    Vars().cl_avidemo = 1;
    MatchFlow().GameFrames = 1;  // the next tick advances the clock to an even frame, which is captured
  }
  vrltest::TempDir dir;
};

TEST_F(Capture, BmpHoldsTheGameFramePixels) {
  Vars().cl_avimode = 1;
  // Drawn by the plug-in, over the world and the HUD.
  vrltest::FakePlugin([] { Frame().PowerGraph.FillRect(4, 6, 2, 2, 0xFF00FF00u, 0); });
  DXTimerTimer();
  ASSERT_TRUE(FileExists(dir / "0000.bmp"));
  EXPECT_EQ(Frame().AviFrameCounter, 1u);
  TBitmapEx bmp;
  bmp.LoadFromFile(dir / "0000.bmp");
  ASSERT_EQ(bmp.Width, 32);
  ASSERT_EQ(bmp.Height, 24);
  EXPECT_EQ(bmp.At(0, 0) & 0xFFFFFF, 0x804020u);
  EXPECT_EQ(bmp.At(4, 6) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(bmp.At(31, 23) & 0xFFFFFF, 0x804020u);
}

TEST_F(Capture, JpegIsValidAndPassesExistingNumbers) {
  ASSERT_TRUE(WriteWholeFile(dir / "0000.jpg", "x"));
  ASSERT_TRUE(WriteWholeFile(dir / "0001.jpg", "x"));
  DXTimerTimer();
  ASSERT_TRUE(FileExists(dir / "0002.jpg"));
  EXPECT_EQ(Frame().AviFrameCounter, 3u);
  TBitmapEx jpg;
  jpg.LoadFromFile(dir / "0002.jpg");
  ASSERT_EQ(jpg.Width, 32);
  ASSERT_EQ(jpg.Height, 24);
  const uint32_t p = jpg.At(10, 10);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x80, 6);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x40, 6);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x20, 6);
}

// The capture reads the clock after the frame advanced it: 0 becomes 1
// (not captured), 49 becomes 50 and 50 turns the second to 0 (both
// captured), so 26 of every 51 frames are kept.
TEST_F(Capture, OnlyEvenClockFramesAreCaptured) {
  MatchFlow().GameFrames = 0;
  DXTimerTimer();
  EXPECT_FALSE(FileExists(dir / "0000.jpg"));
  MatchFlow().GameFrames = 49;
  DXTimerTimer();
  EXPECT_TRUE(FileExists(dir / "0000.jpg"));
  DXTimerTimer();
  EXPECT_EQ(MatchFlow().GameFrames, 0);
  EXPECT_TRUE(FileExists(dir / "0001.jpg"));
  // The rest of the second: frames 1..49, of which 2, 4, ..., 48 are kept.
  for (int i = 0; i < 49; ++i) DXTimerTimer();
  EXPECT_EQ(MatchFlow().GameFrames, 49);
  EXPECT_EQ(Frame().AviFrameCounter, 26u);
}

// What captures killed part way left goes at the run's first capture; the
// captures after it save without listing the folder again.
TEST_F(Capture, StaleCaptureTemporariesGoOnceARun) {
  for (const char* name : {"0005.jpg.tmp~", "0123.bmp.tmp~0123456789abcdef", "LOG.txt.tmp~"})
    ASSERT_TRUE(WriteWholeFile(dir / name, "half", 0600));
  DXTimerTimer();
  ASSERT_TRUE(FileExists(dir / "0000.jpg"));
  EXPECT_EQ(ListDirectorySorted(dir.Path(), {}, false), (std::vector<std::string>{"0000.jpg", "LOG.txt.tmp~"}));
  ASSERT_TRUE(WriteWholeFile(dir / "0007.jpg.tmp~", "half", 0600));
  MatchFlow().GameFrames = 1;
  DXTimerTimer();
  ASSERT_TRUE(FileExists(dir / "0001.jpg"));
  EXPECT_TRUE(FileExists(dir / "0007.jpg.tmp~"));
  // Another folder is swept at its first capture.
  vrltest::TempDir other;
  ASSERT_TRUE(WriteWholeFile(other / "0000.jpg.tmp~", "half", 0600));
  MapSearch().BaseDir = other.Path();
  MatchFlow().GameFrames = 1;
  DXTimerTimer();
  EXPECT_EQ(ListDirectorySorted(other.Path(), {}, false), std::vector<std::string>{"0002.jpg"});
}

TEST(CaptureNames, NumberedPicturesOnly) {
  const struct {
    const char* name;
    bool capture;
  } cases[] = {{"0000.jpg", true},  {"12345.bmp", true},      {"000.jpg", false}, {"00a0.jpg", false},
               {"0000.png", false}, {"0000.jpg.tmp~", false}, {"LOG.txt", false}, {".jpg", false}};
  for (const auto& c : cases) EXPECT_EQ(IsCaptureName(c.name), c.capture) << c.name;
}

TEST_F(Capture, SaveFailureStopsCapturing) {
  MapSearch().BaseDir = dir / "missing/folder";
  Frame().AviFrameCounter = 7;
  DXTimerTimer();
  EXPECT_EQ(Vars().cl_avidemo, 0);
  EXPECT_EQ(Frame().AviFrameCounter, 0u);
  EXPECT_EQ(LastPrinted(), "cl_avidemo error: cant save image... may be out of disk space...");
}

}  // namespace
