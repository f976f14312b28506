#include "game/world/steps/player_think.h"

#include <cmath>
#include <string>

#include "common/game_math.h"
#include "game/protocol/sounds.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/effects.h"
#include "game/world/players/aim_input.h"
#include "game/world/players/player_physics.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "game/world/steps/cell_effects.h"
#include "game/world/weapons/weapons.h"

namespace vrl {

const float JumpChainLift[7] = {0.0f, 0.0f, 0.4f, 0.8f, 1.0f, 1.2f, 1.4f};
const float RunChainBonus[7] = {0.0f, 0.33f, 0.8f, 1.1f, 1.4f, 1.8f, 2.2f};

namespace {

// The low 16 bits of a rounded coordinate, as a record's pixel word.
int16_t Word16(int64_t v) { return static_cast<int16_t>(v); }

void Down(uint8_t& v) {
  if (v > 0) --v;
}

void StandStill(Tplayer& p) {
  if (p.dir < 2) p.dir = static_cast<uint8_t>(p.dir + 2);
}

void HasteSmoke(Tplayer& p) {
  if (p.haste == 0) return;
  if (p.hastesmoketimer == 0) {
    SpawnSmoke(Round32(p.x), Round32(p.y + 20));
    p.hastesmoketimer = 5;
  } else {
    --p.hastesmoketimer;
  }
}

void RemoteStep(int slot, Tplayer& p) {
  PlayerPhysics(p);
  for (uint8_t* t : {&p.shaftsoundtimer, &p.lavatimer, &p.paintimer, &p.hittimer, &p.rewardtimer, &p.excellenttimer,
                     &p.gauntlettimer})
    Down(*t);
  if (p.silentframes < 65535) ++p.silentframes;
  if (p.silentframes > 150) p.heard = 0;
  // A server counts a remote player's respawn wait, so it can tell a
  // request that comes too early.
  if (NetworkRole() == NetRole::kServer && p.dead > 0 && p.respawntimer > 0) --p.respawntimer;
  for (uint8_t* t : {&p.gauntlethittimer, &p.quadsoundtimer, &p.regenflash, &p.battlesoundtimer, &p.flysoundtimer})
    Down(*t);
  HasteSmoke(p);
  if (p.weapon == 0 && p.gauntletframe > 0) {
    if (p.gauntlethittimer == 0) FireGauntlet(p);
    // The fire routine may have changed the slot; re-read it.
    Tplayer* q = Player(slot);
    if (q == nullptr) return;
    if (q->gauntlettimer == 0) {
      PlaySoundAt(q->gauntletsoundflip == 0 ? SND_GAUNTL_R1 : SND_GAUNTL_R2, q->x, q->y);
      q->gauntletsoundflip = q->gauntletsoundflip == 0 ? 1 : 0;
      q->gauntlettimer = 12;
    }
    q->gauntletframe = q->gauntletframe >= 3 ? 1 : static_cast<uint8_t>(q->gauntletframe + 1);
  }
}

void SendRespawnRequest(Tplayer& p) {
  SendToHost(RespawnRequestMsg{.player = p.dxid});
  p.respawnresend = ControlFrame().FrameTime + 3000;
}

void Respawn(Tplayer& p) {
  switch (NetworkRole()) {
    case NetRole::kClient:
      if (p.ammo[1] < 255) {
        p.ammo[1] = 255;
        SendRespawnRequest(p);
      } else if (TickAfter(ControlFrame().FrameTime, p.respawnresend)) {
        SendRespawnRequest(p);
      }
      break;
    case NetRole::kServer: {
      ResetPlayerForSpawn(p);
      RespawnPlayer(p, false);
      SendToAll(RespawnMsg{.column = Spawns().SpawnCellX, .row = Spawns().SpawnCellY, .player = p.dxid});
      break;
    }
    default:
      ResetPlayerForSpawn(p);
      RespawnPlayer(p, false);
      break;
  }
}

bool FireHeld(const Tplayer& p) {
  if (p.control == 2) return (p.keys & kBotFire) != 0;
  return KeysetActionDown(p.keyset, ACT_FIRE);
}

void Jump(Tplayer& p) {
  if (PlayerInLiquid(p) || PlayerInLiquidFeet(p)) {
    p.dy = -1.5;
    p.jumpchain = 0;
    return;
  }
  const bool ground = PlayerOnGround(p);
  const bool ceiling = PlayerHitCeiling(p);
  if (!ground && !ceiling && p.fly > 0) {
    p.dy = -2.0;
    p.crouch = 0;
    p.jumpchain = 0;
    if (p.flysoundtimer == 0) {
      PlaySoundAt(SND_FLIGHT, p.x, p.y);
      p.flysoundtimer = 35;
      SendFromThisMachine(PlayerSoundMsg{.sound = kPlayerSoundFlight, .player = p.dxid});
      WriteDemoRecord(SoundAtRecord{.x = Word16(Round(p.x)), .y = Word16(Round(p.y))});
    }
    return;
  }
  if (!ground || ceiling) return;
  if (p.groundframes < 5 && p.jumpchain < 6) ++p.jumpchain;
  p.groundframes = 255;
  if (p.jumptimer > 4) {
    p.jumptimer = 14;
    p.dy = -3.0;
    p.crouch = 0;
  } else {
    if (p.jumptimer == 0) {
      p.jumptimer = 14;
      PlaySoundAt(p.jumpsound, p.x, p.y);
      SendFromThisMachine(PlayerSoundMsg{.sound = kPlayerSoundJump, .player = p.dxid});
      WriteDemoRecord(SoundRecord{.player = p.dxid});
    }
    p.dy = -2.9;
  }
  p.dy += JumpChainLift[p.jumpchain < 7 ? p.jumpchain : 6];
}

// Crouch by the key set's keys (a bot has none and takes the last branch).
void CrouchKeys(Tplayer& p, bool bot) {
  if (!bot && KeysetActionDown(p.keyset, ACT_MOVEUP)) return;
  if (!bot && KeysetActionDown(p.keyset, ACT_MOVEDOWN)) {
    if (PlayerOnGround(p)) p.crouch = 1;
  } else if (!PlayerHeadBlocked(p)) {
    p.crouch = 0;
  }
}

float WalkLimit(const Tplayer& p) {
  float limit = 3.0f + RunChainBonus[p.jumpchain < 7 ? p.jumpchain : 6];
  if (p.crouch == 1) limit = 2.0f;
  if (p.haste > 0) limit += 1.0f;
  return limit;
}

void WalkLeft(Tplayer& p) {
  const double limit = WalkLimit(p);
  if (p.dx > 0) p.dx -= 0.8;
  if (p.dx > -limit) p.dx -= 0.35;
  if (p.dx < -limit) p.dx = -limit;
  p.dir = 0;
}

void WalkRight(Tplayer& p) {
  const double limit = WalkLimit(p);
  if (p.dx < 0) p.dx += 0.8;
  if (p.dx < limit) p.dx += 0.35;
  if (p.dx > limit) p.dx = limit;
  p.dir = 1;
}

// A player whose health ran out is marked dead once, with its respawn wait.
void MarkDeath(Tplayer& p, bool bot) {
  const auto& v = Vars();
  const auto& m = Match();
  if (m.DemoPlaying || p.health > 0 || p.dead != 0) return;
  p.dead = 1;
  p.animframe = 0;
  p.respawntimer = (bot && ControlFrame().BotNoRespawnTimer) ? 65535 : static_cast<uint16_t>(v.forcerespawn * 50);
  p.gauntletframe = 0;
  p.gauntlettimer = 0;
  // A finished trix arena run restarts the map after the slot loop.
  if (v.gametype == GT_TRIXARENA && v.trixmasta && m.warmupleft == 0) MatchFlow().RestartPending = 1;
}

// The machine gun's barrel spins up while it fires and down after.
void SpinBarrel(Tplayer& p) {
  const uint32_t now = ControlFrame().FrameTime;
  if (TickAfter(p.mgfiringuntil, now)) {
    if (p.mgspin < 30) ++p.mgspin;
  } else if (p.mgspin > 0) {
    --p.mgspin;
  }
  if (TickAfter(now, p.mgnextframe) && p.mgspin > 0) {
    p.mgnextframe = now + 70 - static_cast<uint32_t>(Round(p.mgspin * 1.5));
    p.mgframe = p.mgframe >= 5 ? 0 : static_cast<uint8_t>(p.mgframe + 1);
  }
}

void CountDownTimers(Tplayer& p) {
  // Named one by one rather than through a list of their addresses, so the
  // step is sixteen plain decrements.
  const auto down = [](auto&... timers) { (Down(timers), ...); };
  down(p.weaponchange, p.rewardtimer, p.excellenttimer, p.refire, p.jumptimer, p.shaftsoundtimer, p.noammotimer,
       p.lavatimer, p.paintimer, p.hittimer, p.quadsoundtimer, p.regenflash, p.battlesoundtimer, p.flysoundtimer,
       p.gauntlettimer, p.gauntlethittimer);
}

// A dead player waits for the respawn; fire held shortens the wait. True
// while the player is dead (nothing more to do this tick).
bool DeadStep(Tplayer& p) {
  const auto& v = Vars();
  if (!Match().DemoPlaying && p.dead > 0 && p.respawntimer > 0) --p.respawntimer;
  if (p.dead > 0 && p.respawntimer == 0) Respawn(p);
  if (p.dead == 0) return false;
  if (FireHeld(p) && p.respawntimer >= 3 && v.forcerespawn * 50 - 50 > p.respawntimer) {
    p.respawntimer = 2;
    p.refire = 25;
  }
  return true;
}

// Input frozen (console, chat line or in-game menu open): the cells still
// act, the player stands and keeps aiming where it stands.
void FrozenStep(int slot, Tplayer& p, const PlayerHandle& self) {
  ApplyCellEffects(p);
  if (!self.Get()) return;
  if (p.shafting) StopShaft(slot);
  StandStill(p);
  UpdateAimPoint(p, p.aim, static_cast<double>(Trunc(p.y)), static_cast<double>(Trunc(p.x)));
}

// A bot's crouch and fire come from its key bits. Run right after
// CrouchKeys, which has already stood the bot up when its head is free: the
// same test of the same place would only repeat that, so it is not asked
// again.
void BotActions(Tplayer& p) {
  if ((p.keys & kBotJump) == 0 && (p.keys & kBotCrouch) != 0 && PlayerOnGround(p)) p.crouch = 1;
  if (p.refire == 0) {
    p.weapon = p.nextweapon;
    if (p.keys & kBotFire) FireWeapon(p);
  }
}

// The switch to the chosen weapon once the weapon is ready, then the fire
// key of a human player.
void SwitchAndFire(int slot, Tplayer& p, bool bot) {
  if (p.refire == 0 && p.weapon != p.nextweapon) {
    p.weapon = p.nextweapon;
    ShowWeaponBar(slot);
  }
  if (p.weaponchange != 0) return;
  if (!bot && KeysetActionDown(p.keyset, ACT_FIRE)) {
    if (p.refire == 0) FireWeapon(p);
  } else if (p.shafting) {
    StopShaft(slot);
  }
}

// The gauntlet's muzzle flash ends when the weapon is ready again.
void GauntletFlashOff(Tplayer& p) {
  if (p.refire != 0 || p.gauntletframe == 0) return;
  p.gauntletframe = 0;
  if (p.remote == 0) SendFromThisMachine(FlashOffMsg{.zero = {}, .player = p.dxid});
  WriteDemoRecord(MuzzleFlashRecord{.player = p.dxid, .on = 0});
}

// Walking: both direction keys held stop the player; otherwise the run
// chain decays and the held direction accelerates.
void WalkStep(Tplayer& p, bool bot) {
  const bool local = p.keyset == 1 || p.keyset == 2;
  if (!bot && local && KeysetActionDown(p.keyset, ACT_MOVELEFT) && KeysetActionDown(p.keyset, ACT_MOVERIGHT)) {
    StandStill(p);
    p.jumpchain = 0;
    return;
  }
  HasteSmoke(p);
  StandStill(p);
  if (std::fabs(p.dx) < 3 || (p.groundframes > 5 && p.groundframes < 150))
    if (p.jumpchain > 0) --p.jumpchain;
  const bool left = bot ? (p.keys & kBotLeft) != 0 : KeysetActionDown(p.keyset, ACT_MOVELEFT);
  const bool right = bot ? (p.keys & kBotRight) != 0 : KeysetActionDown(p.keyset, ACT_MOVERIGHT);
  if (left) WalkLeft(p);
  if (right) WalkRight(p);
}

}  // namespace

void PlayerThink(int slot) {
  Tplayer* pp = Player(slot);
  if (pp == nullptr) return;
  Tplayer& p = *pp;
  const auto& cf = ControlFrame();
  const bool bot = p.control == 2;
  // Routines of other features run from here may remove players; the
  // handle tells whether this player is still in its slot afterwards.
  const PlayerHandle self = PlayerHandle::Of(&p);

  MarkDeath(p, bot);
  if (p.pickupblock > 50) p.pickupblock = 50;
  Down(p.pickupblock);
  Down(p.respawnguard);
  SpinBarrel(p);
  p.location = GetLocationNameAt(p.x, p.y);

  if (p.remote == 1) {
    RemoteStep(slot, p);
    return;
  }
  PlayerPhysics(p);
  if (MatchFlow().MatchOver) {
    if (p.dx == 0) StandStill(p);
    return;
  }
  CountDownTimers(p);
  if (DeadStep(p)) return;

  if (!bot && (cf.ConsoleOpen || cf.ChatOpen || cf.GameMenuShown)) {
    FrozenStep(slot, p, self);
    return;
  }
  if (Match().DemoPlaying || (NetworkRole() == NetRole::kClient && cf.ConnectionInterrupted)) return;

  AimInput(slot);
  if (PlayerOnGround(p)) p.dy = 0;
  if (IsTeamGameType(Vars().gametype) && cf.TeamMenuShown) return;

  const bool jump_held = bot ? (p.keys & kBotJump) != 0 : KeysetActionDown(p.keyset, ACT_MOVEUP);
  if (jump_held) Jump(p);
  CrouchKeys(p, bot);
  if (bot) {
    BotActions(p);
    if (!self.Get()) return;
  }
  if (!PlayerHeadBlocked(p) && !PlayerOnGround(p)) p.crouch = 0;

  SwitchAndFire(slot, p, bot);
  if (!self.Get()) return;
  GauntletFlashOff(p);
  WeaponKeys(slot);
  ApplyCellEffects(p);
  if (!self.Get()) return;
  WalkStep(p, bot);
}

void RunPendingRestart() {
  auto& flow = MatchFlow();
  if (!flow.RestartPending) return;
  flow.RestartPending = 0;
  WorldToConsole().RestartMatch();
}

void PlayerThinkAll() {
  for (int slot = kMaxPlayers - 1; slot >= 0; --slot) PlayerThink(slot);
  RunPendingRestart();
}

}  // namespace vrl
