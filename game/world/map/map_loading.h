// Loading a map into the run-time map (map_grid.h): from a map file, or from
// the map block at the head of a demo stream. The whole file or block is
// read and checked into a staging copy first; a refused map changes nothing
// and is reported by a console line, the in-game message box (and, for a
// missing magic, the error sound), then the game ends (the console's
// EndGame, run quietly).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/byte_io.h"
#include "game/world/map/map_grid.h"

namespace vrl {

// Loads the map file at `path`. True when the map was loaded.
bool LoadMap(const std::string& path);
// The same for the file's bytes already in memory (`path` names it in
// messages and in MapPath / MapFileName).
bool LoadMapFromBytes(const uint8_t* data, size_t size, const std::string& path);
// Loads the map block of a demo stream from the reader's position ("VDEM",
// versions 3..7): header, grid, objects and the "pal" and "loc" sections.
// On success the reader stands at the first demo record; on failure it has
// not moved. `path` names the demo in messages.
bool LoadDemoMap(ByteReader& stream, const std::string& path);

// The facts of a map file as LoadMap would commit it (its "brk" and "sob"
// sections replace the header's grid and objects), read without changing
// anything. False when the file cannot be read or the loader would refuse it.
bool ReadMapFileFacts(const std::string& path, MapKindFacts& out);

// Loads a custom brick palette picture ("custom/" + the file-name part of
// `name`, from the game directory when it has the file, else from the base
// directory) into PaletteStream and the palette texture. False when missing.
bool LoadBrickPalette(std::string_view name, bool transparent, uint32_t color);

// The file-name part of a path ('/' or '\' separated).
std::string PathFileName(const std::string& path);

}  // namespace vrl
