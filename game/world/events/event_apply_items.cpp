// Item cells back, and dropped weapons and powerups taken and at rest: a
// client's server tells them, a demo's playback reads them.
#include "game/protocol/record_twins.h"
#include "game/protocol/sounds.h"
#include "game/world/events/event_apply.h"
#include "game/world/items/dropped_items.h"
#include "game/world/items/item_pickup.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

void ApplyItemRespawn(const ItemRespawnMsg& msg, EventFrom from) {
  TMapCell* c = nullptr;
  if (from == EventFrom::kDemo) c = MapCell(msg.column, msg.row);
  else if (NetworkRole() == NetRole::kClient) c = ItemCell(msg.column, msg.row);
  if (c == nullptr) return;
  c->countdown = 0;
  c->animphase = Vars().r_alphaitemsrespawn ? 0 : 255;
  DemoPort().WriteItemRespawn(RecordOf(msg, c->code));
}

void ApplyWeaponTaken(const WeaponTakenMsg& msg) {
  Tplayer* p = PlayerById(msg.player);
  TMonoSprite* o = p != nullptr ? LiveObjectWithId(msg.object, "weapon") : nullptr;
  if (o == nullptr) return;
  if (GiveDroppedWeapon(*p, o->param) && p->remote == 0) ShowWeaponBar(PlayerSlot(p));
  o->dead = kObjFree;
  PlaySoundAtPlayer(SND_WPKUP, *p);
  BroadcastWeaponTaken(*o, *p);
}

void ApplyPowerupTaken(const PowerupTakenMsg& msg) {
  Tplayer* p = PlayerById(msg.player);
  TMonoSprite* o = p != nullptr ? LiveObjectWithId(msg.object, "powerup") : nullptr;
  if (o == nullptr) return;
  GiveDroppedPowerup(*p, o->param2, o->param);
  if (p->remote == 0) ShowWeaponBar(PlayerSlot(p));
  o->dead = kObjFree;
  BroadcastPowerupTaken(*o, *p);
}

void ApplyItemRest(const ItemRestMsg& msg) {
  for (int i = 0; i < kMaxObjects; ++i) {
    TMonoSprite* o = GameObject(i);
    if (o->dead != kObjLive || o->dxid != msg.object || (o->objname != "weapon" && o->objname != "powerup")) continue;
    o->x = msg.x;
    o->y = msg.y;
    o->dx = 0;
    o->dy = 0;
    return;
  }
}

}  // namespace vrl
