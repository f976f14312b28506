// The overlays drawn on the soft surface with fonts and pictures made
// here: the map information's lines by game type, the message lines'
// display times, the recording label, and the notice of an interrupted
// connection.
#include <algorithm>
#include <string>
#include <vector>

#include "game/assets/texture_table.h"
#include "game/frame/hud.h"
#include "game/frame/overlays.h"
#include "game/frame/scoreboard.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/net_port.h"
#include "game/world/state/vote_state.h"
#include "tests/frame/screen_fixture.h"

using namespace vrl;

namespace {

class ScreenOverlays : public vrltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    StartGraph(VideoBackend::Soft, 640, 480);
    MakeFont(1, 6, 10);
    MakeFont(6, 8, 14);
  }
  // Whether any pixel of the row band y .. y + 9 is lit (the surface is
  // read once).
  static bool RowLit(int y) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (!Frame().PowerGraph.ReadFrame(rgb, w, h)) return false;
    for (int yy = std::max(y, 0); yy < std::min(y + 10, h); ++yy)
      for (int x = 0; x < w; ++x) {
        const size_t k = (static_cast<size_t>(yy) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        if (rgb[k] != 0 || rgb[k + 1] != 0 || rgb[k + 2] != 0) return true;
      }
    return false;
  }
  static void Clear() { Frame().PowerGraph.Clear(0xFF000000u); }
  // Whether any pixel of the box x0 .. x0 + w - 1, y .. y + 9 is lit.
  static bool BoxLit(int x0, int w, int y) {
    std::vector<uint8_t> rgb;
    int sw = 0, sh = 0;
    if (!Frame().PowerGraph.ReadFrame(rgb, sw, sh)) return false;
    for (int yy = std::max(y, 0); yy < std::min(y + 10, sh); ++yy)
      for (int x = std::max(x0, 0); x < std::min(x0 + w, sw); ++x) {
        const size_t k = (static_cast<size_t>(yy) * static_cast<size_t>(sw) + static_cast<size_t>(x)) * 3;
        if (rgb[k] != 0 || rgb[k + 1] != 0 || rgb[k + 2] != 0) return true;
      }
    return false;
  }
};

TEST_F(ScreenOverlays, MapInformationListsTheLimitsOfItsGameType) {
  MapInfo().MapFileName = "arena";
  MapInfo().MapTitle = "test";
  Vars().timelimit = 10;
  Vars().fraglimit = 20;
  const struct {
    uint8_t gametype;
    int timelimit;
    int lines;  // below the game type line
  } cases[] = {
      {GT_DEATHMATCH, 10, 2}, {GT_DEATHMATCH, 0, 1}, {GT_CTF, 0, 1},        {GT_CTF, 10, 2},
      {GT_DOMINATION, 10, 1}, {GT_TRIXARENA, 10, 0}, {GT_RAILARENA, 10, 2},
  };
  for (const auto& c : cases) {
    Vars().gametype = c.gametype;
    Vars().timelimit = c.timelimit;
    MatchFlow().MapInfoTimer = 3;
    Clear();
    DrawMapInformation();
    const std::string what = "game type " + std::to_string(c.gametype) + " timelimit " + std::to_string(c.timelimit);
    EXPECT_TRUE(RowLit(57)) << what;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(RowLit(77 + 20 * k), k < c.lines) << what << " line " << k;
    // In green only.
    EXPECT_EQ(Pixel(320, 60) & 0xFF00FF, 0u) << what;
  }
  // Nothing once the timer has run out or with showmapinfo off.
  Vars().gametype = GT_DEATHMATCH;
  MatchFlow().MapInfoTimer = 0;
  Clear();
  DrawMapInformation();
  EXPECT_FALSE(RowLit(57));
  MatchFlow().MapInfoTimer = 3;
  Vars().showmapinfo = 0;
  DrawMapInformation();
  EXPECT_FALSE(RowLit(57));
}

// net_showbandwidth: the rates in and out and the acknowledgement list's
// length, on three rows at the left, in green, from the network's figures.
TEST_F(ScreenOverlays, BandwidthLinesShowWhileSwitchedOn) {
  static int asked = 0;
  asked = 0;
  NetPort().Traffic = [] {
    ++asked;
    return NetTraffic{2000, 640, 3};
  };
  for (uint8_t on : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(static_cast<int>(on));
    Vars().net_showbandwidth = on;
    Clear();
    DrawBandwidth();
    EXPECT_EQ(RowLit(300), on == 1);
    EXPECT_EQ(RowLit(314), on == 1);
    EXPECT_EQ(RowLit(324), on == 1);
    EXPECT_EQ(asked, on);
  }
  // Green only, at the left of the screen.
  bool lit_left = false;
  for (int x = 0; x < 80; ++x)
    for (int y = 300; y < 334; ++y) {
      const uint32_t p = Pixel(x, y);
      EXPECT_EQ(p & 0xFF00FF, 0u) << x << "," << y;
      lit_left = lit_left || (p & 0x00FF00) != 0;
    }
  EXPECT_TRUE(lit_left);
  NetPort().Traffic = nullptr;
}

// The recording label: at the top, only while a demo is recorded, the
// switch is on and message line 0 is free.
TEST_F(ScreenOverlays, RecordingLabelShowsWhileRecordingAndTheTopLineIsFree) {
  MakeFont(3, 5, 8);
  static bool recording = false;
  DemoPort().Recording = [] { return recording; };
  Hud().RecordingName = "duel";
  const struct {
    bool recording;
    uint8_t shown;
    int32_t line0;
    bool lit;
  } cases[] = {{true, 1, 0, true}, {false, 1, 0, false}, {true, 0, 0, false}, {true, 1, 40, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.recording << int(c.shown) << c.line0);
    recording = c.recording;
    Vars().ch_showrecordinglabel = c.shown;
    PrintState().message_lines[0].time = c.line0;
    Clear();
    DrawRecordingLabel();
    EXPECT_EQ(RowLit(0), c.lit);
    EXPECT_FALSE(RowLit(40));
  }
  PrintState().message_lines[0].time = 0;
  DemoPort().Recording = nullptr;
}

// Lines show for their time less one frame and scroll up as the top line
// expires.
TEST_F(ScreenOverlays, MessageLinesShowForTheirTimeLessOneFrame) {
  auto& ml = PrintState().message_lines;
  ml[0] = {"first", 3};
  ml[1] = {"second", 5};
  struct Seen {
    bool top, second;
  };
  // The top line's last frame is not drawn; the second line takes its
  // place and leaves its own a frame later.
  const Seen expected[] = {{true, true}, {true, true}, {false, true}, {true, false}, {false, false}};
  for (int frame = 0; frame < 5; ++frame) {
    Clear();
    DrawMessageLines();
    EXPECT_EQ(RowLit(0), expected[frame].top) << frame;
    EXPECT_EQ(RowLit(12), expected[frame].second) << frame;
  }
  EXPECT_EQ(ml[0].time, 0);
  EXPECT_EQ(ml[1].time, 0);
}

TEST_F(ScreenOverlays, InterruptedConnectionShowsItsNoticeAndIcon) {
  MakeSlot(IMG_24X24, 24, 24, 6, 6, [](int p) { return p == 5 ? 0xFF00FF00u : 0xFFFF0000u; });
  Frame().GlowValue = 255;
  Clear();
  DrawConnectionNotice();
  EXPECT_FALSE(RowLit(235));
  ControlFrame().ConnectionInterrupted = 1;
  DrawConnectionNotice();
  EXPECT_TRUE(RowLit(235));
  // The sixth icon (green) at ScaleX(200), centred on the height.
  EXPECT_EQ(Pixel(212, 240), 0x00FF00u);
}

TEST_F(ScreenOverlays, AwaitingGameStateShowsCentredWhileSet) {
  Clear();
  DrawAwaitingGameState();
  EXPECT_FALSE(RowLit(235));
  ControlFrame().AwaitingGameState = 1;
  DrawAwaitingGameState();
  EXPECT_TRUE(RowLit(235));
  EXPECT_FALSE(RowLit(200));
}

// The vote line at y 37 while the vote has time left; a server cancels the
// vote once only its last second is left, a client leaves that to it.
TEST_F(ScreenOverlays, TheVoteLineCountsDownAndTheServerEndsItInItsLastSecond) {
  static int cancels;
  cancels = 0;
  NetPort().CancelVote = [] { ++cancels; };
  VoteState& v = Vote();
  v.VoteActive = 1;
  v.VoteText = "fraglimit 7";
  v.VoteDeadline = 50000;
  const struct {
    vrl::NetRole role;
    uint32_t now;
    bool shown;
    int cancels;
  } cases[] = {
      {vrl::NetRole::kServer, 20000, true, 0},  {vrl::NetRole::kServer, 49000, true, 0},
      {vrl::NetRole::kClient, 49001, true, 0},  {vrl::NetRole::kServer, 49001, true, 1},
      {vrl::NetRole::kServer, 50000, false, 0}, {vrl::NetRole::kServer, 60000, false, 0},
  };
  for (const auto& c : cases) {
    SetNetworkRole(c.role);
    Frame().FrameTime = c.now;
    cancels = 0;
    Clear();
    DrawVoteLine();
    EXPECT_EQ(RowLit(37), c.shown) << c.now;
    EXPECT_EQ(cancels, c.cancels) << c.now << " role " << int(c.role);
  }
  v.VoteActive = 0;
  Frame().FrameTime = 20000;
  Clear();
  DrawVoteLine();
  EXPECT_FALSE(RowLit(37));
  NetPort().CancelVote = nullptr;
  Vote() = VoteState{};
}

TEST_F(ScreenOverlays, TheScoreboardsListTheSpectatorsBelowThePlayers) {
  for (uint16_t id : {1, 2}) {
    Tplayer p;
    p.dxid = id;
    p.name = "p";
    RegisterPlayer(p);
  }
  struct Case {
    uint8_t compact;
    size_t spectators;
  };
  for (const Case c : {Case{0, 0}, Case{0, 2}, Case{1, 0}, Case{1, 2}}) {
    static size_t count;
    count = c.spectators;
    NetPort().SpectatorCount = [] { return count; };
    NetPort().SpectatorName = [](size_t i) { return i == 0 ? "first" : "second"; };
    Vars().ch_qwscoreboard = c.compact;
    Frame().NextRankTime = 0;
    Frame().FrameTime = 5000;
    Clear();
    DrawTeamScoreboard();
    const bool shown = c.spectators > 0;
    if (c.compact == 0) {
      // Rows at 186 + 16 k: the players take rows 0 and 1.
      for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(BoxLit(80, 60, 218 + 16 * j), shown) << "name of spectator " << j;
        EXPECT_EQ(BoxLit(416, 60, 218 + 16 * j), shown) << "SPECT of spectator " << j;
      }
      EXPECT_FALSE(BoxLit(80, 60, 250)) << "no third spectator";
    } else {
      // The compact panel: top = 480 / 3 - 16; spectators from top + 32.
      const int top = 480 / 3 - 16;
      EXPECT_EQ(BoxLit(0, 640, top + 32), shown);
      EXPECT_EQ(BoxLit(0, 640, top + 48), shown);
    }
  }
}

}  // namespace
