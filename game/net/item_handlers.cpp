/*
 * Applies the server's word on items and objects to this client's world. Most handlers only pass
 * the message to the shared event code; the powerup warning does its own work, since it changes no
 * cell and just makes a sound and a demo record. Both item cell handlers drop their message while
 * the menu is open.
 */
#include "game/net/item_handlers.h"

#include "game/frame/frame_state.h"
#include "game/net/message_dispatch.h"
#include "game/protocol/protocol.h"
#include "game/protocol/sounds.h"
#include "game/world/events/event_apply.h"
#include "game/world/items/dropped_items.h"
#include "game/world/items/map_objects.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"

namespace vrl {

namespace {

constexpr uint8_t kFirstPowerupCode = 23, kLastPowerupCode = 28;

// The receive rules have checked sender, role, size and every field's range
// (cells inside the map) before a handler runs; what is left is whether
// the ids, cells and slots name anything here.

void OnItemRespawn(const ItemRespawnMsg& msg, const Sender&) {
  // Nothing is kept for later: a message that arrives in the menu is lost to this client's map.
  if (Frame().InMenu) return;
  ApplyItemRespawn(msg, EventFrom::kServer);
}

void OnItemTaken(const ItemTakenMsg& msg, const Sender&) {
  if (Frame().InMenu) return;
  ApplyItemTaken(msg, EventFrom::kServer);
}

void OnObjChangeState(const ObjChangeStateMsg& msg, const Sender&) { ReceiveObjectState(msg.slot, msg.state); }

// Only for a cell that holds a powerup.
void OnPowerupSoon(const PowerupSoonMsg& msg, const Sender&) {
  const TMapCell* c = MapCell(msg.column, msg.row);
  // Both ends of the range count as powerups, so codes 23 and 28 pass while 22 and 29 are ignored.
  if (c == nullptr || c->code < kFirstPowerupCode || c->code > kLastPowerupCode) return;
  // The message names a cell, while the sound and the demo record take pixels; this is the cell's
  // corner with the smallest x and y.
  const int x = kCellWidth * msg.column, y = kCellHeight * msg.row;
  PlaySoundAt(SND_POWERUPRESPAWN, x, y);
  DemoPort().WritePowerupSoon(PowerupSoonRecord{.x = static_cast<int16_t>(x), .y = static_cast<int16_t>(y)});
}

template <class M>
void OnDrop(const M& msg, const Sender&) {
  // Decided at compile time by whether the message has a `weapon` field. Any message type without
  // one is treated as a powerup, so a new kind of drop needs a branch here first.
  if constexpr (requires { msg.weapon; }) ReceiveWeaponDrop(msg);
  else ReceivePowerupDrop(msg);
}

void OnWeaponTaken(const WeaponTakenMsg& msg, const Sender&) { ApplyWeaponTaken(msg); }

void OnPowerupTaken(const PowerupTakenMsg& msg, const Sender&) { ApplyPowerupTaken(msg); }

void OnItemRest(const ItemRestMsg& msg, const Sender&) { ApplyItemRest(msg); }

}  // namespace

// OnDrop is listed once per message type, because each instantiation is a handler of its own.
void RegisterItemHandlers() {
  RegisterMessageHandler(OnItemRespawn);
  RegisterMessageHandler(OnItemTaken);
  RegisterMessageHandler(OnObjChangeState);
  RegisterMessageHandler(OnPowerupSoon);
  RegisterMessageHandler(OnDrop<WeaponDropMsg>);
  RegisterMessageHandler(OnDrop<WeaponObjectMsg>);
  RegisterMessageHandler(OnDrop<PowerupDropMsg>);
  RegisterMessageHandler(OnDrop<PowerupObjectMsg>);
  RegisterMessageHandler(OnWeaponTaken);
  RegisterMessageHandler(OnPowerupTaken);
  RegisterMessageHandler(OnItemRest);
}

}  // namespace vrl
