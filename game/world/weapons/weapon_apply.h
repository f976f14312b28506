// Replaying a shot that another machine decided: one Apply routine per
// weapon record, each an overload of ApplyRecord taking the record's
// protocol struct, like the rest of demo playback (game/demo decodes the
// record and calls its overload).
//
// Each routine finds the shooter by the player id in the struct (an id no
// player bears changes nothing) and does what the fire routine of
// weapons.h does on the deciding machine — sound, refire, quad sound, shot
// counter, aim point — but spends no ammunition, asks no server to fire,
// repeats neither the deciding machine's record nor its announcement, and
// takes the object's id, position and angle from the struct. The object is
// made by the same code as the rule's (weapon_launch.h). The struct is
// taken as its Read accepted it (every float finite).
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/protocol/protocol.h"

namespace vrl {

// Projectiles: a rocket, a BFG ball or a plasma ball at the recorded place
// and angle (a negative angle + 360) with the recorded id; a copy
// (remotecopy 1) that another machine steers. Rockets and BFG balls get
// halfsize 0.
void ApplyRecord(const FireRocketRecord& rec);
void ApplyRecord(const FireBfgRecord& rec);
void ApplyRecord(const FirePlasmaRecord& rec);
void ApplyRecord(const FirePlasmaOldRecord& rec);  // position in whole pixels
// A grenade with the recorded id, place, velocity, angle (+ 360 when
// negative) and life byte; it keeps remotecopy 0. False, with nothing
// changed, for a record of the other layout than the playing demo's (the
// older in demos of version 1, the newer from version 3; version 2 demos
// have none we read).
bool ApplyRecord(const FireGrenadeRecord& rec);
bool ApplyRecord(const FireGrenadeOldRecord& rec);
// The rail trail from the recorded start to the recorded end in the
// recorded colour (id 0); the railgun's refire is not set.
void ApplyRecord(const FireRailRecord& rec);
// The older one-frame shaft beam: the hum, the shaft counter, and a "shaft"
// object at the shooter with the recorded id, angle and length (its kind
// flag) in place of this player's earlier one.
void ApplyRecord(const FireShaftRecord& rec);
// The impact puffs at the recorded point (two for the shotgun); no trace
// object is made.
void ApplyRecord(const FireShotgunRecord& rec);
void ApplyRecord(const FireMachinegunRecord& rec);
// The shaft beam starts: the shooter owns the shaft with the recorded
// ammunition, its beam is off, then it starts as FireShaft starts it.
void ApplyRecord(const ShaftStartRecord& rec);
// The gauntlet's spin (and the muzzle flash of other weapons) starts (1) or
// stops (0).
void ApplyRecord(const MuzzleFlashRecord& rec);
// The empty-weapon click at the recorded place.
void ApplyRecord(const NoAmmoRecord& rec);

}  // namespace vrl
