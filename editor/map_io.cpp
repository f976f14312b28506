#include "editor/map_io.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/byte_io.h"
#include "common/file_paths.h"
#include "common/read_status.h"

namespace vrl::editor {

namespace {

// What a map file adds to the editor, read completely before anything of
// the state changes.
struct StagedMap {
  MapData file;
  std::array<TMapLocation, kMaxMapLocations + 1> locations{};
  bool has_palette = false;
  std::vector<uint8_t> palette;
  int32_t transcolor = 0;
  uint8_t transparent = 0;
};

// True when the bytes begin with a magic the editor reads.
bool HasEditorMagic(const uint8_t* data, size_t size) {
  return size >= 4 && (std::memcmp(data, "VMAP", 4) == 0 || std::memcmp(data, "VDEM", 4) == 0);
}

std::string RefusalText(const MapReadResult& r, const uint8_t* data, size_t size, const std::string& path,
                        const char* version_note) {
  // A file too short for a header is a map cut short only when it begins
  // like one.
  if (r.error == MapFileError::kTruncated && !HasEditorMagic(data, size)) return path + " is not VRL map";
  switch (r.error) {
    case MapFileError::kBadMagic:
      return path + " is not VRL map";
    case MapFileError::kBadVersion:
      return "incorrect map version (" + std::to_string(r.version) + "). " + version_note;
    default:
      return path + ": " + r.detail;
  }
}

bool ReadSections(StagedMap& m, const std::string& path, std::string& message) {
  // One budget for all the palettes of the file, as the game's loader has.
  PaletteUnpacker palettes;
  for (const MapSectionData& sec : m.file.sections) {
    const std::string_view kind = sec.head.kind.View();
    if (kind == "pal") {
      std::vector<uint8_t> bmp;
      if (const std::string fault = palettes.Unpack(sec, bmp); !fault.empty()) {
        message = path + ": " + fault;
        return false;
      }
      m.has_palette = true;
      m.palette = std::move(bmp);
      m.transcolor = sec.head.transcolor;
      m.transparent = sec.head.transparent != 0 ? 1 : 0;
    } else if (kind == "loc") {
      const std::vector<TMapLocation> records = DecodeLocationSection(sec);
      const size_t n = std::min<size_t>(records.size(), kMaxMapLocations);
      for (size_t i = 0; i < n; ++i) m.locations[i + 1] = records[i];
    }
    // "brk", "sob" and kinds the editor does not know are skipped.
  }
  return true;
}

void Commit(EditorState& s, StagedMap& m) {
  const TMapHeader& h = m.file.header;
  ClearGrid(s);
  for (int y = 0; y < h.height; ++y)
    for (int x = 0; x < h.width; ++x) s.Cell(x, y) = m.file.Code(x, y);
  s.EdMapWidth = h.width;
  s.EdMapHeight = h.height;
  s.EdMapName = h.title.Str();
  s.EdMapAuthor = h.author.Str();
  s.EdBackground = h.background;
  s.EdSpecialObjects.fill(TSpecialObject{});
  std::copy(m.file.objects.begin(), m.file.objects.end(), s.EdSpecialObjects.begin());
  s.EdSelectedObject = -1;
  ClearLocations(s);
  s.EdLocations = m.locations;
  ClearPalette(s);
  if (m.has_palette) {
    s.EdCustomPalette = 1;
    s.EdPaletteData = std::move(m.palette);
    s.EdTransColor = m.transcolor;
    s.EdTransparent = m.transparent;
  }
}

// The bytes of a map file; false with a message naming the path when it
// is missing, unreadable or too large to be a map.
bool ReadMapFileBytes(const std::string& path, std::string& bytes, std::string& message) {
  switch (ReadRegularFileStatus(path, bytes, kMaxMapFileSize)) {
    case ReadStatus::kOk:
      return true;
    case ReadStatus::kMissing:
      message = path + " not found.";
      return false;
    case ReadStatus::kTooLarge:
      message = path + " is too large to be a map";
      return false;
    case ReadStatus::kNotRegular:
      message = path + " is not a regular file";
      return false;
    case ReadStatus::kFailed:
      break;
  }
  message = path + " cannot be read";
  return false;
}

}  // namespace

bool OpenMapBytes(EditorState& s, const uint8_t* data, size_t size, const std::string& path, std::string& message) {
  StagedMap staged;
  ByteReader r(data, size);
  const MapReadResult result = ReadMapFile(r, MapReader::kEditor, staged.file);
  if (!result.Ok()) {
    message = RefusalText(result, data, size, path, "Only version 3 supported.");
    return false;
  }
  if (!ReadSections(staged, path, message)) return false;
  Commit(s, staged);
  message.clear();
  return true;
}

bool OpenMapFile(EditorState& s, const std::string& path, std::string& message) {
  std::string bytes;
  if (!ReadMapFileBytes(path, bytes, message)) return false;
  return OpenMapBytes(s, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path, message);
}

bool BuildMapFile(const EditorState& s, std::vector<uint8_t>& out, std::string& message) {
  std::string warning;
  MapData map;
  map.header.SetMagic("VMAP");
  map.header.version = 3;
  map.header.title = s.EdMapName;
  map.header.author = s.EdMapAuthor;
  map.header.width = s.EdMapWidth;
  map.header.height = s.EdMapHeight;
  map.header.background = s.EdBackground;
  map.grid.reserve(size_t{s.EdMapWidth} * s.EdMapHeight);
  for (int y = 0; y < s.EdMapHeight; ++y)
    for (int x = 0; x < s.EdMapWidth; ++x) map.grid.push_back(s.Cell(x, y));
  for (const TSpecialObject& o : s.EdSpecialObjects)
    if (o.active == 1) map.objects.push_back(o);
  if (s.EdCustomPalette != 0) {
    MapSectionData pal;
    // A palette set without a picture has nothing to compress either.
    if (!s.EdPaletteData.empty() && MakePaletteSection(s.EdPaletteData, s.EdTransColor, s.EdTransparent, true, pal))
      map.sections.push_back(pal);
    else warning = kPaletteNotCompressed;
  }
  MapSectionData loc;
  if (MakeLocationSection(s.EdLocations.data() + 1, kMaxMapLocations, loc)) map.sections.push_back(loc);
  std::string error;
  if (!WriteMapFile(map, out, &error)) {
    message = "the map cannot be saved: " + error;
    return false;
  }
  message = warning;
  return true;
}

bool SaveMapFile(const EditorState& s, const std::string& path, std::string& message) {
  std::vector<uint8_t> bytes;
  if (!BuildMapFile(s, bytes, message)) return false;
  if (!WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    message = "cannot write " + path;
    return false;
  }
  return true;
}

bool ConvertOldMapBytes(EditorState& s, const uint8_t* data, size_t size, const std::string& path, std::string& message,
                        int& kept_walls) {
  StagedMap staged;
  ByteReader r(data, size);
  const MapReadResult result = ReadMapFile(r, MapReader::kEditorConvert, staged.file);
  if (!result.Ok()) {
    message = RefusalText(result, data, size, path, "Im can load only earlier map.");
    return false;
  }
  kept_walls = ConvertOldMap(staged.file);
  // The old format has no sections: the map comes without locations and
  // without a palette, and the previous map's are not carried over.
  Commit(s, staged);
  message.clear();
  return true;
}

bool ConvertOldMapFile(EditorState& s, const std::string& path, std::string& message, int& kept_walls) {
  std::string bytes;
  if (!ReadMapFileBytes(path, bytes, message)) return false;
  return ConvertOldMapBytes(s, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path, message, kept_walls);
}

}  // namespace vrl::editor
