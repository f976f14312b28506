// Items lying in the map's item cells: the pick-up step of one player, the
// announcement of a pick-up (sound, demo record, message, plug-in event),
// ammunition within the per-weapon caps, and the automatic weapon choice
// when the weapon in hand runs dry.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;
struct TMapCell;

// Fixed values of the item rules.
constexpr uint8_t kPowerupSeconds = 31;

// The cap of a weapon's ammunition (weapons 1..8; 0 for any other number).
int AmmoCap(int weapon);
// Adds ammunition within the weapon's cap; any other weapon number changes nothing.
void AddAmmo(Tplayer& player, int weapon, int amount);

// One pick-up step of one player (the frame runs it for every occupied
// slot in an order drawn each frame). Only the local game and the server
// hand out items.
void PickupItems(Tplayer& player);

// Sound, demo record, message and plug-in event of one pick-up; `player`
// is null when a client replays its server's pick-up (ApplyItemTaken).
void AnnounceItemTaken(int column, int row, uint8_t code, const Tplayer* player);

// The pick-up flash of a local player's status bar (control 0 or 1).
void StartBarFlash(const Tplayer& player);

// A client never decides a pick-up: a cell's item shows only after its
// server says it is back, and goes only when the server says it was taken
// (ApplyItemRespawn and ApplyItemTaken, events/event_apply.h). These are
// the item rules those take.
// The cell's item, or null for a cell outside the map or without one.
TMapCell* ItemCell(int column, int row);
// The number a demo's powerup record gives the powerup of a cell's item
// code (1 regeneration, 2 flight, 3 battle suit, 4 haste, 5 quad damage, 6
// invisibility); 0 for a code that is no powerup.
uint8_t PowerupRecordNumber(uint8_t code);
// What a client's own player gets of an item (code 1..30) its server says
// it took, since the server does not send it the result: health and armour
// only while alive and below the item's limit, a weapon whatever its
// health, ammunition below the cap; and the status bar's pick-up flash.
void GiveItemToOwnPlayer(Tplayer& player, uint8_t code);

}  // namespace vrl
