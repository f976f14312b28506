/*
 * Runs capture the flag on two pieces of state: a base cell's `state` (0 while its flag is home, 1
 * while away) and a player's `flagcarrier`. TouchFlagBase is the way in and either takes a flag,
 * which sets both, or captures, which clears the carrier and sends the enemy flag home.
 * DropCarriedFlag turns a carried flag into a lying object and leaves the base marked as away.
 * Each Broadcast function writes a demo record on any machine, but sends its message only in the
 * server role.
 */
#include "game/world/match/ctf.h"

#include <string>
#include <string_view>

#include "common/game_math.h"
#include "common/map_file.h"
#include "game/protocol/game_type.h"
#include "game/protocol/sounds.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/domination.h"
#include "game/world/match/match_end.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// The first base cell of a code in scan order (columns, then rows), or null.
TMapCell* FirstCellWithCode(uint8_t code) {
  auto& g = Grid();
  for (int x = 0; x < g.bricks_x; ++x)
    for (int y = 0; y < g.bricks_y; ++y)
      if (g.MapCells[x][y].code == code) return &g.MapCells[x][y];
  return nullptr;
}

// A map without a base of this code counts as having the flag at home.
bool NoBaseAway(uint8_t code) {
  const auto& g = Grid();
  for (int x = 0; x < g.bricks_x; ++x)
    for (int y = 0; y < g.bricks_y; ++y)
      if (g.MapCells[x][y].code == code && g.MapCells[x][y].state != 0) return false;
  return true;
}

void SetBaseState(uint8_t code, bool at_home) {
  if (TMapCell* c = FirstCellWithCode(code)) c->state = at_home ? 0 : 1;
}

void CaptureAt(Tplayer& p) {
  auto& flow = MatchFlow();
  p.flagcarrier = 0;
  PlaySoundAt(SND_FLAGCAP, 0, 0);
  // TeamScores: red captures first, blue second.
  const int side = p.team == 1 ? 0 : 1;
  // Counted as an unsigned 16-bit number: after 32767 comes 32768, stored as -32768. The limit
  // check and the score message cast it back before use.
  flow.TeamScores[side] = static_cast<int16_t>(static_cast<uint16_t>(flow.TeamScores[side]) + 1);
  // The bonus comes before the capture limit is checked: a capture that ends
  // the match counts in the final scores, statistics and player records.
  p.frags += kCaptureBonus;
  BroadcastFlagCapture(p.dxid);
  // The flag going home is the enemy's: a red captor (team 1) refills the code-40 base. This and
  // the lines below run even if the broadcast above has just ended the match.
  ReturnFlagHome(p.team == 1 ? 0 : 1);
  PrintCtfMessage(p.dxid, "captu");
  BroadcastTeamScores();
}

void TakeAt(Tplayer& p, TMapCell& base, int column, int row) {
  p.flagcarrier = 1;
  PlaySoundAt(SND_FLAGTK, 0, 0);
  base.state = 1;
  BroadcastFlagTaken(static_cast<uint8_t>(column), static_cast<uint8_t>(row), p.dxid);
  PrintCtfMessage(p.dxid, "taken");
}

}  // namespace

CtfState& Ctf() {
  static CtfState s;
  return s;
}

void ResetCtf() { Ctf() = CtfState{}; }

void SetFlag40State(bool at_home) { SetBaseState(BRICK_BLUE_FLAG, at_home); }
void SetFlag41State(bool at_home) { SetBaseState(BRICK_RED_FLAG, at_home); }
bool IsFlag40Home() { return NoBaseAway(BRICK_BLUE_FLAG); }
bool IsFlag41Home() { return NoBaseAway(BRICK_RED_FLAG); }

// Any team other than 0 and 1 changes nothing.
void ReturnFlagHome(uint8_t team) {
  if (team == 0) SetFlag40State(true);
  if (team == 1) SetFlag41State(true);
}

void TouchFlagBase(Tplayer& p, int column, int row) {
  // Team games are hosted games: the server decides.
  if (NetworkRole() != NetRole::kServer || Vars().gametype != GT_CTF || Match().warmupleft != 0) return;
  // The choice of enemy base below treats every team but 1 as team 0, so other teams must be
  // turned away first.
  if (p.team > 1) return;
  TMapCell* base = MapCell(column, row);
  // This one test serves both cases: a flag that is away cannot be taken again, and a carrier
  // cannot capture while his own flag is gone.
  if (base == nullptr || base->state != 0) return;
  const uint8_t code = base->code;
  if (code != BRICK_BLUE_FLAG && code != BRICK_RED_FLAG) return;
  // A red player (team 1) goes for the code-40 base and scores at code 41.
  const uint8_t enemy_base = p.team == 1 ? BRICK_BLUE_FLAG : BRICK_RED_FLAG;
  // Two touches do nothing: a carrier at the enemy base, and a player without a flag at his own.
  // For red, code 40 empty-handed takes the flag, and code 41 while carrying captures.
  if (p.flagcarrier) {
    if (code != enemy_base) CaptureAt(p);
  } else if (code == enemy_base) {
    TakeAt(p, *base, column, row);
  }
}

void PickupTeamCell(Tplayer& player, int column, int row) {
  TouchDomPoint(player, column, row);
  TouchFlagBase(player, column, row);
}

void DropCarriedFlag(Tplayer* p) {
  if (p == nullptr) {
    ConsolePrint("ERROR: ctf error. flag carrier is null");
    return;
  }
  if (Vars().gametype != GT_CTF || p->flagcarrier != 1 || p->team > 1) return;
  PrintCtfMessage(p->dxid, "lost");
  p->flagcarrier = 0;
  // A red carrier carries the blue team's flag and the reverse.
  const uint8_t team = p->team == 1 ? 0 : 1;
  if (TMonoSprite* flag = CreateDroppedFlag(*p, team)) BroadcastFlagDrop(*flag);
}

// Goes through the whole pool, so several flags of one team would all go. `param` holds the team,
// as MakeLyingFlag stores it.
void RemoveLyingFlags(uint8_t team) {
  for (int i = 0; i < kMaxObjects; ++i) {
    TMonoSprite* o = GameObject(i);
    if (o->dead != kObjFree && o->objname == "flag" && o->param == team) o->dead = kObjFree;
  }
}

// Overwrites the whole slot, so nothing of its former object remains. General fields get flag
// meanings here: `param` is the team, `param2` the facing, `counter` the frames left to lie, and
// `fangle` the dropper's id, which BroadcastFlagDrop reads back as the carrier.
void MakeLyingFlag(TMonoSprite& o, const LyingFlag& f, bool copy) {
  o = TMonoSprite{};
  o.objname = "flag";
  o.x = f.x;
  o.y = f.y;
  o.dx = f.dx;
  o.dy = f.dy;
  o.dxid = f.id;
  o.dead = kObjLive;
  o.remotecopy = copy ? 1 : 0;
  o.layer = 0;
  o.age = 0;
  o.gravity = 5.0;
  o.subkind = 0;
  o.counter = copy ? kDroppedFlagCopyFrames : kDroppedFlagFrames;
  o.param2 = f.facing;
  o.param = f.team;
  o.halfsize = 4;
  o.fangle = f.dropper;
}

TMonoSprite* CreateDroppedFlag(const Tplayer& dropper, uint8_t team) {
  // Done before a slot is sought, so that the slot of a removed flag can serve the new one even
  // when the pool was full.
  RemoveLyingFlags(team);
  TMonoSprite* o = FindFreeObject();
  if (o == nullptr) return nullptr;
  *o = TMonoSprite{};  // the slot's old id is no longer borne when the new one is drawn
  LyingFlag f;
  f.id = NewObjectId();
  f.team = team;
  f.facing = (dropper.dir == 1 || dropper.dir == 3) ? 1 : 0;
  f.x = dropper.x;
  f.y = dropper.y + 14;
  // A small random toss: a draw of 8 gives no sideways speed, 15 gives 1.0 and 0 about -1.14. The
  // vertical speed starts at -1, which is upwards, and a draw of 3 makes it -1.5.
  f.dx = (Random(16) - 8) / 7.0;
  f.dy = -1 - Random(8) / 6.0;
  f.dropper = dropper.dxid;
  MakeLyingFlag(*o, f, false);
  return o;
}

void PrintCtfMessage(uint16_t id, const char* key_text) {
  const std::string_view key = key_text != nullptr ? key_text : "";
  // Must come before the player lookup, because `id` is a team here and could match some player's
  // id.
  if (key == "retur") {
    if (id == 1) ConsolePrint("^5RED flag returned to base!");
    if (id == 0) ConsolePrint("^5BLUE flag returned to base!");
    return;
  }
  const Tplayer* p = PlayerById(id);
  if (p == nullptr) return;
  const std::string name = p->name.Str();
  if (key == "picku") {
    ConsolePrint(name + "^n^5 pickup flag");
    return;
  }
  // The texts are worded from the local player's side: when a teammate of his takes a flag it is
  // the ENEMY flag, when an opponent does it is YOUR flag.
  const bool local = id == LocalPlayerId();
  const bool same_team = LocalPlayerTeam() == p->team;
  if (key == "captu") {
    ConsolePrint(local ? "^5You captured ENEMY flag!"
                       : name + (same_team ? "^n^5 captured ENEMY flag!" : "^n^5 captured YOUR flag!"));
  } else if (key == "taken") {
    ConsolePrint(local ? "^5You got the ENEMY flag! Return to base."
                       : (same_team ? "^5ENEMY flag has been taken by ^7" : "^5YOUR flag was taken by ^7") + name);
  } else if (key == "lost") {
    ConsolePrint(local ? "^5You lost ENEMY flag!"
                       : name + (same_team ? "^n^5 lost ENEMY flag!" : "^n^5 lost YOUR flag!"));
  }
}

void BroadcastFlagTaken(uint8_t column, uint8_t row, uint16_t player_id) {
  WriteDemoRecord(FlagTakenRecord{.player = player_id, .column = column, .row = row});
  if (NetworkRole() == NetRole::kServer) SendToAll(FlagTakenMsg{.column = column, .row = row, .player = player_id});
}

void BroadcastFlagCapture(uint16_t player_id) {
  const FlagCaptureMsg msg{.player = player_id};
  WriteDemoRecord(FlagCaptureRecord{msg});
  if (NetworkRole() == NetRole::kServer) SendToAll(msg);
  // A limit of 0 means no limit. The scores are read as they stand, so the caller must have
  // counted the capture already, as CaptureAt does. The capture message is sent before the match
  // ends.
  const uint16_t limit = Vars().capturelimit;
  const auto& scores = MatchFlow().TeamScores;
  if (limit != 0 && (static_cast<uint16_t>(scores[0]) >= limit || static_cast<uint16_t>(scores[1]) >= limit)) {
    ConsolePrint("^3Capturelimit hit.");
    EndMatch(END_CAPTURELIMIT);
  }
}

void BroadcastTeamScores() {
  const auto& scores = MatchFlow().TeamScores;
  const CtfScoreMsg msg{.red_score = static_cast<uint16_t>(scores[0]), .blue_score = static_cast<uint16_t>(scores[1])};
  WriteDemoRecord(CtfScoreRecord{msg});
  if (NetworkRole() == NetRole::kServer) SendToAll(msg);
}

// The flag must come from MakeLyingFlag, since the carrier id is taken from `fangle`. Position and
// motion are narrowed from double to float for the message.
void BroadcastFlagDrop(const TMonoSprite& flag) {
  const FlagDropMsg msg{.object = flag.dxid,
                        .carrier = static_cast<uint16_t>(Trunc(flag.fangle)),
                        .x = static_cast<float>(flag.x),
                        .y = static_cast<float>(flag.y),
                        .dx = static_cast<float>(flag.dx),
                        .dy = static_cast<float>(flag.dy)};
  WriteDemoRecord(FlagDropRecord{msg});
  if (NetworkRole() == NetRole::kServer) SendToAll(msg);
}

void BroadcastFlagPickup(const TMonoSprite& flag, const Tplayer& player) {
  const FlagPickupMsg msg{.object = flag.dxid, .player = player.dxid};
  WriteDemoRecord(FlagPickupRecord{msg});
  if (NetworkRole() == NetRole::kServer) SendToAll(msg);
}

// Takes the id and team as plain values, so no flag object has to exist any more when the return
// is announced.
void BroadcastFlagReturn(uint16_t object_id, uint8_t team) {
  WriteDemoRecord(FlagReturnRecord{.object = object_id, .team = team});
  if (NetworkRole() == NetRole::kServer) SendToAll(FlagReturnMsg{.team = team, .object = object_id});
}

// Carries the position alone, without the speed that the drop message has.
void BroadcastFlagMove(const TMonoSprite& flag) {
  const FlagMoveMsg msg{.object = flag.dxid, .x = static_cast<float>(flag.x), .y = static_cast<float>(flag.y)};
  WriteDemoRecord(FlagMoveRecord{msg});
  if (NetworkRole() == NetRole::kServer) SendToAll(msg);
}

}  // namespace vrl
