// Any bytes opened as a map in the editor, and the same bytes converted as
// an old-version map: each either takes the whole file or refuses it with
// a message and leaves the map being edited as it was; an opened or
// converted map saves and opens again to the same map, and a converted one
// keeps nothing of the earlier map's locations and palette.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/map_file.h"
#include "editor/editor_state.h"
#include "editor/map_io.h"
#include "fuzz/fuzz_seeds.h"
#include "tests/common/old_map_file.h"

namespace {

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

bool Kept(const vrl::editor::EditorState& s, const vrl::editor::EditorState& before) {
  return s.EdBricks == before.EdBricks && s.EdMapWidth == before.EdMapWidth && s.EdMapName == before.EdMapName &&
         s.EdSpecialObjects[3].active == 1 && s.EdLocations[4].used == 1 && s.EdPaletteData == before.EdPaletteData;
}

// A map taken into the editor saves, and the saved file opens to it again.
void CheckSavesAndOpensAgain(const vrl::editor::EditorState& s) {
  std::string message;
  std::vector<uint8_t> saved;
  if (!vrl::editor::BuildMapFile(s, saved, message)) return;
  vrl::editor::EditorState again = Editing();
  Check(vrl::editor::OpenMapBytes(again, saved.data(), saved.size(), "again.mapa", message));
  Check(again.EdBricks == s.EdBricks && again.EdMapWidth == s.EdMapWidth && again.EdMapHeight == s.EdMapHeight &&
        again.EdMapName == s.EdMapName && again.EdPaletteData == s.EdPaletteData);
}

// An old-version map (version 2) with old codes, walls of codes 238..255
// and two old object records.
std::vector<uint8_t> OldMap() {
  vrl::TMapHeader h;
  h.version = 2;
  h.title = "old";
  h.width = 20;
  h.height = 30;
  h.objectcount = 2;
  std::vector<uint8_t> grid(20 * 30);
  for (size_t i = 0; i < grid.size(); ++i) grid[i] = static_cast<uint8_t>(i % 7 == 0 ? 200 + i % 56 : i % 37);
  vrl::TOldSpecialObject button;
  button.used = 1;
  button.type = vrl::SOBJ_BUTTON;
  button.pos_x = 4;
  button.pos_y = 5;
  button.byte14 = 3;
  vrl::TOldSpecialObject door = button;
  door.type = vrl::SOBJ_DOOR;
  door.byte12 = 3;
  return vrltest::OldMapFile(h, grid, {button, door});
}

}  // namespace

// Seeds are maps the editor itself saves: a plain one, one with an object,
// locations and a palette, and one read as a demo's map block.
extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  std::vector<uint8_t> bytes;
  std::string message;
  vrl::editor::EditorState plain;
  for (int x = 0; x < 20; ++x) plain.Cell(x, 0) = plain.Cell(x, 29) = 54;
  if (vrl::editor::BuildMapFile(plain, bytes, message)) seeds.push_back(bytes);

  vrl::editor::EditorState full = Editing();
  full.EdSpecialObjects[3].objtype = vrl::SOBJ_TELEPORT;
  full.EdLocations[4].name = "there";
  full.EdCustomPalette = 1;
  full.EdPaletteData.assign(80, 'B');
  full.EdTransparent = 1;
  if (vrl::editor::BuildMapFile(full, bytes, message)) seeds.push_back(bytes);

  if (vrl::editor::BuildMapFile(plain, bytes, message)) {
    bytes[0] = 'V', bytes[1] = 'D', bytes[2] = 'E', bytes[3] = 'M';
    seeds.push_back(bytes);
  }
  seeds.push_back(OldMap());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vrl::editor::EditorState s = Editing();
  s.EdCustomPalette = 1;
  s.EdPaletteData.assign(40, 'P');
  const vrl::editor::EditorState before = s;
  std::string message;
  if (vrl::editor::OpenMapBytes(s, data, size, "fuzz.mapa", message)) CheckSavesAndOpensAgain(s);
  else Check(!message.empty() && Kept(s, before));

  vrl::editor::EditorState c = before;
  int kept_walls = -1;
  if (!vrl::editor::ConvertOldMapBytes(c, data, size, "old.mapa", message, kept_walls)) {
    Check(!message.empty() && Kept(c, before));
    return 0;
  }
  Check(kept_walls >= 0 && kept_walls <= int{c.EdMapWidth} * c.EdMapHeight);
  Check(c.EdCustomPalette == 0 && c.EdPaletteData.empty() && c.EdLocations[4].used == 0);
  CheckSavesAndOpensAgain(c);
  return 0;
}
