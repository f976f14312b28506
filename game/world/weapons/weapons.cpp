#include "game/world/weapons/weapons.h"

#include <cmath>

#include "common/game_math.h"
#include "game/protocol/sounds.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "game/world/weapons/auto_switch.h"
#include "game/world/weapons/launch_values.h"
#include "game/world/weapons/weapon_launch.h"

namespace vrl {
namespace {

bool Networked() { return NetworkRole() != NetRole::kLocal; }
bool IsClient() { return NetworkRole() == NetRole::kClient; }

// Step 1 of every shot: a dead player does not fire, an empty weapon clicks,
// otherwise one unit of ammunition is spent.
bool SpendAmmo(Tplayer& p, int weapon) {
  if (p.dead > 1) return false;
  if (p.ammo[weapon] == 0) {
    OutOfAmmo(p);
    return false;
  }
  --p.ammo[weapon];
  return true;
}

// Supplied values from a server's request: usable only when x is above 0
// and all three are real numbers.
bool Supplied(double sx, double sy, double sangle) {
  return std::isfinite(sx) && std::isfinite(sy) && std::isfinite(sangle) && sx > 0;
}

// A new shot at the shooter's launch point with the given angle, unless a
// server supplied the position and angle; true when they were supplied.
bool PlaceShot(TMonoSprite& o, const Tplayer& p, double angle, double sx, double sy, double sangle) {
  o.x = p.x;
  o.y = p.y + LaunchOffset(p);
  o.fangle = angle;
  if (!Supplied(sx, sy, sangle)) return false;
  o.x = sx;
  o.y = sy;
  o.fangle = sangle;
  return true;
}

// A client's request to fire (MMP_FIRE, or MMP_FIRERAIL with the colour as
// its first byte).
template <class Request>
void SendFireRequest(Tplayer& p, uint8_t first, int weapon, bool level_e) {
  CallUpdateAimPoint(p);
  const int o = LaunchOffset(p);
  Request m;
  m.weapon = first;
  m.ammo = static_cast<uint8_t>(p.ammo[weapon] + 1);
  m.player = p.dxid;
  m.aim = RoundWord(std::fmax(-100.0, std::fmin(100.0, std::isfinite(p.aim) ? p.aim : 0.0)));
  m.x = static_cast<float>(p.x);
  m.y = static_cast<float>(p.y + o);
  m.angle = static_cast<float>(NormalizedAngle(LaunchAngle(p, level_e, false)));
  SendToHost(m);
}

// The fresh network id of a projectile (the slot's stale id is cleared
// first, so it does not count as taken).
uint16_t FreshId(TMonoSprite& o) {
  o.dxid = 0;
  return FreshObjectId();
}

// Demo record of a fired projectile (rocket, BFG ball, plasma ball): the
// shooter's own launch point, also when a request supplied another.
template <class Record>
void WriteFireRecord(uint16_t obj_id, const Tplayer& p, double angle) {
  Record rec;
  rec.object = obj_id;
  rec.shooter = p.dxid;
  rec.angle = static_cast<float>(angle);
  rec.x = static_cast<float>(p.x);
  rec.y = static_cast<float>(p.y + LaunchOffset(p));
  WriteDemoRecord(rec);
}

// A server tells the clients of a new projectile.
void AnnounceFlyer(const TMonoSprite& o, const Tplayer& p, Flyer kind) {
  if (kind == Flyer::Plasma) {
    SpawnPlasmaMsg m;
    m.owner = p.dxid;
    m.object = o.dxid;
    m.angle = RoundWord(o.fangle);
    m.x = static_cast<float>(o.x);
    m.y = static_cast<float>(o.y);
    SendToAll(m);
  } else {
    SpawnRocketMsg m;
    m.bfg = kind == Flyer::Bfg ? 1 : 0;
    m.owner = p.dxid;
    m.object = o.dxid;
    m.angle = RoundWord(o.fangle);
    m.x = static_cast<float>(o.x);
    m.y = static_cast<float>(o.y);
    SendToAll(m);
  }
}

void FireFlyer(Tplayer& p, Flyer kind, double sx, double sy, double sangle) {
  const int weapon = kind == Flyer::Rocket ? WPN_ROCKET : kind == Flyer::Bfg ? WPN_BFG : WPN_PLASMA;
  if (!SpendAmmo(p, weapon)) return;
  if (IsClient()) {
    SetRefire(p, weapon);
    SendFireRequest<FireMsg>(p, static_cast<uint8_t>(weapon), weapon, false);
    return;
  }
  FlyerShotEffects(p, kind);
  TMonoSprite* o = NewFlyer(p, kind);
  if (!o) return;
  o->dxid = FreshId(*o);
  // The ball flies along the facing rule like a rocket; only its record
  // takes the angle with e = 0 (below).
  const bool supplied = PlaceShot(*o, p, LaunchAngle(p, false, true), sx, sy, sangle);
  if (kind == Flyer::Rocket) {
    // The rocket applies the 360 rule and then the supplied values again,
    // so a supplied angle flies unchanged.
    o->fangle = NormalizedAngle(o->fangle);
    if (supplied) o->fangle = sangle;
    WriteFireRecord<FireRocketRecord>(o->dxid, p, o->fangle);
  } else {
    // The BFG and the plasma gun record an angle recomputed from the aim
    // point (the BFG level), then turn any negative angle positive.
    const double recorded = LaunchAngle(p, kind == Flyer::Bfg, false);
    if (kind == Flyer::Bfg) WriteFireRecord<FireBfgRecord>(o->dxid, p, recorded);
    else WriteFireRecord<FirePlasmaRecord>(o->dxid, p, recorded);
    o->fangle = NormalizedAngle(o->fangle);
  }
  if (NetworkRole() == NetRole::kServer) AnnounceFlyer(*o, p, kind);
}

// The one-frame trace shots of the machine gun and the shotgun.
void LaunchTrace(Tplayer& p, const char* kind, double sx, double sy, double sangle) {
  TMonoSprite* o = NewShot(p, kind);
  if (!o) return;
  o->speed = 1.0;
  o->age = 0;
  o->dxid = 0;
  PlaceShot(*o, p, NormalizedAngle(LaunchAngle(p, false, true)), sx, sy, sangle);
}

}  // namespace

void FireWeapon(Tplayer& p) {
  if (ControlFrame().ConnectionInterrupted) return;
  const int32_t warm = Match().warmupleft;
  if (NetworkRole() == NetRole::kServer && warm >= 1 && warm <= 150) return;
  if (NetworkRole() == NetRole::kClient) {
    const int32_t c = ServerCountdown();
    if (c >= 1 && c <= 3) return;
  }
  const uint8_t owned[9] = {1, p.has_mg, p.has_sg, p.has_gl, p.has_rl, p.has_sh, p.has_rg, p.has_pg, p.has_bfg};
  for (int w = 0; w <= 8; ++w) {
    if (p.weapon != w || p.refire != 0) continue;
    if (w == WPN_GAUNTLET) {
      FireGauntlet(p);
      continue;
    }
    if (owned[w] != 1) continue;
    switch (w) {
      case WPN_MACHINEGUN:
        FireMachinegun(p, 0, 0, 0);
        break;
      case WPN_SHOTGUN:
        FireShotgun(p, 0, 0, 0);
        break;
      case WPN_GRENADE:
        FireGrenade(p, 0, 0, 0);
        break;
      case WPN_ROCKET:
        FireRocket(p, 0, 0, 0);
        break;
      case WPN_SHAFT:
        FireShaft(p, 0);
        break;
      case WPN_RAILGUN:
        FireRail(p, 0, 0, 0, 0);
        break;
      case WPN_PLASMA:
        FirePlasma(p, 0, 0, 0);
        break;
      case WPN_BFG:
        FireBfg(p, 0, 0, 0);
        break;
      default:
        break;
    }
  }
}

void FireRocket(Tplayer& p, double sx, double sy, double sangle) { FireFlyer(p, Flyer::Rocket, sx, sy, sangle); }
void FireBfg(Tplayer& p, double sx, double sy, double sangle) { FireFlyer(p, Flyer::Bfg, sx, sy, sangle); }
void FirePlasma(Tplayer& p, double sx, double sy, double sangle) { FireFlyer(p, Flyer::Plasma, sx, sy, sangle); }

void FireShotgun(Tplayer& p, double sx, double sy, double sangle) {
  if (!SpendAmmo(p, WPN_SHOTGUN)) return;
  SetRefire(p, WPN_SHOTGUN);
  if (IsClient()) {
    SendFireRequest<FireMsg>(p, WPN_SHOTGUN, WPN_SHOTGUN, false);
    return;
  }
  ShotgunShotEffects(p);
  LaunchTrace(p, "shotgun", sx, sy, sangle);
}

void FireMachinegun(Tplayer& p, double sx, double sy, double sangle) {
  if (!SpendAmmo(p, WPN_MACHINEGUN)) return;
  SetRefire(p, WPN_MACHINEGUN);
  if (IsClient()) {
    SendFireRequest<FireMsg>(p, WPN_MACHINEGUN, WPN_MACHINEGUN, false);
    return;
  }
  MachinegunShotEffects(p);
  LaunchTrace(p, "machine", sx, sy, sangle);
}

void StopShaft(int slot) {
  Tplayer* p = Player(slot);
  if (p == nullptr) return;
  p->shafting = 0;
  const CeaseFireMsg msg{.player = p->dxid};
  SendFromThisMachine(msg);
  WriteDemoRecord(CeaseFireRecord{msg});
}

void GrenadeLaunchVelocity(const Tplayer& p, double& dx, double& dy, uint8_t& spin) {
  const double v = std::isfinite(p.aim) ? std::fmax(-100.0, std::fmin(100.0, p.aim)) : 0.0;
  if (p.dir == 1 || p.dir == 3) {
    dx = (100 - std::fabs(v)) / 50;
    spin = 2;
  } else {
    dx = -(100 - std::fabs(v)) / 50;
    spin = 1;
  }
  dy = v / 17;
  dx *= 2.7;
  dx = std::fmax(-3.0, std::fmin(3.0, dx));
  dy = std::fmax(-4.0, std::fmin(4.0, dy));
}

void FireGrenade(Tplayer& p, double sx, double sy, double sangle) {
  if (!SpendAmmo(p, WPN_GRENADE)) return;
  if (IsClient()) {
    SetRefire(p, WPN_GRENADE);
    SendFireRequest<FireMsg>(p, WPN_GRENADE, WPN_GRENADE, true);
    return;
  }
  GrenadeShotEffects(p);
  TMonoSprite* o = NewGrenade(p);
  if (!o) return;
  o->dxid = FreshId(*o);
  PlaceShot(*o, p, LaunchAngle(p, true, true), sx, sy, sangle);
  UpdateAimPoint(p, p.aim, static_cast<double>(Trunc(p.y)), static_cast<double>(Trunc(p.x)));
  GrenadeLaunchVelocity(p, o->dx, o->dy, o->param2);
  FireGrenadeRecord rec;
  rec.object = o->dxid;
  rec.shooter = p.dxid;
  rec.x = static_cast<float>(p.x);
  rec.y = static_cast<float>(p.y + LaunchOffset(p));
  rec.dx = static_cast<float>(o->dx);
  rec.dy = static_cast<float>(o->dy);
  rec.angle = static_cast<float>(o->fangle);
  rec.life = o->param2;
  WriteDemoRecord(rec);
  o->fangle = NormalizedAngle(o->fangle);
  if (NetworkRole() == NetRole::kServer) {
    SpawnGrenadeMsg m;
    m.life = o->param2;
    m.owner = p.dxid;
    m.object = o->dxid;
    m.angle = RoundWord(o->fangle);
    m.x = static_cast<float>(o->x);
    m.y = static_cast<float>(o->y);
    m.dx = static_cast<float>(o->dx);
    m.dy = static_cast<float>(o->dy);
    SendToAll(m);
  }
}

void FireRail(Tplayer& p, double scolour, double sx, double sy, double sangle) {
  if (!SpendAmmo(p, WPN_RAILGUN)) return;
  SetRefire(p, WPN_RAILGUN);
  if (IsClient()) {
    const uint8_t colour = p.control == 1 ? Vars().p2railcolor : p.control == 0 ? Vars().railcolor : p.railcolor;
    SendFireRequest<FireRailMsg>(p, colour, WPN_RAILGUN, false);
    return;
  }
  RailShotEffects(p);
  TMonoSprite* o = NewRail(p);
  if (!o) return;
  o->dxid = 0;
  if (DemoRecordingNow()) o->dxid = FreshObjectId();
  if (Supplied(sx, sy, sangle) && std::isfinite(scolour)) {
    o->x = sx;
    o->y = sy;
    o->fangle = sangle;
    o->kindflag = static_cast<uint8_t>(Round(scolour));
    return;
  }
  uint8_t colour;
  if (p.remote) colour = std::isfinite(scolour) ? static_cast<uint8_t>(Round(scolour)) : 0;
  else if (p.control == 0) colour = Vars().railcolor;
  else if (p.control == 2) colour = p.railcolor;
  else colour = Vars().p2railcolor;
  o->kindflag = colour;
  o->x = static_cast<double>(Round(p.x));
  o->y = p.y + LaunchOffset(p);
  o->fangle = LaunchAngle(p, false, true);
}

void FireShaft(Tplayer& p, uint8_t remote) {
  if (remote == 0 && !SpendAmmo(p, WPN_SHAFT)) return;
  StartShaft(p, remote);
}

void FireGauntlet(Tplayer& p) {
  // A played demo's players spin their gauntlet through here as well (the
  // remote players' step): they make no stroke and tell no one.
  const bool playing = Match().DemoPlaying != 0;
  if (!playing && p.dead > 1) return;
  if (p.gauntlettimer == 0) {
    if (p.gauntletsoundflip == 0) {
      PlaySoundAtPlayer(SND_GAUNTL_R1, p);
      p.gauntletsoundflip = 1;
    } else {
      PlaySoundAtPlayer(SND_GAUNTL_R2, p);
      p.gauntletsoundflip = 0;
    }
    p.gauntlettimer = 12;
  }
  if (p.gauntletframe == 0) {
    MuzzleFlashRecord rec;
    rec.player = p.dxid;
    rec.on = 1;
    WriteDemoRecord(rec);
  }
  if (!p.remote && p.gauntletframe == 0 && Networked()) {
    p.refire = 1;
    CallUpdateAimPoint(p);
    GauntletMsg m;
    m.player = p.dxid;
    m.aim = RoundWord(std::isfinite(p.aim) ? p.aim : 0.0);
    if (NetworkRole() == NetRole::kServer) SendToAll(m);
    else SendToHost(m);
  }
  ++p.gauntletframe;
  if (p.gauntletframe > 3) p.gauntletframe = 1;
  p.refire = 1;
  if (playing || NetworkRole() == NetRole::kClient || p.gauntlethittimer > 0) return;
  CallUpdateAimPoint(p);
  const TMonoSprite* free_slot = FindFreeObject();
  if (!free_slot) return;
  const uint8_t layer = free_slot->layer;  // the stroke keeps the slot's layer
  TMonoSprite* o = NewShot(p, "gauntlet");
  o->layer = layer;
  o->x = o->endx = p.x;
  o->y = o->endy = p.y + LaunchOffset(p);
  o->fangle = LaunchAngle(p, true, true);
  o->dxid = 0;
}

void OutOfAmmo(Tplayer& p) {
  if (p.noammotimer == 0) {
    NoAmmoRecord rec;
    rec.x = RoundWord(p.x);
    rec.y = RoundWord(p.y);
    WriteDemoRecord(rec);
    PlaySoundAtPlayer(SND_NOAMMO, p);
    if (Networked()) SendPlayerSound(p, 4);
    p.noammotimer = 30;
    return;
  }
  const auto& v = Vars();
  const bool switch_on =
      (p.control == 0 && v.weaponswitch_on_end != 0) || (p.control == 1 && v.p2weaponswitch_on_end != 0);
  if (switch_on && p.refire == 0) {
    p.refire = 20;
    if (p.control == 0) ControlFrame().WeaponBarTime1 = v.weapbartime;
    else ControlFrame().WeaponBarTime2 = v.p2weapbartime;
    AutoSwitchWeapon(p);
  }
}

}  // namespace vrl
