/*
 * Drives ConsolePrint and checks where a line goes: the on-screen message slots and the history
 * are read back from the game's own state, while Rec() holds what reached the bot plug-in, the
 * console window, the sound output and the message box. LineTexts and LineTimes take snapshots of
 * the slots in order, so a test compares whole vectors. The later tests age the slots with
 * MessageLinesTick, one call for a frame, and RecordDraw collects what each tick wants drawn.
 * State builds up inside a test, so the order of prints decides which slot a line lands in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/protocol/sounds.h"
#include "tests/world/fixtures/world_fixture.h"

namespace {

using vrl::ConsolePrint;
using vrl::PrintState;
using vrltest::Rec;

class ConsolePrintTest : public vrltest::WorldTest {};

// Returns the text of expired slots too. A slot is free when its time is 0, and its old text stays
// until a new line overwrites it.
std::vector<std::string> LineTexts() {
  std::vector<std::string> out;
  for (const auto& l : PrintState().message_lines) out.push_back(l.text);
  return out;
}
std::vector<int> LineTimes() {
  std::vector<int> out;
  for (const auto& l : PrintState().message_lines) out.push_back(l.time);
  return out;
}

// The colour codes survive in the slot, the plug-in message and the history; only the window's
// copy is stripped and prefixed. The text lands in slot 0 and the other three stay at time 0.
TEST_F(ConsolePrintTest, LineReachesEveryPlace) {
  LoadBotPlugin();
  ConsolePrint("^1Red ^7alert");
  EXPECT_EQ(LineTexts(), (std::vector<std::string>{"^1Red ^7alert", "", "", ""}));
  EXPECT_EQ(LineTimes(), (std::vector<int>{125, 0, 0, 0}));
  EXPECT_EQ(Rec().bot_messages, std::vector<std::string>{"^1Red ^7alert"});
  EXPECT_EQ(Rec().window_lines, std::vector<std::string>{"console: Red alert"});
  ASSERT_EQ(vrl::ConsoleHistorySize(), 1u);
  EXPECT_EQ(vrl::ConsoleHistoryLine(0), "^1Red ^7alert");
  EXPECT_EQ(vrl::ConsoleLinesPrinted(), 1u);
}

TEST_F(ConsolePrintTest, FiveLinesInOneFrameKeepTheLastFour) {
  vrl::Vars().messagetime = 300;
  for (int i = 1; i <= 5; ++i) ConsolePrint("line " + std::to_string(i));
  EXPECT_EQ(LineTexts(), (std::vector<std::string>{"line 2", "line 3", "line 4", "line 5"}));
  EXPECT_EQ(LineTimes(), (std::vector<int>{300, 300, 300, 300}));
}

TEST_F(ConsolePrintTest, NewLineTakesTheFirstFreeSlot) {
  ConsolePrint("a");
  ConsolePrint("b");
  ConsolePrint("c");
  // Zeroing the time is enough to free the slot though "b" is still in it. "d" then goes there and
  // not into slot 3, which was never used.
  PrintState().message_lines[1].time = 0;  // slot 1 has expired
  ConsolePrint("d");
  EXPECT_EQ(LineTexts(), (std::vector<std::string>{"a", "d", "c", ""}));
  vrl::ClearMessageLineTimes();
  EXPECT_EQ(LineTimes(), (std::vector<int>{0, 0, 0, 0}));
}

// The plug-in is loaded first, so an empty bot_messages means the print was held back and not that
// nobody listened. quiet_output returns to 0 before the empty text, so that case is tested by
// itself.
TEST_F(ConsolePrintTest, QuietOutputAndEmptyTextReachNowhere) {
  LoadBotPlugin();
  PrintState().quiet_output = 1;
  ConsolePrint("hidden");
  PrintState().quiet_output = 0;
  ConsolePrint("");
  EXPECT_EQ(LineTimes(), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_TRUE(Rec().bot_messages.empty());
  EXPECT_TRUE(Rec().window_lines.empty());
  EXPECT_EQ(vrl::ConsoleHistorySize(), 0u);
  EXPECT_EQ(vrl::ConsoleLinesPrinted(), 0u);
}

TEST_F(ConsolePrintTest, PluginGetsTheTextCutTo255WithCodes) {
  ConsolePrint("not loaded yet");
  EXPECT_TRUE(Rec().bot_messages.empty());
  LoadBotPlugin();
  // 302 characters with the code. The plug-in's copy keeps the two code characters inside its 255,
  // so it holds 253 of the x's.
  const std::string longtext = "^2" + std::string(300, 'x');
  ConsolePrint(longtext);
  ASSERT_EQ(Rec().bot_messages.size(), 1u);
  EXPECT_EQ(Rec().bot_messages[0], longtext.substr(0, 255));
  // Everywhere else the line is whole.
  EXPECT_EQ(vrl::ConsoleHistoryLine(0), longtext);
  // Slot 1, because "not loaded yet" still runs in slot 0.
  EXPECT_EQ(PrintState().message_lines[1].text, longtext);
  EXPECT_EQ(Rec().window_lines.back(), "console: " + std::string(300, 'x'));
  vrl::SetNetworkRole(vrl::NetRole::kClient);  // a client without authorization: no event
  ConsolePrint("client");
  EXPECT_EQ(Rec().bot_messages.size(), 1u);
}

TEST_F(ConsolePrintTest, HistoryNewestFirstBoundedWithRunningCount) {
  // 52 more than fit: h0 to h51 fall out, which makes h52 the oldest line left. The printed count
  // still includes the lost ones.
  const size_t total = vrl::kConsoleHistoryMax + 52;
  for (size_t i = 0; i < total; ++i) ConsolePrint("h" + std::to_string(i));
  EXPECT_EQ(vrl::ConsoleHistorySize(), vrl::kConsoleHistoryMax);
  EXPECT_EQ(vrl::ConsoleLinesPrinted(), total);
  EXPECT_EQ(vrl::ConsoleHistoryLine(0), "h" + std::to_string(total - 1));
  EXPECT_EQ(vrl::ConsoleHistoryLine(1), "h" + std::to_string(total - 2));
  EXPECT_EQ(vrl::ConsoleHistoryLine(vrl::kConsoleHistoryMax - 1), "h52");  // the oldest kept
  EXPECT_EQ(vrl::ConsoleHistoryLine(vrl::kConsoleHistoryMax), "");
  // "clear" empties the history; the count runs on.
  vrl::ClearConsoleHistory();
  EXPECT_EQ(vrl::ConsoleHistorySize(), 0u);
  EXPECT_EQ(vrl::ConsoleHistoryLine(0), "");
  ConsolePrint("after");
  EXPECT_EQ(vrl::ConsoleHistorySize(), 1u);
  EXPECT_EQ(vrl::ConsoleHistoryLine(0), "after");
  EXPECT_EQ(vrl::ConsoleLinesPrinted(), total + 1);
}

TEST_F(ConsolePrintTest, StripColorCodes) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Letters after a caret are swallowed like digits, as "^b^nAB" shows.
  const Case cases[] = {
      {"", ""},         {"plain", "plain"}, {"^1RED ^7score: ", "RED score: "}, {"a^", "a^"},  // a final caret is kept
      {"^", "^"},       {"^^1x", "^x"},  // caret, caret, 1, x: one caret shown, 1 is the code
      {"^^", "^"},      {"^9z", "z"},    // an unknown code is swallowed too
      {"^b^nAB", "AB"}, {"x^1^", "x^"},
  };
  for (const auto& c : cases) EXPECT_EQ(vrl::StripColorCodes(c.in), c.out) << c.in;
}

// Records what MessageLinesTick asks to draw.
struct Drawn {
  std::vector<std::pair<int, std::string>> items;
};
// The tick hands ctx through untyped, so the caller must pass the address of a Drawn that outlives
// the call.
void RecordDraw(int slot, const std::string& text, void* ctx) {
  static_cast<Drawn*>(ctx)->items.emplace_back(slot, text);
}

TEST_F(ConsolePrintTest, MessageLineShowsForItsTimeLessOneFrame) {
  ConsolePrint("solo");
  int frames_drawn = 0;
  for (int f = 0; f < 200; ++f) {
    Drawn d;
    vrl::MessageLinesTick(&RecordDraw, &d);
    frames_drawn += static_cast<int>(d.items.size());
  }
  // A line is drawn while its time is above 1: from 125 down to 2 makes 124 frames. The loop runs
  // 200 so that a line drawn after its end would be counted as well.
  EXPECT_EQ(frames_drawn, 124);
  EXPECT_EQ(PrintState().message_lines[0].time, 0);
}

TEST_F(ConsolePrintTest, MessageLinesScrollUpWhenTheTopExpires) {
  auto& ml = PrintState().message_lines;
  ml[0] = {"top", 2};
  ml[1] = {"second", 10};
  ml[2] = {"third", 10};

  Drawn d1;
  vrl::MessageLinesTick(&RecordDraw, &d1);  // drawn from the bottom up
  EXPECT_EQ(d1.items, (std::vector<std::pair<int, std::string>>{{2, "third"}, {1, "second"}, {0, "top"}}));
  EXPECT_EQ(LineTimes(), (std::vector<int>{1, 9, 9, 0}));

  Drawn d2;
  vrl::MessageLinesTick(&RecordDraw, &d2);  // top is at 1: not drawn; it expires and "second" moves up
  EXPECT_EQ(d2.items, (std::vector<std::pair<int, std::string>>{{2, "third"}, {1, "second"}}));
  EXPECT_EQ(LineTexts()[0], "second");
  // "second" moves with its 9 and counts on to 8 in the same tick. The slot it left is set to 1,
  // so the next tick does not draw it there but lets it expire, which pulls "third" up in turn.
  EXPECT_EQ(LineTimes(), (std::vector<int>{8, 1, 8, 0}));

  Drawn d3;
  vrl::MessageLinesTick(&RecordDraw, &d3);  // slot 1 expires; "third" moves up into it
  EXPECT_EQ(d3.items, (std::vector<std::pair<int, std::string>>{{2, "third"}, {0, "second"}}));
  EXPECT_EQ(LineTexts()[1], "third");
  EXPECT_EQ(LineTimes(), (std::vector<int>{7, 7, 1, 0}));

  // Without a drawing routine the times still run.
  vrl::MessageLinesTick();
  // Slot 2 was left at 1 by the last move and now runs out. Slot 3 below it is free, so nothing
  // follows.
  EXPECT_EQ(LineTimes(), (std::vector<int>{6, 6, 0, 0}));
}

TEST_F(ConsolePrintTest, FreeLinesStayFree) {
  auto& ml = PrintState().message_lines;
  ml[0] = {"gone", 0};
  ml[1] = {"runs", 5};
  vrl::MessageLinesTick();  // slot 0 did not just expire: nothing moves into it
  EXPECT_EQ(LineTexts()[0], "gone");
  EXPECT_EQ(LineTimes(), (std::vector<int>{0, 4, 0, 0}));
}

TEST_F(ConsolePrintTest, MessageBoxAndErrorSound) {
  const std::string longline(300, 'L');
  vrl::ShowMessageBox("Error loading map", longline, "");
  const auto& st = PrintState();
  EXPECT_EQ(st.message_box_shown, 1);
  EXPECT_EQ(st.input_guard_frames, 15);
  EXPECT_EQ(st.message_box_title, "Error loading map");
  // Of the 300 characters 255 are kept; the shorter title comes through whole.
  EXPECT_EQ(st.message_box_line1, std::string(255, 'L'));
  EXPECT_EQ(st.message_box_line2, "");
  EXPECT_EQ(Rec().message_box_requests, 1);

  vrl::PlayErrorSound();
  ASSERT_EQ(Rec().sounds.size(), 1u);
  EXPECT_EQ(Rec().sounds[0].id, vrl::SND_ERROR);
  EXPECT_EQ(Rec().sounds[0].x, 0.0);
  EXPECT_EQ(Rec().sounds[0].y, 0.0);
}

TEST_F(ConsolePrintTest, NoServiceInstalledIsHarmless) {
  // Takes the fixture's recorders away again, so the calls below find no service entry. The
  // history still gets its line, since it is kept in the game's state.
  vrl::ResetWorldServices();
  LoadBotPlugin();
  ConsolePrint("alone");
  vrl::ShowMessageBox("t", "a", "b");
  vrl::PlayErrorSound();
  EXPECT_EQ(vrl::ConsoleHistoryLine(0), "alone");
}

}  // namespace
