// A map file built to keep a loader busy: a valid map (a walled box of
// 20 x 30 cells with one respawn point) followed by as many "pal"
// sections as the largest map file the game reads holds, each one bzip2
// stream that unpacks to `unpacked` zero bytes.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "common/bzip2_codec.h"
#include "common/map_file.h"

namespace vrltest {

// The number of sections written.
inline size_t WriteManyPaletteMap(const std::string& path, size_t unpacked) {
  vrl::MapData m;
  m.header.width = 20;
  m.header.height = 30;
  m.header.title.Assign("Palettes");
  m.grid.assign(20 * 30, 0);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 20; ++x)
      if (x == 0 || y == 0 || x == 19 || y == 29) m.grid[static_cast<size_t>(y) * 20 + x] = 255;
  m.grid[28 * 20 + 5] = 34;  // respawn point
  std::vector<uint8_t> bytes;
  if (!vrl::WriteMapFile(m, bytes)) return 0;
  const std::vector<uint8_t> zeros(unpacked, 0);
  vrl::MapSectionData pal;
  if (!vrl::MakePaletteSection(zeros, 0, 0, true, pal)) return 0;
  vrl::ByteWriter head;
  vrl::WriteMapSection(head, pal.head);
  std::vector<uint8_t> section = head.Take();
  section.insert(section.end(), pal.payload.begin(), pal.payload.end());
  size_t count = 0;
  while (bytes.size() + section.size() <= vrl::kMaxMapFileSize) {
    bytes.insert(bytes.end(), section.begin(), section.end());
    ++count;
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return count;
}

}  // namespace vrltest
