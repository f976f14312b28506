// A texture cut into patterns, drawn pattern by pattern and stored as an
// AGFX image record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkbase/canvas.h"

namespace mkbase {

// Pi as the drawings compute angles with it.
inline constexpr float kPi = 3.14159265f;

class Sheet {
 public:
  Sheet(int tex_w, int tex_h, int pat_w, int pat_h)
      : canvas(tex_w, tex_h), pw(pat_w), ph(pat_h), cols(tex_w / pat_w), rows(tex_h / pat_h) {}
  Canvas canvas;
  int pw, ph, cols, rows;
  int Count() const { return cols * rows; }
  // Selects pattern i as the drawing cell and returns the canvas.
  Canvas& Cell(int i) {
    canvas.SetCell((i % cols) * pw, (i / cols) * ph, pw, ph);
    return canvas;
  }
  std::vector<uint8_t> Agfx() const;
};

// AGFX record of one texture.
std::vector<uint8_t> AgfxRecord(const Canvas& c, int pattern_w, int pattern_h);

// Named records of one archive, in the order added.
struct RecordList {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> records;
  void Add(const std::string& name, const Sheet& s) { records.emplace_back(name, s.Agfx()); }
};

void BuildGraph1(RecordList& out);  // system/graph.d
void BuildGraph2(RecordList& out);  // system/graph2.d

// Shared look: team and weapon colours, weapon silhouettes.
extern const uint32_t kWeaponColour[9];
constexpr uint32_t kBlueTeam = 0x3B7BFF;
constexpr uint32_t kRedTeam = 0xE8402F;
// Draws weapon w (0 gauntlet .. 8 BFG) facing right inside the box.
void DrawWeapon(Canvas& c, int w, float x, float y, float bw, float bh);
// Small square icon of weapon w.
void DrawWeaponIcon(Canvas& c, int w, float x, float y, float size);

}  // namespace mkbase

namespace mkbase {
// Powerup symbols: 0 regeneration, 1 battle suit, 2 haste, 3 quad,
// 4 flight, 5 invisibility.
extern const uint32_t kPowerupColour[6];
void DrawPowerupSymbol(Canvas& c, int p, float cx, float cy, float r);
// DejaVu Sans Bold at a pixel size (kept for the whole run).
FontFace& BoldFace(int px);
// Text outlined in dark, centred in a cell at the baseline.
void OutlinedText(Canvas& c, FontFace& f, const std::string& s, float cx, float base, Col fill, Col outline);
// A menu word in a 256 x 32 strip, for patterns drawn turned a quarter:
// the strip is stored reading upward in a 32 x 256 cell.
Canvas MenuWord(const char* text);
// Wall tiles of codes code_base.. into the sheet's patterns 0..count-1;
// palette_shift > 0 gives another colour set (a map's own palette).
void DrawBricks(Sheet& s, int count, int code_base, bool alpha, int palette_shift = 0);
// The picture of brick code 1..42 (an item, liquid, respawn point, jump
// pad, flag base or domination point) in a 32 x 16 cell.
void DrawItemCell(Canvas& c, int code);
// The map editor's own pictures (its image list).
void BuildEditorImages(RecordList& out);
}  // namespace mkbase
