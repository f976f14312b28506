// The special map objects in play: the brick-rectangle tests, the links from
// an object's `target` to other objects' `targetname`, activation of doors
// and pain areas, and the per-frame steps of buttons, triggers and doors
// (each object draws itself in its step). The steps of teleports, areas and
// door triggers, and the step of any object by its type, are in
// steps/area_objects.h. Buttons, triggers and doors decide only on the local game
// or the server; clients and demo playback animate and set door cells from
// the states they are told.
//
// A door's cells and every rectangle come from 16-bit map words: cells
// outside the map are skipped, the border ring is never opened, and a door
// or door trigger whose orientation is above 3 does nothing.
#pragma once
#include <cstdint>

#include "common/map_file.h"
#include "game/world/map/special_object_words.h"

namespace vrl {

struct Tplayer;
struct TMonoSprite;

// Whether the player's box (8 px left, 9 right, 23 up and down) overlaps
// the bricks from column x1 to x2 and row y1 to y2, ends included; false
// for no player. The object test uses the object's point with 3 px margin.
bool PlayerInBrickRect(int x1, int y1, int x2, int y2, const Tplayer* player);
bool ObjectInBrickRect(int x1, int y1, int x2, int y2, const TMonoSprite& obj);

void ActivateTarget(int slot);
void ActivateTargets(uint16_t target);
void LockDoorTriggers(int door);

// The server's message and the demo record of a new state of a button or door.
void AnnounceObjectState(int slot, uint8_t state);
// A copy of the world takes a button's or door's state from its server:
// the demo record, then a button's pressed word (pressed: its sound) or a
// door's state (moving: its sound; closing: the corpses in its way go).
// A state the object already has changes nothing more; a slot the map
// does not use changes nothing at all (false).
bool ReceiveObjectState(int slot, uint8_t state);

// Steps of buttons, triggers and doors (the others are in steps/area_objects.h).
void ButtonThink(int slot);
void TriggerThink(int slot);
void DoorThink(int slot);

}  // namespace vrl
