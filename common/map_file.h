// The map file: a 154-byte header, the brick grid, the special objects and
// tagged sections ("pal", "loc", "brk", "sob") up to the end of the file.
// The same header, grid, objects and "pal"/"loc" sections open a demo stream
// under the magic "VDEM". Every record is read and written field by field,
// little-endian; written files are deterministic (string tails and padding
// are zero). One implementation serves the game, the editor and the demos.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_io.h"
#include "common/bzip2_codec.h"
#include "common/short_string.h"

namespace vrl {

constexpr size_t kMapHeaderSize = 154;
constexpr size_t kSpecialObjectSize = 24;
constexpr size_t kOldSpecialObjectSize = 18;
constexpr size_t kMapSectionHeadSize = 24;
constexpr size_t kMapLocationSize = 68;

constexpr int kMapMaxSide = 250;                   // width and height are 1..250
constexpr int kMaxMapLocations = 50;               // location slots 1..50
constexpr int32_t kMaxLocationSectionSize = 3400;  // 50 records of 68 bytes
constexpr int kSpecialObjectSlots = 256;
constexpr int kMaxFileObjects = 255;  // the count in the header is one byte
// Caps on untrusted sizes: a palette picture (a 256 x 256 BMP is under
// 200 KB; room is left for larger ones) and a whole map file.
constexpr size_t kMaxPaletteBytes = 1u << 20;
constexpr size_t kMaxMapFileSize = 4u << 20;
// The largest map block of a demo stream: the reader takes a 250 x 250
// grid, 255 objects and one "pal" and one "loc" section at most, so a block
// never passes this (about 1.1 MB).
constexpr size_t kMaxDemoMapBlockBytes = kMapHeaderSize + size_t{kMapMaxSide} * kMapMaxSide +
                                         size_t{kMaxFileObjects} * kSpecialObjectSize + 2 * kMapSectionHeadSize +
                                         kMaxPaletteBytes + size_t{kMaxLocationSectionSize};

// Brick codes of the grid.
enum : uint8_t {
  BRICK_NONE = 0,
  BRICK_SHOTGUN = 1,
  BRICK_GRENADE_LAUNCHER = 2,
  BRICK_ROCKET_LAUNCHER = 3,
  BRICK_SHAFT = 4,
  BRICK_RAILGUN = 5,
  BRICK_PLASMA = 6,
  BRICK_BFG = 7,
  BRICK_AMMO_MACHINEGUN = 8,
  BRICK_AMMO_BFG = 15,
  BRICK_SHARD = 16,
  BRICK_YELLOW_ARMOR = 17,
  BRICK_RED_ARMOR = 18,
  BRICK_HEALTH_5 = 19,
  BRICK_HEALTH_25 = 20,
  BRICK_HEALTH_50 = 21,
  BRICK_MEGAHEALTH = 22,
  BRICK_REGENERATION = 23,
  BRICK_BATTLESUIT = 24,
  BRICK_HASTE = 25,
  BRICK_QUADDAMAGE = 26,
  BRICK_FLIGHT = 27,
  BRICK_INVISIBILITY = 28,
  BRICK_TRIX_GRENADE_LAUNCHER = 29,
  BRICK_TRIX_ROCKET_LAUNCHER = 30,
  BRICK_LAVA = 31,
  BRICK_WATER = 32,
  BRICK_DEATH_AREA = 33,
  BRICK_RESPAWN = 34,
  BRICK_RESPAWN_RED = 35,
  BRICK_RESPAWN_BLUE = 36,
  BRICK_EMPTY = 37,
  BRICK_JUMPPAD = 38,
  BRICK_STRONG_JUMPPAD = 39,
  BRICK_BLUE_FLAG = 40,  // base of team 0's (blue) flag
  BRICK_RED_FLAG = 41,   // base of team 1's (red) flag
  BRICK_DOMINATION_POINT = 42,
  BRICK_WALL_FIRST = 54,
};

// 154 bytes.
struct TMapHeader {
  char magic[4] = {'V', 'M', 'A', 'P'};
  uint8_t version = 3;
  ShortString<70> title;
  ShortString<70> author;
  uint8_t width = 0;
  uint8_t height = 0;
  uint8_t background = 0;
  uint8_t gametype = 0;
  uint8_t objectcount = 0;
  uint16_t reserved = 0;

  bool MagicIs(std::string_view m) const { return m.size() == 4 && std::string_view(magic, 4) == m; }
  void SetMagic(std::string_view m);
};

// 24 bytes; the same record in map files, in the editor's and the game's
// tables of 256 slots and across the plug-in boundary. The eight words at
// offsets 6..20 mean different things by type; the names are the game's
// (the editor's property names are given by offset, see Word()).
struct TSpecialObject {
  uint8_t active = 0;  // "used": 1 = slot in use
  uint8_t reserved1 = 0;
  uint16_t x = 0;           // "pos_x": cell column
  uint16_t y = 0;           // "pos_y": cell row
  uint16_t lenght = 0;      // word 6
  uint16_t dir = 0;         // word 8
  uint16_t wait = 0;        // word 10
  uint16_t targetname = 0;  // word 12
  uint16_t target = 0;      // word 14
  uint16_t orient = 0;      // word 16
  uint16_t nowanim = 0;     // word 18
  uint16_t aux = 0;         // word 20
  uint8_t objtype = 0;      // "type": 1..10
  uint8_t reserved23 = 0;

  // The word at byte offset 2 (x), 4 (y) or 6, 8, ... 20 (the type words);
  // any other offset names a scratch word that nothing reads.
  uint16_t& Word(int offset);
  uint16_t Word(int offset) const;
  bool operator==(const TSpecialObject&) const = default;
};

// Special object types.
enum : uint8_t {
  SOBJ_TELEPORT = 1,
  SOBJ_BUTTON = 2,
  SOBJ_DOOR = 3,
  SOBJ_TRIGGER = 4,
  SOBJ_AREA_PUSH = 5,
  SOBJ_AREA_PAIN = 6,
  SOBJ_AREA_TRICKARENA_END = 7,
  SOBJ_AREA_TELEPORT = 8,
  SOBJ_DOORTRIGGER = 9,
  SOBJ_AREA_WATERILLUSION = 10,
};

// 18 bytes, maps of versions 0..2.
struct TOldSpecialObject {
  uint8_t used = 0;
  uint16_t pos_x = 0, pos_y = 0;
  uint16_t word6 = 0, word8 = 0, word10 = 0;
  uint8_t byte12 = 0;  // becomes word 12
  uint8_t byte14 = 0;  // becomes word 14
  uint8_t type = 0;
  uint8_t byte16 = 0, byte18 = 0, byte20 = 0;

  TSpecialObject Widen() const;
};

// 24-byte head of a section.
struct TMapSection {
  ShortString<3> kind;  // "pal", "loc", "brk", "sob"
  int32_t size = 0;     // payload bytes that follow
  uint8_t info1 = 0;    // "brk": width; "sob": record count
  uint16_t info2 = 0;   // "brk": height
  uint8_t reserved[8] = {};
  int32_t transcolor = 0;   // "pal": transparent colour 0x00BBGGRR
  uint8_t transparent = 0;  // "pal": 1 = the colour is see-through
};

// 68 bytes.
struct TMapLocation {
  uint8_t used = 0;
  uint8_t x = 0;
  uint8_t y = 0;
  ShortString<64> name;
};

struct MapSectionData {
  TMapSection head;
  std::vector<uint8_t> payload;  // exactly head.size bytes as stored
};

// A whole map file as read or about to be written.
struct MapData {
  TMapHeader header;
  std::vector<uint8_t> grid;             // header.height rows of header.width codes
  std::vector<TSpecialObject> objects;   // in file order
  std::vector<MapSectionData> sections;  // in file order

  uint8_t Code(int x, int y) const { return grid[static_cast<size_t>(y) * header.width + x]; }
};

// Which reader reads: each accepts its own magic and versions.
enum class MapReader {
  kGame,           // "VMAP", versions 3 and 4; all four section kinds checked
  kEditor,         // "VMAP" or "VDEM", version 3; "brk"/"sob" skipped
  kEditorConvert,  // "VMAP" or "VDEM", versions 0..2: old object records, no sections
  kDemo,           // "VDEM", versions 3..7; "pal"/"loc" only (each at most once), raw palette, then records
};

enum class MapFileError {
  kNone,
  kBadMagic,
  kBadVersion,
  kBadSize,     // width or height 0 or above 250
  kTruncated,   // the data ends inside the header, grid, objects or a section
  kBadSection,  // a section breaks the format's limits
};

struct MapReadResult {
  MapFileError error = MapFileError::kNone;
  std::string detail;   // one English line on what is wrong
  uint8_t version = 0;  // the header's version byte, once the header was read
  bool Ok() const { return error == MapFileError::kNone; }
};

// Reads a map from the reader's position. On success `out` holds the file
// and, for kDemo, the reader stands at the first record behind the map block
// (a section head that is neither "pal" nor "loc" is left unread). On
// failure `out` is not touched.
MapReadResult ReadMapFile(ByteReader& r, MapReader who, MapData& out);

// Writes the whole file: header (objectcount from objects, reserved 0), grid,
// objects, sections (each head's size from its payload). Refused (false,
// `error` set, `out` empty) when the size is outside 1..250, the grid does
// not match the size, or there are more than 255 objects.
bool WriteMapFile(const MapData& map, std::vector<uint8_t>& out, std::string* error = nullptr);

// Record codecs (field by field).
void ReadMapHeader(ByteReader& r, TMapHeader& h);
void WriteMapHeader(ByteWriter& w, const TMapHeader& h);
TSpecialObject ReadSpecialObject(ByteReader& r);
void WriteSpecialObject(ByteWriter& w, const TSpecialObject& o);
TOldSpecialObject ReadOldSpecialObject(ByteReader& r);
void WriteOldSpecialObject(ByteWriter& w, const TOldSpecialObject& o);
void ReadMapSection(ByteReader& r, TMapSection& s);
void WriteMapSection(ByteWriter& w, const TMapSection& s);
TMapLocation ReadMapLocation(ByteReader& r);
void WriteMapLocation(ByteWriter& w, const TMapLocation& l);

// Section builders and decoders.
// "pal": the BMP bytes, bzip2-compressed for map files, raw for demo streams.
// False when compression fails.
bool MakePaletteSection(const std::vector<uint8_t>& bmp, int32_t transcolor, uint8_t transparent, bool compress,
                        MapSectionData& out);
// "pal" payload back to BMP bytes, capped at max_out bytes.
Bzip2Status DecodePaletteSection(const MapSectionData& pal, bool compressed, std::vector<uint8_t>& bmp,
                                 size_t max_out = kMaxPaletteBytes);

// The work of unpacking all the "pal" sections of one map file, counted in
// bytes of output: room for a few full-size palettes, while a file packed
// with sections cannot keep a reader busy (only the last one is kept, but
// the format lets them repeat and each one is checked). Every section
// counts at least kMinPaletteWork, the cost of starting a decoder, so many
// tiny ones use up the budget as well.
constexpr size_t kMaxPaletteWork = 4 * kMaxPaletteBytes;
constexpr size_t kMinPaletteWork = 64u << 10;

// Unpacks the compressed "pal" sections of one map file, in file order,
// within the file's budget. Every reader of map files (the game's loader,
// the editor's open) unpacks through one of these per file.
class PaletteUnpacker {
 public:
  // `pal` into `bmp`; empty on success, otherwise one English line on why
  // the section (and with it the file) is refused: it is damaged, unpacks
  // beyond kMaxPaletteBytes, or passes the file's budget.
  std::string Unpack(const MapSectionData& pal, std::vector<uint8_t>& bmp);

 private:
  size_t work_ = 0;
};
// "loc": every used slot (used not 0) of `slots` in order; false when none is used.
bool MakeLocationSection(const TMapLocation* slots, size_t count, MapSectionData& out);
// The records of a "loc" section (size div 68 of them, at most 50).
std::vector<TMapLocation> DecodeLocationSection(const MapSectionData& loc);
// The records of a "sob" section (info1 of them).
std::vector<TSpecialObject> DecodeObjectSection(const MapSectionData& sob);

// Old format: brick code of versions 0..2 to the current code. Old codes
// 238..255 are walls; the table's modulo would turn them into empty cells,
// weapons and ammunition, so they stay walls (code 255) and *clamped is set.
uint8_t ConvertOldBrickCode(uint8_t old_code, bool* clamped = nullptr);
// Converts a grid read by kEditorConvert in place and makes the header
// version 3; returns how many cells were kept as walls instead of wrapping.
int ConvertOldMap(MapData& map);

}  // namespace vrl
