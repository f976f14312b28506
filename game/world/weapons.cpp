/*
 * Fires the nine weapons, live and in demo playback. FireWeapon picks the routine for the weapon
 * in hand; a typical routine spends ammunition, sets the refire wait and then splits by role: a
 * client (NetworkRole 2) sends a request to the host, while a local game or a server (1) creates
 * the shot object, and a server announces projectiles to all. Playback takes positions and angles
 * from PlaybackRecord, which has to be filled before the call. The aim point is refreshed before
 * an angle is measured from it, since AimDegrees reads aimx and aimy.
 */
#include "game/world/weapons.h"

#include <cmath>

#include "common/byte_io.h"
#include "common/game_math.h"
#include "game/protocol/sounds.h"
#include "game/world/auto_switch.h"
#include "game/world/combat.h"
#include "game/world/effects.h"
#include "game/world/game_objects.h"
#include "game/world/game_vars.h"
#include "game/world/item_pickup.h"
#include "game/world/map_grid.h"
#include "game/world/match_start.h"
#include "game/world/match_state.h"
#include "game/world/net_port.h"
#include "game/world/player_io.h"
#include "game/world/players.h"
#include "game/world/spawning.h"
#include "game/world/world_services.h"

namespace vrl {
namespace {

constexpr double kDegrees = 57.29577951308232;

bool Playing() { return Match().DemoPlaying != 0; }
bool Networked() { return NetworkRole() != 0; }
bool Haste(const Tplayer& p) { return p.haste > 0; }

// The player step counts refire down by one, so a wait of 50 means ready again 50 steps later.
void SetRefire(Tplayer& p, int weapon) {
  const RefireTimes t = WeaponRefire(weapon);
  p.refire = Haste(p) ? t.haste : t.normal;
}

// Step 1 of every shot: a dead player does not fire, an empty weapon clicks,
// otherwise one unit of ammunition is spent. Playback skips it.
bool SpendAmmo(Tplayer& p, int weapon) {
  if (Playing()) return true;
  if (p.dead > 1) return false;
  if (p.ammo[weapon] == 0) {
    OutOfAmmo(p);
    return false;
  }
  // Spent before the role split, so a client lowers its own count too; SendFireRequest adds the
  // unit back to report the count before the shot.
  --p.ammo[weapon];
  return true;
}

// The quad sound of a shot; true when it played now.
bool QuadSound(Tplayer& p) {
  if (p.quad > 0 && p.quadsoundtimer == 0) {
    PlaySoundAtPlayer(SND_DAMAGE3, p);
    // Holds the sound back for 50 player steps, so rapid fire does not restart it with each shot.
    p.quadsoundtimer = 50;
    return true;
  }
  return false;
}

void SendPlayerSound(const Tplayer& p, uint8_t kind) {
  Packet<4> m;
  m.U8(combat_msg::MMP_PLAYERSOUND);
  m.U8(kind);
  m.U16(p.dxid);
  SendFromThisMachine(m.bytes, m.size, false);
}

// The quad sound, announced to the other machines (machine gun, shotgun, rail).
void QuadSoundAnnounced(Tplayer& p) {
  if (QuadSound(p)) SendPlayerSound(p, 3);
}

// One turn is enough for angles measured from the aim point, which lie between -270 and 90: -90
// becomes 270 and 45 stays.
double NormalizedAngle(double a) { return a < 0 ? a + 360 : a; }

// Supplied values from a server's request: usable only when x is above 0
// and all three are real numbers.
bool Supplied(double sx, double sy, double sangle) {
  // FireWeapon passes zeros when nothing is supplied, so an x of 0 has to count as absent.
  return std::isfinite(sx) && std::isfinite(sy) && std::isfinite(sangle) && sx > 0;
}

// A new shot at the shooter's launch point with the given angle, unless a
// server supplied the position and angle; true when they were supplied.
bool PlaceShot(TMonoSprite& o, const Tplayer& p, double angle, double sx, double sy, double sangle) {
  o.x = p.x;
  o.y = p.y + LaunchOffset(p);
  o.fangle = angle;
  // Values that fail the test leave the shooter's own launch point and angle in place.
  if (!Supplied(sx, sy, sangle)) return false;
  o.x = sx;
  o.y = sy;
  o.fangle = sangle;
  return true;
}

// A client's request to fire (MMP_FIRE, or MMP_FIRERAIL with the colour).
void SendFireRequest(Tplayer& p, uint8_t kind, uint8_t first, int weapon, bool level_e) {
  // The aim point must be current first, because LaunchAngle below measures from it.
  CallUpdateAimPoint(p);
  const int o = LaunchOffset(p);
  Packet<19> m;
  m.U8(kind);
  m.U8(first);
  m.U8(static_cast<uint8_t>(p.ammo[weapon] + 1));
  m.U16(p.dxid);
  // Aim is forced into -100 to 100, and a non-number becomes 0, so the rounded value fits its
  // 16-bit word.
  m.I16(RoundWord(std::fmax(-100.0, std::fmin(100.0, std::isfinite(p.aim) ? p.aim : 0.0))));
  m.F32(static_cast<float>(p.x));
  m.F32(static_cast<float>(p.y + o));
  // The bot angle is switched off here, so the angle comes from the aim point whoever controls the
  // player.
  m.F32(static_cast<float>(NormalizedAngle(LaunchAngle(p, level_e, false))));
  SendToHost(m.bytes, m.size, false);
}

// A fresh live shot object in the lowest free slot, or null when the pool
// is full.
TMonoSprite* NewShot(Tplayer& p, const char* kind) {
  TMonoSprite* o = NewLiveObject(kind);
  if (!o) return nullptr;
  o->layer = 1;
  o->owner = PlayerHandle::Of(&p);
  return o;
}

// The fresh network id of a projectile (the slot's stale id is cleared
// first, so it does not count as taken).
uint16_t FreshId(TMonoSprite& o) {
  o.dxid = 0;
  return FreshObjectId();
}

// Reading the playback record: all reals must be finite.
struct RecordReader {
  ByteReader r;
  bool ok = true;
  // Bounded by the smaller of the stated size and the buffer, so too large a size cannot lead the
  // reader past the body.
  RecordReader() : r(PlaybackRecord().body, std::min(PlaybackRecord().size, sizeof PlaybackRecord().body)) {}
  uint16_t U16At(size_t off) {
    r.Seek(off);
    return r.U16();
  }
  int16_t I16At(size_t off) { return static_cast<int16_t>(U16At(off)); }
  uint8_t U8At(size_t off) {
    r.Seek(off);
    return r.U8();
  }
  double F32At(size_t off) {
    r.Seek(off);
    const float v = r.F32();
    if (!std::isfinite(v)) ok = false;
    return v;
  }
  // Ask this after the last read and before using the values: F32At hands back even a non-finite
  // number and merely notes it in ok.
  bool Good() const { return ok && r.Ok(); }
};

// Demo record of a fired projectile (rocket, BFG ball, plasma ball).
void WriteFireRecord(uint8_t kind, uint16_t obj_id, const Tplayer& p, double angle) {
  // The id lies at 0, the shooter at 2, the angle at 4, x at 8 and y at 12, with zeros filling up
  // 20 bytes. FireFlyer reads the same places back, so both must change together.
  Packet<20> rec;
  rec.U16(obj_id);
  rec.U16(p.dxid);
  rec.F32(static_cast<float>(angle));
  rec.F32(static_cast<float>(p.x));
  rec.F32(static_cast<float>(p.y + LaunchOffset(p)));
  rec.Zeros(4);
  WriteRecord(kind, rec);
}

// The rocket-like flyers: rockets and BFG balls ("rocket") and plasma.
enum class Flyer { Rocket, Bfg, Plasma };

// One path for three weapons, with the differences chosen by kind. Ammunition, sound, refire and
// shot counter are dealt with before the record and pool checks, so a bad record or a full pool
// leaves those done but gives no object, record or message.
void FireFlyer(Tplayer& p, Flyer kind, double sx, double sy, double sangle) {
  const int weapon = kind == Flyer::Rocket ? WPN_ROCKET : kind == Flyer::Bfg ? WPN_BFG : WPN_PLASMA;
  if (!SpendAmmo(p, weapon)) return;
  if (NetworkRole() == 2 && !Playing()) {
    // The client still paces itself with the refire wait, but makes no object here and leaves the
    // shot to the host.
    SetRefire(p, weapon);
    SendFireRequest(p, combat_msg::MMP_FIRE, static_cast<uint8_t>(weapon), weapon, false);
    return;
  }
  const int sound = kind == Flyer::Rocket ? SND_ROCKET : kind == Flyer::Bfg ? SND_BFG_FIRE : SND_PLASMA;
  PlaySoundAtPlayer(sound, p);
  SetRefire(p, weapon);
  QuadSound(p);
  if (kind == Flyer::Rocket) ++p.rl_shots;
  else if (kind == Flyer::Bfg) ++p.bfg_shots;
  else ++p.pg_shots;
  CallUpdateAimPoint(p);

  // In playback the record must be whole before a slot is taken.
  double rx = 0, ry = 0, rangle = 0;
  uint16_t rid = 0;
  if (Playing()) {
    RecordReader rec;
    // The old plasma record keeps x and y as words at 2 and 4 and its angle at 8; the others
    // follow the layout of WriteFireRecord.
    if (kind == Flyer::Plasma && PlaybackRecord().kind == combat_msg::DDEMO_FIREPLASMAOLD) {
      rid = rec.U16At(0);
      rx = rec.I16At(2);
      ry = rec.I16At(4);
      rangle = rec.F32At(8);
    } else {
      rid = rec.U16At(0);
      rangle = rec.F32At(4);
      rx = rec.F32At(8);
      ry = rec.F32At(12);
    }
    if (!rec.Good()) return;
  }

  TMonoSprite* o = NewShot(p, kind == Flyer::Plasma ? "plasma" : "rocket");
  if (!o) return;
  if (kind == Flyer::Plasma) {
    o->speed = Haste(p) ? 9.0 : 7.0;
    o->halfsize = 0;
    o->param = 2;
  } else {
    o->speed = kind == Flyer::Bfg ? 7.0 : 6.0;
    o->halfsize = 3;
    // Rockets and BFG balls share one object kind, so kindflag and subkind are what tell them
    // apart.
    o->kindflag = kind == Flyer::Bfg ? 1 : 0;
    o->subkind = kind == Flyer::Bfg ? 2 : 0;
    o->param = 0;
    o->fxtimer2 = 0;
  }
  o->counter = 750;
  o->age = 0;
  o->fxtimer = 0;
  bool supplied = false;
  if (Playing()) {
    o->x = rx;
    o->y = ry;
    o->fangle = rangle;
    o->dxid = rid;
    if (kind != Flyer::Plasma) o->halfsize = 0;
    o->remotecopy = 1;
  } else {
    o->dxid = FreshId(*o);
    // The ball flies along the facing rule like a rocket; only its record
    // takes the angle with e = 0 (below).
    supplied = PlaceShot(*o, p, LaunchAngle(p, false, true), sx, sy, sangle);
  }
  if (kind == Flyer::Rocket) {
    // The rocket applies the 360 rule and then the supplied values again,
    // so a supplied angle flies unchanged.
    o->fangle = NormalizedAngle(o->fangle);
    // A supplied -30 was turned into 330 by the line above and is put back to -30 here, before it
    // is recorded.
    if (!Playing() && supplied) o->fangle = sangle;
    WriteFireRecord(combat_msg::DDEMO_FIREROCKET, o->dxid, p, o->fangle);
  } else {
    // The BFG and the plasma gun record an angle recomputed from the aim
    // point (the BFG level), then turn any negative angle positive.
    const double recorded = LaunchAngle(p, kind == Flyer::Bfg, false);
    WriteFireRecord(kind == Flyer::Bfg ? combat_msg::DDEMO_FIREBFG : combat_msg::DDEMO_FIREPLASMA, o->dxid, p,
                    recorded);
    o->fangle = NormalizedAngle(o->fangle);
  }
  // Sent once the angle is settled, which travels as whole degrees in a word while the position
  // stays a real.
  if (NetworkRole() == 1) {
    if (kind == Flyer::Plasma) {
      Packet<15> m;
      m.U8(combat_msg::MMP_SPAWNPLASMA);
      m.U16(p.dxid);
      m.U16(o->dxid);
      m.I16(RoundWord(o->fangle));
      m.F32(static_cast<float>(o->x));
      m.F32(static_cast<float>(o->y));
      SendToAll(m.bytes, m.size, true);
    } else {
      Packet<16> m;
      m.U8(combat_msg::MMP_SPAWNROCKET);
      m.U8(kind == Flyer::Bfg ? 1 : 0);
      m.U16(p.dxid);
      m.U16(o->dxid);
      m.I16(RoundWord(o->fangle));
      m.F32(static_cast<float>(o->x));
      m.F32(static_cast<float>(o->y));
      SendToAll(m.bytes, m.size, true);
    }
  }
}

// The one-frame trace shots of the machine gun and the shotgun.
void LaunchTrace(Tplayer& p, const char* kind, double sx, double sy, double sangle) {
  TMonoSprite* o = NewShot(p, kind);
  if (!o) return;
  o->speed = 1.0;
  o->age = 0;
  o->dxid = 0;
  // The shooter's own angle is normalised, but a supplied one replaces it exactly as given.
  PlaceShot(*o, p, NormalizedAngle(LaunchAngle(p, false, true)), sx, sy, sangle);
}

}  // namespace

// A single static record, so it describes one event at a time: it has to be filled before a fire
// routine runs in playback, and the next event overwrites it.
FireRecord& PlaybackRecord() {
  static FireRecord record;
  return record;
}

RefireTimes WeaponRefire(int weapon) {
  // Indexed by weapon number in the order of the owned table in FireWeapon, from 0 for the
  // gauntlet to 8 for the BFG. The shaft at 5 has no wait, as its beam is an object that stays
  // while held.
  static constexpr RefireTimes kTimes[9] = {{1, 1}, {5, 4},   {50, 40}, {45, 30}, {40, 30},
                                            {0, 0}, {85, 50}, {5, 5},   {12, 8}};
  if (weapon < 0 || weapon > 8) return {0, 0};
  return kTimes[weapon];
}

// Since y grows downwards, a standing player fires from 5 above p.y and a crouching one from 3
// below it: at y 100 that is 95 or 103.
int LaunchOffset(const Tplayer& p) { return p.crouch ? 3 : -5; }

// Gives a flight angle where 0 is up, 90 right, -180 down and -90 left. For an aim point to the
// right, level with the launch point, AimDegrees gives 180 and taking off 90 leaves 90; straight
// up it gives 90, which leaves 0. With use_bot, a bot's own angle is returned without this step. A
// non-number becomes 0 in both cases.
double LaunchAngle(const Tplayer& p, bool level_e, bool use_bot) {
  if (use_bot && p.control == 2) return std::isfinite(p.botangle) ? p.botangle : 0.0;
  const double a = AimDegrees(p, level_e) - 90;
  return std::isfinite(a) ? a : 0.0;
}

double AimDegrees(const Tplayer& p, bool level_e) {
  const int o = LaunchOffset(p);
  // The vector below runs from the aim point back to the launch point. Facing left without level_e
  // takes 1 off its x part; otherwise x is used as it is.
  const int e = (level_e || p.dir == 1 || p.dir == 3) ? 0 : 1;
  return std::atan2(p.y - p.aimy + o, p.x - p.aimx - e) * kDegrees;
}

void FireWeapon(Tplayer& p) {
  if (ControlFrame().ConnectionInterrupted) return;
  const int32_t warm = Match().warmupleft;
  // Only the end of the warmup blocks fire on a server: with warmupleft at 151 a shot still goes
  // off, at 150 it does not. A client goes by the server countdown instead.
  if (NetworkRole() == 1 && warm >= 1 && warm <= 150) return;
  if (NetworkRole() == 2) {
    const int32_t c = ServerCountdown();
    if (c >= 1 && c <= 3) return;
  }
  const uint8_t owned[9] = {1, p.has_mg, p.has_sg, p.has_gl, p.has_rl, p.has_sh, p.has_rg, p.has_pg, p.has_bfg};
  for (int w = 0; w <= 8; ++w) {
    // Both are tested afresh for each weapon, as firing can change them: OutOfAmmo sets refire to
    // 20 before it switches weapons, so the new weapon does not fire in the same pass.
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
  if (NetworkRole() == 2 && !Playing()) {
    SendFireRequest(p, combat_msg::MMP_FIRE, WPN_SHOTGUN, WPN_SHOTGUN, false);
    return;
  }
  ++p.sg_shots;
  CallUpdateAimPoint(p);
  PlaySoundAtPlayer(SND_SHOTGUN, p);
  QuadSoundAnnounced(p);
  SpawnShotgunSmoke(p);
  // The record already gives the place of the puffs, so playback launches no trace object.
  if (Playing()) {
    RecordReader rec;
    const int16_t x = rec.I16At(2), y = rec.I16At(4);
    if (!rec.Good()) return;
    SpawnShotgunPuff(x, y);
    SpawnShotgunPuff(x, y);
    return;
  }
  LaunchTrace(p, "shotgun", sx, sy, sangle);
}

void FireMachinegun(Tplayer& p, double sx, double sy, double sangle) {
  if (!SpendAmmo(p, WPN_MACHINEGUN)) return;
  SetRefire(p, WPN_MACHINEGUN);
  if (NetworkRole() == 2 && !Playing()) {
    SendFireRequest(p, combat_msg::MMP_FIRE, WPN_MACHINEGUN, WPN_MACHINEGUN, false);
    return;
  }
  PlaySoundAtPlayer(SND_MACHINE, p);
  // The player step spins the barrel up while this time lies ahead, so each shot keeps it going
  // for another 200 units of frame time.
  p.mgfiringuntil = CurrentFrameTime() + 200;
  QuadSoundAnnounced(p);
  ++p.mg_shots;
  CallUpdateAimPoint(p);
  if (Playing()) {
    RecordReader rec;
    const int16_t x = rec.I16At(2), y = rec.I16At(4);
    if (!rec.Good()) return;
    SpawnBulletPuff(x, y);
    return;
  }
  LaunchTrace(p, "machine", sx, sy, sangle);
}

// Splits the aim into a throw. With aim 50 facing right, dx is 50 / 50 * 2.7 = 2.7 and dy is 50 /
// 17, about 2.94. With aim 0, dx would be 5.4 and is cut to 3; with aim -100, dx is 0 and dy,
// about -5.88, is cut to -4, straight up. The spin is 2 to the right and 1 to the left.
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
  if (NetworkRole() == 2 && !Playing()) {
    SetRefire(p, WPN_GRENADE);
    SendFireRequest(p, combat_msg::MMP_FIRE, WPN_GRENADE, WPN_GRENADE, true);
    return;
  }
  PlaySoundAtPlayer(SND_GRENADE, p);
  SetRefire(p, WPN_GRENADE);
  QuadSound(p);
  if (MatchFlow().FunModes.starbloom) {
    // Comes after SetRefire to override its wait, and puts the ammunition back to 13 on each shot.
    p.refire = 10;
    p.ammo[WPN_GRENADE] = 13;
  }
  ++p.gl_shots;
  CallUpdateAimPoint(p);

  double x = 0, y = 0, dx = 0, dy = 0, angle = 0;
  uint8_t spin = 0;
  uint16_t id = 0;
  if (Playing()) {
    RecordReader rec;
    // Offsets of the older record (version 1, positions as words) and of
    // the newer one (from version 3, positions as reals).
    struct Layout {
      bool words;
      size_t x, y, dx, dy, angle, spin;
    };
    static constexpr Layout kOld{true, 2, 4, 12, 16, 20, 24}, kNew{false, 4, 8, 20, 24, 28, 32};
    const uint8_t version = MapInfo().DemoVersion;
    if (version == 2 || version == 0) return;  // version 2 demos carry no grenade layout we read
    // The new layout matches the record written below: x at 4, y at 8, eight zero bytes, dx at 20,
    // dy at 24, the angle at 28 and the spin at 32. Versions above 3 use it as well.
    const Layout& l = version == 1 ? kOld : kNew;
    id = rec.U16At(0);
    x = l.words ? rec.I16At(l.x) : rec.F32At(l.x);
    y = l.words ? rec.I16At(l.y) : rec.F32At(l.y);
    dx = rec.F32At(l.dx);
    dy = rec.F32At(l.dy);
    angle = rec.F32At(l.angle);
    spin = rec.U8At(l.spin);
    if (!rec.Good()) return;
  }
  TMonoSprite* o = NewShot(p, "grenade");
  if (!o) return;
  o->halfsize = 4;
  o->param = 255;
  o->gravity = 2.5;
  o->age = 0;
  o->kindflag = 0;
  o->fxtimer2 = 0;
  o->param3 = 0;
  if (MatchFlow().FunModes.lolgrenade) o->fxtimer2 = static_cast<uint8_t>(8 + Random(21));
  if (Playing()) {
    o->dxid = id;
    o->x = x;
    o->y = y;
    o->dx = dx;
    o->dy = dy;
    o->fangle = NormalizedAngle(angle);
    o->param2 = spin;
    return;
  }
  o->dxid = FreshId(*o);
  // Supplied values replace the place and the angle alone; the velocity below still comes from the
  // player's own aim.
  PlaceShot(*o, p, LaunchAngle(p, true, true), sx, sy, sangle);
  UpdateAimPoint(p, p.aim, static_cast<double>(Trunc(p.y)), static_cast<double>(Trunc(p.x)));
  GrenadeLaunchVelocity(p, o->dx, o->dy, o->param2);
  {
    Packet<33> rec;
    rec.U16(o->dxid);
    rec.U16(p.dxid);
    rec.F32(static_cast<float>(p.x));
    rec.F32(static_cast<float>(p.y + LaunchOffset(p)));
    rec.Zeros(8);
    rec.F32(static_cast<float>(o->dx));
    rec.F32(static_cast<float>(o->dy));
    rec.F32(static_cast<float>(o->fangle));
    rec.U8(o->param2);
    WriteRecord(combat_msg::DDEMO_FIREGRENADE, rec);
  }
  // Done after the record is written, so the demo keeps the angle as it was; playback normalises
  // it on reading.
  o->fangle = NormalizedAngle(o->fangle);
  // The velocity is clamped and derived from the aim rather than from this angle, so dx and dy are
  // sent as well.
  if (NetworkRole() == 1) {
    Packet<24> m;
    m.U8(combat_msg::MMP_SPAWNGRENADE);
    m.U8(o->param2);
    m.U16(p.dxid);
    m.U16(o->dxid);
    m.I16(RoundWord(o->fangle));
    m.F32(static_cast<float>(o->x));
    m.F32(static_cast<float>(o->y));
    m.F32(static_cast<float>(o->dx));
    m.F32(static_cast<float>(o->dy));
    SendToAll(m.bytes, m.size, true);
  }
}

void FireRail(Tplayer& p, double scolour, double sx, double sy, double sangle) {
  if (!SpendAmmo(p, WPN_RAILGUN)) return;
  if (!Playing()) SetRefire(p, WPN_RAILGUN);
  if (NetworkRole() == 2 && !Playing()) {
    // The request carries the colour because it is chosen from this machine's settings: control 1
    // and 0 read the two local ones, anything else the player's own field.
    const uint8_t colour = p.control == 1 ? Vars().p2railcolor : p.control == 0 ? Vars().railcolor : p.railcolor;
    SendFireRequest(p, combat_msg::MMP_FIRERAIL, colour, WPN_RAILGUN, false);
    return;
  }
  QuadSoundAnnounced(p);
  if (MatchFlow().FunModes.alienblaster) {
    p.refire = 2;
    p.ammo[WPN_RAILGUN] = 13;
  }
  CallUpdateAimPoint(p);
  PlaySoundAtPlayer(SND_RAIL, p);
  ++p.rg_shots;

  double rx = 0, ry = 0, rex = 0, rey = 0, rangle = 0;
  uint8_t rcolour = 0;
  if (Playing()) {
    RecordReader rec;
    rx = rec.I16At(2);
    ry = rec.I16At(4);
    rex = rec.F32At(12);
    rey = rec.F32At(16);
    rangle = rec.F32At(20);
    rcolour = rec.U8At(24);
    if (!rec.Good()) return;
  }
  TMonoSprite* o = NewShot(p, "rail");
  if (!o) return;
  o->speed = 1.0;
  o->halfsize = 17;
  o->age = 0;
  // A reused slot may still hold the marks of an earlier ray, so they are cleared.
  for (auto& f : o->hitflags) f = 0;
  if (Playing()) {
    o->dxid = 0;
    o->x = rx;
    o->y = ry;
    o->endx = rex;
    o->endy = rey;
    o->kindflag = rcolour;
    o->fangle = NormalizedAngle(rangle);
    return;
  }
  o->dxid = 0;
  // The id is zeroed first so that a stale one in this slot does not count as taken; a live ray
  // gets a real id only while a demo is being recorded.
  if (DemoRecordingNow()) o->dxid = FreshObjectId();
  if (Supplied(sx, sy, sangle) && std::isfinite(scolour)) {
    o->x = sx;
    o->y = sy;
    o->fangle = sangle;
    o->kindflag = static_cast<uint8_t>(Round(scolour));
    return;
  }
  uint8_t colour;
  // A remote player's colour is taken from the request even when the supplied position was
  // refused, provided it is a real number.
  if (p.remote) colour = std::isfinite(scolour) ? static_cast<uint8_t>(Round(scolour)) : 0;
  else if (p.control == 0) colour = Vars().railcolor;
  else if (p.control == 2) colour = p.railcolor;
  else colour = Vars().p2railcolor;
  o->kindflag = colour;
  o->x = static_cast<double>(Round(p.x));
  o->y = p.y + LaunchOffset(p);
  o->fangle = LaunchAngle(p, false, true);
}

// Starts a held beam, the object kind shaft2, unless the player already has one. With remote set,
// no ammunition is spent, nothing is sent and the angle is not set here. A client firing for
// itself marks the player as shafting, asks the host and returns without making the beam.
void FireShaft(Tplayer& p, uint8_t remote) {
  if (remote == 0 && !SpendAmmo(p, WPN_SHAFT)) return;
  if (p.shafting == 1 && remote == 0) return;
  // The beam already there is found by the pool's kind table, a byte per
  // slot: a busy pool's other objects are not read.
  const PlayerHandle me = PlayerHandle::Of(&p);
  const ObjKind* kinds = PoolKinds();
  for (int i = 0; i < kMaxObjects; ++i) {
    if (kinds[i] != ObjKind::Shaft2) continue;
    const TMonoSprite* o = GameObject(i);
    if (o->dead == kObjLive && !me.IsNone() && o->owner == me) return;
  }
  if (p.shaftsoundtimer == 0) {
    PlaySoundAtPlayer(SND_LG_START, p);
    p.shaftsoundtimer = 2;
    QuadSound(p);
  }
  // One above the present count, which undoes the step taken by SpendAmmo; the cap keeps 255 from
  // wrapping to 0.
  const auto ammo_plus_one = static_cast<uint8_t>(p.ammo[WPN_SHAFT] < 255 ? p.ammo[WPN_SHAFT] + 1 : 255);
  if (remote == 0 && Networked()) {
    CallUpdateAimPoint(p);
    p.shafting = 1;
    Packet<4> m;
    m.U8(combat_msg::MMP_SHAFTSTART);
    m.U8(ammo_plus_one);
    m.U16(p.dxid);
    if (NetworkRole() == 2) {
      SendToHost(m.bytes, m.size, false);
      return;
    }
    SendToAll(m.bytes, m.size, true);
  }
  CallUpdateAimPoint(p);
  TMonoSprite* o = NewShot(p, "shaft2");
  if (!o) return;
  p.shafting = 1;
  o->kindflag = 0;
  o->subkind = 0;
  o->fxtimer = 1;
  o->age = 0;
  o->dxid = 0;
  o->param = ammo_plus_one;
  o->remotecopy = remote;
  o->x = o->endx = p.x;
  o->y = o->endy = p.y + LaunchOffset(p);
  if (remote == 0) o->fangle = NormalizedAngle(LaunchAngle(p, false, true));
  Packet<3> rec;
  // Unlike the message above, the record holds the count as it stands after the shot.
  rec.U8(p.ammo[WPN_SHAFT]);
  rec.U16(p.dxid);
  WriteRecord(combat_msg::DDEMO_SHAFTSTART, rec);
}

void FireGauntlet(Tplayer& p) {
  if (!Playing() && p.dead > 1) return;
  // The timer leaves 12 player steps between sounds, and the flip flag makes the two take turns.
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
  // Frame 0 means the gauntlet was idle, so the record here and the message below mark the start
  // of an attack and are not repeated on each step.
  if (p.gauntletframe == 0) {
    Packet<3> rec;
    rec.U16(p.dxid);
    rec.U8(1);
    WriteRecord(combat_msg::DDEMO_MUZZLEFLASH, rec);
  }
  if (!p.remote && p.gauntletframe == 0 && Networked()) {
    p.refire = 1;
    CallUpdateAimPoint(p);
    Packet<5> m;
    m.U8(combat_msg::MMP_GAUNTLET);
    m.U16(p.dxid);
    m.I16(RoundWord(std::isfinite(p.aim) ? p.aim : 0.0));
    if (NetworkRole() == 1) SendToAll(m.bytes, m.size, true);
    else SendToHost(m.bytes, m.size, true);
  }
  ++p.gauntletframe;
  // Runs 1, 2, 3, 1 and skips 0, which would read as idle and announce the start again.
  if (p.gauntletframe > 3) p.gauntletframe = 1;
  // A wait of 1 allows a new call on the next step while fire is held; when no call follows, the
  // player step finds refire at 0 and ends the flash.
  p.refire = 1;
  // Playback and clients stop after the show; elsewhere a running gauntlethittimer holds back the
  // next stroke object.
  if (Playing() || NetworkRole() == 2 || p.gauntlethittimer > 0) return;
  CallUpdateAimPoint(p);
  // NewShot sets the layer to 1, so the slot's own value has to be read first. The null test here
  // also covers NewShot below, as nothing takes a slot in between.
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
  // The first dry shot clicks and starts a pause of 30 player steps. A further try within the
  // pause makes no sound and goes on to the weapon switch.
  if (p.noammotimer == 0) {
    Packet<4> rec;
    rec.I16(RoundWord(p.x));
    rec.I16(RoundWord(p.y));
    WriteRecord(combat_msg::DDEMO_NOAMMO, rec);
    PlaySoundAtPlayer(SND_NOAMMO, p);
    if (Networked()) SendPlayerSound(p, 4);
    p.noammotimer = 30;
    return;
  }
  const auto& v = Vars();
  // Only control 0 and 1 have this setting, so a bot (control 2) is not switched here.
  const bool switch_on =
      (p.control == 0 && v.weaponswitch_on_end != 0) || (p.control == 1 && v.p2weaponswitch_on_end != 0);
  if (switch_on && p.refire == 0) {
    p.refire = 20;
    if (p.control == 0) ControlFrame().WeaponBarTime1 = v.weapbartime;
    else ControlFrame().WeaponBarTime2 = v.p2weapbartime;
    AutoSwitchWeapon(p);
  }
}

// Shows one step of a beam in playback, with the id at 0, the angle at 20 and the length at 24 of
// the record. The sounds, the shot count and the removal of the old beam come before the record is
// tested, so a bad one leaves the player without a beam.
void ShaftBeam(Tplayer& p) {
  if (p.shaftsoundtimer == 0) {
    PlaySoundAtPlayer(SND_LG_START, p);
    p.shaftsoundtimer = 2;
    QuadSound(p);
  }
  ++p.shaftframe;
  if (p.shaftframe > 15) p.shaftframe = 0;
  // Called once a frame this gains 1, as the player step takes 1 off, so after a reset to 2 the
  // hum returns on the twentieth call.
  p.shaftsoundtimer = static_cast<uint8_t>(p.shaftsoundtimer + 2);
  if (p.shaftsoundtimer > 21) {
    PlaySoundAtPlayer(SND_LG_HUM, p);
    p.shaftsoundtimer = 2;
  }
  const PlayerHandle me = PlayerHandle::Of(&p);
  for (int i = 0; i < kMaxObjects; ++i) {
    TMonoSprite* o = GameObject(i);
    if (o->dead == kObjLive && o->objname == "shaft" && !me.IsNone() && o->owner == me) o->dead = kObjFree;
  }
  ++p.sh_shots;
  RecordReader rec;
  const uint16_t id = rec.U16At(0);
  const double angle = rec.F32At(20);
  const uint8_t length = rec.U8At(24);
  if (!rec.Good()) return;
  TMonoSprite* o = NewShot(p, "shaft");
  if (!o) return;
  o->fxtimer = 1;
  o->subkind = 0;
  o->age = 0;
  const int off = LaunchOffset(p);
  // Both ends start at the launch point, cut to whole units; the angle and the length in kindflag
  // hold the rest of the beam.
  o->x = o->endx = static_cast<double>(Trunc(p.x));
  o->y = o->endy = static_cast<double>(Trunc(p.y + off));
  o->dxid = id;
  o->kindflag = length;
  o->fangle = NormalizedAngle(angle);
}

}  // namespace vrl
