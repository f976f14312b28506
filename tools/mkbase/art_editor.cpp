// The map editor's image list: the brick tiles of every code, the pointer,
// the info bar, the cursor frame and location marker, the special-object
// and doortrigger tiles, the selection tiles and the editor's logo.
#include <cmath>
#include <string>

#include "tools/mkbase/sheet.h"

namespace mkbase {

namespace {

const Col kInk = Hex(0xFFFFFF);

// brick: pattern = brick code 0..255; 0 stays clear, 43..53 (codes the
// game does not know) show a question mark, walls as the game's archives.
void AddBrickTiles(RecordList& out) {
  Sheet s(256, 512, 32, 16);
  for (int code = 1; code <= 42; ++code) DrawItemCell(s.Cell(code), code);
  for (int code = 43; code <= 53; ++code) {
    Canvas& c = s.Cell(code);
    c.Rect(1, 1, 31, 15, Hex(0x3A3A44, 0.85f), 2);
    c.Frame(1, 1, 31, 15, 1, Hex(0xA0A0B0));
    BoldFace(12).TextCentered(c, "?", 16, 13, Hex(0xE0E0F0));
  }
  for (int code = 54; code <= 255; ++code) {
    Sheet one(32, 16, 32, 16);
    DrawBricks(one, 1, code, code >= 182);
    s.Cell(code).Draw(one.canvas, 0, 0);
  }
  out.Add("brick", s);
}

void AddPointer(RecordList& out) {
  Sheet s(32, 32, 32, 32);
  Canvas& c = s.Cell(0);
  c.Poly({1, 1, 1, 22, 7, 16, 12, 27, 16, 25, 11, 15, 19, 15}, Hex(0x101010));
  c.Poly({3, 5, 3, 18, 7.5f, 13.5f, 12.5f, 24, 13.5f, 23.5f, 8.5f, 13, 14.5f, 13}, kInk);
  out.Add("pointer", s);
}

// bar: the info bar, drawn into 181 x 78: a translucent panel with a row of
// four brush slots (from x 28, 34 apart, at y 38) and a place for the brush
// number at (116, 9).
void AddInfoBar(RecordList& out) {
  Sheet s(181, 78, 181, 78);
  Canvas& c = s.Cell(0);
  c.RectFn(
      0, 0, 181, 78, [](float, float y) { return Mix(Hex(0x24303C, 0.88f), Hex(0x10161C, 0.88f), y / 78); }, 6);
  c.Frame(0.5f, 0.5f, 180.5f, 77.5f, 1, Hex(0x6FA8C8), 6);
  BoldFace(11).Text(c, "BRUSH", 10, 18, Hex(0x9CC8E0));
  c.Rect(108, 6, 150, 22, Hex(0x000000, 0.45f), 3);
  for (int i = 0; i < 4; ++i) {
    const float x = 28 + 34 * i, y = 38;
    c.Rect(x - 1, y - 1, x + 33, y + 17, Hex(0x000000, 0.5f));
    c.Frame(x - 1.5f, y - 1.5f, x + 33.5f, y + 17.5f, 1, i == 3 ? Hex(0xFFD040) : Hex(0x6F8898));
  }
  c.Poly({153, 60, 163, 60, 158, 66}, Hex(0xFFD040));
  out.Add("bar", s);
}

// sel: 0 the cursor frame around a cell, 1 the location marker.
void AddCursorAndMarker(RecordList& out) {
  Sheet s(72, 20, 36, 20);
  Canvas& cursor = s.Cell(0);
  cursor.Frame(1, 1, 35, 19, 2, Hex(0xFFE040));
  cursor.Frame(3, 3, 33, 17, 1, Hex(0x000000, 0.6f));
  Canvas& marker = s.Cell(1);
  marker.Frame(1, 1, 35, 19, 2, Hex(0x40F0F0));
  marker.Circle(18, 10, 4, Hex(0x40F0F0));
  marker.Circle(18, 10, 2, Hex(0x003040));
  out.Add("sel", s);
}

// OBJ: pattern = special-object type - 1; pattern 8 is also the water
// illusion's tile.
void AddObjectTiles(RecordList& out) {
  Sheet s(160, 32, 32, 16);
  const uint32_t colours[10] = {0xB060FF, 0x40D060, 0x8898A8, 0x40C0A0, 0x60A0FF,
                                0xFF4040, 0xFFFFFF, 0xD080FF, 0x4090E0, 0x50B0F0};
  for (int t = 0; t < 10; ++t) {
    Canvas& c = s.Cell(t);
    const Col col = Hex(colours[t]);
    switch (t) {
      case 0:  // teleport: a swirl
        c.Ring(16, 8, 6, 2, col);
        c.Circle(16, 8, 2.5f, Shade(col, 1.4f));
        break;
      case 1:  // button
        c.Rect(10, 10, 22, 16, Hex(0x505860), 1);
        c.Circle(16, 9, 4.5f, col);
        break;
      case 2:  // door: bars
        c.Rect(2, 0, 30, 16, Hex(0x6A7480, 0.9f));
        for (int i = 0; i < 4; ++i) c.Rect(4 + i * 7.0f, 0, 6 + i * 7.0f, 16, Hex(0x3A4048));
        break;
      case 3:  // trigger: dashed outline
      case 7:  // area teleport
        for (int i = 0; i < 8; ++i) {
          c.Rect(i * 4.0f, 0, i * 4.0f + 2, 1.5f, col);
          c.Rect(i * 4.0f, 14.5f, i * 4.0f + 2, 16, col);
        }
        c.Rect(0, 0, 1.5f, 16, WithAlpha(col, 0.8f));
        c.Rect(30.5f, 0, 32, 16, WithAlpha(col, 0.8f));
        c.Rect(2, 2, 30, 14, WithAlpha(col, 0.18f));
        break;
      case 4:  // push area: chevrons
        c.Rect(0, 0, 32, 16, WithAlpha(col, 0.2f));
        c.Poly({8, 3, 14, 8, 8, 13, 11, 8}, col);
        c.Poly({18, 3, 24, 8, 18, 13, 21, 8}, col);
        break;
      case 5:  // pain area: hatching
        c.Rect(0, 0, 32, 16, WithAlpha(col, 0.2f));
        for (int i = -16; i < 32; i += 6) c.Line(static_cast<float>(i), 16, i + 16.0f, 0, 1.5f, WithAlpha(col, 0.8f));
        break;
      case 6:  // trick-arena end: chequers
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 8; ++x)
            c.Rect(x * 4.0f, y * 4.0f, x * 4.0f + 4, y * 4.0f + 4, (x + y) % 2 ? Hex(0x101010, 0.7f) : col);
        break;
      case 8:  // water illusion (and the doortrigger type's unused tile)
        c.RectFn(0, 0, 32, 16, [](float x, float y) {
          return WithAlpha(Mix(Hex(0x2A70D0), Hex(0x60B0FF), 0.5f + 0.5f * std::sin(x * 0.4f + y * 0.3f)), 0.55f);
        });
        break;
      case 9:  // water illusion area's own mark
        c.Frame(1, 1, 31, 15, 1.5f, col);
        c.Line(6, 10, 12, 6, 1.5f, col);
        c.Line(12, 6, 18, 10, 1.5f, col);
        c.Line(18, 10, 24, 6, 1.5f, col);
        break;
    }
  }
  out.Add("OBJ", s);
}

// doortrigger: pattern = orientation (0 up, 1 left, 2 down, 3 right).
void AddDoorTriggerTiles(RecordList& out) {
  Sheet s(128, 16, 32, 16);
  const Col col = Hex(0xFF9A30);
  const float arrows[4][6] = {
      {16, 2, 22, 12, 10, 12}, {6, 8, 22, 3, 22, 13}, {16, 14, 10, 4, 22, 4}, {26, 8, 10, 3, 10, 13}};
  for (int o = 0; o < 4; ++o) {
    Canvas& c = s.Cell(o);
    c.Rect(0, 0, 32, 16, Hex(0x402810, 0.45f));
    const float* a = arrows[o];
    c.Poly({a[0], a[1], a[2], a[3], a[4], a[5]}, col);
  }
  out.Add("doortrigger", s);
}

// sl: 0 a selected cell, 1 the end corner, 2 the start corner.
void AddSelectionTiles(RecordList& out) {
  Sheet s(96, 16, 32, 16);
  s.Cell(0).Rect(0, 0, 32, 16, Hex(0x3090FF, 0.35f));
  Canvas& end = s.Cell(1);
  end.Rect(0, 0, 32, 16, Hex(0xFF8030, 0.55f));
  end.Frame(0.5f, 0.5f, 31.5f, 15.5f, 1, Hex(0xFFB070));
  Canvas& start = s.Cell(2);
  start.Rect(0, 0, 32, 16, Hex(0x40E060, 0.55f));
  start.Frame(0.5f, 0.5f, 31.5f, 15.5f, 1, Hex(0xA0FFB0));
  out.Add("sl", s);
}

void AddEditorLogo(RecordList& out) {
  const uint32_t kLogoBricks[4] = {0x7A7F87, 0x8D6E52, 0x5E7D8C, 0x6C6F4F};
  Sheet s(128, 64, 128, 64);
  Canvas& c = s.Cell(0);
  c.RectFn(
      0, 0, 128, 64, [](float, float y) { return Mix(Hex(0x203040), Hex(0x0C1218), y / 64); }, 8);
  for (int i = 0; i < 4; ++i) c.Rect(10 + i * 27.0f, 44, 34 + i * 27.0f, 54, Hex(kLogoBricks[i]), 1);
  BoldFace(20).TextCentered(c, "TESSARC", 64, 34, Hex(0xFFD060));
  out.Add("logo", s);
}

}  // namespace

void BuildEditorImages(RecordList& out) {
  AddBrickTiles(out);
  AddPointer(out);
  AddInfoBar(out);
  AddCursorAndMarker(out);
  AddObjectTiles(out);
  AddDoorTriggerTiles(out);
  AddSelectionTiles(out);
  AddEditorLogo(out);
}

}  // namespace mkbase
