/*
 * Computes the checksum of a map's content and looks map files up by name, with or without that
 * checksum. A lookup turns a root directory into its maps folder, lists the whole tree below it
 * through CollectMapFiles, and compares the file-name part of each entry. Results go through the
 * single MapSearchState: MapsRoot changes as roots are tried, while FoundMapPath is written only
 * on a hit that reports MAPSEARCH_FOUND. MapExists therefore moves MapsRoot but leaves
 * FoundMapPath alone.
 */
#include "game/world/map/map_search.h"

#include <sys/stat.h>

#include <algorithm>

#include "common/byte_io.h"
#include "common/crc32.h"
#include "common/file_paths.h"
#include "common/map_file.h"
#include "common/text_words.h"
#include "game/world/ports/console_print.h"

namespace vrl {
namespace {

constexpr uint8_t kWallCode = 54;    // every wall code above this counts as this
constexpr int kMaxFolderDepth = 32;  // bounds the walk of a hostile tree
constexpr size_t kMaxListedFiles = 100000;

// lstat looks at the link itself, so a symbolic link to a folder is no directory here. A link
// pointing back up the tree cannot make the walk go round in circles.
bool IsRealDirectory(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// `dir` is the path on disk and `prefix` the same place relative to the start, so both grow
// together: in folder "ctf" the prefix is "ctf/" and a file is listed as "ctf/a.mapa". The
// starting folder has depth 0, and folders below depth 32 are passed over silently.
void Collect(const std::string& dir, const std::string& prefix, int depth, std::vector<std::string>& list) {
  for (const auto& name : ListDirectorySorted(dir, {}, false)) {
    // Tested for each name, so once the list is full the callers up the recursion stop as well.
    // Entries already in the list on entry count towards the limit.
    if (list.size() >= kMaxListedFiles) return;
    const std::string full = JoinPath(dir, name);
    if (IsRealDirectory(full)) {
      if (depth < kMaxFolderDepth) Collect(full, prefix + name + "/", depth + 1, list);
    } else if (FileExists(full)) {
      list.push_back(prefix + name);
    }
  }
}

// A name to compare with file names: one component, nothing that climbs.
bool IsPlainFileName(std::string_view name) {
  return IsSafeRelativeName(name) && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name != ".";
}

// Gives "a.mapa" for "ctf/a.mapa". The result points into `entry`, whose text must outlive it.
std::string_view FileNamePart(std::string_view entry) {
  const size_t slash = entry.find_last_of('/');
  return slash == std::string_view::npos ? entry : entry.substr(slash + 1);
}

// The maps folder of a root (any letter case), or empty.
std::string MapsFolder(const std::string& root) {
  if (root.empty()) return {};
  auto dir = ResolveName(root, "maps");
  if (!dir || !DirectoryExists(*dir)) return {};
  return *dir;
}

// The path of the first entry below root's maps tree whose file name is
// `name`, or empty. Sets MapsRoot.
std::string FindIn(const std::string& root, std::string_view name) {
  // Set before the folder is looked for, so it names this root even when the root has no maps
  // folder.
  MapSearch().MapsRoot = root;
  const std::string maps = MapsFolder(root);
  if (maps.empty()) return {};
  std::vector<std::string> list;
  CollectMapFiles(maps, list);
  for (const auto& entry : list)
    if (SameText(FileNamePart(entry), name)) return JoinPath(maps, entry);
  return {};
}

}  // namespace

MapSearchState& MapSearch() {
  static MapSearchState state;
  return state;
}

uint32_t MapContentCrc32(const uint8_t* data, size_t size) {
  ByteReader r(data, size);
  uint32_t c = 0xFFFFFFFFu;
  // Data too short for a header gives the bare starting value, 0xFFFFFFFF.
  if (r.Remaining() < kMapHeaderSize) return c;
  TMapHeader h;
  ReadMapHeader(r, h);
  uint8_t row[256];
  for (int y = 0; y < h.height; ++y) {
    // A cut-off row adds nothing: the sum over the complete rows before it is the result.
    if (r.Remaining() < h.width) return c;
    r.Bytes(row, h.width);
    for (int x = 0; x < h.width; ++x) row[x] = std::min(row[x], kWallCode);
    c = Crc32Update(c, row, h.width);
  }
  uint8_t record[kSpecialObjectSize];
  for (int i = 0; i < h.objectcount; ++i) {
    if (r.Remaining() < kSpecialObjectSize) return c;
    r.Bytes(record, kSpecialObjectSize);
    c = Crc32Update(c, record, kSpecialObjectSize);
  }
  while (r.Remaining() > 0) {
    if (r.Remaining() < kMapSectionHeadSize) return c;
    TMapSection s;
    ReadMapSection(r, s);
    // "brk" and "sob" sections are read by their info counts and not by `size`, so the next
    // section head is expected right after their last row or record.
    const std::string_view kind = s.kind.View();
    if (kind == "brk") {
      // Each row enters once per byte: the bytes are limited one at a time
      // and the whole row is hashed after each step.
      const int w = s.info1;
      for (int y = 0; y < s.info2; ++y) {
        if (r.Remaining() < size_t(w)) return c;
        r.Bytes(row, w);
        // For a row 60, 10, 70 the hashed rows are 54 10 70, then 54 10 70 again, then 54 10 54.
        // Limiting the whole row first and hashing it once would give a different checksum.
        for (int k = 0; k < w; ++k) {
          row[k] = std::min(row[k], kWallCode);
          c = Crc32Update(c, row, w);
        }
      }
    } else if (kind == "sob") {
      for (int i = 0; i < s.info1; ++i) {
        if (r.Remaining() < kSpecialObjectSize) return c;
        r.Bytes(record, kSpecialObjectSize);
        c = Crc32Update(c, record, kSpecialObjectSize);
      }
    } else if (s.size > 0) {
      // Skipped content does not enter the sum, but one that runs past the end of the data still
      // stops the reading there.
      if (size_t(s.size) > r.Remaining()) return c;
      r.Skip(size_t(s.size));
    }
  }
  return c;
}

uint32_t MapFileCrc32(const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes, kMaxMapFileSize)) {
    ConsolePrint("^1MapCRC32:Cannot open file " + path);
    return 0;
  }
  return MapContentCrc32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

uint32_t MapCrc32(const std::string& path) {
  if (!FileExists(path)) {
    ConsolePrint("^1CRC32: Could not find map " + path);
    return 0;
  }
  return MapFileCrc32(path);
}

void CollectMapFiles(const std::string& dir, std::vector<std::string>& list) {
  if (!DirectoryExists(dir)) return;
  Collect(dir, "", 0, list);
}

// The game directory comes first, so its file wins over one of the same name in the base
// directory. After a miss FoundMapPath still holds the result of an earlier search.
uint8_t FindMapByName(std::string_view name) {
  if (!IsPlainFileName(name)) return MAPSEARCH_NOTFOUND;
  auto& st = MapSearch();
  for (const std::string* root : {&st.GameDir, &st.BaseDir}) {
    if (root->empty()) continue;
    std::string path = FindIn(*root, name);
    if (!path.empty()) {
      st.FoundMapPath = path;
      return MAPSEARCH_FOUND;
    }
  }
  return MAPSEARCH_NOTFOUND;
}

bool MapExists(std::string_view name) {
  std::string n(name);
  // Any dot counts as an extension: "arena" becomes "arena.mapa", but "arena.v2" is searched as it
  // stands.
  if (FileNamePart(n).find('.') == std::string_view::npos) n += ".mapa";
  if (!IsPlainFileName(n)) return false;
  auto& st = MapSearch();
  for (const std::string* root : {&st.BaseDir, &st.GameDir})
    if (!root->empty() && !FindIn(*root, n).empty()) return true;
  return false;
}

uint8_t FindMapByNameAndCrcIn(const std::string& root, std::string_view name, uint32_t crc) {
  auto& st = MapSearch();
  st.MapsRoot = root;
  if (!IsPlainFileName(name) || root.empty()) return MAPSEARCH_NOTFOUND;
  const std::string maps = MapsFolder(root);
  if (maps.empty()) return MAPSEARCH_NOTFOUND;
  std::vector<std::string> list;
  CollectMapFiles(maps, list);
  bool named = false;
  for (const auto& entry : list) {
    // A mismatch does not end the loop, since folders of the tree may hold different maps under
    // one file name. `named` remembers that the name was met, which separates MAPSEARCH_BADCRC
    // from MAPSEARCH_NOTFOUND.
    if (!SameText(FileNamePart(entry), name)) continue;
    named = true;
    const std::string path = JoinPath(maps, entry);
    if (MapFileCrc32(path) == crc) {
      st.FoundMapPath = path;
      return MAPSEARCH_FOUND;
    }
  }
  return named ? MAPSEARCH_BADCRC : MAPSEARCH_NOTFOUND;
}

uint8_t FindMapByNameAndCrc(std::string_view name, uint32_t crc) {
  auto& st = MapSearch();
  if (!st.GameDir.empty()) {
    const uint8_t r = FindMapByNameAndCrcIn(st.GameDir, name, crc);
    if (r == MAPSEARCH_FOUND) return r;
  }
  return FindMapByNameAndCrcIn(st.BaseDir, name, crc);
}

}  // namespace vrl
