/*
 * Paints the layers of the editor's view, each function reading the shared editor state and
 * drawing through the one painter in FrameCanvas. Grid cells become view pixels by CellLeft and
 * CellTop, and areas are clipped to the visible cells before tiles are drawn. The steps paint over
 * each other, so their call order decides what stays on top. Steps that draw lines or text set
 * their own pen, and the info bar restores the opacity it changes.
 */
#include "editor/window/frame_drawing.h"

#include <algorithm>
#include <string>

#include "editor/locations.h"
#include "editor/special_objects.h"

namespace vrl::editor {

namespace {

// Cell codes in this inclusive range come from the custom palette when it is in use; code 54 is
// its pattern 0 and code 181 its pattern 127.
constexpr int kPaletteFirst = 54, kPaletteLast = 181;

// The scroll is a pixel offset that is added, so a negative value moves the map left. With cells
// 32 wide and a scroll of -64, column 2 starts at x = 0.
int CellLeft(const EditorState& s, int x) { return x * kCellWidth + s.EdScrollX; }
int CellTop(const EditorState& s, int y) { return y * kCellHeight + s.EdScrollY; }

// The columns [x0, x1) and rows [y0, y1) of the grid whose cells lie at
// least partly inside the view.
struct CellRange {
  int x0, x1, y0, y1;
};
CellRange VisibleCells(const FrameCanvas& f) {
  const EditorState& s = f.s;
  auto first = [](int offset, int size) { return std::max(0, (-offset - size) / size + 1); };
  // One past the last visible cell: with size 32, offset 0 and a view of 640, 639 / 32 + 1 = 20.
  // The negative case needs its own test because division truncates toward zero: -1 / 32 + 1 would
  // give 1 for a grid that starts beyond the view's edge.
  auto end = [](int offset, int size, int view) { return view - 1 - offset < 0 ? 0 : (view - 1 - offset) / size + 1; };
  return {first(s.EdScrollX, kCellWidth), std::min(kGridSide, end(s.EdScrollX, kCellWidth, f.width)),
          first(s.EdScrollY, kCellHeight), std::min(kGridSide, end(s.EdScrollY, kCellHeight, f.height))};
}

// Draws a tile on every visible cell of the block of w x h cells at (x, y).
void TileBlock(FrameCanvas& f, const PatternImage& image, int pattern, int x, int y, int w, int h) {
  const CellRange v = VisibleCells(f);
  // Intersects the block with the visible range; a zero or negative width or height leaves nothing
  // to draw.
  const int x0 = std::max(x, v.x0), x1 = std::min(x + w, v.x1);
  const int y0 = std::max(y, v.y0), y1 = std::min(y + h, v.y1);
  for (int cx = x0; cx < x1; ++cx)
    for (int cy = y0; cy < y1; ++cy) image.Draw(f.p, pattern, CellLeft(f.s, cx), CellTop(f.s, cy));
}

// The cells an object covers: its own cell, a door's run of cells, an
// area's block.
struct Extent {
  int w = 1, h = 1;
};
// The words that hold the size depend on the object type, so a new area type needs its own case
// here or it counts as one cell.
Extent ObjectExtent(const TSpecialObject& o) {
  switch (o.objtype) {
    case SOBJ_DOOR:
    case SOBJ_DOORTRIGGER:
      // Orientations 1 and 3 run down the map, the others across it.
      if (o.orient == 1 || o.orient == 3) return {1, o.lenght};
      return {o.lenght, 1};
    case SOBJ_TRIGGER:
    case SOBJ_AREA_PUSH:
      return {o.Word(6), o.Word(8)};
    case SOBJ_AREA_PAIN:
    case SOBJ_AREA_TRICKARENA_END:
    case SOBJ_AREA_TELEPORT:
    case SOBJ_AREA_WATERILLUSION:
      return {o.Word(20), o.Word(16)};
    default:
      return {};
  }
}

QPoint CellCentre(const EditorState& s, int x, int y) {
  return {CellLeft(s, x) + kCellWidth / 2, CellTop(s, y) + kCellHeight / 2};
}

}  // namespace

QFont EditorFont() {
  QFont font("verdana");
  font.setPointSize(8);
  font.setBold(true);
  return font;
}

// DrawSpecialObjects does not tile these areas, as its switch leaves the type to the default case;
// their full extent is painted here.
void DrawWaterIllusions(FrameCanvas& f) {
  const PatternImage& tiles = f.images.Get("OBJ");
  for (const TSpecialObject& o : f.s.EdSpecialObjects)
    if (o.active == 1 && o.objtype == SOBJ_AREA_WATERILLUSION) TileBlock(f, tiles, 8, o.x, o.y, o.Word(20), o.Word(16));
}

void DrawBricks(FrameCanvas& f) {
  const EditorState& s = f.s;
  const PatternImage& bricks = f.images.Get("brick");
  const PatternImage& palette = f.images.Palette();
  // Without a loaded palette picture, codes 54 to 181 fall back to the ordinary bricks.
  const bool custom = s.EdCustomPalette != 0 && !palette.Empty();
  const CellRange v = VisibleCells(f);
  // Limits the visible range to the map, which may be smaller than the grid.
  const int x1 = std::min<int>(v.x1, s.EdMapWidth), y1 = std::min<int>(v.y1, s.EdMapHeight);
  for (int x = v.x0; x < x1; ++x)
    for (int y = v.y0; y < y1; ++y) {
      const int code = s.Cell(x, y);
      // Code 0 draws nothing, so whatever was painted earlier shows through.
      if (code == 0) continue;
      if (custom && code >= kPaletteFirst && code <= kPaletteLast)
        palette.Draw(f.p, code - kPaletteFirst, CellLeft(s, x), CellTop(s, y));
      else bricks.Draw(f.p, code, CellLeft(s, x), CellTop(s, y));
    }
}

// The lines lie just outside the map's cells and run 29 pixels past each corner, so they cross
// there.
void DrawMapBorder(FrameCanvas& f) {
  const EditorState& s = f.s;
  const int left = s.EdScrollX - 1, right = s.EdMapWidth * kCellWidth + s.EdScrollX + 1;
  const int top = s.EdScrollY - 1, bottom = s.EdMapHeight * kCellHeight + s.EdScrollY + 1;
  f.p.setPen(QPen(QColor(255, 0, 0), 1));
  f.p.drawLine(left, s.EdScrollY - 30, left, bottom + 29);
  f.p.drawLine(right, s.EdScrollY - 30, right, bottom + 29);
  f.p.drawLine(s.EdScrollX - 30, top, right + 29, top);
  f.p.drawLine(s.EdScrollX - 30, bottom, right + 29, bottom);
}

// Joins opposite corners of the map; the lines meet at its centre.
void DrawCrosslines(FrameCanvas& f) {
  const EditorState& s = f.s;
  const int x0 = s.EdScrollX, y0 = s.EdScrollY;
  const int x1 = x0 + s.EdMapWidth * kCellWidth, y1 = y0 + s.EdMapHeight * kCellHeight;
  f.p.setPen(QPen(QColor(238, 204, 204), 1));
  f.p.drawLine(x0, y0, x1, y1);
  f.p.drawLine(x1, y0, x0, y1);
}

void DrawSpecialObjects(FrameCanvas& f) {
  const EditorState& s = f.s;
  const PatternImage& tiles = f.images.Get("OBJ");
  const PatternImage& arrows = f.images.Get("doortrigger");
  f.p.setFont(EditorFont());
  for (int slot = 0; slot < kSpecialObjectSlots; ++slot) {
    const TSpecialObject& o = s.EdSpecialObjects[static_cast<size_t>(slot)];
    if (o.active != 1) continue;
    const int type = o.objtype;
    // Pictures in "OBJ" are ordered by type, starting at type 1. Door triggers take their picture
    // from "doortrigger", chosen by orientation.
    if (type != SOBJ_DOORTRIGGER) tiles.Draw(f.p, type - 1, CellLeft(s, o.x), CellTop(s, o.y));
    const Extent e = ObjectExtent(o);
    if (slot == s.EdSelectedObject) {
      QPen frame(QColor(0, 255, 255), 1, Qt::DashDotDotLine);
      f.p.setPen(frame);
      f.p.setBrush(Qt::NoBrush);
      // A one-pixel pen draws the right edge at x + width, so the frame surrounds the extent: one
      // cell of width 32 at x = 0 gets edges at -1 and 32. The object's tiles, drawn afterwards,
      // do not cover it.
      f.p.drawRect(CellLeft(s, o.x) - 1, CellTop(s, o.y) - 1, e.w * kCellWidth + 1, e.h * kCellHeight + 1);
    }
    switch (type) {
      case SOBJ_DOOR:
        TileBlock(f, tiles, 2, o.x, o.y, e.w, e.h);
        break;
      case SOBJ_DOORTRIGGER:
        TileBlock(f, arrows, o.orient, o.x, o.y, e.w, e.h);
        break;
      case SOBJ_TRIGGER:
      case SOBJ_AREA_PUSH:
      case SOBJ_AREA_PAIN:
      case SOBJ_AREA_TRICKARENA_END:
      case SOBJ_AREA_TELEPORT:
        TileBlock(f, tiles, type - 1, o.x, o.y, e.w, e.h);
        break;
      default:
        break;
    }
    const std::string name = ObjectClassName(type);
    f.p.setPen(QColor(255, 255, 0));
    f.p.drawText(QRect(CellLeft(s, o.x), CellTop(s, o.y), 400, 20), Qt::AlignLeft | Qt::AlignTop,
                 QString::fromStdString(name + "|#" + std::to_string(slot)));
    // Links are shown for the selected teleport, or for every teleport when the switch is on. The
    // line uses the label's yellow pen set above.
    const bool link =
        (type == SOBJ_TELEPORT || type == SOBJ_AREA_TELEPORT) && (slot == s.EdSelectedObject || s.ShowAllTeleportLinks);
    if (link) {
      // The target cell is stored in different words for the two teleport types.
      const int gx = type == SOBJ_TELEPORT ? o.Word(6) : o.Word(8);
      const int gy = type == SOBJ_TELEPORT ? o.Word(8) : o.Word(10);
      f.p.drawLine(CellCentre(s, o.x, o.y), CellCentre(s, gx, gy));
    }
  }
}

// With ShowLocations off, just the location being edited gets its marker; the circle, cross and
// name need the switch.
void DrawLocations(FrameCanvas& f) {
  const EditorState& s = f.s;
  const PatternImage& sel = f.images.Get("sel");
  QFont font = EditorFont();
  f.p.setFont(font);
  const QColor aqua(0, 255, 255);
  for (int slot = 1; slot <= kMaxMapLocations; ++slot) {
    const TMapLocation& l = s.EdLocations[static_cast<size_t>(slot)];
    if (l.used == 0) continue;
    const bool edited = slot == s.EdSelectedLocation;
    const int x = CellLeft(s, l.x), y = CellTop(s, l.y);
    if (s.ShowLocations || edited) sel.Draw(f.p, 1, x - 2, y - 2);
    if (!s.ShowLocations) continue;
    f.p.setPen(QPen(aqua, 1, edited ? Qt::SolidLine : Qt::DotLine));
    f.p.setBrush(Qt::NoBrush);
    // A circle of radius 20 about (x + 16, y + 8), the middle of a 32 x 16 cell. The two lines
    // below are the diagonals of its bounding square, and the name is centred on its top edge.
    f.p.drawEllipse(QRect(QPoint(x + 16 - 20, y - 12), QPoint(x + 16 + 20, y + 28)));
    f.p.setPen(QPen(aqua, 1));
    f.p.drawLine(x - 4, y - 12, x + 36, y + 28);
    f.p.drawLine(x - 4, y + 28, x + 36, y - 12);
    f.p.setPen(edited ? QColor(255, 255, 255) : QColor(238, 238, 238));
    f.p.drawText(QRect(x + 17 - 200, y - 12 - 10, 400, 20), Qt::AlignCenter, QString::fromStdString(l.name.Str()));
  }
}

void DrawInfoBar(FrameCanvas& f) {
  const PatternImage& bar = f.images.Get("bar");
  if (bar.Empty()) return;
  // Saved and restored so that the opacity does not carry over to later steps.
  f.p.save();
  f.p.setOpacity(f.s.EdInfoBarAlpha / 255.0);
  f.p.drawImage(QRect(0, 0, 181, 78), bar.texture, QRect(0, 0, bar.pattern_width, bar.pattern_height));
  f.p.restore();
}

void DrawCursor(FrameCanvas& f) {
  f.images.Get("sel").Draw(f.p, 0, CellLeft(f.s, f.s.EdCursorX) - 2, CellTop(f.s, f.s.EdCursorY) - 2);
}

// Both corners are inclusive, hence the + 1: X1 = 3 and X2 = 5 cover three columns. If the second
// corner lies left of or above the first, the fill is empty but both corner marks still appear.
void DrawSelection(FrameCanvas& f) {
  const EditorState& s = f.s;
  const PatternImage& sl = f.images.Get("sl");
  TileBlock(f, sl, 0, s.EdSelX1, s.EdSelY1, s.EdSelX2 - s.EdSelX1 + 1, s.EdSelY2 - s.EdSelY1 + 1);
  sl.Draw(f.p, 2, CellLeft(s, s.EdSelX1), CellTop(s, s.EdSelY1));
  sl.Draw(f.p, 1, CellLeft(s, s.EdSelX2), CellTop(s, s.EdSelY2));
}

void DrawBrushStrip(FrameCanvas& f) {
  const EditorState& s = f.s;
  if (s.EdInfoBarState != 1 || s.EdBrush > kMaxBrush) return;
  const PatternImage& bricks = f.images.Get("brick");
  const PatternImage& palette = f.images.Palette();
  const bool custom = s.EdCustomPalette != 0 && !palette.Empty();
  for (int i = 0; i < 4; ++i) {
    // The strip ends with the current brush: brush 10 shows 7, 8, 9 and 10 at x = 28, 62, 96 and
    // 130. For brush 1 the first two codes are negative and their places stay blank.
    const int code = s.EdBrush - 3 + i;
    if (code < 0) continue;
    const int x = 28 + 34 * i, y = 38;
    if (custom && code >= kPaletteFirst && code <= kPaletteLast) palette.Draw(f.p, code - kPaletteFirst, x, y);
    else bricks.Draw(f.p, code, x, y);
  }
}

void DrawTexts(FrameCanvas& f) {
  const EditorState& s = f.s;
  f.p.setFont(EditorFont());
  f.p.setPen(QColor(255, 255, 255));
  auto text = [&](int x, int y, const std::string& t) {
    f.p.drawText(QRect(x, y, 400, 20), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(t));
  };
  if (s.EdInfoBarState == 1) text(116, 9, std::to_string(s.EdBrush));
  text(5, 80, "GX:" + std::to_string(s.EdScrollX));
  text(5, 92, "GY:" + std::to_string(s.EdScrollY));
  text(5, 110, "BRICKX:" + std::to_string(s.EdCursorX));
  text(5, 122, "BRICKY:" + std::to_string(s.EdCursorY));
  // This is the code of the cell under the cursor; the chosen brush is the number drawn in the
  // info bar.
  text(5, 134, "BRUSH:" + std::to_string(s.Cell(s.EdCursorX, s.EdCursorY)));
}

void DrawZone(FrameCanvas& f) {
  const std::string zone = ZoneText(f.s);
  // An empty zone text leaves the painter untouched.
  if (zone.empty()) return;
  f.p.setFont(EditorFont());
  f.p.setPen(QColor(255, 255, 0));
  f.p.drawText(QRect(5, 146, 600, 20), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(zone));
}

}  // namespace vrl::editor
