/*
 * Builds the editor's main window and runs it from a timer: a tick draws the map view into an
 * image, then hands the collected keys and pointer to the input routine, which works on the shared
 * state_. The view's callbacks and an application-wide key filter mostly just store into mouse_
 * and input_, and the next tick acts on them. Menus, panels and dialogs use the same state_, so
 * what they change appears with the next frame. The brush label and the colours of the images are
 * not redrawn from state_ by themselves: UpdateBrushLabel and ApplyPalette have to follow a
 * change.
 */
#include "editor/window/main_window.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <random>

#include "common/key_codes.h"
#include "editor/brush.h"
#include "editor/locations.h"
#include "editor/map_io.h"
#include "editor/paint_ops.h"
#include "editor/special_objects.h"
#include "editor/window/frame_drawing.h"
#include "editor/window/key_map.h"

namespace vrl::editor {

namespace {

constexpr int kFrameMs = 20;
// The 170 pixels hold the 160-wide column with 5 free on either side: the view ends at w - 170,
// the column runs from w - 165 to w - 5.
constexpr int kRightPanelWidth = 170, kBottomMargin = 60;
constexpr int kColumnWidth = 160, kColumnGap = 5, kLogoHeight = 64;

}  // namespace

// The order of the steps matters: prompts is filled before the panels and the palette dialog are
// built with it, and resizeEvent uses the group, the tabs and the logo without a null test, so
// they must exist before the window is first laid out.
TForm1::TForm1(const std::string& base_dir)
    : view_(new TDXDraw(this)),
      popup_(new QMenu(this)),
      select_pop_(new QMenu(this)),
      brush_replace_(new TForm2_(this)),
      map_properties_(new TForm5(this)),
      map_errors_(new TForm6(this)) {
  setWindowTitle(kEditorCaption);
  setGeometry(0, 0, 640, 480);
  InstallDialogs();
  std::string error;
  if (!images_.Load(base_dir + "/system/tessarc.d", error)) std::fprintf(stderr, "tessarc: %s\n", error.c_str());

  setCentralWidget(new QWidget(this));
  // The view was made as a child of the window because the central widget did not exist yet; here
  // it moves to its final parent.
  view_->setParent(centralWidget());
  view_->setGeometry(0, 0, 640, 413);
  view_->OnMove = [this](QPoint at) { mouse_ = at; };
  view_->OnButton = [this](Qt::MouseButton b, bool down, QPoint at) { OnViewButton(b, down, at); };
  BuildFieldGroup();
  tabs_ = new QTabWidget(centralWidget());
  tabs_->setFocusPolicy(Qt::NoFocus);
  // The lambda looks up ShowMessage at each call, so replacing that member later also redirects
  // the panels' messages.
  prompts = DialogPrompts(this, [this](const QString& text) { ShowMessage(text); });
  objects_ = new ObjectsPanel(tabs_, state_, prompts);
  objects_->setObjectName("objpanel");
  locations_ = new LocationsPanel(tabs_, state_, prompts);
  locations_->setObjectName("locpanel");
  // The two panels never edit side by side: starting in one ends the edit in the other. If the tab
  // really changes, currentChanged also runs PageControl1Change.
  objects_->OnStartEditing = [this] {
    locations_->ResetLocationPanel();
    tabs_->setCurrentWidget(objects_);
  };
  locations_->OnStartEditing = [this] {
    // -1 stands for no selected object, so the button's action runs only when there is an edit to
    // end.
    if (state_.EdSelectedObject != -1) objects_->SpeedButton1Click();
    tabs_->setCurrentWidget(locations_);
  };
  tabs_->addTab(objects_, "OBJ");
  tabs_->addTab(locations_, "LOC");
  // Connected after both addTab calls, because adding the first tab to an empty tab widget already
  // emits currentChanged.
  connect(tabs_, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
  palette_ = new Tpalette(this, state_, prompts);
  // The palette is applied first, so the picture handed back to the dialog already has the new
  // colours.
  palette_->OnPaletteChanged = [this] {
    ApplyPalette();
    return images_.Palette().texture;
  };
  logo_ = new QLabel(centralWidget());
  if (!images_.Get("logo").Empty()) logo_->setPixmap(QPixmap::fromImage(images_.Get("logo").texture));
  BuildMenus();
  UpdateBrushLabel();

  frame_timer_.setTimerType(Qt::PreciseTimer);
  // Only the interval is set here; event() starts the timer once the window is shown or activated.
  frame_timer_.setInterval(kFrameMs);
  connect(&frame_timer_, &QTimer::timeout, this, [this] { DXTimer1Timer(); });
  qApp->installEventFilter(this);
}

// The destructor's body runs before the members are destroyed, so from here on no key event
// reaches eventFilter and the input state it writes to.
TForm1::~TForm1() { qApp->removeEventFilter(this); }

void TForm1::BuildMenus() {
  BuildFileMenu(menuBar()->addMenu("File"));
  BuildScreenMenu(menuBar()->addMenu("Screen"));
  QMenu* configure = menuBar()->addMenu("Configure");
  QAction* properties = configure->addAction("Map properties");
  properties->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  connect(properties, &QAction::triggered, this, [this] { Mapproperities1Click(); });

  QMenu* ops = menuBar()->addMenu("Operations");
  // The map check has a hidden item: it runs when triggered, not from the menu bar.
  QAction* check = ops->addAction("Find map errors");
  check->setVisible(false);
  connect(check, &QAction::triggered, this, [this] { Findmaperrors1Click(); });
  connect(ops->addAction("Brush replace"), &QAction::triggered, this, [this] { BrushReplace(nullptr); });
  connect(ops->addAction("Fill border"), &QAction::triggered, this, [this] { FillBorder(state_); });

  BuildPanelMenus(ops, configure);

  // The tag is both the place in kItems and the SelectOp value, so the texts must stay in the
  // order of that enum: tag 3 shows kItems[2], "Flip X", and runs SelectOp 3.
  for (int tag = 1; tag <= 7; ++tag) {
    static const char* const kItems[] = {"Fill", "Erase", "Flip X", "Flip Y", "Copy", "Cut", "Cancel"};
    if (tag == 7) select_pop_->addSeparator();
    QAction* item = select_pop_->addAction(kItems[tag - 1]);
    connect(item, &QAction::triggered, this, [this, tag] { SelectOpClick(state_, static_cast<SelectOp>(tag)); });
  }
  BuildHelpMenu(menuBar()->addMenu("?"));
}

void TForm1::BuildPanelMenus(QMenu* ops, QMenu* configure) {
  QAction* test_loc = ops->addAction("Test Locations");
  test_loc->setObjectName("TestLocations1");
  test_loc->setCheckable(true);
  test_loc->setChecked(state_.TestLocations);
  connect(test_loc, &QAction::toggled, this, [this](bool on) { state_.TestLocations = on; });
  QAction* palette = configure->addAction("Brick palette");
  palette->setObjectName("Brickpalette1");
  connect(palette, &QAction::triggered, this, [this] {
    // The dialog object is kept between uses while the state may have changed since, so its
    // contents are renewed before each showing.
    palette_->Refresh();
    palette_->exec();
  });
}

void TForm1::PageControl1Change() {
  locations_->ResetLocationPanel();
  objects_->Finish();
}

void TForm1::BuildFieldGroup() {
  auto* group = new QGroupBox("Field position", centralWidget());
  group->setObjectName("fieldgroup");
  field_group_ = group;
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(3);
  // The tag alone tells SpeedButton5Click what to do: 1 to 4 scroll, 5 to 8 go to BrushButton.
  // Tags do not follow the order on screen: "-10" is 7 and stands left of "-1", which is 5.
  auto button = [this, group](const char* text, int tag) {
    auto* b = new QPushButton(text, group);
    b->setFocusPolicy(Qt::NoFocus);
    b->setObjectName(QString("field%1").arg(tag));
    connect(b, &QPushButton::clicked, this, [this, tag] { SpeedButton5Click(tag); });
    return b;
  };
  auto row = [layout](std::initializer_list<QWidget*> widgets) {
    auto* line = new QHBoxLayout;
    line->setSpacing(3);
    for (QWidget* w : widgets) line->addWidget(w);
    layout->addLayout(line);
  };
  row({button("W", 1)});
  row({button("A", 2), button("S", 3), button("D", 4)});
  row({button("-10", 7), button("-1", 5), button("+1", 6), button("+10", 8)});
  // The longest brush names take two lines: both are kept free, so the
  // panels below do not move as the brush changes.
  brush_label_ = new QLabel(group);
  brush_label_->setWordWrap(true);
  brush_label_->setMinimumHeight(2 * brush_label_->fontMetrics().lineSpacing());
  layout->addWidget(brush_label_);
  auto* help = new QVBoxLayout;
  help->setSpacing(0);
  for (const char* line :
       {"Brick management:", "SHIFT - erase brick", "SPACE - place brick", "Right Mouse btn - menu"}) {
    auto* label = new QLabel(line, group);
    label->setWordWrap(true);
    help->addWidget(label);
  }
  layout->addLayout(help);
}

// The scroll offsets grow for W and A and shrink for S and D: from (0, 0), one W and one D give
// EdScrollX = -32 and EdScrollY = 32.
void TForm1::SpeedButton5Click(int tag) {
  switch (tag) {
    case 1:
      state_.EdScrollY += 32;
      break;
    case 2:
      state_.EdScrollX += 32;
      break;
    case 3:
      state_.EdScrollY -= 32;
      break;
    case 4:
      state_.EdScrollX -= 32;
      break;
    default:
      BrushButton(state_, tag);
      break;
  }
  UpdateBrushLabel();
}

// The label does not follow the state by itself, so code that sets EdBrush has to call this; the
// frame routine does so when the input has changed the brush.
void TForm1::UpdateBrushLabel() { brush_label_->setText(QString::fromStdString(ShowBrushName(state_.EdBrush))); }

// Example: with a central widget 500 high, a group 200 high and tabs needing at least 150,
// tabs_top is 205 and logo_top 425; the 215 pixels between them suffice and the logo shows. At a
// height of 400 logo_top is 325, only 115 remain, so the logo is hidden and the tabs reach down to
// 395.
void TForm1::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  const int w = centralWidget()->width(), h = centralWidget()->height();
  view_->setGeometry(0, 0, std::max(1, w - kRightPanelWidth), std::max(1, h - kBottomMargin));
  // The right-hand column: the group as high as its contents, the tabs
  // under it down to the logo; when the window is too low to hold the logo
  // under the tabs' least height, the tabs take its place.
  const int x = w - 165;
  // The word-wrapped labels make the height depend on the width. heightForWidth gives -1 when a
  // widget has no such dependence, and the size hint is used then.
  const int group_height = field_group_->heightForWidth(kColumnWidth);
  field_group_->setGeometry(x, 0, kColumnWidth, group_height > 0 ? group_height : field_group_->sizeHint().height());
  // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the first row below
  // it.
  const int tabs_top = field_group_->geometry().bottom() + 1 + kColumnGap;
  const int tabs_least = tabs_->minimumSizeHint().height();
  const int logo_top = h - kLogoHeight - 11;
  const bool logo_fits = logo_top - kColumnGap - tabs_top >= tabs_least;
  const int tabs_bottom = logo_fits ? logo_top - kColumnGap : h - kColumnGap;
  tabs_->setGeometry(x, tabs_top, kColumnWidth, std::max(tabs_least, tabs_bottom - tabs_top));
  logo_->setGeometry(w - 135, logo_top, 128, kLogoHeight);
  logo_->setVisible(logo_fits);
}

bool TForm1::event(QEvent* e) {
  // The frame timer runs while the window is active and its view shown; a
  // deactivated editor neither draws nor reads input.
  if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) {
    frame_timer_.start();
  } else if (e->type() == QEvent::WindowUnblocked) {
    // A modal dialog of the editor has closed: the window takes the
    // activation back (and with it its frames), as a window manager gives
    // it back to a dialog's parent; without one nothing else would.
    activateWindow();
  } else if (e->type() == QEvent::WindowDeactivate) {
    // An open menu can also deactivate the window; the frames then go on, so the map stays live
    // behind the menu.
    if (QApplication::activePopupWidget() == nullptr) {
      frame_timer_.stop();
      // A key released while another window is active is not reported here, so without this it
      // would still count as held when the editor comes back.
      input_.keys.fill(false);
    }
  }
  return QMainWindow::event(e);
}

void TForm1::closeEvent(QCloseEvent* e) {
  if (!quit_without_question && !AskQuit(kQuitQuestion)) {
    e->ignore();
    return;
  }
  // Closing only hides the window, so the timer is stopped explicitly.
  frame_timer_.stop();
  e->accept();
}

// Sees the application's key events before their targets do. Keys for other windows, for an open
// menu or for an input field pass on untouched; the rest are recorded in input_.keys and
// swallowed.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::KeyPress, release = event->type() == QEvent::KeyRelease;
  if (!press && !release) return QMainWindow::eventFilter(watched, event);
  // Qt delivers a key first to the native window object, which is no QWidget, and then to the
  // focused widget. The cast drops the first pass, so a key is handled once.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != this || QApplication::activePopupWidget() != nullptr)
    return QMainWindow::eventFilter(watched, event);
  // Keys typed into a field of the panels are the field's.
  if (qobject_cast<QLineEdit*>(widget) != nullptr || qobject_cast<QAbstractSpinBox*>(widget) != nullptr ||
      qobject_cast<QAbstractItemView*>(widget) != nullptr)
    return QMainWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const int code = KeyCodeOfQtKey(key->key(), (key->modifiers() & Qt::KeypadModifier) != 0);
  if (code == 0 || (key->modifiers() & Qt::ControlModifier)) return false;  // menu shortcuts pass
  // A key held down repeats as pairs of release and press. Skipping them keeps the key steadily
  // held and lets FormKeyUp run once, at the real release.
  if (!key->isAutoRepeat()) {
    input_.keys[static_cast<size_t>(code)] = press;
    if (release) FormKeyUp(code);
  }
  return true;  // the view reads its keys itself; Tab and Space move no focus
}

// Handles commands that act once when the key is let go, unlike the held keys the frame reads.
// Shift+F12 needs Shift still down as F12 comes up; F5 moves the selected location and the
// selected object to the cursor cell, both if both are selected.
void TForm1::FormKeyUp(int code) {
  if (code == FunctionKey(12) && input_.Held(kKeyShift)) {
    RandomFill(state_, std::random_device{}());
  } else if (code == FunctionKey(5)) {
    EditorState& s = state_;
    if (TMapLocation* l = UsedLocation(s, s.EdSelectedLocation)) {
      l->x = static_cast<uint8_t>(s.EdCursorX);
      l->y = static_cast<uint8_t>(s.EdCursorY);
    }
    if (TSpecialObject* o = UsedObject(s, s.EdSelectedObject)) {
      o->x = static_cast<uint16_t>(s.EdCursorX);
      o->y = static_cast<uint16_t>(s.EdCursorY);
    }
    // The panels show the coordinates too, so they are reloaded after the move.
    objects_->Refresh();
    locations_->Refresh();
  }
}

void TForm1::OnViewButton(Qt::MouseButton button, bool down, QPoint at) {
  const int code = button == Qt::LeftButton     ? kKeyMouse1
                   : button == Qt::RightButton  ? kKeyMouse2
                   : button == Qt::MiddleButton ? kKeyMouse3
                                                : 0;
  if (code == 0) return;
  // Mouse buttons share the array with the keyboard, so the frame's input routine reads both in
  // the same way.
  input_.keys[static_cast<size_t>(code)] = down;
  // The right button ends a selection being drawn (the frame reads it);
  // otherwise it opens the menu.
  if (down && button == Qt::RightButton && state_.EdSelecting == 0) {
    // The menu is built from the cell in EdCursorX and EdCursorY, so the cursor is first brought
    // to the clicked point.
    UpdateCursor(state_, at.x(), at.y());
    PopupMenu1Popup(view_->mapToGlobal(at));
  }
}

// An opened menu takes the mouse, and the view may not get the button's release. Without this the
// frames would see the button as still held.
void TForm1::ClearHeldMouse() {
  for (int code : {kKeyMouse1, kKeyMouse2, kKeyMouse3}) input_.keys[static_cast<size_t>(code)] = false;
}

// Rebuilds the menu for the cell under the cursor. The brush, object and location numbers are
// captured by value, since frames go on while the menu is open and the cursor may move before an
// item is chosen.
void TForm1::PopupMenu1Popup(QPoint global) {
  EditorState& s = state_;
  popup_->clear();
  const int code = s.Cell(s.EdCursorX, s.EdCursorY);
  connect(popup_->addAction(QString("Select Brush: %1").arg(code)), &QAction::triggered, this, [this, code] {
    state_.EdBrush = code;
    UpdateBrushLabel();
  });
  // Objects count from 0 and a negative result means none, while locations below count from 1 and
  // 0 means none; hence the two different tests.
  if (const int obj = ObjectOnCell(s, s.EdCursorX, s.EdCursorY); obj >= 0)
    connect(popup_->addAction(QString("Select object: #%1").arg(obj)), &QAction::triggered, this, [this, obj] {
      if (state_.EdSelectedObject != -1) {
        ShowMessage("some object already selected");
        return;
      }
      objects_->ShowObjectProperties(obj);
    });
  if (const int loc = LocationOnCell(s, s.EdCursorX, s.EdCursorY); loc > 0)
    connect(popup_->addAction(QString("Select location: #%1").arg(loc)), &QAction::triggered, this,
            [this, loc] { locations_->ShowLocationProperties(loc); });
  connect(popup_->addAction("Start selection"), &QAction::triggered, this, [this] { StartSelection(state_); });
  connect(popup_->addAction("Brush replace"), &QAction::triggered, this, [this, code] { BrushReplace(&code); });
  if (!s.CopyBufferEmpty()) connect(popup_->addAction("Paste"), &QAction::triggered, this, [this] { Paste(state_); });
  ClearHeldMouse();
  popup_->popup(global);
}

void TForm1::OpenSelectionMenu() {
  if (select_pop_->isVisible()) return;
  ClearHeldMouse();
  select_pop_->popup(view_->mapToGlobal(mouse_));
}

// A null preset means that no brush is suggested, as from the Operations menu; the view's menu
// passes the brush of the clicked cell.
void TForm1::BrushReplace(const int* preset) {
  int from = 0, to = 0;
  if (!brush_replace_->Ask(preset, from, to)) return;
  // The qualified name is needed: inside the class the plain name finds this method instead of the
  // namespace's function.
  vrl::editor::BrushReplace(state_, from, to);
  UpdateBrushLabel();
}

// Carries the palette settings from state_ over to the images. An empty list is passed when no
// custom palette is set, even if EdPaletteData still holds one.
void TForm1::ApplyPalette() {
  images_.SetPalette(state_.EdCustomPalette != 0 ? state_.EdPaletteData : std::vector<uint8_t>{},
                     state_.EdTransparent != 0, state_.EdTransColor);
}

void TForm1::OpenAtStart(const std::string& path) {
  std::error_code ec;
  // With the error code overload a path that cannot be examined gives false instead of an
  // exception; a missing file or a directory is passed over without a message.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;
  // The name is taken only with the map: a refused file was not read, so
  // Save asks for a name instead of writing over it.
  OpenMap(path);
}

bool TForm1::OpenMap(const std::string& path) {
  std::string message;
  if (!OpenMapFile(state_, path, message)) {
    ShowMessage(QString::fromStdString(message));
    return false;
  }
  file_name_ = path;
  // Clears what an earlier conversion may have set: the name now belongs to the file just read, so
  // Save need not ask for it.
  save_asks_name_ = false;
  ApplyPalette();
  return true;
}

// The drawing order is the layering: water illusions lie under the bricks, special objects and
// locations over them. Input runs after the map is drawn, so a brick it changes is seen one frame
// later, 20 ms on.
void TForm1::DXTimer1Timer() {
  QImage& buffer = view_->Buffer();
  QPainter p(&buffer);
  FrameCanvas f{p, state_, images_, buffer.width(), buffer.height()};
  p.fillRect(buffer.rect(), Qt::black);
  if (state_.EdShowSpecialObjects != 0) DrawWaterIllusions(f);
  DrawBricks(f);
  DrawMapBorder(f);
  if (state_.EdShowCrosslines != 0) DrawCrosslines(f);
  if (state_.EdShowSpecialObjects != 0) DrawSpecialObjects(f);
  DrawLocations(f);
  UpdateInfoBar(state_, mouse_.x(), mouse_.y());
  DrawInfoBar(f);

  input_.mouse_x = mouse_.x();
  input_.mouse_y = mouse_.y();
  // The movement since the previous frame, not since the last mouse event: from (100, 80) to (108,
  // 77) gives 8 and -3.
  input_.mouse_dx = mouse_.x() - last_mouse_.x();
  input_.mouse_dy = mouse_.y() - last_mouse_.y();
  last_mouse_ = mouse_;
  const int brush = state_.EdBrush;
  // The input routine calls back at the moments when the cursor and the selection are to be drawn,
  // so both land in this frame, above the map.
  const SelectionEvent selection = RunFrameInput(state_, input_, [&](FrameMark m) {
    if (m == FrameMark::kCursor) DrawCursor(f);
    else DrawSelection(f);
  });
  if (state_.EdBrush != brush) UpdateBrushLabel();
  DrawBrushStrip(f);
  DrawTexts(f);
  if (state_.TestLocations) DrawZone(f);
  // The painter must let go of the buffer before the view paints from it; update() only schedules
  // that repaint. The menu opens last, when drawing is over.
  p.end();
  view_->update();
  if (selection == SelectionEvent::kMenu) OpenSelectionMenu();
}

}  // namespace vrl::editor
