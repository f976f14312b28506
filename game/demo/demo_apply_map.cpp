// Playback of the records about the map: items taken and back, sounds at
// places, lying weapons and powerups, grenades and domination points.
#include "game/demo/demo_apply.h"
#include "game/protocol/record_twins.h"
#include "game/protocol/sounds.h"
#include "game/world/events/event_apply.h"
#include "game/world/items/dropped_items.h"
#include "game/world/items/map_objects.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/domination.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"

namespace vrl {

// MessageOf turns the record into the matching network message, and EventFrom::kDemo tells the
// shared routine that the event comes from playback.
void ApplyRecord(const PickupRecord& rec) { ApplyItemTaken(MessageOf(rec), EventFrom::kDemo); }

void ApplyRecord(const ItemRespawnRecord& rec) { ApplyItemRespawn(MessageOf(rec), EventFrom::kDemo); }

void ApplyRecord(const RespawnFlashRecord& rec) { SpawnFlash(rec.x, rec.y); }
// In this and the next four appliers the record's type alone picks the sound; the record supplies
// the place where it is played.
void ApplyRecord(const RespawnRecord& rec) { PlaySoundAt(SND_RESPAWN, rec.x, rec.y); }
void ApplyRecord(const JumpPadRecord& rec) { PlaySoundAt(SND_JUMPPAD, rec.x, rec.y); }
void ApplyRecord(const LavaRecord& rec) { PlaySoundAt(SND_LAVA, rec.x, rec.y); }
void ApplyRecord(const PowerupSoonRecord& rec) { PlaySoundAt(SND_POWERUPRESPAWN, rec.x, rec.y); }
void ApplyRecord(const SoundAtRecord& rec) { PlaySoundAt(SND_FLIGHT, rec.x, rec.y); }

void ApplyRecord(const GrenadeUpdateRecord& rec) {
  for (int i = 0; i < kMaxObjects; ++i) {
    TMonoSprite* o = GameObject(i);
    // All three tests matter. A freed slot may still hold an old dxid, and the name keeps an
    // object of another kind with the same id from being moved. If no slot passes, the record
    // changes nothing.
    if (o->dead != kObjLive || o->dxid != rec.object || o->objname != "grenade") continue;
    // Position and speed are overwritten together, so the grenade flies on from the recorded point
    // at the recorded speed rather than its own.
    o->x = rec.x;
    o->y = rec.y;
    o->dx = rec.dx;
    o->dy = rec.dy;
    // The first match ends the search, so at most one grenade is changed.
    return;
  }
}

// Capture and state records set the owner in the same way; the last argument is what lets
// SetDomPointOwner tell them apart.
void ApplyRecord(const DomCaptureRecord& rec) { SetDomPointOwner(rec.column, rec.row, rec.team, MMP_DOMCAPTURE); }
void ApplyRecord(const DomStateRecord& rec) { SetDomPointOwner(rec.column, rec.row, rec.team, MMP_DOMSTATE); }

// The drop and the object record of a weapon share one routine, as do the two of a powerup below,
// so a change to either routine affects both kinds of record.
void ApplyRecord(const WeaponDropRecord& rec) { DemoApplyWeaponDrop(rec); }
void ApplyRecord(const WeaponObjectRecord& rec) { DemoApplyWeaponDrop(rec); }
void ApplyRecord(const PowerupDropRecord& rec) { DemoApplyPowerupDrop(rec); }
void ApplyRecord(const PowerupObjectRecord& rec) { DemoApplyPowerupDrop(rec); }

void ApplyRecord(const WeaponTakenRecord& rec) { ApplyWeaponTaken(rec); }
void ApplyRecord(const PowerupTakenRecord& rec) { ApplyPowerupTaken(rec); }
void ApplyRecord(const ItemRestRecord& rec) { ApplyItemRest(rec); }

// A slot the map does not use is named and skipped.
void ApplyRecord(const ObjChangeStateRecord& rec) {
  // A refused slot does not stop playback. As this applier returns nothing, ApplyDemoRecord still
  // reports the record as applied.
  if (!ReceiveObjectState(rec.slot, rec.state)) ConsolePrint("error: DDEMO_OBJCHANGESTATE for null object");
}

}  // namespace vrl
