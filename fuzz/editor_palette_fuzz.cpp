// Any bytes as the editor's custom brick palette: loaded as the picture
// itself, carried in a map's "pal" section, and taken as the section's
// compressed payload. A refused picture leaves the palette as it was; a
// taken one saves and opens again to the same bytes; a payload never
// unpacks beyond the cap.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/map_file.h"
#include "editor/custom_palette.h"
#include "editor/editor_state.h"
#include "editor/map_io.h"
#include "fuzz/fuzz_seeds.h"
#include "game/assets/bitmap_ex.h"

namespace {

using vrl::editor::EditorState;

void Check(bool ok) {
  if (!ok) std::abort();
}

// An editor with a palette of its own, so a refused load has something to
// keep.
EditorState WithPalette() {
  EditorState s;
  s.EdCustomPalette = 1;
  s.EdPaletteData = vrl::EncodeBmp24(std::vector<uint32_t>(64 * 32, 0xFF336699u), 64, 32);
  s.EdPaletteFileName = "kept.bmp";
  s.EdTransparent = 1;
  s.EdTransColor = 0x00123456;
  return s;
}

// The state saved and opened again keeps its palette bytes.
void SavesAndOpensAgain(const EditorState& s) {
  std::vector<uint8_t> saved;
  std::string message;
  Check(vrl::editor::BuildMapFile(s, saved, message));
  const bool said = !message.empty();
  EditorState again;
  Check(vrl::editor::OpenMapBytes(again, saved.data(), saved.size(), "again.mapa", message));
  if (s.EdCustomPalette != 0 && s.EdPaletteData.empty()) {
    // A palette without a picture is saved without its section, and said so.
    Check(said && again.EdCustomPalette == 0);
    return;
  }
  Check(again.EdCustomPalette == s.EdCustomPalette && again.EdPaletteData == s.EdPaletteData &&
        again.EdTransColor == s.EdTransColor && again.EdTransparent == s.EdTransparent);
}

// A 20 x 30 map whose only section is `pal`.
std::vector<uint8_t> MapWith(const vrl::MapSectionData& pal) {
  vrl::MapData map;
  map.header.width = 20;
  map.header.height = 30;
  map.grid.assign(600, 54);
  map.sections.push_back(pal);
  std::vector<uint8_t> out;
  Check(vrl::WriteMapFile(map, out));
  return out;
}

void AsPicture(const std::vector<uint8_t>& bytes) {
  EditorState s = WithPalette();
  const EditorState before = s;
  std::string message;
  if (!vrl::editor::LoadPaletteBytes(s, bytes, "fuzz.bmp", message)) {
    Check(!message.empty());
    Check(s.EdPaletteData == before.EdPaletteData && s.EdPaletteFileName == before.EdPaletteFileName &&
          s.EdCustomPalette == 1);
    return;
  }
  Check(s.EdPaletteData == bytes && s.EdCustomPalette == 1);
  SavesAndOpensAgain(s);
}

void InASection(const std::vector<uint8_t>& bytes) {
  vrl::MapSectionData pal;
  if (!vrl::MakePaletteSection(bytes, 0x00FF00FF, 1, true, pal)) return;
  const std::vector<uint8_t> map = MapWith(pal);
  EditorState s;
  std::string message;
  if (!vrl::editor::OpenMapBytes(s, map.data(), map.size(), "fuzz.mapa", message)) {
    Check(bytes.size() > vrl::kMaxPaletteBytes);
    return;
  }
  Check(s.EdPaletteData == bytes);
  SavesAndOpensAgain(s);
}

void AsPayload(const std::vector<uint8_t>& bytes) {
  vrl::MapSectionData pal;
  pal.head.kind = "pal";
  pal.payload = bytes;
  const std::vector<uint8_t> map = MapWith(pal);
  EditorState s = WithPalette();
  std::string message;
  if (!vrl::editor::OpenMapBytes(s, map.data(), map.size(), "fuzz.mapa", message)) {
    Check(!message.empty() && s.EdPaletteFileName == "kept.bmp");
    return;
  }
  Check(s.EdPaletteData.size() <= vrl::kMaxPaletteBytes);
  SavesAndOpensAgain(s);
}

}  // namespace

// Seeds: pictures a mapper would load (a 24-bit tile sheet, one at the
// largest size allowed, one a pixel too wide) and a compressed one.
extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  auto sheet = [](int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    return vrl::EncodeBmp24(px, w, h);
  };
  seeds.push_back(sheet(64, 32));
  seeds.push_back(sheet(256, 16));
  seeds.push_back(sheet(257, 16));
  vrl::MapSectionData pal;
  if (vrl::MakePaletteSection(sheet(32, 16), 0, 0, true, pal)) seeds.push_back(pal.payload);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  AsPicture(bytes);
  InASection(bytes);
  AsPayload(bytes);
  return 0;
}
