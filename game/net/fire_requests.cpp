/*
 * Turns a client's fire request into a shot made from the server's own record of the player.
 * ServeFireRequest checks the sender, the weapon, the phase of the match, the ammunition and the
 * reload in that order, and changes the player only when all have passed. The reload clocks are
 * kept one per slot, shared by all weapons of that player.
 */
#include "game/net/fire_requests.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/game_math.h"
#include "game/frame/frame_state.h"
#include "game/net/event_checks.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/state/match_state.h"
#include "game/world/weapons/launch_values.h"
#include "game/world/weapons/weapons.h"

namespace vrl {

namespace {

// Counted in frames of 20 ms: 150 of them are three seconds.
constexpr int kLastWarmupShotFrame = 150;

struct ReloadClock {
  PlayerHandle who;
  uint32_t ready_at = 0;
};

std::array<ReloadClock, kMaxPlayers>& Clocks() {
  static std::array<ReloadClock, kMaxPlayers> clocks{};
  return clocks;
}

using FireRoutine = void (*)(Tplayer&, double, double, double);

// A null `owned` marks a weapon that cannot be requested. `fire` is null for the railgun too,
// which is launched by a call of its own, so `owned` is the field to test.
struct RequestWeapon {
  uint8_t Tplayer::*owned = nullptr;
  FireRoutine fire = nullptr;
};

// The weapons a fire request may name, by weapon number; the others fire
// nothing through it (the gauntlet and the shaft have messages of their
// own, the railgun its request).
RequestWeapon RequestableWeapon(uint8_t weapon) {
  switch (weapon) {
    case WPN_MACHINEGUN:
      return {&Tplayer::has_mg, &FireMachinegun};
    case WPN_SHOTGUN:
      return {&Tplayer::has_sg, &FireShotgun};
    case WPN_GRENADE:
      return {&Tplayer::has_gl, &FireGrenade};
    case WPN_ROCKET:
      return {&Tplayer::has_rl, &FireRocket};
    case WPN_PLASMA:
      return {&Tplayer::has_pg, &FirePlasma};
    case WPN_BFG:
      return {&Tplayer::has_bfg, &FireBfg};
    default:
      return {};
  }
}

double Degrees0To360(double a) {
  // fmod keeps the sign of its first argument: -90 stays -90 here and becomes 270 below.
  const double d = std::fmod(a, 360.0);
  return d < 0 ? d + 360.0 : d;
}

}  // namespace

bool ShotsTakenNow() {
  if (MatchFlow().MatchOver) return false;
  const int32_t warm = Match().warmupleft;
  // With the warm-up over (below 1) or more than 150 frames from its end shots pass; 1 to 150
  // refuses them.
  return warm < 1 || warm > kLastWarmupShotFrame;
}

bool TakeReload(const Tplayer& p, int weapon, uint32_t now) {
  const int slot = PlayerSlot(&p);
  if (slot < 0 || slot >= kMaxPlayers) return false;
  ReloadClock& clock = Clocks()[static_cast<size_t>(slot)];
  const PlayerHandle who = PlayerHandle::Of(&p);
  // The slot has changed hands since its last shot: the clock starts afresh, so the new player
  // does not inherit a reload.
  if (!(clock.who == who)) clock = ReloadClock{who, now};
  if (TickAfter(clock.ready_at, now + kReloadSlackMs)) return false;
  const RefireTimes t = WeaponRefire(weapon);
  const uint32_t reload_ms = 20u * (p.haste > 0 ? t.haste : t.normal);
  // An early shot adds its reload to the old ready time, not to now, so the slack cannot be gained
  // again with each shot. With a reload of 1000 ms and ready_at 5000, a shot at 4850 passes and
  // the next is due at 6000, not 5850.
  clock.ready_at = (TickAfter(clock.ready_at, now) ? clock.ready_at : now) + reload_ms;
  return true;
}

void ResetFireRequests() { Clocks().fill(ReloadClock{}); }

void ServeFireRequest(const FireMsg& msg, bool rail, const std::string& address, uint16_t port) {
  if (!SenderSpeaksFor(msg.player, address, port)) return;
  Tplayer* p = EventPlayer(msg.player, Whose::Living);
  if (p == nullptr || p->dead != 0) return;
  const uint8_t weapon = rail ? uint8_t{WPN_RAILGUN} : msg.weapon;
  const RequestWeapon w = rail ? RequestWeapon{&Tplayer::has_rg, nullptr} : RequestableWeapon(weapon);
  if (w.owned == nullptr) return void(DropEvent(address, port, "no such weapon to fire"));
  // A rail request carries its colour, 1 to 8, in the weapon field.
  if (rail && (msg.weapon < 1 || msg.weapon > 8)) return void(DropEvent(address, port, "no such rail colour"));
  if (!ShotsTakenNow()) return void(DropEvent(address, port, "no shots now"));
  if ((*p).*w.owned != 1 || p->ammo[weapon] == 0) return void(DropEvent(address, port, "weapon not owned or empty"));
  // Last of the checks because passing it starts the reload; any earlier, a request refused for
  // another reason would still cost the player one.
  if (!TakeReload(*p, weapon, Frame().FrameTime)) return void(DropEvent(address, port, "weapon still reloading"));
  p->aim = std::clamp<double>(msg.aim, -100, 100);
  p->refire = 0;
  p->weapon = weapon;
  // The origin is the player's launch point unless the request's lies
  // near it (the player moves on between the two machines).
  double x = p->x, y = p->y + LaunchOffset(*p);
  // Both axes must fit, or neither requested value is used: 60 pixels off in x but 70 in y keeps
  // the server's launch point.
  if (std::fabs(msg.x - x) <= kOriginSlack && std::fabs(msg.y - y) <= kOriginSlack) {
    x = msg.x;
    y = msg.y;
  }
  const double angle = Degrees0To360(msg.angle);
  if (rail) FireRail(*p, msg.weapon, x, y, angle);
  else w.fire(*p, x, y, angle);
}

}  // namespace vrl
