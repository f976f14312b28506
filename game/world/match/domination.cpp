/*
 * Domination works directly on the map cells: a cell's state holds its owner, and one grid scan
 * serves the reset, the scoring, the messages and the HUD. TouchDomPoint checks a touch and hands
 * it to SetDomPointOwner, which stores the owner and announces the capture. DominationFrame turns
 * owned points into TeamScores and calls EndMatch at the limit. Cell states use 0 for blue and 1
 * for red, while TeamScores has red at 0 and blue at 1.
 */
#include "game/world/match/domination.h"

#include "common/game_math.h"
#include "common/map_file.h"
#include "game/protocol/game_type.h"
#include "game/protocol/sounds.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_end.h"
#include "game/world/objects/combat.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// Scans column by column, with y running inside x. ResetDomPoints numbers the points and
// UpdateDomHudOwners fills its slots in this order, so both depend on it staying the same.
template <typename Fn>
void ForEachPoint(Fn fn) {
  auto& g = Grid();
  for (int x = 0; x < g.bricks_x; ++x)
    for (int y = 0; y < g.bricks_y; ++y)
      if (g.MapCells[x][y].code == BRICK_DOMINATION_POINT) fn(x, y, g.MapCells[x][y]);
}

uint16_t Counter(int side) { return static_cast<uint16_t>(MatchFlow().TeamScores[side]); }

// A point's owner as DomStateMsg or DomStateRecord (the same fields).
template <class State>
State PointState(int x, int y, const TMapCell& c) {
  State s;
  s.column = static_cast<uint8_t>(x);
  s.row = static_cast<uint8_t>(y);
  s.team = c.state;
  return s;
}

// Adds in unsigned arithmetic so that the signed field can pass 32767: it then holds -32768, which
// Counter reads back as 32768.
void AddToCounter(int side) {
  auto& s = MatchFlow().TeamScores[side];
  s = static_cast<int16_t>(static_cast<uint16_t>(s) + 1);
}

}  // namespace

DomState& Dom() {
  static DomState s;
  return s;
}

void ResetDomination() { Dom() = DomState{}; }

void ResetDomPoints() {
  auto& flow = MatchFlow();
  flow.TeamScores[0] = flow.TeamScores[1] = 0;
  uint8_t index = 0;
  ForEachPoint([&](int, int, TMapCell& c) {
    c.state = 2;
    c.animphase = static_cast<uint8_t>(Random(46));
    c.pointindex = index++;
  });
  for (auto& o : Dom().DomHudOwners) o = 2;
}

void SetDomPointOwner(int x, int y, uint8_t team, uint8_t kind) {
  TMapCell* c = MapCell(x, y);
  if (c == nullptr || c->code != BRICK_DOMINATION_POINT || team > 2) return;
  c->state = team;
  if (kind != MMP_DOMCAPTURE) return;
  PlaySoundAt(SND_DOMTAKE, kCellWidth * x, kCellHeight * y);
  PlaySoundAt(SND_DOMTAKE2, 0, 0);
  const DomCaptureMsg msg{.column = static_cast<uint8_t>(x), .row = static_cast<uint8_t>(y), .team = team};
  WriteDemoRecord(DomCaptureRecord{msg});
  if (NetworkRole() == NetRole::kServer) SendToAll(msg);
}

void UpdateDomHudOwners() {
  int i = 0;
  ForEachPoint([&](int, int, TMapCell& c) {
    // DomHudOwners has three entries, so points after the third in scan order are skipped.
    if (i < 3) Dom().DomHudOwners[i++] = c.state;
  });
}

void DominationFrame() {
  if (Match().warmupleft > 0 || NetworkRole() != NetRole::kServer || MatchFlow().MatchOver) return;
  // The shown scores before counting, so that a message goes out only when one changes: with two
  // red points a counter of 5 becomes 7, and the shown score goes from 1 to 2.
  const uint16_t old_red = Counter(0) / 3, old_blue = Counter(1) / 3;
  ForEachPoint([](int, int, TMapCell& c) {
    if (c.state == 1) AddToCounter(0);
    if (c.state == 0) AddToCounter(1);
  });
  const uint16_t red = Counter(0) / 3, blue = Counter(1) / 3;
  if (red != old_red || blue != old_blue) {
    // The demo gets the raw counters, the clients the scores already divided by 3.
    DemoWriteDomScores();
    SendToAll(DomScoreMsg{.red_points = red, .blue_points = blue});
  }
  const uint16_t limit = Vars().domlimit;
  if (limit != 0 && (red >= limit || blue >= limit)) {
    ConsolePrint("^3Domlimit hit.");
    EndMatch(END_DOMLIMIT);
  }
}

void TouchDomPoint(Tplayer& p, int column, int row) {
  if (NetworkRole() != NetRole::kServer || Vars().gametype != GT_DOMINATION || Match().warmupleft != 0) return;
  TMapCell* c = MapCell(column, row);
  if (c == nullptr || c->code != BRICK_DOMINATION_POINT || c->pickupfx != 0 || c->state == p.team) return;
  if (p.team > 2) return;
  // The pause holds for both teams, so two opponents standing on one point cannot swap it at every
  // touch.
  c->pickupfx = kDomCapturePause;
  SetDomPointOwner(column, row, p.team, MMP_DOMCAPTURE);
}

void SendDomPoints() {
  if (NetworkRole() != NetRole::kServer) return;
  ForEachPoint([](int x, int y, TMapCell& c) { SendToAll(PointState<DomStateMsg>(x, y, c)); });
}

void DemoWriteDomPoints() {
  ForEachPoint([](int x, int y, TMapCell& c) { WriteDemoRecord(PointState<DomStateRecord>(x, y, c)); });
}

void DemoWriteDomScores() { WriteDemoRecord(DomScoreRecord{.red_points = Counter(0), .blue_points = Counter(1)}); }

}  // namespace vrl
