// The main window's device event and the video mode.
#include "game/frame/main_window.h"

#include "frame_fixture.h"

namespace {

using namespace vrl;

// Runs the window and video commands, mostly on the null back end, and checks them by the printed
// line and the renderer's state. Commands that change the mode rebuild the device, so the size,
// the rate or the count of initializes tells whether a change went through. A refused command
// prints its reason and leaves those values alone. VideoCommands starts the null device in its
// set-up, because its commands work on a running renderer.
class MainWindow : public vrltest::FrameTest {};

TEST_F(MainWindow, ResolutionChangeRebuildsTheDevice) {
  ASSERT_TRUE(Frame().PowerGraph.Initialize(VideoBackend::Null));
  // The desktop size is the limit: 800 x 600 just fits, while 1024 x 768 is refused further down.
  Frame().DesktopWidth = 800;
  Frame().DesktopHeight = 600;
  SetResolution(800, 600);
  EXPECT_EQ(Frame().PowerGraph.Width, 800);
  EXPECT_TRUE(Frame().PowerGraph.IsInitialized());
  EXPECT_EQ(LastPrinted(), "resolution: 800x600");
  SetResolution(1024, 768);
  EXPECT_EQ(LastPrinted(), "Current window size is bigger than your display resolution. Use Fullscreen mode.");
}

TEST_F(MainWindow, RandomModelsNotFromTheMenu) {
  Frame().InMenu = 1;
  RandomModels();
  EXPECT_EQ(LastPrinted(), "This command is not available from mainmenu");
}

}  // namespace

namespace {

using namespace vrl;

class VideoCommands : public vrltest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(Frame().PowerGraph.Initialize(VideoBackend::Null));
  }
};

TEST_F(VideoCommands, RModeShowsAndSetsTheMode) {
  // An empty argument just prints the current mode and the list; a number from that list switches
  // to its mode.
  RModeCommand("");
  EXPECT_EQ(LastPrinted(),
            "Current ^2r_mode^7 is \"^21^7\" 640x480. [^21^7-^3640x480^7; ^22^7-^3800x600^7; ^23^7-^31024x768^7]");
  RModeCommand("3");
  EXPECT_EQ(Frame().PowerGraph.Width, 1024);
  EXPECT_EQ(Frame().PowerGraph.Height, 768);
  RModeCommand("4");
  EXPECT_EQ(LastPrinted(), "invalid value.");
  // The refused 4 leaves mode 3 in force.
  EXPECT_EQ(Frame().PowerGraph.Width, 1024);
}

TEST_F(VideoCommands, WireframeToggles) {
  auto& g = Frame().PowerGraph;
  ASSERT_EQ(g.FillMode, TPowerGraph::kFillSolid);
  WireframeCommand();
  EXPECT_EQ(g.FillMode, TPowerGraph::kFillWireframe);
  WireframeCommand();
  EXPECT_EQ(g.FillMode, TPowerGraph::kFillSolid);
}

TEST_F(VideoCommands, DisplayRefreshChecksAndRebuildsTheDevice) {
  auto& g = Frame().PowerGraph;
  g.Windowed = true;
  DisplayRefreshCommand(true, 75);
  EXPECT_EQ(LastPrinted(), "this command for fullscreen mode only");
  g.Windowed = false;
  const struct {
    bool number;
    int32_t hz;
    const char* line;
  } refusals[] = {{false, 0, "invalid value"},
                  {true, 256, "invalid value"},
                  {true, -1, "invalid value"},
                  {true, 59, "value out of range"},
                  {true, 161, "value out of range"}};
  const auto inits = g.Counts().initializes;
  for (const auto& r : refusals) {
    // Two kinds of refusal are told apart by their message: 256 and -1 are invalid as values,
    // while 59 and 161 are valid numbers outside the accepted rates.
    DisplayRefreshCommand(r.number, r.hz);
    EXPECT_EQ(LastPrinted(), r.line) << r.hz;
  }
  // Five refusals must not have rebuilt the device; the accepted 100 then adds one initialize.
  EXPECT_EQ(g.Counts().initializes, inits);
  EXPECT_EQ(g.RefreshRate, 0);
  DisplayRefreshCommand(true, 100);
  EXPECT_EQ(g.RefreshRate, 100);
  EXPECT_EQ(g.Counts().initializes, inits + 1);
  EXPECT_EQ(Frame().ExitCode, 0);
}

TEST_F(VideoCommands, FullScreenAndWindowSwitches) {
  auto& g = Frame().PowerGraph;
  g.Windowed = false;
  GoFullScreen();
  EXPECT_EQ(LastPrinted(), "already in fullscreen mode");
  const auto inits = g.Counts().initializes;
  GoWindow();
  EXPECT_TRUE(g.Windowed);
  EXPECT_EQ(g.Counts().initializes, inits + 1);
  GoWindow();
  EXPECT_EQ(LastPrinted(), "already in windowed mode");
  ZoomWindow();  // no window to zoom with the null back end: nothing happens
  GoFullScreen();
  EXPECT_FALSE(g.Windowed);
  ZoomWindow();
  EXPECT_EQ(LastPrinted(), "command works only at the windowed mode");
}

TEST_F(MainWindow, HalfQuitStopsTheFramesAndHidesTheWindow) {
  Frame().DXTimer.MayProcess = true;
  ASSERT_TRUE(Frame().PowerGraph.Visible());
  HalfQuit();
  EXPECT_FALSE(Frame().DXTimer.MayProcess);
  EXPECT_FALSE(Frame().PowerGraph.Visible());
  // Hiding is not closing: the close request stays at 0.
  EXPECT_EQ(Frame().CloseRequested, 0);
}

}  // namespace
