/*
 * Decides what the match clock brings: the wear, healing, powerup and drowning rules of one
 * player, and the time rules of the whole match. The player rules work on the Tplayer they are
 * given; the match rules share MatchFlow, where overtime and SuddenDeath remember what
 * TimeLimitRule has already granted. TimeWarnings and TimeLimitRule do nothing unless this machine
 * runs the rules live, and a server passes their results on through TimeWarning.
 */
#include "game/world/steps/match_time.h"

#include <string>

#include "common/game_math.h"
#include "game/protocol/sounds.h"
#include "game/world/match/match_end.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/player_effects.h"
#include "game/world/players/player_physics.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "game/world/weapons/damage.h"

namespace vrl {

namespace {

constexpr int kDrownDamage = 16;

void Dec(uint8_t& v) {
  if (v > 0) --v;
}

bool LiveRulesRun() { return RunsRules(NetworkRole()) && !Match().DemoPlaying; }

void TimeWarning(uint8_t kind) {
  if (NetworkRole() != NetRole::kServer) return;
  SendToAll(TimeWarningMsg{.warning = kind});
}

void RecordTimeAlert(uint8_t alert) { WriteDemoRecord(TimeAlertRecord{.alert = alert}); }

}  // namespace

void WearOff(Tplayer& p) {
  if (p.health > 100 && p.regen == 0) --p.health;
  if (p.armor > 100) --p.armor;
}

void Regenerate(Tplayer& p) {
  if (p.regen == 0) return;
  if (p.health < 200) {
    p.health += 5;
    PlaySoundAt(SND_REGEN, p.x, p.y);
    p.regenflash = 15;
  }
  // Healing goes in steps of 5 and may overshoot, so 198 becomes 203 and is cut back to 200 here.
  if (p.health > 200) p.health = 200;
}

void CountPowerups(Tplayer& p) {
  if (p.quad > 0) {
    --p.quad;
    // Tested after the decrement, so it sounds when 4 becomes 3; the timers below are tested
    // before theirs.
    if (p.quad == 3) PlaySoundAt(SND_DAMAGE2, p.x, p.y);
  }
  // Flight, battle suit and haste warn with 4, 3 and 2 seconds left.
  for (uint8_t v : {p.fly, p.battle, p.haste})
    if (v >= 2 && v <= 4) PlaySoundAt(SND_WEAROFF, p.x, p.y);
  for (uint8_t* v : {&p.regen, &p.fly, &p.invis, &p.battle, &p.haste}) Dec(*v);
}

void Drown(Tplayer& p) {
  if (!HeadUnderLiquid(p)) return;
  if (p.air == 0) DamagePlayer(p, kDrownDamage + Random(4), *GameObject(0), DIE_DROWN);
  else SpawnBubble(&p);
}

void TimeWarnings() {
  const auto& flow = MatchFlow();
  const auto& v = Vars();
  if (flow.MatchOver || v.gametype == GT_DOMINATION || !LiveRulesRun()) return;
  // Testing only on frame 0 of a second keeps the equality tests below from holding on its later
  // frames too. With a limit of 10 minutes they hold at 300 and 540 seconds.
  if (v.timelimit <= 0 || Match().warmupleft != 0 || flow.GameFrames != 0) return;
  const int64_t limit = static_cast<int64_t>(v.timelimit) * 60;
  if (flow.GameSeconds == limit - 300) {
    PlaySoundAt(SND_5_MIN, 0, 0);
    TimeWarning(0);
    RecordTimeAlert(1);
  }
  if (flow.GameSeconds == limit - 60) {
    TimeWarning(1);
    PlaySoundAt(SND_1_MIN, 0, 0);
    RecordTimeAlert(2);
  }
}

TimeLimitOutcome TimeLimitRule() {
  auto& flow = MatchFlow();
  const auto& v = Vars();
  if (!LiveRulesRun() || v.gametype == GT_TRIXARENA || flow.MatchOver) return TimeLimitOutcome::kNone;
  if (v.timelimit <= 0 || Match().warmupleft != 0) return TimeLimitOutcome::kNone;
  // The whole minute matches, so a limit of 10 holds from second 600 to 659; granting 5 minutes of
  // overtime moves the next match to second 900.
  if (flow.GameSeconds / 60 != static_cast<int64_t>(v.timelimit) + flow.overtime) return TimeLimitOutcome::kNone;
  const bool tied = IsScoreTied();
  if (IsTeamGame() && tied && v.sv_overtime > 0) {
    ConsolePrint("^1Overtime ^7+" + std::to_string(v.sv_overtime) + " minutes");
    flow.overtime = static_cast<uint16_t>(flow.overtime + v.sv_overtime);
    TimeWarning(3);
    WriteDemoRecord(OvertimeRecord{.minutes = v.sv_overtime});
    return TimeLimitOutcome::kOvertime;
  }
  if (tied && flow.SuddenDeath == 0 && !IsTeamGame()) {
    flow.SuddenDeath = 1;
    PlaySoundAt(SND_SUDDEN_DEATH, 0, 0);
    TimeWarning(2);
    flow.gamesudden = 200;
    RecordTimeAlert(3);
    return TimeLimitOutcome::kSuddenDeath;
  }
  // Once sudden death has begun, the time limit no longer ends the match; a tied team game without
  // overtime does end here.
  if (flow.SuddenDeath == 0) {
    ConsolePrint("timelimit hit.");
    EndMatch(END_TIMELIMIT);
    return TimeLimitOutcome::kMatchEnded;
  }
  return TimeLimitOutcome::kNone;
}

}  // namespace vrl
