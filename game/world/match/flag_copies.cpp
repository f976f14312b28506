#include "game/world/match/flag_copies.h"

#include "common/game_math.h"
#include "game/world/match/ctf.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/event_out.h"
#include "game/world/state/match_state.h"

namespace vrl {
namespace {

bool FlagAway(uint8_t team) { return team == 0 ? !IsFlag40Home() : !IsFlag41Home(); }

bool FlagAccountedFor(uint8_t team) {
  for (int i = 0; i < kMaxObjects; ++i) {
    const TMonoSprite* o = GameObject(i);
    if (o->dead == kObjLive && o->objname == "flag" && o->param == team) return true;
  }
  // A carrier of team 1 carries the team-0 flag and the reverse.
  for (int s = 0; s < kMaxPlayers; ++s)
    if (const Tplayer* p = Player(s); p != nullptr && p->flagcarrier == 1 && p->team == 1 - team) return true;
  return false;
}

// The flag a dropper nobody knows must have dropped: the one flag away from
// its base that is neither lying nor carried by a known player; -1 when that
// is not exactly one flag.
int UnclaimedFlag() {
  int found = -1;
  for (uint8_t team = 0; team < 2; ++team) {
    if (!FlagAway(team) || FlagAccountedFor(team)) continue;
    if (found >= 0) return -1;
    found = team;
  }
  return found;
}

TMonoSprite* NewFlagCopy(const FlagDropMsg& m, uint8_t team, uint8_t facing, uint16_t dropper) {
  TMonoSprite* o = FindFreeObject();
  if (o == nullptr) return nullptr;
  LyingFlag f;
  f.id = m.object;
  f.team = team;
  f.facing = facing;
  f.x = m.x;
  f.y = m.y;
  f.dx = m.dx;
  f.dy = m.dy;
  f.dropper = dropper;
  MakeLyingFlag(*o, f, true);
  return o;
}

}  // namespace

// A carried flag dropped: the client's and the playback's copy. The flag's
// team and facing come from its carrier; a carrier not known here (his
// player information not yet arrived) leaves the flag to be told by the
// bases: the single flag away and unaccounted for, facing left.
TMonoSprite* CopyDroppedFlag(const FlagDropMsg& m) {
  if (!SanePosition(m.x, m.y, m.dx, m.dy)) return nullptr;
  uint8_t team = 0, facing = 0;
  if (Tplayer* carrier = PlayerById(m.carrier)) {
    PrintCtfMessage(m.carrier, "lost");
    carrier->flagcarrier = 0;
    team = carrier->team != 0 ? 0 : 1;
    facing = carrier->dir == 1 || carrier->dir == 3 ? 1 : 0;
  } else {
    const int unclaimed = UnclaimedFlag();
    if (unclaimed < 0) return nullptr;
    team = static_cast<uint8_t>(unclaimed);
  }
  RemoveLyingFlags(team);
  return NewFlagCopy(m, team, facing, m.carrier);
}

// A lying flag at the start (a joiner's or a recording's): team as given,
// facing at random.
TMonoSprite* CopyLyingFlag(const FlagObjectMsg& m) {
  if (!SanePosition(m.x, m.y, m.dx, m.dy) || m.team > 1) return nullptr;
  const FlagDropMsg motion{.object = m.object, .carrier = 0, .x = m.x, .y = m.y, .dx = m.dx, .dy = m.dy};
  return NewFlagCopy(motion, static_cast<uint8_t>(m.team), static_cast<uint8_t>(Random(2)), 0);
}

FlagObjectMsg LyingFlagOf(const TMonoSprite& flag) {
  return FlagObjectMsg{.object = flag.dxid,
                       .team = flag.param,
                       .x = static_cast<float>(flag.x),
                       .y = static_cast<float>(flag.y),
                       .dx = static_cast<float>(flag.dx),
                       .dy = static_cast<float>(flag.dy)};
}

void DemoWriteFlagObject(const TMonoSprite& flag) { WriteDemoRecord(FlagObjectRecord{LyingFlagOf(flag)}); }

void SendCtfStateTo(const std::string& ip, uint16_t port) {
  if (NetworkRole() != NetRole::kServer) return;
  const int16_t* scores = MatchFlow().TeamScores;  // red first
  SendToAddress(ip, port,
                CtfStateMsg{.flag40_home = IsFlag40Home() ? uint8_t{1} : uint8_t{0},
                            .flag41_home = IsFlag41Home() ? uint8_t{1} : uint8_t{0},
                            .red_score = static_cast<uint16_t>(scores[0]),
                            .blue_score = static_cast<uint16_t>(scores[1])});
  for (int s = 0; s < kMaxPlayers; ++s)
    if (const Tplayer* p = Player(s); p != nullptr && p->flagcarrier == 1)
      SendToAddress(ip, port, FlagCarrierMsg{.player = p->dxid});
}

void SendFlagDropTo(const std::string& ip, uint16_t port, const TMonoSprite& flag) {
  if (NetworkRole() == NetRole::kServer) SendToAddress(ip, port, LyingFlagOf(flag));
}

}  // namespace vrl
