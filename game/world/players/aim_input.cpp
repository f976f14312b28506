/*
 * Turns the mouse and key state of a keyset into changes of a player's aim and nextweapon.
 * AimInput picks the look method and hands KeyLook the settings and held-key counters of that
 * player; the counters live in one static state between calls, so the acceleration builds up from
 * call to call. WeaponKeys records its choice in nextweapon and leaves weapon as it is. Its key
 * groups share weaponchange as a lock, so a choice that sets it shuts out later ones.
 */
#include "game/world/players/aim_input.h"

#include "game/protocol/game_type.h"
#include "game/world/players/players.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"

namespace vrl {
namespace {

constexpr double kAimLimit = 100;

void ClampAim(double& aim) {
  if (aim > kAimLimit) aim = kAimLimit;
  if (aim < -kAimLimit) aim = -kAimLimit;
}

void MouseLook(Tplayer& p) {
  const auto& v = Vars();
  const auto& in = PlayerInput();
  double d = v.m_rotated ? in.mouse_dx : in.mouse_dy;
  if (v.m_invert) d = -d;
  const double divisor = 10.0 - v.sensitivity;
  if (divisor <= 0) return;  // sensitivity is limited to 1..9
  if (d > 0) {
    if (v.mousesmooth > 0 && d > v.mousesmooth) d = v.mousesmooth;
    // Sensitivity 7 gives divisor 3, so with m_accelerate 2 a movement of 6 adds 6 / 3 + 12 / 3 /
    // 10 = 2.4 to the aim.
    p.aim = p.aim + d / divisor + (v.m_accelerate * d) / divisor / 10;
    if (p.aim > kAimLimit) p.aim = kAimLimit;
  } else if (d < 0) {
    if (v.mousesmooth > 0 && d < -v.mousesmooth) d = -v.mousesmooth;
    p.aim = p.aim + d / divisor + (v.m_accelerate * d) / divisor / 10;
    if (p.aim < -kAimLimit) p.aim = -kAimLimit;
  }
}

// Keyboard look with look keys of `keyset`, step s and acceleration a.
void KeyLook(Tplayer& p, uint8_t keyset, int s, int a, uint8_t& accel, uint8_t& last_dir) {
  const bool up = KeysetActionDown(keyset, ACT_LOOKUP);
  const bool down = KeysetActionDown(keyset, ACT_LOOKDOWN);
  if (up && down) return;
  if (a > 0 && a < 10) {
    const int step_div = 10 - a;
    if (up) {
      // The bonus uses the count from before this step, in whole numbers: with a = 7, step_div is
      // 3 and a count of 8 adds 2 to s.
      p.aim -= accel / step_div + s;
      accel = last_dir == 1 ? static_cast<uint8_t>(accel + 1) : 0;
      last_dir = 1;
    } else if (down) {
      p.aim += accel / step_div + s;
      accel = last_dir == 0 ? static_cast<uint8_t>(accel + 1) : 0;
      last_dir = 0;
    } else {
      accel = 0;
    }
    // Limits the bonus to 10 whatever a is, so a only sets how soon that is reached: a count of 30
    // for a = 7, 90 for a = 1. It also keeps the byte from wrapping.
    const int cap = step_div * 10;
    if (accel > cap) accel = static_cast<uint8_t>(cap);
  } else {
    if (up) p.aim -= s;
    else if (down) p.aim += s;
  }
  ClampAim(p.aim);
}

uint8_t Owned(const Tplayer& p, int k) {
  switch (k) {
    case 1:
      return p.has_mg;
    case 2:
      return p.has_sg;
    case 3:
      return p.has_gl;
    case 4:
      return p.has_rl;
    case 5:
      return p.has_sh;
    case 6:
      return p.has_rg;
    case 7:
      return p.has_pg;
    case 8:
      return p.has_bfg;
    default:
      return 0;
  }
}

bool Usable(const Tplayer& p, int k, bool skip_empty) { return Owned(p, k) == 1 && (!skip_empty || p.ammo[k] != 0); }

bool OwnsAnyBetterWeapon(const Tplayer& p) {
  for (int k = 2; k <= 8; ++k)
    if (Owned(p, k)) return true;
  return false;
}

}  // namespace

AimKeyState& AimKeys() {
  static AimKeyState state;
  return state;
}

void ResetAimKeys() { AimKeys() = AimKeyState{}; }

bool OwnsWeapon(const Tplayer& p, int k) { return Owned(p, k) != 0; }

void AimInput(int slot) {
  Tplayer* p = Player(slot);
  if (p == nullptr) return;
  auto& st = AimKeys();
  const auto& v = Vars();
  if (p->keyset == 1) {
    if (v.mouselook != 0) MouseLook(*p);
    else KeyLook(*p, 1, v.sensitivity, v.keybaccelerate, st.AimKeyAccel, st.AimKeyLastDir);
    // Centring comes after the look step, so it wins over a look movement of the same call.
    if (KeysetActionDown(1, ACT_CENTER)) {
      st.AimKeyAccel = 0;
      p->aim = 0;
    }
  } else if (p->keyset == 2 && p->remote == 0) {
    KeyLook(*p, 2, v.keybsensitivity, v.p2keybaccelerate, st.P2AimKeyAccel, st.P2AimKeyLastDir);
    if (KeysetActionDown(2, ACT_CENTER)) {
      st.P2AimKeyAccel = 0;
      p->aim = 0;
    }
  }
}

void WeaponKeys(int slot) {
  Tplayer* p = Player(slot);
  if (p == nullptr || (p->keyset != 1 && p->keyset != 2)) return;
  const auto& v = Vars();
  const uint8_t ks = p->keyset;
  const bool skip = (ks == 1 ? v.nextwpn_skipempty : v.p2nextwpn_skipempty) == 1;
  const bool gauntlet_next = (ks == 1 ? v.gauntletnextweapon : v.p2gauntletnextweapon) != 0;
  // When true, cycling passes over weapon 0 at the wrap. Owning just weapon 1 is not enough, as
  // the search starts at 2.
  const bool wrap_past_gauntlet = OwnsAnyBetterWeapon(*p) && v.gametype != GT_RAILARENA && !gauntlet_next;

  if (p->weaponchange == 0 && KeysetActionDown(ks, ACT_NEXTWEAPON)) {
    int w = p->nextweapon + 1;
    // The ascending pass carries w over a run of unusable weapons: from 2 with only 5 usable, w
    // goes 3, 4, 5 and stays. With none left it ends at 9 and wraps.
    for (int k = 1; k <= 8; ++k)
      if (w == k && !Usable(*p, k, skip)) w = k + 1;
    if (w > 8) {
      w = 0;
      if (wrap_past_gauntlet) w = 1;
    }
    p->nextweapon = static_cast<uint8_t>(w);
    if (w != 5) p->shafting = 0;
    ShowWeaponBar(slot);
    p->weaponchange = 10;
  }
  if (p->weaponchange == 0 && KeysetActionDown(ks, ACT_PREVWEAPON)) {
    int w = p->nextweapon == 0 ? 8 : p->nextweapon - 1;
    if (w == 0 && wrap_past_gauntlet) w = 8;
    for (int k = 8; k >= 1; --k)
      if (w == k && !Usable(*p, k, skip)) w = k - 1;
    p->nextweapon = static_cast<uint8_t>(w);
    ShowWeaponBar(slot);
    p->weaponchange = 10;
  }
  for (int k = 0; k <= 8; ++k) {
    if (!KeysetActionDown(ks, ACT_WEAPON0 + k) || p->weaponchange != 0) continue;
    // Direct keys ask for ownership only, so an empty weapon can be chosen even with skipping on.
    if (k != 0 && !Owned(*p, k)) continue;
    ShowWeaponBar(slot);
    if (k != 5 || p->weapon != 5) p->weaponchange = 10;
    p->nextweapon = static_cast<uint8_t>(k);
  }
}

}  // namespace vrl
