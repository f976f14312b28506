/*
 * Closes a match and keeps track of who leads. EndMatch sets MatchOver, sends the final state from
 * a server, prints the report from the players' slots and stops the recording. UpdateLeadAnnouncer
 * works out an own score and a rival score with LeadScores, stores them for the frag bar and lets
 * Announce play a sound when the lead state changes. That state lives in MatchFlow().LeadState,
 * where 0 means not set yet, 1 and 2 a lead for one side and 3 a tie.
 */
#include "game/world/match/match_end.h"

#include <cmath>
#include <ctime>

#include "common/game_math.h"
#include "game/protocol/game_type.h"
#include "game/protocol/sounds.h"
#include "game/protocol/wire_values.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/ctf.h"
#include "game/world/match/domination.h"
#include "game/world/objects/combat.h"
#include "game/world/players/player_stats.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

int OccupiedSlots() {
  int n = 0;
  for (int slot = 0; slot < kMaxPlayers; ++slot) n += Player(slot) != nullptr ? 1 : 0;
  return n;
}

// End-of-match messages of a server, all acknowledged.
void SendEndMessages(uint8_t reason) {
  const auto& flow = MatchFlow();
  const uint8_t gt = Vars().gametype;
  // The scores are stored signed but sent as unsigned 16-bit values, so a domination counter past
  // 32767 still goes out as a positive number.
  const uint16_t red = static_cast<uint16_t>(flow.TeamScores[0]);
  const uint16_t blue = static_cast<uint16_t>(flow.TeamScores[1]);
  if (reason == END_CAPTURELIMIT && gt == GT_CTF) SendToAll(CtfScoreMsg{.red_score = red, .blue_score = blue});
  // The messages carry the shown score, so the raw counter is divided here: a counter of 301 is
  // sent as 100.
  if (reason == END_DOMLIMIT && gt == GT_DOMINATION)
    SendToAll(
        DomScoreMsg{.red_points = static_cast<uint16_t>(red / 3), .blue_points = static_cast<uint16_t>(blue / 3)});
  // On 0: the match clock.
  SendToAll(CountdownMsg{.on = 0, .value = flow.GameSeconds});
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (const Tplayer* p = Player(slot)) SendToAll(PlayerStatsOf<PlayerStatsMsg>(*p));
  // Sent last, so that the scores, the clock and the statistics go out ahead of the message that
  // declares the match over.
  SendToAll(MatchStateMsg{.reason = reason, .mode = kMatchOver});
}

void PrintScores() {
  const auto& v = Vars();
  // The header lists only limits that are set, and the capture and domination limits only in their
  // own game type.
  std::string head = "^2Scores ^7(map " + MapInfo().MapFileName.Str() + "; ";
  if (v.timelimit > 0) head += "timelimit " + std::to_string(v.timelimit) + "; ";
  if (v.fraglimit > 0) head += "fraglimit " + std::to_string(v.fraglimit) + "; ";
  if (v.gametype == GT_CTF && v.capturelimit != 0) head += "capturelimit " + std::to_string(v.capturelimit) + "; ";
  if (v.gametype == GT_DOMINATION && v.domlimit != 0) head += "domlimit " + std::to_string(v.domlimit) + "; ";
  head += std::string(GameTypeShortName(v.gametype)) + "; " + ReportDateTime() + "):";
  ConsolePrint(head);
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    if (p == nullptr) continue;
    ConsolePrint(p->name.Str() + "    ^7^n: ^5" + std::to_string(p->frags) +
                 (p->control == 2 ? "^7 frags (bot)." : "^7 frags."));
  }
  ConsolePrint(" ");
}

void PrintPlayerStats(const Tplayer& p) {
  ConsolePrint((p.control == 2 ? "Stats for bot^7: " : "Stats for^7: ") + p.name.Str());
  if (p.gauntlet_hits > 0) ConsolePrint("^3Gauntlet:   ^7" + std::to_string(p.gauntlet_hits));
  // The weapons in the order of the map's weapon list.
  const struct {
    const char* label;
    uint16_t hits, shots;
  } weapons[8] = {
      {"^3Machinegun:   ^7", p.mg_hits, p.mg_shots}, {"^3Shotgun:   ^7", p.sg_hits, p.sg_shots},
      {"^3Grenade L:   ^7", p.gl_hits, p.gl_shots},  {"^3Rocket L:   ^7", p.rl_hits, p.rl_shots},
      {"^3Shaft:   ^7", p.sh_hits, p.sh_shots},      {"^3Railgun:   ^7", p.rg_hits, p.rg_shots},
      {"^3Plasma gun:   ^7", p.pg_hits, p.pg_shots}, {"^3BFG:   ^7", p.bfg_hits, p.bfg_shots},
  };
  // The index serves both arrays: entry i of the table must describe the weapon of MapWeapons[i],
  // or the report shows the wrong weapons for the map.
  for (int i = 0; i < 8; ++i) {
    if (!MapInfo().MapWeapons[i]) continue;
    const auto& w = weapons[i];
    ConsolePrint(std::string(w.label) + std::to_string(w.hits) + "/" + std::to_string(w.shots) + "     ^5" +
                 AccuracyText(w.hits, w.shots));
  }
  ConsolePrint("^7Dmggiven: ^2" + std::to_string(p.damagegiven));
  ConsolePrint("^7Dmgrecvd: ^1" + std::to_string(p.damagetaken));
  ConsolePrint("^7Kills: ^5" + std::to_string(p.kills) + "     ^7Deaths: ^5" + std::to_string(p.deaths) +
               "     ^7Suicides: ^5" + std::to_string(p.suicides) + "     ^7Frags: ^5" + std::to_string(p.frags));
  ConsolePrint(" ");
}

void PrintTeamScores() {
  const auto& flow = MatchFlow();
  const uint8_t gt = Vars().gametype;
  ConsolePrint("^1RED ^7score: " + std::to_string(GetRedTeamScore()) +
               "      ^4BLUE ^7score:  " + std::to_string(GetBlueTeamScore()));
  // These are the stored team counters, whereas the line above prints what GetRedTeamScore and
  // GetBlueTeamScore return.
  const std::string red = std::to_string(flow.TeamScores[0]), blue = std::to_string(flow.TeamScores[1]);
  if (gt == GT_CTF) ConsolePrint("^1RED ^7captures: " + red + "      ^4BLUE ^7captures:  " + blue);
  if (gt == GT_DOMINATION) ConsolePrint("^1RED ^7domscore: " + red + "      ^4BLUE ^7domscore:  " + blue);
}

// The flag states the HUD and the plug-in read: 0 at its base, 1 carried
// by a player of `carrier_team`, 2 lying in the field.
uint8_t FlagStatus(bool at_home, uint8_t carrier_team) {
  if (at_home) return 0;
  // The flag is away, so a carrier on the given team is looked for; without one the flag counts as
  // lying.
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    if (p != nullptr && p->team == carrier_team && p->flagcarrier) return 1;
  }
  return 2;
}

// Own score A and the score to beat B.
void LeadScores(int32_t& a, int32_t& b) {
  const auto& flow = MatchFlow();
  const auto& v = Vars();
  if (!Match().DemoPlaying) {
    // Starting values for slots that yield no score. Real frags replace them, and b starts lower
    // than a.
    a = -999;
    b = -9999;
    bool own_found = false;
    for (int slot = 0; slot < kMaxPlayers; ++slot) {
      const Tplayer* p = Player(slot);
      if (p == nullptr) continue;
      if (p->control != 0 && p->frags > b) b = p->frags;
      // The own score comes from the first slot with control 0. Players with any other control
      // compete for b, the highest frags among them.
      if (!v.sv_dedicated && !own_found && p->control == 0) {
        a = p->frags;
        own_found = true;
      }
    }
    if (v.sv_dedicated)
      if (const Tplayer* p = Player(flow.FollowedPlayer)) a = p->frags;
  } else {
    const Tplayer* followed = Player(flow.FollowedPlayer);
    // In a demo the followed player stands for the own side and the best of all other slots is the
    // rival, whatever their control is.
    a = followed != nullptr ? followed->frags : -9999;
    b = -9999;
    for (int slot = 0; slot < kMaxPlayers; ++slot) {
      const Tplayer* p = Player(slot);
      if (p != nullptr && slot != flow.FollowedPlayer && p->frags > b) b = p->frags;
    }
  }
  const uint8_t gt = v.gametype;
  if (gt == GT_CTF) {
    // In team games a is always blue and b red, whichever team the local player is in, which is
    // why UpdateLeadAnnouncer pairs a lead of a with the blue sound.
    a = static_cast<uint16_t>(flow.TeamScores[1]);
    b = static_cast<uint16_t>(flow.TeamScores[0]);
  } else if (gt == GT_DOMINATION) {
    // A server holds the raw counters, three times the shown score.
    const int div = NetworkRole() == NetRole::kServer ? 3 : 1;
    a = static_cast<uint16_t>(flow.TeamScores[1]) / div;
    b = static_cast<uint16_t>(flow.TeamScores[0]) / div;
  } else if (gt == GT_TEAMPLAY) {
    // Team play has no use for the single-player values found above: both sides restart at 0 and
    // sum the frags of their members. Players of team 2 count for neither.
    a = b = 0;
    for (int slot = 0; slot < kMaxPlayers; ++slot) {
      const Tplayer* p = Player(slot);
      if (p == nullptr) continue;
      if (p->team == 0) a += p->frags;
      if (p->team == 1) b += p->frags;
    }
  }
}

// A change of the lead state, announced unless the state was not set yet.
void Announce(uint8_t state, int sound) {
  auto& flow = MatchFlow();
  // An unchanged state returns at once, so repeated calls during a steady lead play the sound a
  // single time.
  if (flow.LeadState == state) return;
  if (flow.LeadState != 0) PlaySoundAt(sound, 0, 0);
  flow.LeadState = state;
}

}  // namespace

MatchEndState& MatchEnd() {
  static MatchEndState s;
  return s;
}

void ResetMatchEnd() { MatchEnd() = MatchEndState{}; }

const char* EndReasonLine(uint8_t reason) {
  switch (reason) {
    case END_SUDDENDEATH:
      return "^3Sudden death hit.";
    case END_TIMELIMIT:
      return "^3Timelimit hit.";
    case END_FRAGLIMIT:
      return "^3Fraglimit hit.";
    case END_CAPTURELIMIT:
      return "^3Capturelimit hit.";
    case END_DOMLIMIT:
      return "^3Domlimit hit.";
    default:
      return nullptr;
  }
}

const char* GameTypeShortName(uint8_t gametype) {
  switch (gametype) {
    case GT_DEATHMATCH:
      return "DM";
    case GT_TEAMPLAY:
      return "TDM";
    case GT_CTF:
      return "CTF";
    case GT_RAILARENA:
      return "RAIL";
    case GT_TRIXARENA:
      return "TRIX";
    case GT_PRACTICE:
      return "PRAC";
    case GT_DOMINATION:
      return "DOM";
    default:
      return "-";
  }
}

std::string AccuracyText(uint16_t hits, uint16_t shots) {
  if (shots == 0) return "0%";
  // The factor 100.0 makes the division floating point. For example, 1 hit in 8 shots is 12.5 and
  // prints "12%", while 3 in 8 is 37.5 and prints "38%".
  return std::to_string(Round(100.0 * hits / shots)) + "%";
}

std::string ReportDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return "-";
  char buf[32];
  if (std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local) == 0) return "-";
  return buf;
}

void EndMatch(uint8_t reason) {
  auto& flow = MatchFlow();
  MatchEnd().MatchEndTime = CurrentFrameTime();
  // Set early in the sequence; DominationFrame returns while it is set, so no more points are
  // counted until RestartMap clears it.
  flow.MatchOver = 1;
  if (reason != END_TRIXFINISH) PlaySoundAt(SND_GAMEEND, 0, 0);
  WorldToFrame().ShowStatsPage();
  const NetRole role = NetworkRole();
  // A client leaves this value alone, because its end second comes from the server's clock
  // message.
  if (role != NetRole::kClient) MatchEnd().MatchEndSeconds = flow.GameSeconds;
  if (role == NetRole::kServer) SendEndMessages(reason);
  // The rules that end a match print their own line first, as DominationFrame does. A client has
  // only the reason byte, so it looks the line up here.
  if (role == NetRole::kClient)
    if (const char* line = EndReasonLine(reason)) ConsolePrint(line);
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (Tplayer* p = Player(slot)) p->shafting = 0;
  ConsolePrint(" ");
  if (reason != END_TRIXFINISH && OccupiedSlots() > 0) {
    PrintScores();
    for (int slot = 0; slot < kMaxPlayers; ++slot)
      if (const Tplayer* p = Player(slot)) PrintPlayerStats(*p);
  }
  if (IsTeamGame()) PrintTeamScores();
  // A last update brings the bar, the flag states and the domination owners up to date with the
  // final scores before the recording stops.
  UpdateLeadAnnouncer();
  DemoPort().StopRecording(reason);
}

void UpdateLeadAnnouncer() {
  auto& flow = MatchFlow();
  const auto& v = Vars();
  // Cleared first, so each early return below leaves an empty frag bar instead of old scores.
  flow.FragBarOwn = flow.FragBarBest = 0;
  if (v.gametype == GT_CTF) {
    auto& ctf = Ctf();
    // A flag is carried by the opposing team, so the flag of team 0 is searched for among players
    // of team 1 and the reverse.
    ctf.ctfflagstatus_red = FlagStatus(IsFlag40Home(), 1);
    ctf.ctfflagstatus_blue = FlagStatus(IsFlag41Home(), 0);
  }
  // Done before the warm-up check, so the HUD shows the point owners during warm-up as well.
  if (v.gametype == GT_DOMINATION) UpdateDomHudOwners();
  if (Match().warmupleft > 0) return;
  if (!Match().DemoPlaying && flow.SecondStatusBar) return;
  if (OccupiedSlots() < 2) return;

  int32_t a = 0, b = 0;
  LeadScores(a, b);
  if (v.announcer) {
    if (IsTeamGame()) {
      // Domination needs a lead of two shown points. At 10 to 9 no branch applies and the last
      // state stays; at 11 to 9 blue leads. The larger margin keeps a one-point difference from
      // changing the announcement.
      const int margin = v.gametype == GT_DOMINATION ? 2 : 1;
      if (a - b >= margin) Announce(1, SND_BLUELEADS);
      else if (b - a >= margin) Announce(2, SND_REDLEADS);
      else if (a == b) Announce(3, SND_TEAMSTIED);
    } else if (a > b) {
      Announce(1, SND_TAKENLEAD);
    } else if (a < b) {
      Announce(2, SND_LOSTLEAD);
    } else {
      Announce(3, SND_TIEDLEAD);
    }
  }
  flow.FragBarOwn = a;
  flow.FragBarBest = b;
}

bool IsScoreTied() {
  if (Match().warmupleft > 0) return false;
  if (Vars().gametype == GT_TEAMPLAY) return GetRedTeamScore() == GetBlueTeamScore();
  // The two starting values differ, so an empty server is not a tie, and neither is a lone player.
  int32_t best = -9999, second = -10000;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    if (p == nullptr) continue;
    // Equality counts on purpose: it moves the old best into second. Frags of 5, 8 and 8 end with
    // best 8 and second 8, a tie; with > the second 8 would be ignored. A lower score after the
    // best is not recorded, which does no harm, as only equality is asked for.
    if (p->frags >= best) {
      second = best;
      best = p->frags;
    }
  }
  return best == second;
}

}  // namespace vrl
