// The records handed to the plug-in, written byte by byte at the offsets of
// the public header: a player, a game object, a map cell, a special object.
#pragma once
#include <cstdint>

#include "common/map_file.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"

namespace vrl {

constexpr size_t kPlayerRecordSize = 240;
constexpr size_t kObjectRecordSize = 136;
constexpr size_t kMapCellRecordSize = 32;
constexpr size_t kSpecialObjectRecordSize = 24;

// Every field of the player's record. The angle is written only for
// players that are not bots; for a bot the buffer keeps what it held.
void FillPlayerRecord(const Tplayer& p, uint8_t* record);
// A player entering a slot: all zero but the bot flag, the position, the
// aim point, the name and the dxid.
void FillAddedPlayerRecord(const Tplayer& p, uint8_t* record);
void FillObjectRecord(const TMonoSprite& o, uint8_t* record);
void FillMapCellRecord(const TMapCell& c, uint8_t* record);
void FillSpecialObjectRecord(const TSpecialObject& o, uint8_t* record);

}  // namespace vrl
