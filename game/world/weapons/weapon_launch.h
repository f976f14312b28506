// The steps of a shot that the fire rules (weapons.cpp, on a local game or
// a server) and the routines that replay a shot decided elsewhere (a
// server's announcement or a demo's record: game/world/events, game/demo)
// share: what a shot does at the shooter (sound, refire, quad sound, shot
// counter, aim point) and the new object with the launch values every shot
// of its kind gets. The rule then places the object from the shooter's aim or a
// client's request; the replay from its record or message.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;
struct TMonoSprite;

// The rocket-like flyers: rockets and BFG balls ("rocket") and plasma.
enum class Flyer : uint8_t { Rocket, Bfg, Plasma };

// A negative angle gets 360 added.
inline double NormalizedAngle(double a) { return a < 0 ? a + 360 : a; }

// The weapon's refire frames, shorter with haste.
void SetRefire(Tplayer& p, int weapon);
// The smoke rising from the shotgun's muzzle (while r_fx_shotgun is on).
void SpawnShotgunSmoke(const Tplayer& player);
// How many frames the quad sound of a player's shots waits before it plays
// again.
inline constexpr uint8_t kQuadSoundWait = 50;
// The quad sound of a shot at the shooter, or at (x, y) (a copied shot's
// place); true when it played now.
bool QuadSound(Tplayer& p);
bool QuadSoundAt(Tplayer& p, double x, double y);
// A player sound (3 quad fire, 4 no ammunition) for the other machines.
void SendPlayerSound(const Tplayer& p, uint8_t sound);
// The quad sound, told to the other machines when it plays (machine gun,
// shotgun, rail).
void QuadSoundAnnounced(Tplayer& p);

// A fresh live shot object of the player in the lowest free slot (draw
// layer 1), or null when the pool is full.
TMonoSprite* NewShot(Tplayer& p, const char* kind);

// Per weapon: the effects at the shooter of a shot that is made here (not
// of a client's request), and the new object with the values that do not
// depend on where it starts (null when the pool is full).
void FlyerShotEffects(Tplayer& p, Flyer kind);  // sound, refire, quad sound, counter, aim point
TMonoSprite* NewFlyer(Tplayer& p, Flyer kind);
void GrenadeShotEffects(Tplayer& p);  // as a flyer's, and the starbloom mode
TMonoSprite* NewGrenade(Tplayer& p);
// Announced quad sound, alienblaster mode, aim point, sound, counter; the
// rail's refire is the rule's alone.
void RailShotEffects(Tplayer& p);
TMonoSprite* NewRail(Tplayer& p);
void ShotgunShotEffects(Tplayer& p);     // counter, aim point, sound, announced quad sound, smoke
void MachinegunShotEffects(Tplayer& p);  // sound, barrel spin, announced quad sound, counter, aim point

// Where a shot decided on another machine (a demo's record, a server's
// announcement) starts: its id, place and angle (a negative angle + 360),
// and for a grenade its velocity and life byte. A flyer placed so is a
// copy that the other machine steers (remotecopy 1).
struct FlyerStart {
  uint16_t id;
  double x, y, angle;
};
void PlaceFlyer(TMonoSprite& o, const FlyerStart& start);
struct GrenadeStart {
  uint16_t id;
  double x, y, dx, dy, angle;
  uint8_t life;
};
void PlaceGrenade(TMonoSprite& o, const GrenadeStart& start);

// The shaft beam after FireShaft's ammunition step: nothing while this
// player's beam is on (remote 0) or exists; the start sound; in network play
// (remote 0) the start message (a client stops there); then the "shaft2"
// object and, while recording, DDEMO_SHAFTSTART.
void StartShaft(Tplayer& p, uint8_t remote);

}  // namespace vrl
