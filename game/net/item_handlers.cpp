#include "game/net/item_handlers.h"

#include "game/frame/frame_state.h"
#include "game/net/message_dispatch.h"
#include "game/protocol/protocol.h"
#include "game/protocol/sounds.h"
#include "game/world/combat.h"
#include "game/world/demo_port.h"
#include "game/world/dropped_items.h"
#include "game/world/game_objects.h"
#include "game/world/item_pickup.h"
#include "game/world/map_grid.h"
#include "game/world/map_objects.h"
#include "game/world/player_io.h"
#include "game/world/players.h"
#include "game/world/world_services.h"

namespace vrl {

namespace {

constexpr uint8_t kFirstPowerupCode = 23, kLastPowerupCode = 28;

// The receive rules have checked sender, role, size and every field's range
// (cells inside the map) before a handler runs; what is left is whether
// the ids, cells and slots name anything here.

void OnItemRespawn(const uint8_t* m, size_t n, const std::string&, uint16_t) {
  ItemRespawnMsg msg;
  if (Frame().InMenu || !DecodeMessage(m, n, msg)) return;
  ReceiveItemRespawn(msg.column, msg.row);
}

void OnItemTaken(const uint8_t* m, size_t n, const std::string&, uint16_t) {
  ItemTakenMsg msg;
  if (Frame().InMenu || !DecodeMessage(m, n, msg)) return;
  ReceiveItemTaken(msg.column, msg.row, msg.code, msg.player);
}

void OnObjChangeState(const uint8_t* m, size_t n, const std::string&, uint16_t) {
  ObjChangeStateMsg msg;
  if (DecodeMessage(m, n, msg)) ReceiveObjectState(msg.slot, msg.state);
}

// Only for a cell that holds a powerup.
void OnPowerupSoon(const uint8_t* m, size_t n, const std::string&, uint16_t) {
  PowerupSoonMsg msg;
  if (!DecodeMessage(m, n, msg)) return;
  const TMapCell* c = MapCell(msg.column, msg.row);
  if (c == nullptr || c->code < kFirstPowerupCode || c->code > kLastPowerupCode) return;
  const int x = kCellWidth * msg.column, y = kCellHeight * msg.row;
  PlaySoundAt(SND_POWERUPRESPAWN, x, y);
  DemoPort().WritePowerupSoon(PowerupSoonRecord{.x = static_cast<int16_t>(x), .y = static_cast<int16_t>(y)});
}

template <class M>
void OnDrop(const uint8_t* m, size_t n, const std::string&, uint16_t) {
  M msg;
  if (!DecodeMessage(m, n, msg)) return;
  if constexpr (requires { msg.weapon; }) ReceiveWeaponDrop(msg);
  else ReceivePowerupDrop(msg);
}

void OnWeaponTaken(const uint8_t* m, size_t n, const std::string&, uint16_t) {
  WeaponTakenMsg msg;
  if (DecodeMessage(m, n, msg)) ApplyWeaponTaken(msg);
}

void OnPowerupTaken(const uint8_t* m, size_t n, const std::string&, uint16_t) {
  PowerupTakenMsg msg;
  if (DecodeMessage(m, n, msg)) ApplyPowerupTaken(msg);
}

void OnItemRest(const uint8_t* m, size_t n, const std::string&, uint16_t) {
  ItemRestMsg msg;
  if (DecodeMessage(m, n, msg)) ApplyItemRest(msg);
}

}  // namespace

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

void RegisterItemHandlers() {
  RegisterMessageHandler(MMP_ITEMRESPAWN, OnItemRespawn);
  RegisterMessageHandler(MMP_ITEMTAKEN, OnItemTaken);
  RegisterMessageHandler(MMP_OBJCHANGESTATE, OnObjChangeState);
  RegisterMessageHandler(MMP_POWERUPSOON, OnPowerupSoon);
  RegisterMessageHandler(MMP_WEAPONDROP, OnDrop<WeaponDropMsg>);
  RegisterMessageHandler(MMP_WEAPONOBJECT, OnDrop<WeaponObjectMsg>);
  RegisterMessageHandler(MMP_POWERUPDROP, OnDrop<PowerupDropMsg>);
  RegisterMessageHandler(MMP_POWERUPOBJECT, OnDrop<PowerupObjectMsg>);
  RegisterMessageHandler(MMP_WEAPONTAKEN, OnWeaponTaken);
  RegisterMessageHandler(MMP_POWERUPTAKEN, OnPowerupTaken);
  RegisterMessageHandler(MMP_ITEMREST, OnItemRest);
}

}  // namespace vrl
