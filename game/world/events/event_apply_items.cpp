// Item cells taken and back, and dropped weapons and powerups taken and at
// rest: a client's server tells them, a demo's playback reads them.
#include "game/protocol/record_twins.h"
#include "game/protocol/sounds.h"
#include "game/world/events/event_apply.h"
#include "game/world/items/dropped_items.h"
#include "game/world/items/item_pickup.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// Countdown of an item cell whose item is taken and not yet back.
constexpr int32_t kItemTakenCountdown = 2;

// The first of this program's own players with the id.
Tplayer* OwnPlayerWithId(uint16_t id) {
  for (int s = 0; s < kMaxPlayers; ++s)
    if (Tplayer* p = Player(s); p != nullptr && p->dxid == id && p->remote == 0) return p;
  return nullptr;
}

}  // namespace

void ApplyItemTaken(const ItemTakenMsg& msg, EventFrom from) {
  // A client's cells are its server's item cells; a playback takes the
  // recorder's word for any cell of the map.
  TMapCell* c = nullptr;
  if (from == EventFrom::kDemo) c = MapCell(msg.column, msg.row);
  else if (NetworkRole() == NetRole::kClient) c = ItemCell(msg.column, msg.row);
  // A server sends the message twice: the second copy finds the cell taken.
  if (c == nullptr || (from == EventFrom::kServer && c->countdown >= 1)) return;
  // A playback names the player in slot 0, as it always has: no plug-in
  // runs and nothing is sent while a demo plays.
  AnnounceItemTaken(msg.column, msg.row, msg.code, from == EventFrom::kDemo ? Player(0) : nullptr);
  c->countdown = kItemTakenCountdown;
  // A playback's record names nobody.
  Tplayer* taker = msg.player != 0 ? PlayerById(msg.player) : nullptr;
  if (taker == nullptr) return;
  if (BotDllActive()) BotPort().ItemTaken(msg.column, msg.row, c->code, msg.player);
  if (const uint8_t powerup = PowerupRecordNumber(c->code))
    ApplyPowerupSeconds(ItemTakenRecord{.player = msg.player, .powerup = powerup, .seconds = kPowerupSeconds});
  if (Tplayer* own = OwnPlayerWithId(msg.player)) GiveItemToOwnPlayer(*own, c->code);
}

void ApplyPowerupSeconds(const ItemTakenRecord& rec) {
  Tplayer* p = PlayerById(rec.player);
  if (p == nullptr || rec.powerup < 1 || rec.powerup > 6) return;
  uint8_t* const timers[7] = {nullptr, &p->regen, &p->fly, &p->battle, &p->haste, &p->quad, &p->invis};
  *timers[rec.powerup] = rec.seconds;
  WriteDemoRecord(rec);
}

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
