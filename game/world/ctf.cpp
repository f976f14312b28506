/*
 * Runs the flag rules of Capture The Flag, from a touch on a base cell to the messages and demo
 * records that tell others of it. A player's touch leads to a take or a capture, which changes the
 * cell's state, the carrier mark and the team scores, then announces the event. A flag's place is
 * kept in the map cell while it is at base, in the player's flagcarrier while carried, and in an
 * object slot once dropped. The broadcast routines write a demo record whatever the network role,
 * but send only in role 1. Team 0 is blue with base code 40, team 1 is red with code 41.
 */
#include "game/world/ctf.h"

#include <string>
#include <string_view>

#include "common/game_math.h"
#include "common/map_file.h"
#include "game/protocol/sounds.h"
#include "game/world/combat.h"
#include "game/world/console_print.h"
#include "game/world/domination.h"
#include "game/world/game_objects.h"
#include "game/world/game_vars.h"
#include "game/world/map_grid.h"
#include "game/world/match_end.h"
#include "game/world/match_start.h"
#include "game/world/match_state.h"
#include "game/world/player_io.h"
#include "game/world/players.h"
#include "game/world/world_services.h"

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

// State 0 means that the flag stands at its base. A map without a cell of this code also gives
// true, as nothing is found away.
bool NoBaseAway(uint8_t code) {
  const auto& g = Grid();
  for (int x = 0; x < g.bricks_x; ++x)
    for (int y = 0; y < g.bricks_y; ++y)
      if (g.MapCells[x][y].code == code && g.MapCells[x][y].state != 0) return false;
  return true;
}

void SetBaseState(uint8_t code, bool at_home) {
  // Does nothing when the map has no cell of this code.
  if (TMapCell* c = FirstCellWithCode(code)) c->state = at_home ? 0 : 1;
}

Tplayer* PlayerById(uint16_t id) {
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (Tplayer* p = Player(slot); p != nullptr && p->dxid == id) return p;
  return nullptr;
}

// The message of a flag event and its demo record.
template <size_t N>
void Announce(const Packet<N>& msg, uint8_t record_kind, const uint8_t* record, size_t record_size) {
  // Written in any role, so a demo recorded on a client keeps the event too, while the send below
  // is left to the server.
  WriteDemoRecord(record_kind, record, record_size);
  if (NetworkRole() == 1) SendToAll(msg.bytes, msg.size, true);
}

void CaptureAt(Tplayer& p) {
  auto& flow = MatchFlow();
  // Cleared first, so that a further touch of the base by this player cannot score again.
  p.flagcarrier = 0;
  PlaySoundAt(SND_FLAGCAP, 0, 0);
  // TeamScores: red captures first, blue second.
  const int side = p.team == 1 ? 0 : 1;
  // The sum is cut to 16 bits: 32767 becomes -32768, which the limit check and the score message
  // read back as the unsigned 32768.
  flow.TeamScores[side] = static_cast<int16_t>(static_cast<uint16_t>(flow.TeamScores[side]) + 1);
  // The bonus comes before the capture limit is checked: a capture that ends
  // the match counts in the final scores, statistics and player records.
  p.frags += kCaptureBonus;
  // Needs the new score already stored, because it compares TeamScores with the capture limit and
  // may end the match. The flag's return, the console line and the score message still follow in
  // that case.
  BroadcastFlagCapture(p.dxid);
  // The flag that goes home is the enemy's: a red scorer (team 1) brings back flag 0, the blue
  // one.
  ReturnFlagHome(p.team == 1 ? 0 : 1);
  PrintCtfMessage(p.dxid, "captu");
  BroadcastTeamScores();
}

void TakeAt(Tplayer& p, TMapCell& base, int column, int row) {
  p.flagcarrier = 1;
  PlaySoundAt(SND_FLAGTK, 0, 0);
  // An away state makes TouchFlagBase leave early, so no second player can take the same flag from
  // this cell.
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

// Here team is the flag's owner, not the player who returned it. Values other than 0 and 1 change
// nothing.
void ReturnFlagHome(uint8_t team) {
  if (team == 0) SetFlag40State(true);
  if (team == 1) SetFlag41State(true);
}

void TouchFlagBase(Tplayer& p, int column, int row) {
  // Team games are hosted games: the server decides.
  if (NetworkRole() != 1 || Vars().gametype != GT_CTF || Match().warmupleft != 0) return;
  // Teams above 1 have no base, and without this test they would be handled as blue below.
  if (p.team > 1) return;
  TMapCell* base = MapCell(column, row);
  // This also holds back captures: a carrier who reaches his own base while his own flag is away
  // leaves here and keeps the enemy flag until his own is home.
  if (base == nullptr || base->state != 0) return;
  const uint8_t code = base->code;
  if (code != BRICK_BLUE_FLAG && code != BRICK_RED_FLAG) return;
  // A red player (team 1) goes for the code-40 base and scores at code 41.
  const uint8_t enemy_base = p.team == 1 ? BRICK_BLUE_FLAG : BRICK_RED_FLAG;
  if (p.flagcarrier) {
    // A carrier at the enemy base gets nothing, as he can score only at his own.
    if (code != enemy_base) CaptureAt(p);
  } else if (code == enemy_base) {
    TakeAt(p, *base, column, row);
  }
}

// Both handlers get every touch; TouchFlagBase ignores cells that are not flag bases and game
// types other than Capture The Flag.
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

TMonoSprite* CreateDroppedFlag(const Tplayer& dropper, uint8_t team) {
  for (int i = 0; i < kMaxObjects; ++i) {
    TMonoSprite* o = GameObject(i);
    // Frees an earlier dropped flag of the same team, so at most one lies on the map. Doing this
    // before the search below also gives back its slot when the others are full.
    if (o->dead != kObjFree && o->objname == "flag" && o->param == team) o->dead = kObjFree;
  }
  TMonoSprite* o = FindFreeObject();
  if (o == nullptr) return nullptr;
  *o = TMonoSprite{};
  o->objname = "flag";
  o->x = dropper.x;
  o->y = dropper.y + 14;
  o->dxid = NewObjectId();
  o->dead = kObjLive;
  o->remotecopy = 0;
  o->layer = 0;
  o->age = 0;
  o->gravity = 5.0;
  o->subkind = 0;
  o->counter = kDroppedFlagFrames;
  // Keeps the dropper's facing: 1 for right (dir 1 or 3), 0 for left.
  o->param2 = (dropper.dir == 1 || dropper.dir == 3) ? 1 : 0;
  o->param = team;
  // Random(16) gives 0 to 15, so the sideways speed lies between -8/7 and 1. The upward speed on
  // the next line lies between -1 and about -2.17.
  o->dx = (Random(16) - 8) / 7.0;
  o->dy = -1 - Random(8) / 6.0;
  o->halfsize = 4;
  // Holds the dropper's player id, not an angle; BroadcastFlagDrop reads it back for the message.
  o->fangle = dropper.dxid;
  return o;
}

void PrintCtfMessage(uint16_t id, const char* key_text) {
  // A null key is read as empty text, which matches no event and prints nothing.
  const std::string_view key = key_text != nullptr ? key_text : "";
  // For this key the id is a team number, so it must be handled before the player lookup.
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
  const bool local = id == LocalPlayerId();
  // Compares the viewer's team with the acting player's, which decides whether the line speaks of
  // the enemy's flag or of yours.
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

// The record starts with the player id, the message with the cell. For column 5, row 7 and player
// 300 the message holds the kind, then 5, 7, 0x2C, 0x01, low byte first.
void BroadcastFlagTaken(uint8_t column, uint8_t row, uint16_t player_id) {
  Packet<4> rec;
  rec.U16(player_id);
  rec.U8(column);
  rec.U8(row);
  Packet<5> msg;
  msg.U8(ctf_msg::MMP_FLAGTAKEN);
  msg.U8(column);
  msg.U8(row);
  msg.U16(player_id);
  Announce(msg, ctf_msg::DDEMO_FLAGTAKEN, rec.bytes, rec.size);
}

void BroadcastFlagCapture(uint16_t player_id) {
  Packet<2> rec;
  rec.U16(player_id);
  Packet<3> msg;
  msg.U8(ctf_msg::MMP_FLAGCAPTURE);
  msg.U16(player_id);
  // The capture goes out before the limit is checked, so clients hear of the deciding capture
  // before the match ends.
  Announce(msg, ctf_msg::DDEMO_FLAGCAPTURE, rec.bytes, rec.size);
  const uint16_t limit = Vars().capturelimit;
  const auto& scores = MatchFlow().TeamScores;
  // A limit of 0 means no limit. With a limit of 5, the match ends as soon as either side's score
  // reaches 5.
  if (limit != 0 && (static_cast<uint16_t>(scores[0]) >= limit || static_cast<uint16_t>(scores[1]) >= limit)) {
    ConsolePrint("^3Capturelimit hit.");
    EndMatch(END_CAPTURELIMIT);
  }
}

void BroadcastTeamScores() {
  const auto& scores = MatchFlow().TeamScores;
  Packet<4> rec;
  rec.U16(static_cast<uint16_t>(scores[0]));
  rec.U16(static_cast<uint16_t>(scores[1]));
  Packet<5> msg;
  msg.U8(ctf_msg::MMP_CTFSCORE);
  msg.U16(static_cast<uint16_t>(scores[0]));
  msg.U16(static_cast<uint16_t>(scores[1]));
  Announce(msg, ctf_msg::DDEMO_CTFSCORE, rec.bytes, rec.size);
}

void BroadcastFlagDrop(const TMonoSprite& flag) {
  const uint16_t dropper = static_cast<uint16_t>(Trunc(flag.fangle));
  // Two words and four floats make 20 bytes, and the message adds its kind byte. Packet drops
  // writes past its capacity without notice, so a new field needs a larger size here.
  Packet<20> rec;
  rec.U16(flag.dxid);
  rec.U16(dropper);
  for (double v : {flag.x, flag.y, flag.dx, flag.dy}) rec.F32(static_cast<float>(v));
  Packet<21> msg;
  msg.U8(ctf_msg::MMP_FLAGDROP);
  msg.U16(flag.dxid);
  msg.U16(dropper);
  for (double v : {flag.x, flag.y, flag.dx, flag.dy}) msg.F32(static_cast<float>(v));
  Announce(msg, ctf_msg::DDEMO_FLAGDROP, rec.bytes, rec.size);
}

void BroadcastFlagPickup(const TMonoSprite& flag, const Tplayer& player) {
  Packet<4> rec;
  rec.U16(flag.dxid);
  rec.U16(player.dxid);
  Packet<5> msg;
  msg.U8(ctf_msg::MMP_FLAGPICKUP);
  msg.U16(flag.dxid);
  msg.U16(player.dxid);
  Announce(msg, ctf_msg::DDEMO_FLAGPICKUP, rec.bytes, rec.size);
}

// The record has the object id before the team, the message the team before the id, so a reader of
// one cannot parse the other.
void BroadcastFlagReturn(uint16_t object_id, uint8_t team) {
  Packet<3> rec;
  rec.U16(object_id);
  rec.U8(team);
  Packet<4> msg;
  msg.U8(ctf_msg::MMP_FLAGRETURN);
  msg.U8(team);
  msg.U16(object_id);
  Announce(msg, ctf_msg::DDEMO_FLAGRETURN, rec.bytes, rec.size);
}

// Carries the position alone, without velocity.
void BroadcastFlagMove(const TMonoSprite& flag) {
  Packet<10> rec;
  rec.U16(flag.dxid);
  rec.F32(static_cast<float>(flag.x));
  rec.F32(static_cast<float>(flag.y));
  Packet<11> msg;
  msg.U8(ctf_msg::MMP_FLAGMOVE);
  msg.U16(flag.dxid);
  msg.F32(static_cast<float>(flag.x));
  msg.F32(static_cast<float>(flag.y));
  Announce(msg, ctf_msg::DDEMO_FLAGMOVE, rec.bytes, rec.size);
}

// Has the layout of the drop record, but its second word is the flag's team instead of the
// dropper's id. It goes to the demo alone and is not sent.
void DemoWriteFlagObject(const TMonoSprite& flag) {
  Packet<20> rec;
  rec.U16(flag.dxid);
  rec.U16(flag.param);
  for (double v : {flag.x, flag.y, flag.dx, flag.dy}) rec.F32(static_cast<float>(v));
  WriteDemoRecord(ctf_msg::DDEMO_FLAGOBJECT, rec.bytes, rec.size);
}

}  // namespace vrl
