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
// is null when a client or a demo replays a pick-up of someone else.
void AnnounceItemTaken(int column, int row, uint8_t code, const Tplayer* player);

// The pick-up flash of a local player's status bar (control 0 or 1).
void StartBarFlash(const Tplayer& player);

// A client's side of its server's item messages (nothing in another role;
// a cell that holds no item changes nothing). A client never decides a
// pick-up: a cell's item shows only after the server says it is back
// (ApplyItemRespawn, events/event_apply.h), and goes only when the server
// says it was taken.
// The cell's item, or null for a cell outside the map or without one.
TMapCell* ItemCell(int column, int row);
// The item of the cell was taken by the player with the id (0: nobody
// known). A cell already taken changes nothing (the message comes twice).
// The taker gets a powerup's seconds; when the taker is this program's own
// player, the item's health, armour, weapon or ammunition too, since the
// server does not send it the result.
void ReceiveItemTaken(int column, int row, uint8_t code, uint16_t player_id);

}  // namespace vrl
