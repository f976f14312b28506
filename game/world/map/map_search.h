// The map checksum that identifies a map between server and clients, and
// the searches for map files by name (and checksum) in the "maps" trees of
// the game directory and the base directory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vrl {

enum : uint8_t {
  MAPSEARCH_FOUND = 0,
  MAPSEARCH_NOTFOUND = 1,
  MAPSEARCH_BADCRC = 2,  // files of that name exist, none with the wanted checksum
};

struct MapSearchState {
  std::string BaseDir;       // the base directory (set at start-up)
  std::string GameDir;       // the game directory chosen with "+game"; empty when none
  std::string MapsRoot;      // the directory whose maps tree is being walked
  std::string FoundMapPath;  // full path of the file found by the last successful search
};

MapSearchState& MapSearch();

// Checksum of a map file's playing content: the grid with every code above
// 54 counted as 54, the special objects, and the "brk" and "sob" sections;
// header texts, "pal", "loc" and other sections do not count. Starts from
// 0xFFFFFFFF with no final inversion; stops at the first incomplete part.
uint32_t MapContentCrc32(const uint8_t* data, size_t size);
// The same over a file; prints "^1MapCRC32:Cannot open file " + path and
// gives 0 when it cannot be read.
uint32_t MapFileCrc32(const std::string& path);
// MapFileCrc32 of an existing file; a missing file prints
// "^1CRC32: Could not find map " + path and gives 0.
uint32_t MapCrc32(const std::string& path);

// Appends every file below `dir`, recursively, as a path relative to `dir`
// ('/' between folders). Entries are visited sorted by name without regard
// to case; a folder is walked where it stands in that order. Symbolic links
// to folders are not followed.
void CollectMapFiles(const std::string& dir, std::vector<std::string>& list);

// Searches by file name (with extension, compared without regard to case
// against the file-name part of every entry); the game directory first.
// Names with a path component are never found.
uint8_t FindMapByName(std::string_view name);
// ".mapa" is appended to a name without extension; the base directory's
// tree is searched first, then the game directory's.
bool MapExists(std::string_view name);
uint8_t FindMapByNameAndCrcIn(const std::string& root, std::string_view name, uint32_t crc);
// The game directory first; when that is not MAPSEARCH_FOUND, the base
// directory's result is the answer.
uint8_t FindMapByNameAndCrc(std::string_view name, uint32_t crc);

}  // namespace vrl
