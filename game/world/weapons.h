// Weapon firing, as the machine that decides shots (a local game or a
// server) runs it: whether the current weapon may fire this frame, and one
// routine per weapon that spends the ammunition, plays the fire sound, sets
// the reload countdown and launches the object that carries the shot — or,
// on a client, asks the server to fire. The same routines serve the
// server's handling of a client's request (supplied point and angle). A
// shot decided elsewhere (a demo's record, later a server's announcement)
// is replayed by the Apply routines of weapon_apply.h instead.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;

// Refire frames by weapon, without and with haste.
struct RefireTimes {
  uint8_t normal, haste;
};
RefireTimes WeaponRefire(int weapon);

// The launch offset (+3 crouching, -5 standing) and the launch angle in
// degrees clockwise from up, before the 360 rule: facing e = 1 when the
// player faces left unless `level_e` forces e = 0; the bot angle replaces
// it for a bot when `use_bot` is set.
int LaunchOffset(const Tplayer& p);
double LaunchAngle(const Tplayer& p, bool level_e, bool use_bot);
// The direction from the aim point to the launch point in degrees
// (atan2, unrounded; LaunchAngle is this less 90), with e as above.
double AimDegrees(const Tplayer& p, bool level_e);

void FireWeapon(Tplayer& p);
void FireRocket(Tplayer& p, double sx, double sy, double sangle);
void FireBfg(Tplayer& p, double sx, double sy, double sangle);
void FirePlasma(Tplayer& p, double sx, double sy, double sangle);
void FireShotgun(Tplayer& p, double sx, double sy, double sangle);
void FireMachinegun(Tplayer& p, double sx, double sy, double sangle);
void FireGrenade(Tplayer& p, double sx, double sy, double sangle);
void FireRail(Tplayer& p, double scolour, double sx, double sy, double sangle);
void FireShaft(Tplayer& p, uint8_t remote);
void FireGauntlet(Tplayer& p);
void OutOfAmmo(Tplayer& p);

// The grenade's launch velocity from the aim: dx, dy and the spin byte.
void GrenadeLaunchVelocity(const Tplayer& p, double& dx, double& dy, uint8_t& spin);

}  // namespace vrl
