// Builds map files for tests: the grid is given as rows of text, objects,
// locations and sections are added by call, and the bytes come from the real
// map writer. Any test that needs a map builds it here instead of keeping a
// binary file.
//
// Grid characters:
//   '.' or ' ' empty      '#' wall (54)       'E' empty brick (37)
//   'P' neutral respawn   'R' red respawn     'B' blue respawn
//   'b' blue flag (40)    'r' red flag (41)   'O' domination point
//   'W' water  'L' lava   'D' death area      'J' jump pad  'K' strong jump pad
//   '1'..'7' weapons 1..7 'a' machinegun ammo 'h' health +5 'H' megahealth
//   'y' yellow armor      'Q' quad damage
// Any other code: Code(x, y, code).
#pragma once
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/map_file.h"

namespace vrltest {

inline uint8_t MapCharCode(char c) {
  switch (c) {
    case '.':
    case ' ':
      return 0;
    case '#':
      return 54;
    case 'E':
      return 37;
    case 'P':
      return 34;
    case 'R':
      return 35;
    case 'B':
      return 36;
    case 'b':
      return 40;
    case 'r':
      return 41;
    case 'O':
      return 42;
    case 'W':
      return 32;
    case 'L':
      return 31;
    case 'D':
      return 33;
    case 'J':
      return 38;
    case 'K':
      return 39;
    case 'a':
      return 8;
    case 'h':
      return 19;
    case 'H':
      return 22;
    case 'y':
      return 17;
    case 'Q':
      return 26;
    default:
      if (c >= '1' && c <= '7') return static_cast<uint8_t>(c - '0');
      throw std::invalid_argument(std::string("unknown map character ") + c);
  }
}

// Appends a section head with any values (sizes that lie included) and a
// payload to a file's bytes: for files the writer would never produce.
inline std::vector<uint8_t> AppendSection(std::vector<uint8_t> file, const char* kind, int32_t size, uint8_t info1,
                                          uint16_t info2, const std::vector<uint8_t>& payload) {
  vrl::ByteWriter w;
  vrl::TMapSection s;
  s.kind = kind;
  s.size = size;
  s.info1 = info1;
  s.info2 = info2;
  vrl::WriteMapSection(w, s);
  w.Bytes(payload.data(), payload.size());
  file.insert(file.end(), w.Data().begin(), w.Data().end());
  return file;
}

class TestMap {
 public:
  // Width is the longest row; shorter rows are padded with empty cells.
  explicit TestMap(const std::vector<std::string>& rows) {
    size_t w = 0;
    for (const auto& r : rows) w = std::max(w, r.size());
    data_.header.width = static_cast<uint8_t>(w);
    data_.header.height = static_cast<uint8_t>(rows.size());
    data_.header.title = "test map";
    data_.header.author = "unnamed";
    data_.grid.assign(w * rows.size(), 0);
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < rows[y].size(); ++x) data_.grid[y * w + x] = MapCharCode(rows[y][x]);
  }
  // An empty map of the given size with a wall ring.
  static TestMap Boxed(int width, int height) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
      std::string row(static_cast<size_t>(width), '.');
      if (y == 0 || y == height - 1) row.assign(static_cast<size_t>(width), '#');
      row.front() = row.back() = '#';
      rows.push_back(row);
    }
    return TestMap(rows);
  }

  TestMap& Title(const std::string& s) {
    data_.header.title = s;
    return *this;
  }
  TestMap& Author(const std::string& s) {
    data_.header.author = s;
    return *this;
  }
  TestMap& Background(uint8_t b) {
    data_.header.background = b;
    return *this;
  }
  TestMap& Magic(const std::string& m, uint8_t version) {
    data_.header.SetMagic(m);
    data_.header.version = version;
    return *this;
  }
  TestMap& GameType(uint8_t t) {
    data_.header.gametype = t;
    return *this;
  }
  TestMap& Code(int x, int y, uint8_t code) {
    data_.grid.at(static_cast<size_t>(y) * data_.header.width + x) = code;
    return *this;
  }
  // A used object of a type at a cell; `words` sets type words by offset.
  TestMap& Object(uint8_t type, uint16_t x, uint16_t y, std::initializer_list<std::pair<int, uint16_t>> words = {}) {
    vrl::TSpecialObject o;
    o.active = 1;
    o.objtype = type;
    o.x = x;
    o.y = y;
    for (const auto& [offset, value] : words) o.Word(offset) = value;
    data_.objects.push_back(o);
    return *this;
  }
  TestMap& RawObject(const vrl::TSpecialObject& o) {
    data_.objects.push_back(o);
    return *this;
  }
  TestMap& Location(uint8_t x, uint8_t y, const std::string& name) {
    vrl::TMapLocation l;
    l.used = 1;
    l.x = x;
    l.y = y;
    l.name = name;
    locations_.push_back(l);
    return *this;
  }
  // A "loc" section of the locations given so far (the builder's own list
  // is then emptied, so locations can be split over sections).
  TestMap& LocSection() {
    vrl::MapSectionData s;
    if (vrl::MakeLocationSection(locations_.data(), locations_.size(), s)) data_.sections.push_back(s);
    locations_.clear();
    return *this;
  }
  TestMap& Palette(const std::vector<uint8_t>& bmp, int32_t transcolor = 0, uint8_t transparent = 0,
                   bool compress = true) {
    vrl::MapSectionData s;
    if (!vrl::MakePaletteSection(bmp, transcolor, transparent, compress, s))
      throw std::runtime_error("palette compression failed");
    data_.sections.push_back(s);
    return *this;
  }
  TestMap& Section(const std::string& kind, std::vector<uint8_t> payload, uint8_t info1 = 0, uint16_t info2 = 0) {
    vrl::MapSectionData s;
    s.head.kind = kind;
    s.head.info1 = info1;
    s.head.info2 = info2;
    s.payload = std::move(payload);
    data_.sections.push_back(s);
    return *this;
  }
  // A "brk" section from rows of text.
  TestMap& BrkSection(const std::vector<std::string>& rows) {
    TestMap inner(rows);
    return Section("brk", inner.data_.grid, inner.data_.header.width, inner.data_.header.height);
  }
  // A "sob" section of the objects of another builder.
  TestMap& SobSection(const TestMap& objects_from) {
    vrl::ByteWriter w;
    for (const auto& o : objects_from.data_.objects) vrl::WriteSpecialObject(w, o);
    return Section("sob", w.Take(), static_cast<uint8_t>(objects_from.data_.objects.size()));
  }

  // Pending locations go into a last "loc" section.
  vrl::MapData Data() const {
    TestMap copy = *this;
    if (!copy.locations_.empty()) copy.LocSection();
    return copy.data_;
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    std::string error;
    if (!vrl::WriteMapFile(Data(), out, &error)) throw std::runtime_error("map writer refused: " + error);
    return out;
  }
  std::string WriteTo(const std::string& path) const {
    const auto bytes = Bytes();
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

 private:
  vrl::MapData data_;
  std::vector<vrl::TMapLocation> locations_;
};

}  // namespace vrltest
