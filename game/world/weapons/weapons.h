// Weapon firing, as the machine that decides shots (a local game or a
// server) runs it: whether the current weapon may fire this frame, and one
// routine per weapon that spends the ammunition, plays the fire sound, sets
// the reload countdown and launches the object that carries the shot — or,
// on a client, asks the server to fire. The same routines serve the
// server's handling of a client's request (supplied point and angle). A
// shot decided elsewhere (a server's announcement, a demo's record) is
// copied by the routines of game/world/events and game/demo instead.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;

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

// Ends the shaft beam of the player in a slot and announces it: a client to
// its server, a server to all (plain), and the demo record while recording.
void StopShaft(int slot);

}  // namespace vrl
