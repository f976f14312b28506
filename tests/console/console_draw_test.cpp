#include "game/console/console_draw.h"

#include "tests/console/console_screen_fixture.h"

using namespace vrl;

namespace {

class ConsoleDrawing : public vrltest::ConsoleScreenTest {
 protected:
  static void Open(bool open) { Frame().ConsoleOpen = open ? 1 : 0; }
  static std::vector<int> Heights(int frames) {
    std::vector<int> out;
    for (int i = 0; i < frames; ++i) {
      DrawConsole();
      out.push_back(ConsoleDraw().ConsoleHeight);
    }
    return out;
  }
  static void Wheel(int dir) {
    InputEvent ev;
    ev.kind = InputKind::Wheel;
    ev.code = dir;
    Frame().DXInput.Feed(ev);
    Frame().DXInput.Update();
  }
};

TEST_F(ConsoleDrawing, SlidesDownAndUp) {
  StartGraph(VideoBackend::Null, 640, 480);
  Open(true);
  EXPECT_EQ(Heights(9), (std::vector<int>{32, 64, 96, 128, 160, 192, 224, 240, 240}));
  Open(false);
  EXPECT_EQ(Heights(8).back(), 0);
  ConsoleDraw().ConsoleHeight = 100;
  EXPECT_EQ(Heights(5), (std::vector<int>{68, 36, 4, 0, 0}));

  // Raising the height while open grows the console; lowering it waits.
  Open(true);
  ConsoleDraw().ConsoleHeight = 240;
  Vars().ch_conheight = 300;
  EXPECT_EQ(Heights(3), (std::vector<int>{272, 300, 300}));
  Vars().ch_conheight = 100;
  EXPECT_EQ(Heights(1), (std::vector<int>{300}));
}

TEST_F(ConsoleDrawing, ClosedAndUpDrawsNothing) {
  StartGraph(VideoBackend::Null, 640, 480);
  MakeSlot(IMG_CONSOLE, 128, 128, 1, 1, [](int) { return 0xFF404040u; });
  DrawConsole();
  EXPECT_EQ(Quads(), 0u);
  EXPECT_EQ(Frame().PowerGraph.Counts().lines, 0u);
}

TEST_F(ConsoleDrawing, TilesHangFromTheBottomEdge) {
  StartGraph(VideoBackend::Null, 1024, 768);
  MakeSlot(IMG_CONSOLE, 128, 128, 1, 1, [](int) { return 0xFF404040u; });
  Open(true);
  ConsoleDraw().ConsoleHeight = 240;
  DrawConsole();
  EXPECT_EQ(Quads(), 8u * 2u);  // 8 columns (the ninth starts at 1024), rows at 112 and -16
  EXPECT_EQ(Frame().PowerGraph.Counts().lines, 1u);
}

TEST_F(ConsoleDrawing, CoversTheRowsOfItsHeight) {
  StartGraph(VideoBackend::Soft, 320, 240);
  MakeSlot(IMG_CONSOLE, 128, 128, 1, 1, [](int) { return 0xFF808080u; });
  MakeFont(0, 6, 8);
  MakeFont(1, 6, 8);
  Vars().ch_conalpha = 255;
  auto& g = Frame().PowerGraph;
  g.Clear(0xFF000000);
  g.BeginScene();
  Open(true);
  DrawConsole();
  DrawConsole();
  DrawConsole();  // third frame: 96 rows
  EXPECT_EQ(ConsoleDraw().ConsoleHeight, 96);
  EXPECT_EQ(Pixel(200, 40), 0x808080u);
  EXPECT_EQ(Pixel(200, 96), 0xFFFFFFu);  // the white bottom line
  EXPECT_EQ(Pixel(200, 100), 0u);
  // The version mark in dark red, right-aligned, and the prompt.
  EXPECT_EQ(Pixel(320 - 4 - 2, 96 - 17 + 2), 0xEE0000u);
  EXPECT_EQ(Pixel(3, 96 - 17 + 2), 0xFFFFFFu);
}

TEST_F(ConsoleDrawing, HistoryLinesAndScrollMarker) {
  StartGraph(VideoBackend::Soft, 640, 240);
  MakeFont(0, 6, 8);
  MakeFont(1, 6, 8);
  auto& g = Frame().PowerGraph;
  g.Clear(0xFF000000);
  g.BeginScene();
  ConsolePrint("^1old");
  ConsolePrint("^2new");
  Open(true);
  ConsoleDraw().ConsoleHeight = 240;
  DrawConsole();
  EXPECT_EQ(Pixel(3, 240 - 32 + 2), 0x00FF00u);       // newest at the bottom
  EXPECT_EQ(Pixel(3, 240 - 32 - 15 + 2), 0xFF0000u);  // the one before above it
  EXPECT_EQ(Pixel(567, 240 - 30 + 2), 0u);            // no marker

  g.Clear(0xFF000000);
  Console().ConsoleScroll = 1;
  DrawConsole();
  EXPECT_EQ(Pixel(3, 240 - 32 + 2), 0xFF0000u);
  EXPECT_EQ(Pixel(567, 240 - 30 + 2), 0xFFFFFFu);  // "^ ^ ^ ^ ^" shown as it is
}

TEST_F(ConsoleDrawing, CursorSitsAfterThePlainTextBeforeIt) {
  StartGraph(VideoBackend::Soft, 320, 240);
  MakeFont(0, 6, 8);
  auto& g = Frame().PowerGraph;
  Open(true);
  Vars().ch_conheight = 100;
  ConsoleDraw().ConsoleHeight = 100;
  // c and d blink (translucent) so the underscore under them shows through.
  Console().ConsoleLine = "^1ab^b^2cd";
  Console().ConsoleCursor = 5;  // after "^1ab^": its plain text is "ab^"
  Frame().GlowValue = 100;
  g.Clear(0xFF000000);
  g.BeginScene();
  DrawConsole();
  const int y = 100 - 17 + 2;
  EXPECT_EQ(Pixel(8 + 2, y), 0xFF0000u);  // a in red
  // The underscore at width("]ab^") + 2 = 26, under "d", not under "c".
  EXPECT_LT(Pixel(21, y) >> 16, 5u);
  EXPECT_GT(Pixel(27, y) >> 16, 30u);
  EXPECT_GT((Pixel(21, y) >> 8) & 0xFF, 60u);  // c in translucent green
}

TEST_F(ConsoleDrawing, WheelScrollsWithinTheHistory) {
  StartGraph(VideoBackend::Null, 640, 480);
  Open(true);
  for (int i = 0; i < 10; ++i) ConsolePrint("x");
  Wheel(1);
  DrawConsole();
  EXPECT_EQ(Console().ConsoleScroll, 0);  // 10 + 1 - 16: not at all
  for (int i = 0; i < 20; ++i) ConsolePrint("y");
  for (int i = 0; i < 20; ++i) {
    Wheel(1);
    DrawConsole();
  }
  EXPECT_EQ(Console().ConsoleScroll, 30 + 1 - 16);
  Wheel(-1);
  DrawConsole();
  EXPECT_EQ(Console().ConsoleScroll, 14);
  PrintState().input_guard_frames = 3;
  Wheel(-1);
  DrawConsole();
  EXPECT_EQ(Console().ConsoleScroll, 14);
  PrintState().input_guard_frames = 0;
  Console().NoWheelConsoleScroll = 1;
  Wheel(-1);
  DrawConsole();
  EXPECT_EQ(Console().ConsoleScroll, 14);
}

}  // namespace
