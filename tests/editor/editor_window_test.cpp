// The editor's main window under the off-screen Qt platform: the map drawn
// into the view (pixels compared with the editor's own tiles at known
// cells), keys and mouse read by the frame routine, the field buttons, the
// right-button and selection menus, and the close question.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <string>
#include <vector>

#include "common/file_paths.h"
#include "common/map_file.h"
#include "editor/brush.h"
#include "editor/map_io.h"
#include "editor/window/editor_images.h"
#include "editor/window/main_window.h"
#include "game/assets/bitmap_ex.h"
#include "tests/common/test_dir.h"

// The font library keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

using vrl::editor::TForm1;

// The form and tiles_ both load from here, so a drawn tile is compared with the same art it was
// drawn from.
std::string WindowBaseDir() { return std::string(VRL_BINARY_DIR) + "/basevrl"; }

// Tests send keys and mouse events to the view, run frames by hand, and then look at the state and
// at the drawn frame. An event alone often changes nothing yet, since the frame routine is what
// reads held keys and the pointer.
class EditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TForm1>(WindowBaseDir());
    form_->ShowMessage = [this](const QString& m) { messages_.push_back(m.toStdString()); };
    form_->resize(900, 700);
    form_->show();
    QApplication::processEvents();
    std::string error;
    // A fatal failure in SetUp keeps the test body from running, so no test compares pixels with
    // tiles that were not loaded.
    ASSERT_TRUE(tiles_.Load(WindowBaseDir() + "/system/tessarc.d", error)) << error;
  }
  void TearDown() override {
    form_->quit_without_question = true;
    // Destroyed here because the members go in reverse order: messages_, which ShowMessage writes
    // to, would otherwise be gone before form_.
    form_.reset();
  }

  // A 20 x 30 map with walls of `code` around it, saved and opened.
  void OpenRingMap(uint8_t code) {
    vrl::MapData m;
    m.header.width = 20;
    m.header.height = 30;
    // 20 by 30 cells stored row by row, so cell (x, y) is at y * 20 + x. The lines below fill rows
    // 0 and 29, then columns 0 and 19; (19, 10), for example, is index 219.
    m.grid.assign(600, 0);
    for (int x = 0; x < 20; ++x) m.grid[x] = m.grid[29 * 20 + x] = code;
    for (int y = 0; y < 30; ++y) m.grid[y * 20] = m.grid[y * 20 + 19] = code;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(vrl::WriteMapFile(m, bytes));
    path_ = dir_ / "ring.mapa";
    ASSERT_TRUE(vrl::WriteWholeFile(path_, std::string(bytes.begin(), bytes.end())));
    form_->OpenAtStart(path_);
    // The map's diagonals would cross some of the cells looked at.
    form_->State().EdShowCrosslines = 0;
  }

  // Sends one edge only, so a key counts as held until the matching call with false. To act on the
  // frame routine it must be down while Frames runs.
  void Key(int qt_key, bool down) {
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, qt_key, Qt::NoModifier);
    QApplication::sendEvent(form_->View(), &e);
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
    // Qt reports the buttons still held after the event, so a release carries none while a press
    // carries its own button.
    QMouseEvent e(type, QPointF(at), QPointF(form_->View()->mapToGlobal(at)), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(form_->View(), &e);
  }
  // The middle of cell (x, y) in the view.
  QPoint CellPoint(int x, int y) const {
    const auto& s = form_->State();
    // Depends on the scroll position of the moment, so a point has to be worked out again after
    // the view has moved or another map was opened.
    return {s.EdScrollX + x * 32 + 16, s.EdScrollY + y * 16 + 8};
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) form_->DXTimer1Timer();
  }
  // Whether the view shows cell (x, y) as the editor's tile of `code`.
  bool ShowsTile(int x, int y, int code) {
    const auto& s = form_->State();
    const auto& brick = tiles_.Get("brick");
    const QImage& frame = form_->Frame();
    // Inside the cell's edges, where the cursor frame may lie.
    for (int dy = 3; dy < 13; dy += 3)
      for (int dx = 3; dx < 29; dx += 5) {
        // Tiles lie in rows of brick.columns, so the remainder of the code gives the column and
        // the quotient the row. The two loops take 24 points, with dx from 3 to 28 and dy from 3
        // to 12, and one mismatch is enough to fail.
        const QRgb want = brick.texture.pixel((code % brick.columns) * 32 + dx, (code / brick.columns) * 16 + dy);
        if ((frame.pixel(s.EdScrollX + x * 32 + dx, s.EdScrollY + y * 16 + dy) & 0xFFFFFF) != (want & 0xFFFFFF))
          return false;
      }
    return true;
  }
  // Writes the slot directly, without the checks and messages of the panels, so a test can choose
  // any slot and put several objects on one cell.
  void PlaceObject(int slot, uint8_t type, int x, int y) {
    vrl::TSpecialObject& o = form_->State().EdSpecialObjects[static_cast<size_t>(slot)];
    o.active = 1;
    o.objtype = type;
    o.x = static_cast<uint16_t>(x);
    o.y = static_cast<uint16_t>(y);
  }
  void PlaceLocation(int slot, int x, int y) {
    vrl::TMapLocation& l = form_->State().EdLocations[static_cast<size_t>(slot)];
    l.used = 1;
    l.x = static_cast<uint8_t>(x);
    l.y = static_cast<uint8_t>(y);
  }
  // The whole text must match. The null for a missing item is part of the use: tests check with it
  // that something is not offered.
  QAction* Item(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    return nullptr;
  }

  vrltest::TempDir dir_;
  std::string path_;
  std::unique_ptr<TForm1> form_;
  vrl::editor::EditorImages tiles_;
  std::vector<std::string> messages_;
};

TEST_F(EditorWindow, AMapNamedAtStartIsShownAtOnce) {
  OpenRingMap(60);
  EXPECT_EQ(form_->FileName(), path_);
  EXPECT_TRUE(form_->FrameTimerRunning());
  Frames(1);
  // One cell on each side of the ring, and a second one in the top row.
  const struct { int x, y, code; } cells[] = {{10, 0, 60}, {19, 10, 60}, {10, 29, 60}, {0, 20, 60}, {12, 0, 60}};
  for (const auto& c : cells) EXPECT_TRUE(ShowsTile(c.x, c.y, c.code)) << c.x << "," << c.y;
  // An empty cell shows black.
  const auto& s = form_->State();
  EXPECT_EQ(form_->Frame().pixel(s.EdScrollX + 10 * 32 + 5, s.EdScrollY + 20 * 16 + 3) & 0xFFFFFF, 0u);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(EditorWindow, TheMapBorderAndItsCrossLines) {
  OpenRingMap(60);
  auto& s = form_->State();
  // Cells are 32 by 16 pixels, so the map spans 640 by 480 from the scroll position, and the
  // border lies just outside of that.
  const int right = s.EdScrollX + 20 * 32, bottom = s.EdScrollY + 30 * 16;
  const struct {
    bool crosslines;
    int x, y;
    QRgb colour;
  } cases[] = {
      {true, s.EdScrollX - 1, s.EdScrollY + 200, qRgb(255, 0, 0)},  // left border
      {true, right + 1, s.EdScrollY + 200, qRgb(255, 0, 0)},        // right border
      {true, s.EdScrollX + 300, s.EdScrollY - 1, qRgb(255, 0, 0)},  // top border, right of the info bar
      {true, s.EdScrollX - 20, bottom + 1, qRgb(255, 0, 0)},        // beyond the corner
      {true, (s.EdScrollX + right) / 2, (s.EdScrollY + bottom) / 2, qRgb(238, 204, 204)},  // the crossing
      {false, (s.EdScrollX + right) / 2, (s.EdScrollY + bottom) / 2, qRgb(0, 0, 0)},
  };
  for (const auto& c : cases) {
    // Set again for every case, as the last one repeats the point of the crossing without the
    // lines. That point lies in an empty cell, so it has to turn black.
    s.EdShowCrosslines = c.crosslines ? 1 : 0;
    Frames(1);
    EXPECT_EQ(form_->Frame().pixel(c.x, c.y) & 0xFFFFFF, c.colour & 0xFFFFFF) << c.x << "," << c.y;
  }
}

TEST_F(EditorWindow, ARefusedMapAtStartIsToldAndTheEmptyMapStays) {
  path_ = dir_ / "bad.mapa";
  // Long enough to be read as something, but with none of the contents of a map.
  ASSERT_TRUE(vrl::WriteWholeFile(path_, std::string(300, 'x')));
  form_->OpenAtStart(path_);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], path_ + " is not VRL map");
  EXPECT_EQ(form_->State().EdMapName, "test map");
  // Not read, so not named: Save asks instead of writing over it.
  EXPECT_EQ(form_->FileName(), "");
}

TEST_F(EditorWindow, HoldingSpaceWhileTheMouseMovesPaintsAContinuousLine) {
  OpenRingMap(60);
  form_->State().EdBrush = 70;
  // The pointer is put on the first cell before Space goes down, so that the line starts there and
  // not where the mouse was last.
  Mouse(QEvent::MouseMove, CellPoint(3, 12));
  Key(Qt::Key_Space, true);
  for (int x = 3; x <= 14; ++x) {
    Mouse(QEvent::MouseMove, CellPoint(x, 12));
    Frames(1);
  }
  // Space is let go before the move to column 15, and a frame follows. Cell 15 staying empty shows
  // that the release ends the painting.
  Key(Qt::Key_Space, false);
  Mouse(QEvent::MouseMove, CellPoint(15, 12));
  Frames(1);
  for (int x = 1; x < 19; ++x) {
    const int want = x >= 3 && x <= 14 ? 70 : 0;
    EXPECT_EQ(form_->State().Cell(x, 12), want) << x;
    if (want != 0) {
      EXPECT_TRUE(ShowsTile(x, 12, want)) << x;
    }
  }
  // Shift erases.
  Mouse(QEvent::MouseMove, CellPoint(5, 12));
  // The brush is still 70, so the 0 found afterwards comes from Shift and not from painting with
  // an empty brush.
  Key(Qt::Key_Shift, true);
  Frames(1);
  Key(Qt::Key_Shift, false);
  EXPECT_EQ(form_->State().Cell(5, 12), 0);
}

TEST_F(EditorWindow, TheCursorStaysInTheMapAndEscapePutsTheViewBack) {
  OpenRingMap(60);
  // The last pixel of the view. The cursor must be held to 19 and 29, the last column and row of
  // the 20 by 30 map, since cells beyond them do not exist.
  Mouse(QEvent::MouseMove, QPoint(form_->View()->width() - 1, form_->View()->height() - 1));
  Frames(1);
  EXPECT_EQ(form_->State().EdCursorX, 19);
  EXPECT_EQ(form_->State().EdCursorY, 29);
  Key(Qt::Key_Escape, true);
  // The frame has to run while Escape is down; pressed and released between two frames it might
  // not be seen.
  Frames(1);
  Key(Qt::Key_Escape, false);
  EXPECT_EQ(form_->State().EdScrollX, 0);
  EXPECT_EQ(form_->State().EdScrollY, 0);
  Frames(1);
  EXPECT_TRUE(ShowsTile(19, 29, 60));
}

TEST_F(EditorWindow, TheInfoBarFadesUnderThePointerAndComesBack) {
  // A point of the bar's panel with nothing else drawn over it.
  const QPoint panel(90, 70);
  Mouse(QEvent::MouseMove, QPoint(400, 300));
  Frames(1);
  const QRgb shown = form_->Frame().pixel(panel);
  // If the panel were black from the start, finding it dark after the fade would prove nothing.
  ASSERT_NE(shown & 0xFFFFFF, 0u);
  Mouse(QEvent::MouseMove, QPoint(10, 10));
  Frames(84);
  EXPECT_EQ(form_->State().EdInfoBarAlpha, 3);
  const QRgb faded = form_->Frame().pixel(panel);
  // The fade stops at an alpha of 3 and not at 0, so a trace of the panel may remain; the three
  // channels together must stay below 8.
  EXPECT_LT(qRed(faded) + qGreen(faded) + qBlue(faded), 8);
  Mouse(QEvent::MouseMove, QPoint(400, 300));
  Frames(84);
  // Back to 252 of 255: the panel as it was, within a step of rounding.
  const QRgb back = form_->Frame().pixel(panel);
  EXPECT_NEAR(qRed(back), qRed(shown), 3);
  EXPECT_NEAR(qGreen(back), qGreen(shown), 3);
  EXPECT_NEAR(qBlue(back), qBlue(shown), 3);
}

TEST_F(EditorWindow, FieldButtonsMoveTheViewAndStepTheBrush) {
  const struct {
    const char* button;
    // The expected values after one click from scroll (32, 32) and brush 1. W and A add 32 to the
    // scroll, S and D take it away. "-10" ends at 0 and not at -9, as the brush stops at the
    // lowest code.
    int scroll_x, scroll_y, brush;
  } cases[] = {{"W", 32, 64, 1},  {"A", 64, 32, 1},    {"S", 32, 0, 1},   {"D", 0, 32, 1},
               {"+1", 32, 32, 2}, {"+10", 32, 32, 11}, {"-1", 32, 32, 0}, {"-10", 32, 32, 0}};
  for (const auto& c : cases) {
    auto& s = form_->State();
    // Reset for each button, so that no case depends on the one before.
    s.EdScrollX = s.EdScrollY = 32;
    s.EdBrush = 1;
    QPushButton* button = nullptr;
    for (QPushButton* b : form_->findChildren<QPushButton*>())
      if (b->text() == c.button) button = b;
    ASSERT_NE(button, nullptr) << c.button;
    button->click();
    EXPECT_EQ(s.EdScrollX, c.scroll_x) << c.button;
    EXPECT_EQ(s.EdScrollY, c.scroll_y) << c.button;
    EXPECT_EQ(s.EdBrush, c.brush) << c.button;
    EXPECT_EQ(form_->BrushLabel()->text().toStdString(), vrl::editor::ShowBrushName(c.brush)) << c.button;
  }
}

TEST_F(EditorWindow, AHeldBrushKeyStepsTheBrushAndItsLabel) {
  Key(Qt::Key_L, true);
  // After 50 frames the brush is only at 11, so a held key steps it more slowly than once a frame.
  // The five frames after the release must add nothing.
  Frames(50);
  Key(Qt::Key_L, false);
  Frames(5);
  EXPECT_EQ(form_->State().EdBrush, 11);
  EXPECT_EQ(form_->BrushLabel()->text().toStdString(), vrl::editor::ShowBrushName(11));
}

TEST_F(EditorWindow, TheRightButtonMenuOffersWhatTheCursorCellAllows) {
  OpenRingMap(60);
  Frames(1);
  // No mouse move and no frame come before the check, so the press itself has to take the cell
  // under the pointer and fill the menu for it.
  Mouse(QEvent::MouseButtonPress, CellPoint(0, 4), Qt::RightButton);
  QMenu* menu = form_->PopupMenu1();
  EXPECT_TRUE(menu->isVisible());
  ASSERT_NE(Item(menu, "Select Brush: 60"), nullptr);
  EXPECT_NE(Item(menu, "Start selection"), nullptr);
  EXPECT_NE(Item(menu, "Brush replace"), nullptr);
  EXPECT_EQ(Item(menu, "Paste"), nullptr);  // nothing copied yet
  // trigger() runs the action without a click on the menu, which therefore stays open and is
  // hidden by hand.
  Item(menu, "Select Brush: 60")->trigger();
  menu->hide();
  EXPECT_EQ(form_->State().EdBrush, 60);
  EXPECT_EQ(form_->BrushLabel()->text(), "Brush: brick");

  // A selection: start, drag, left button, "Flip X" from the selection menu.
  auto& s = form_->State();
  // A wall unlike its neighbours in the lower left of the area selected below, so that a flip and
  // a paste can be told apart from no change.
  s.Cell(0, 6) = 80;
  Mouse(QEvent::MouseButtonPress, CellPoint(0, 5), Qt::RightButton);
  Item(menu, "Start selection")->trigger();
  menu->hide();
  EXPECT_EQ(s.EdSelecting, 1);
  Mouse(QEvent::MouseMove, CellPoint(2, 6));
  Frames(2);
  Mouse(QEvent::MouseButtonPress, CellPoint(2, 6), Qt::LeftButton);
  // The left press alone does not open the selection menu; the frame after it does.
  Frames(1);
  QMenu* select = form_->doselect_pop();
  ASSERT_TRUE(select->isVisible());
  Item(select, "Copy")->trigger();
  select->hide();
  EXPECT_EQ(s.EdSelecting, 0);
  // Both corners count: columns 0 to 2 make a width of 3, rows 5 and 6 a height of 2.
  EXPECT_EQ(s.EdCopyWidth, 3);
  EXPECT_EQ(s.EdCopyHeight, 2);
  Mouse(QEvent::MouseButtonPress, CellPoint(0, 5), Qt::RightButton);
  Item(menu, "Start selection")->trigger();
  menu->hide();
  Mouse(QEvent::MouseMove, CellPoint(2, 6));
  Frames(2);
  Mouse(QEvent::MouseButtonPress, CellPoint(2, 6), Qt::LeftButton);
  Frames(1);
  Item(select, "Flip X")->trigger();
  select->hide();
  // Row 6 of the selection was 80, 0, 0 and becomes 0, 0, 80.
  EXPECT_EQ(s.Cell(0, 6), 0);
  EXPECT_EQ(s.Cell(2, 6), 80);
  Frames(1);
  EXPECT_TRUE(ShowsTile(2, 6, 80));

  // Now something is copied: "Paste" is offered and writes at the cursor.
  Mouse(QEvent::MouseButtonPress, CellPoint(10, 10), Qt::RightButton);
  ASSERT_NE(Item(menu, "Paste"), nullptr);
  Item(menu, "Paste")->trigger();
  menu->hide();
  // The copy was taken before the flip, so its left column is still 60 over 80, and its top left
  // corner lands on the cursor cell.
  EXPECT_EQ(s.Cell(10, 10), 60);
  EXPECT_EQ(s.Cell(10, 11), 80);
}

TEST_F(EditorWindow, F5MovesWhatIsEditedToTheCursorAndShiftF12FillsAtRandom) {
  OpenRingMap(60);
  auto& s = form_->State();
  PlaceObject(4, vrl::SOBJ_TELEPORT, 0, 0);
  PlaceObject(9, vrl::SOBJ_DOOR, 0, 0);
  s.EdSelectedObject = 4;
  PlaceLocation(2, 0, 0);
  s.EdSelectedLocation = 2;
  Mouse(QEvent::MouseMove, CellPoint(7, 11));
  // The frame brings the cursor to the pointer's cell, and F5 then moves the edited things to that
  // cursor.
  Frames(1);
  Key(Qt::Key_F5, true);
  Key(Qt::Key_F5, false);
  EXPECT_EQ(s.EdSpecialObjects[4].x, 7);
  EXPECT_EQ(s.EdSpecialObjects[4].y, 11);
  EXPECT_EQ(s.EdSpecialObjects[9].x, 0);  // only the edited one
  EXPECT_EQ(s.EdLocations[2].x, 7);
  EXPECT_EQ(s.EdLocations[2].y, 11);

  // F12 alone changes nothing; with Shift held every cell becomes a wall
  // or empty.
  const auto before = s.EdBricks;
  Key(Qt::Key_F12, true);
  Key(Qt::Key_F12, false);
  EXPECT_EQ(s.EdBricks, before);
  Key(Qt::Key_Shift, true);
  Key(Qt::Key_F12, true);
  // Shift has to be down while F12 is handled, so it is pressed first and released last.
  Key(Qt::Key_F12, false);
  Key(Qt::Key_Shift, false);
  int walls = 0;
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 30; ++y) {
      // The ring of 60 is overwritten as well, so the whole map is checked, its edges included.
      ASSERT_TRUE(s.Cell(x, y) == 0 || s.Cell(x, y) == 54) << x << "," << y;
      walls += s.Cell(x, y) == 54;
    }
  EXPECT_GT(walls, 0);
  EXPECT_LT(walls, 600);
}

TEST_F(EditorWindow, ObjectsAndLocationsOnTheCursorCellAreOfferedForEditing) {
  OpenRingMap(60);
  auto& s = form_->State();
  PlaceObject(6, vrl::SOBJ_BUTTON, 4, 9);
  PlaceObject(8, vrl::SOBJ_BUTTON, 4, 9);
  PlaceLocation(5, 4, 9);
  Mouse(QEvent::MouseButtonPress, CellPoint(4, 9), Qt::RightButton);
  QMenu* menu = form_->PopupMenu1();
  ASSERT_NE(Item(menu, "Select object: #6"), nullptr);  // the lowest slot
  ASSERT_NE(Item(menu, "Select location: #5"), nullptr);
  Item(menu, "Select location: #5")->trigger();
  EXPECT_EQ(s.EdSelectedLocation, 5);
  // Choosing the object ends the location edit that was just opened, so the two are never edited
  // together this way.
  Item(menu, "Select object: #6")->trigger();
  EXPECT_EQ(s.EdSelectedObject, 6);
  EXPECT_EQ(s.EdSelectedLocation, 0);
  // A second choice during an edit must be refused with a message and not restart the edit.
  Item(menu, "Select object: #6")->trigger();
  menu->hide();
  EXPECT_EQ(messages_, std::vector<std::string>{"some object already selected"});
  // Neither is offered on another cell.
  Mouse(QEvent::MouseButtonPress, CellPoint(5, 9), Qt::RightButton);
  EXPECT_EQ(Item(menu, "Select object: #6"), nullptr);
  EXPECT_EQ(Item(menu, "Select location: #5"), nullptr);
  menu->hide();
}

TEST_F(EditorWindow, AMapsOwnPaletteDrawsItsWallCodes) {
  // A 64 x 32 picture: eight tiles, each of one colour.
  std::vector<uint32_t> pixels(64 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x)
      pixels[y * 64 + x] = 0xFF000000u | static_cast<uint32_t>((x / 32 + 2 * (y / 16)) * 0x203040);
  vrl::editor::EditorState map;
  map.EdCustomPalette = 1;
  map.EdPaletteData = vrl::EncodeBmp24(pixels, 64, 32);
  // Column 5, rows 5 to 8, gets codes 54 to 57, the four tiles of the picture in order.
  for (int y = 0; y < 4; ++y) map.Cell(5, 5 + y) = static_cast<uint8_t>(54 + y);
  map.Cell(6, 5) = 182;  // beyond the palette's codes: the editor's own tile
  path_ = dir_ / "palette.mapa";
  std::string message;
  // The map goes through a file and back, so the palette has to survive saving and loading before
  // it can be drawn.
  ASSERT_TRUE(vrl::editor::SaveMapFile(map, path_, message)) << message;
  ASSERT_TRUE(form_->OpenMap(path_));
  form_->State().EdShowCrosslines = 0;
  Frames(1);
  const auto& s = form_->State();
  for (int tile = 0; tile < 4; ++tile) {
    const QRgb got = form_->Frame().pixel(s.EdScrollX + 5 * 32 + 10, s.EdScrollY + (5 + tile) * 16 + 6);
    // The first pixel of the tile in the picture: tile 3 is in the second row and second column,
    // so its index is 1024 + 32 = 1056 and its colour 0x6090C0.
    EXPECT_EQ(got & 0xFFFFFF, pixels[(tile / 2) * 16 * 64 + (tile % 2) * 32] & 0xFFFFFF) << tile;
  }
  EXPECT_TRUE(ShowsTile(6, 5, 182));
}

TEST_F(EditorWindow, TheCloseQuestionKeepsTheWindowOnCancel) {
  std::vector<std::string> asked;
  bool answer = false;
  // Captures two locals that are gone by the time TearDown destroys the form, so the question must
  // not be asked then; TearDown sets quit_without_question first.
  form_->AskQuit = [&](const QString& q) {
    asked.push_back(q.toStdString());
    return answer;
  };
  form_->close();
  EXPECT_TRUE(form_->isVisible());
  answer = true;
  form_->close();
  EXPECT_FALSE(form_->isVisible());
  // One question for each close: the cancelled one must neither be skipped nor asked twice.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], vrl::editor::kQuitQuestion);
}

}  // namespace
