// Playback of one record: its payload is read into the record's struct (a
// payload the struct refuses, with a value out of its range, is skipped)
// and applied through the routine that applies the same event in play.
// Records that name a player apply to the player bearing that id; an id no
// player bears, or a cell outside the map, changes nothing.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/protocol/protocol.h"

namespace vrl {

// True when the record was read and applied; false when it was skipped.
bool ApplyDemoRecord(uint8_t kind, const uint8_t* payload, size_t size);
// Whether playback applies records of the kind (the others are read and
// checked only).
bool DemoRecordHasApplier(uint8_t kind);

// The camera after a player came: which slot the view and the second
// status bar follow.
void DemoPickCamera();

// The appliers, by subject (demo_apply_players.cpp, demo_apply_match.cpp,
// demo_apply_map.cpp). A record with a network twin goes through the
// routine that applies the message on a client.
void ApplyRecord(const AddPlayerRecord& rec);
void ApplyRecord(const AddPlayerOldRecord& rec);
void ApplyRecord(const PlayerLeftRecord& rec);
void ApplyRecord(const PlayerStateRecord& rec);
void ApplyRecord(const PlayerVitalsRecord& rec);
void ApplyRecord(const PlayerStatsRecord& rec);
void ApplyRecord(const PingRecord& rec);
void ApplyRecord(const DamageRecord& rec);
void ApplyRecord(const CorpseRecord& rec);
void ApplyRecord(const BubbleRecord& rec);
void ApplyRecord(const SoundRecord& rec);
void ApplyRecord(const ItemTakenRecord& rec);
void ApplyRecord(const RewardRecord& rec);
void ApplyRecord(const CeaseFireRecord& rec);
void ApplyRecord(const SayRecord& rec);
void ApplyRecord(const FlagCarrierRecord& rec);
void ApplyRecord(const SpectatorJoinRecord& rec);
void ApplyRecord(const SpectatorLeaveRecord& rec);
void ApplyRecord(const RenameRecord& rec);
void ApplyRecord(const ModelChangeRecord& rec);
void ApplyRecord(const TeamChangeRecord& rec);
void ApplyRecord(const PlayerSoundRecord& rec);

void ApplyRecord(const MapRestartRecord& rec);
void ApplyRecord(const GameEndRecord& rec);
void ApplyRecord(const WarmupRecord& rec);
void ApplyRecord(const TimeAlertRecord& rec);
void ApplyRecord(const TrixFinishRecord& rec);
void ApplyRecord(const OvertimeRecord& rec);
void ApplyRecord(const RecordInfoRecord& rec);
void ApplyRecord(const CtfStateRecord& rec);
void ApplyRecord(const CtfScoreRecord& rec);
void ApplyRecord(const DomScoreRecord& rec);
void ApplyRecord(const CountdownRecord& rec);
void ApplyRecord(const MatchStartRecord& rec);
void ApplyRecord(const TimeWarningRecord& rec);

void ApplyRecord(const PickupRecord& rec);
void ApplyRecord(const ItemRespawnRecord& rec);
void ApplyRecord(const RespawnFlashRecord& rec);
void ApplyRecord(const RespawnRecord& rec);
void ApplyRecord(const JumpPadRecord& rec);
void ApplyRecord(const LavaRecord& rec);
void ApplyRecord(const PowerupSoonRecord& rec);
void ApplyRecord(const SoundAtRecord& rec);
void ApplyRecord(const GrenadeUpdateRecord& rec);
void ApplyRecord(const DomCaptureRecord& rec);
void ApplyRecord(const DomStateRecord& rec);
void ApplyRecord(const WeaponDropRecord& rec);
void ApplyRecord(const WeaponObjectRecord& rec);
void ApplyRecord(const PowerupDropRecord& rec);
void ApplyRecord(const PowerupObjectRecord& rec);
void ApplyRecord(const WeaponTakenRecord& rec);
void ApplyRecord(const PowerupTakenRecord& rec);
void ApplyRecord(const ItemRestRecord& rec);
void ApplyRecord(const ObjChangeStateRecord& rec);

// Shots and the ends of objects (demo_apply_shots.cpp). The records of a
// client's copies of its server's shots go through the routines that apply
// the server's messages (event_apply.h); a projectile's record also stands
// for a shot of the recording machine's own, replayed the same way.
void ApplyRecord(const FireRocketRecord& rec);
void ApplyRecord(const FireBfgRecord& rec);
void ApplyRecord(const FirePlasmaRecord& rec);
void ApplyRecord(const FirePlasmaOldRecord& rec);  // position in whole pixels
// False, with nothing changed, for a record of the other layout than the
// playing demo's (the older in demos of version 1, the newer from version
// 3; version 2 demos have none we read).
bool ApplyRecord(const FireGrenadeRecord& rec);
bool ApplyRecord(const FireGrenadeOldRecord& rec);
void ApplyRecord(const FireShaftRecord& rec);
void ApplyRecord(const ShaftStartRecord& rec);
void ApplyRecord(const ObjDestroyRecord& rec);
void ApplyRecord(const RailTrailRecord& rec);
void ApplyRecord(const BulletImpactRecord& rec);
void ApplyRecord(const BulletImpactExRecord& rec);

// The weapon records only a demo holds (demo_apply_weapons.cpp), each
// replaying at the shooter what the fire rule does (weapon_launch.h), with
// no ammunition spent, from the record's place and angle:
// the rail trail from the recorded start to the recorded end in the
// recorded colour (id 0; the railgun's refire is not set);
void ApplyRecord(const FireRailRecord& rec);
// the impact puffs at the recorded point (two for the shotgun; no trace
// object);
void ApplyRecord(const FireShotgunRecord& rec);
void ApplyRecord(const FireMachinegunRecord& rec);
// the gauntlet's spin (and the muzzle flash of other weapons) starts (1) or
// stops (0);
void ApplyRecord(const MuzzleFlashRecord& rec);
// the empty-weapon click at the recorded place.
void ApplyRecord(const NoAmmoRecord& rec);

// Capture the flag (demo_apply_flags.cpp).
void ApplyRecord(const FlagTakenRecord& rec);
void ApplyRecord(const FlagCaptureRecord& rec);
void ApplyRecord(const FlagDropRecord& rec);
void ApplyRecord(const FlagObjectRecord& rec);
void ApplyRecord(const FlagPickupRecord& rec);
void ApplyRecord(const FlagMoveRecord& rec);
void ApplyRecord(const FlagReturnRecord& rec);

}  // namespace vrl
