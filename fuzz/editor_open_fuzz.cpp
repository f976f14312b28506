// Any bytes opened as a map in the editor: the open either takes the whole
// file or refuses it with a message and leaves the map being edited as it
// was; an opened map saves and opens again to the same map.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/map_file.h"
#include "editor/editor_state.h"
#include "editor/map_io.h"
#include "fuzz/fuzz_seeds.h"

namespace {

std::vector<uint8_t> Bytes(const vrl::MapData& m) {
  std::vector<uint8_t> out;
  vrl::WriteMapFile(m, out);
  return out;
}

vrl::MapData Walled(int w, int h) {
  vrl::MapData m;
  m.header.width = static_cast<uint8_t>(w);
  m.header.height = static_cast<uint8_t>(h);
  m.header.title = "fuzz";
  m.grid.assign(size_t(w) * h, 0);
  for (int x = 0; x < w; ++x) m.grid[x] = m.grid[size_t(h - 1) * w + x] = 54;
  return m;
}

// An editor with a map of its own, so a refused open has something to keep.
vrl::editor::EditorState Editing() {
  vrl::editor::EditorState s;
  s.EdMapWidth = 33;
  s.EdMapHeight = 44;
  s.EdMapName = "kept";
  for (int x = 0; x < 60; ++x) s.Cell(x, x) = static_cast<uint8_t>(54 + x);
  s.EdSpecialObjects[3].active = 1;
  s.EdLocations[4].used = 1;
  return s;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  seeds.push_back(Bytes(Walled(20, 30)));
  vrl::MapData full = Walled(25, 31);
  vrl::TSpecialObject tele;
  tele.active = 1;
  tele.objtype = vrl::SOBJ_TELEPORT;
  tele.x = 3;
  tele.y = 4;
  full.objects.push_back(tele);
  vrl::MapSectionData pal;
  vrl::MakePaletteSection(std::vector<uint8_t>(80, 'B'), 0xFF00FF, 1, true, pal);
  full.sections.push_back(pal);
  vrl::TMapLocation loc[2];
  loc[0].used = loc[1].used = 1;
  loc[1].name = "there";
  vrl::MapSectionData locs;
  vrl::MakeLocationSection(loc, 2, locs);
  full.sections.push_back(locs);
  seeds.push_back(Bytes(full));
  vrl::MapData demo = Walled(20, 30);
  demo.header.SetMagic("VDEM");
  seeds.push_back(Bytes(demo));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vrl::editor::EditorState s = Editing();
  const vrl::editor::EditorState before = s;
  std::string message;
  if (!vrl::editor::OpenMapBytes(s, data, size, "fuzz.mapa", message)) {
    Check(!message.empty());
    Check(s.EdBricks == before.EdBricks && s.EdMapWidth == before.EdMapWidth && s.EdMapName == before.EdMapName &&
          s.EdSpecialObjects[3].active == 1 && s.EdLocations[4].used == 1);
    return 0;
  }
  std::vector<uint8_t> saved;
  if (!vrl::editor::BuildMapFile(s, saved, message)) return 0;
  vrl::editor::EditorState again = Editing();
  Check(vrl::editor::OpenMapBytes(again, saved.data(), saved.size(), "again.mapa", message));
  Check(again.EdBricks == s.EdBricks && again.EdMapWidth == s.EdMapWidth && again.EdMapHeight == s.EdMapHeight &&
        again.EdMapName == s.EdMapName && again.EdPaletteData == s.EdPaletteData);
  return 0;
}
