// The frame routine: the tick prologue, the game frame's order, and the
// frame capture of the game's own picture.
#include "game/frame/frame_loop.h"

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "common/file_paths.h"
#include "frame_fixture.h"
#include "game/assets/bitmap_ex.h"
#include "game/frame/frame_capture.h"
#include "game/platform/power_timer.h"
#include "game/world/bot_port.h"
#include "game/world/demo_port.h"
#include "game/world/net_port.h"
#include "tests/common/allocation_counter.h"
#include "tests/common/test_dir.h"

namespace {

using namespace vrl;

std::vector<std::string>& Order() {
  static std::vector<std::string> o;
  return o;
}

class FrameLoop : public vrltest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    Order().clear();
    UseFixedClock(true);
  }
  void TearDown() override {
    UseFixedClock(false);
    FrameTest::TearDown();
  }
  void StartGraph(VideoBackend b, int w = 64, int h = 48) {
    Frame().PowerGraph.Width = w;
    Frame().PowerGraph.Height = h;
    ASSERT_TRUE(Frame().PowerGraph.Initialize(b)) << Frame().PowerGraph.ErrorText();
  }
};

TEST_F(FrameLoop, GlowOscillatorsTurnFirstThenClimbIntoTheirRange) {
  auto& f = Frame();
  StepGlow();
  EXPECT_EQ(f.GlowValue, 0u);
  EXPECT_EQ(f.GlowMirror, 405u);
  EXPECT_EQ(f.Glow2Value, 0u);
  StepGlow();
  EXPECT_EQ(f.GlowValue, 5u);
  EXPECT_EQ(f.Glow2Value, 2u);
  for (int i = 0; i < 50; ++i) StepGlow();
  EXPECT_EQ(f.GlowValue, 255u);
  StepGlow();  // turns
  EXPECT_EQ(f.GlowValue, 255u);
  StepGlow();
  EXPECT_EQ(f.GlowValue, 250u);
  EXPECT_EQ(f.GlowMirror, 155u);
  // The second oscillator stays on even values within 200..254 once it
  // has climbed into that range.
  for (int i = 0; i < 100; ++i) StepGlow();
  uint32_t lo = 1000, hi = 0;
  for (int i = 0; i < 500; ++i) {
    StepGlow();
    lo = std::min(lo, f.Glow2Value);
    hi = std::max(hi, f.Glow2Value);
    EXPECT_EQ(f.Glow2Value % 2, 0u);
    EXPECT_EQ(f.Glow2Mirror, 455u - f.Glow2Value);
    EXPECT_GE(f.GlowValue, 150u);
    EXPECT_LE(f.GlowValue, 255u);
  }
  EXPECT_EQ(lo, 200u);
  EXPECT_EQ(hi, 254u);
}

TEST_F(FrameLoop, AnimationPhases) {
  auto& f = Frame();
  std::vector<int> flag, dom;
  for (int i = 0; i < 45; ++i) {
    StepAnimationPhases();
    flag.push_back(f.FlagAnimFrame);
    dom.push_back(f.DomAnimPhase);
  }
  EXPECT_EQ(flag[0], 0);
  EXPECT_EQ(flag[1], 0);
  EXPECT_EQ(flag[2], 1);   // every third frame
  EXPECT_EQ(flag[41], 0);  // 13 wraps to 0 after 14 steps
  EXPECT_EQ(flag[38], 13);
  EXPECT_EQ(dom[0], 1);
  EXPECT_EQ(dom[1], 2);
  EXPECT_EQ(dom[2], 0);
}

TEST_F(FrameLoop, MenuTickClearsPresentsAndAdvancesNoGame) {
  StartGraph(VideoBackend::Null);
  FrameToMenu().MenuFrame = [] { Order().push_back("menu"); };
  NetPort().FlushQueue = [] { Order().push_back("flush"); };
  FrameToConsole().DrawConsole = [] { Order().push_back("console"); };
  Frame().InMenu = 1;
  AdvanceFixedClock(20);
  DXTimerTimer();
  EXPECT_EQ(Frame().FrameTime, GetTickCount());
  EXPECT_EQ(Order(), (std::vector<std::string>{"menu", "flush"}));
  EXPECT_EQ(Frame().PowerGraph.Counts().clears, 1u);
  EXPECT_EQ(Frame().PowerGraph.Counts().begin_scenes, 1u);
  // psyhodelia: no clear.
  Vars().psyhodelia = 1;
  DXTimerTimer();
  EXPECT_EQ(Frame().PowerGraph.Counts().clears, 1u);
}

TEST_F(FrameLoop, GameFrameRunsItsStepsInOrder) {
  StartGraph(VideoBackend::Null);
  // The world and the HUD are drawn by the frame itself; the steps owned
  // above it are recorded. The match clock runs between the demo step and
  // the overlays, which count a message line's time down before the
  // console is drawn.
  PrintState().message_lines[0] = {"shown", 5};
  static const auto step = [](const char* name) {
    return std::string(name) + "@" + std::to_string(MatchFlow().GameFrames) + " line " +
           std::to_string(PrintState().message_lines[0].time);
  };
  DemoPort().DemoFrame = [] { Order().push_back(step("demo")); };
  BotPort().BotFrame = [] { Order().push_back("bot"); };
  FrameToConsole().DrawConsole = [] { Order().push_back(step("console")); };
  NetPort().SyncFrame = [] { Order().push_back("sync"); };
  NetPort().FlushQueue = [] { Order().push_back("flush"); };
  FrameToMenu().FadeStep = [] { Order().push_back("fade"); };
  FrameToMenu().MenuFrame = [] { Order().push_back("menu"); };
  Frame().InMenu = 0;
  Frame().MouseClicked = 1;
  Frame().PowerGraph.SetDrawOffset(5, 5);
  PrintState().input_guard_frames = 2;
  DXTimerTimer();
  EXPECT_EQ(Order(), (std::vector<std::string>{"demo@0 line 5", "bot", "console@1 line 4", "sync", "flush", "fade"}));
  const auto& c = Frame().PowerGraph.Counts();
  EXPECT_EQ(c.end_scenes, 1u);
  EXPECT_EQ(c.presents, 1u);
  EXPECT_EQ(Frame().MouseClicked, 0);
  EXPECT_EQ(Frame().PowerGraph.DrawOffsetX(), 0);
  EXPECT_EQ(PrintState().input_guard_frames, 1);
}

TEST_F(FrameLoop, TicksAllocateNothing) {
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

TEST_F(FrameLoop, PlayerControlRunsSlotsSevenDownToZero) {
  static std::vector<int> slots;
  slots.clear();
  Tplayer p;
  RegisterPlayer(p);
  RegisterPlayer(p);
  RegisterPlayer(p);
  RemovePlayer(1);
  BotPort().NormalizeBotAngle = [](int slot) { slots.push_back(slot); };
  PlayerControl();
  EXPECT_EQ(slots, (std::vector<int>{2, 0}));
}

class Capture : public FrameLoop {
 protected:
  void SetUp() override {
    FrameLoop::SetUp();
    Frame().BaseDir = dir.Path();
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
  FrameToConsole().DrawConsole = [] { Frame().PowerGraph.FillRect(4, 6, 2, 2, 0xFF00FF00u, 0); };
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

TEST_F(Capture, SaveFailureStopsCapturing) {
  Frame().BaseDir = dir / "missing/folder";
  Frame().AviFrameCounter = 7;
  DXTimerTimer();
  EXPECT_EQ(Vars().cl_avidemo, 0);
  EXPECT_EQ(Frame().AviFrameCounter, 0u);
  EXPECT_EQ(LastPrinted(), "cl_avidemo error: cant save image... may be out of disk space...");
}

TEST(CaptureNames, AtLeastFourDigits) {
  EXPECT_EQ(CaptureNumber(0), "0000");
  EXPECT_EQ(CaptureNumber(42), "0042");
  EXPECT_EQ(CaptureNumber(9999), "9999");
  EXPECT_EQ(CaptureNumber(12345), "12345");
}

TEST(CaptureNames, EncodersRefuseShortPictures) {
  std::vector<uint8_t> out;
  EXPECT_FALSE(EncodeBmp(std::vector<uint8_t>(5), 2, 2, out));
  EXPECT_FALSE(EncodeJpeg(std::vector<uint8_t>(5), 2, 2, out));
  EXPECT_FALSE(EncodeBmp({}, 0, 0, out));
  ASSERT_TRUE(EncodeBmp(std::vector<uint8_t>(3 * 3 * 3, 0x7F), 3, 3, out));
  EXPECT_EQ(out.size(), 14u + 40u + 3u * 12u);  // rows padded to 4 bytes
}

}  // namespace
