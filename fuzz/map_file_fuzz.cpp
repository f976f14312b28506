// Map files and demo map blocks from untrusted bytes: every reader of the
// format, the section decoders, the checksum and the game's loader must stay
// in bounds and never change the map for a refused file.
#include <cstdint>
#include <vector>

#include "common/byte_io.h"
#include "common/map_file.h"
#include "fuzz/console_rings.h"
#include "fuzz/fuzz_seeds.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_loading.h"
#include "game/world/map/map_search.h"

namespace {

vrl::MapData Boxed(int w, int h) {
  vrl::MapData m;
  m.header.width = static_cast<uint8_t>(w);
  m.header.height = static_cast<uint8_t>(h);
  m.header.title = "fuzz";
  m.grid.assign(size_t(w) * h, 0);
  for (int x = 0; x < w; ++x) m.grid[x] = m.grid[size_t(h - 1) * w + x] = 54;
  for (int y = 0; y < h; ++y) m.grid[size_t(y) * w] = m.grid[size_t(y) * w + w - 1] = 54;
  m.grid[size_t(2) * w + 2] = 34;
  m.grid[size_t(3) * w + 3] = 23;
  return m;
}

std::vector<uint8_t> Bytes(const vrl::MapData& m) {
  std::vector<uint8_t> out;
  vrl::WriteMapFile(m, out);
  return out;
}

}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  seeds.push_back(Bytes(Boxed(20, 30)));

  vrl::MapData full = Boxed(12, 8);
  vrl::TSpecialObject door;
  door.active = 1;
  door.objtype = vrl::SOBJ_DOOR;
  door.x = 4;
  door.y = 2;
  door.lenght = 3;
  full.objects.push_back(door);
  vrl::TSpecialObject tele = door;
  tele.objtype = vrl::SOBJ_TELEPORT;
  full.objects.push_back(tele);
  vrl::MapSectionData pal;
  vrl::MakePaletteSection(std::vector<uint8_t>(64, 'B'), 0xFF00FF, 1, true, pal);
  full.sections.push_back(pal);
  vrl::TMapLocation locs[2];
  locs[0].used = locs[1].used = 1;
  locs[0].name = "here";
  locs[1].x = 5;
  vrl::MapSectionData loc;
  vrl::MakeLocationSection(locs, 2, loc);
  full.sections.push_back(loc);
  vrl::MapSectionData brk;
  brk.head.kind = "brk";
  brk.head.info1 = 4;
  brk.head.info2 = 3;
  brk.payload = {54, 54, 54, 54, 54, 37, 0, 54, 54, 54, 54, 54};
  full.sections.push_back(brk);
  vrl::MapSectionData sob;
  sob.head.kind = "sob";
  sob.head.info1 = 1;
  vrl::ByteWriter w;
  vrl::WriteSpecialObject(w, door);
  sob.payload = w.Take();
  full.sections.push_back(sob);
  seeds.push_back(Bytes(full));

  vrl::MapData demo = Boxed(20, 30);
  demo.header.SetMagic("VDEM");
  demo.header.version = 5;
  demo.header.gametype = 3;
  vrl::MapSectionData raw;
  vrl::MakePaletteSection(std::vector<uint8_t>(40, 'B'), 0, 0, false, raw);
  demo.sections.push_back(raw);
  auto demo_bytes = Bytes(demo);
  demo_bytes.insert(demo_bytes.end(), {0, 1, 0, 48, 7, 0});
  seeds.push_back(demo_bytes);

  // Palette sections over and over, as the format allows: tens of
  // thousands of them, each the smallest there is (an empty picture packed,
  // 38 bytes with its head), far more than the loaders' budget for one file
  // takes. The loaders refuse such a file after a few; so must the target.
  vrl::MapData many = Boxed(20, 30);
  vrl::MapSectionData empty_pal;
  vrl::MakePaletteSection({}, 0, 0, true, empty_pal);
  many.sections.assign(20000, empty_pal);
  seeds.push_back(Bytes(many));

  vrl::MapData old = Boxed(6, 5);
  old.header.version = 2;
  seeds.push_back(Bytes(old));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool rings = (vrlfuzz::FillConsoleRings(), true);
  (void)rings;
  for (vrl::MapReader who :
       {vrl::MapReader::kGame, vrl::MapReader::kEditor, vrl::MapReader::kEditorConvert, vrl::MapReader::kDemo}) {
    vrl::ByteReader r(data, size);
    vrl::MapData m;
    if (!vrl::ReadMapFile(r, who, m).Ok()) continue;
    if (who == vrl::MapReader::kEditorConvert) vrl::ConvertOldMap(m);
    // The palettes are unpacked as the editor's open unpacks them: within
    // one budget for the file, up to the first refusal (a file of tens of
    // thousands of sections is refused after a few). The game's loader,
    // run below, unpacks the game's the same way. A demo's block holds one
    // palette at most, stored raw.
    vrl::PaletteUnpacker palettes;
    bool palettes_refused = who == vrl::MapReader::kGame;
    for (const auto& s : m.sections) {
      if (s.head.kind.View() == "pal" && !palettes_refused) {
        std::vector<uint8_t> bmp;
        if (who == vrl::MapReader::kDemo) {
          vrl::DecodePaletteSection(s, false, bmp);
        } else {
          palettes_refused = !palettes.Unpack(s, bmp).empty();
        }
      }
      vrl::DecodeLocationSection(s);
      vrl::DecodeObjectSection(s);
    }
    std::vector<uint8_t> again;
    vrl::WriteMapFile(m, again);
  }
  (void)vrl::MapContentCrc32(data, size);
  vrl::LoadMapFromBytes(data, size, "fuzz.mapa");
  vrl::ByteReader stream(data, size);
  vrl::LoadDemoMap(stream, "fuzz.vdm");
  // Every cell of the loaded map and every active object stays inside the grid.
  const auto& g = vrl::Grid();
  for (int x = -1; x <= g.bricks_x; ++x) (void)vrl::CellSolid(x, 0);
  for (const auto& o : vrl::SpecialObjs().SpecialObjects)
    if (o.active == 1 && (o.x >= g.bricks_x || o.y >= g.bricks_y)) __builtin_trap();
  for (int x = 0; x < g.bricks_x; ++x)
    for (int y = 0; y < g.bricks_y; ++y) (void)vrl::ItemCellTick(x, y);
  return 0;
}
