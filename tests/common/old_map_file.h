// A map file of the old format (versions 0..2) written record by record:
// the header as given (its object count too, which may disagree with the
// records that follow), the grid, and the 18-byte object records.
#pragma once
#include <cstdint>
#include <vector>

#include "common/byte_io.h"
#include "common/map_file.h"

namespace vrltest {

inline std::vector<uint8_t> OldMapFile(const vrl::TMapHeader& header, const std::vector<uint8_t>& grid,
                                       const std::vector<vrl::TOldSpecialObject>& objects = {}) {
  vrl::ByteWriter w;
  vrl::WriteMapHeader(w, header);
  w.Bytes(grid.data(), grid.size());
  for (const auto& o : objects) vrl::WriteOldSpecialObject(w, o);
  return w.Take();
}

}  // namespace vrltest
