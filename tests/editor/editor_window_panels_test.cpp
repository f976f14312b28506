// The object and location tabs and the brick palette dialog of the editor
// window under the off-screen Qt platform: the panels driven through their
// buttons with the mapper's answers given in place of the dialogs, and the
// dialogs themselves driven by keys and clicks.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "common/file_paths.h"
#include "editor/custom_palette.h"
#include "editor/editor_state.h"
#include "editor/special_objects.h"
#include "editor/window/main_window.h"
#include "editor/window/new_object_dialog.h"
#include "editor/window/row_pick_dialog.h"
#include "game/assets/bitmap_ex.h"
#include "tests/common/test_dir.h"

namespace {

using vrl::editor::TForm1;

// SetUp swaps each prompt of the form for a lambda that reads the members below. A test sets the
// answer first, clicks second, and then checks what was recorded in messages_, questions_ and
// boxes_.
class EditorPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TForm1>(std::string(VRL_BINARY_DIR) + "/basevrl");
    form_->ShowMessage = [this](const QString& m) { messages_.push_back(m.toStdString()); };
    auto& p = form_->prompts;
    p.question = [this](const QString& q) {
      questions_.push_back(q.toStdString());
      return yes_;
    };
    // Each box that opens takes the front of typed_, so a test lists its answers in the order of
    // its edits. With the queue empty the box counts as cancelled. The box is recorded in both
    // cases.
    p.input = [this](const QString& title, const QString& prompt, const QString& start) -> std::optional<QString> {
      boxes_.push_back({title.toStdString(), prompt.toStdString(), start.toStdString()});
      if (typed_.empty()) return std::nullopt;
      const std::string text = typed_.front();
      typed_.erase(typed_.begin());
      return QString::fromStdString(text);
    };
    p.new_object_type = [this] { return new_type_; };
    // Objects and locations share pick_, so a test has to set it again before it turns from one
    // kind to the other. The value is a slot, not a row of a list.
    p.select_object = [this](const vrl::editor::EditorState&) { return pick_; };
    p.select_location = [this](const vrl::editor::EditorState&) { return pick_; };
    p.open_bmp = [this](const QString&) { return QString::fromStdString(file_); };
    p.save_bmp = [this](const QString&) { return QString::fromStdString(file_); };
    p.color = [this](const QColor&) -> std::optional<QColor> { return color_; };
    form_->resize(900, 700);
    form_->show();
    QApplication::processEvents();
    // The cross lines would run over cells whose pixels are compared, and some of those are
    // expected to be plain black.
    form_->State().EdShowCrosslines = 0;
  }
  // The form has to go here and not with the members: they are destroyed in reverse order, so
  // messages_ and the answers, which its lambdas reach through this, would be gone before form_.
  void TearDown() override {
    form_->quit_without_question = true;
    form_.reset();
  }

  // Qt ignores click() on a disabled button, so without the enabled check a wrong button state
  // would show up only later, as a missing effect. A failed ASSERT leaves this helper but not the
  // test that called it.
  void Click(vrl::editor::PropertyPanel* panel, const char* name) {
    QPushButton* b = panel->Button(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    b->click();
  }
  // Reads one column from top to bottom, so that a single comparison with a vector checks the
  // texts, their order and the number of rows.
  std::vector<std::string> Rows(vrl::editor::PropertyPanel* panel, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < panel->List()->topLevelItemCount(); ++i)
      out.push_back(panel->List()->topLevelItem(i)->text(column).toStdString());
    return out;
  }
  // Clicks row `row` and double-clicks it as the mapper does.
  void EditRow(vrl::editor::PropertyPanel* panel, int row) {
    QTreeWidgetItem* item = panel->List()->topLevelItem(row);
    ASSERT_NE(item, nullptr) << row;
    panel->List()->setCurrentItem(item);
    // The signal is emitted by hand because whether a double click activates an item depends on
    // the platform and style. The edit box is answered from typed_ within this call, so typed_
    // must be filled before.
    emit panel->List()->itemActivated(item, 0);
  }
  QAction* MenuItem(const char* name) { return form_->findChild<QAction*>(name); }
  // Calls the timer's routine directly, so a test gets an exact number of frames whatever the
  // clock does. Changes to the state show in Frame() only after at least one of these.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) form_->DXTimer1Timer();
  }
  // The mask drops the alpha byte, so results compare with plain 0xRRGGBB numbers: opaque yellow
  // 0xFFFFFF00 becomes 0xFFFF00.
  QRgb Pixel(int x, int y) { return form_->Frame().pixel(x, y) & 0xFFFFFF; }

  struct Box {
    std::string title, prompt, start;
  };
  // Declared first and so destroyed last, after everything that may still use a file in it.
  vrltest::TempDir dir_;
  std::unique_ptr<TForm1> form_;
  std::vector<std::string> messages_, questions_, typed_;
  std::vector<Box> boxes_;
  bool yes_ = true;
  // The defaults stand for dialogs closed without a choice: type 0 is none of the types, which
  // start at 1, and -1 is no slot.
  int new_type_ = 0, pick_ = -1;
  std::string file_;
  std::optional<QColor> color_;
};

// Nothing is deleted inside the loop, so each new object takes the next slot: type 1 goes to slot
// 0, type 2 to slot 1, and so on. The part after the loop relies on all those slots still being in
// use.
TEST_F(EditorPanels, EveryObjectTypeIsCreatedSelectedEditedAndDeleted) {
  auto& s = form_->State();
  auto* panel = form_->Objects();
  for (int type = 1; type <= vrl::editor::kObjectTypeCount; ++type) {
    SCOPED_TRACE(type);
    messages_.clear();
    new_type_ = type;
    Click(panel, "newobj");
    const int slot = type - 1;
    ASSERT_EQ(messages_.size(), 1u);
    // Comparing the last two characters works because the slots here have one digit: for type 10
    // the message ends in "#9". The ASSERT before it makes sure there is a message to cut.
    EXPECT_EQ(messages_[0].substr(messages_[0].size() - 2), "#" + std::to_string(slot));
    EXPECT_EQ(s.EdSpecialObjects[static_cast<size_t>(slot)].objtype, type);
    // Creating an object does not start an edit; that takes a separate selection, made next
    // through the picker.
    EXPECT_EQ(s.EdSelectedObject, -1);

    pick_ = slot;
    Click(panel, "selobj");
    EXPECT_EQ(s.EdSelectedObject, slot);
    EXPECT_EQ(form_->PageControl1()->currentWidget(), panel);
    EXPECT_EQ(panel->NameLabel()->text().toStdString(), vrl::editor::ObjectHeading(type, slot));
    // The expected rows come from the same property table the editor offers for this type, so a
    // property added there needs no change here. Values are read back from the slot itself, not
    // from what was typed.
    const auto props = vrl::editor::ObjectProperties(type);
    std::vector<std::string> names, values;
    for (const auto& p : props) {
      names.push_back(p.name);
      values.push_back(std::to_string(vrl::editor::PropertyValue(s.EdSpecialObjects[static_cast<size_t>(slot)], p)));
    }
    EXPECT_EQ(Rows(panel, 0), names);
    EXPECT_EQ(Rows(panel, 1), values);
    // Only one object is edited at a time: newobj and selobj stay disabled until the edit ends
    // through applyobj or delobj.
    EXPECT_FALSE(panel->Button("newobj")->isEnabled());
    EXPECT_FALSE(panel->Button("selobj")->isEnabled());
    EXPECT_TRUE(panel->Button("delobj")->isEnabled());
    EXPECT_TRUE(panel->List()->isEnabled());

    // The last row takes a value typed with a leading zero and shows it as
    // typed; the first refuses letters.
    const int last = static_cast<int>(props.size()) - 1;
    // One above the lower bound, so the stored number differs from the smallest allowed one. With
    // a lower bound of 0, "01" is typed, 1 is stored and the row still reads "01".
    const int wanted = props.back().lo + 1;
    messages_.clear();
    typed_ = {"0" + std::to_string(wanted)};
    EditRow(panel, last);
    EXPECT_EQ(panel->PropertyLabel()->text().toStdString(), props.back().name);
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.back().title, std::string("edit object property \"") + props.back().name + "\"");
    EXPECT_EQ(boxes_.back().prompt, vrl::editor::PropertyPrompt(s, props.back()));
    EXPECT_EQ(vrl::editor::PropertyValue(s.EdSpecialObjects[static_cast<size_t>(slot)], props.back()), wanted);
    EXPECT_EQ(Rows(panel, 1).back(), "0" + std::to_string(wanted));
    typed_ = {"abc"};
    // The refused text must leave the slot alone: x is still the 0 it was created with.
    EditRow(panel, 0);
    EXPECT_EQ(messages_.back(), "invalid value \"abc\"");
    EXPECT_EQ(s.EdSpecialObjects[static_cast<size_t>(slot)].x, 0);

    Click(panel, "applyobj");
    EXPECT_EQ(s.EdSelectedObject, -1);
    EXPECT_EQ(panel->List()->topLevelItemCount(), 0);
    EXPECT_EQ(panel->NameLabel()->text(), "not selected");
    EXPECT_TRUE(panel->Button("newobj")->isEnabled());
  }

  // Deleting asks, and No keeps the object.
  pick_ = 4;
  Click(panel, "selobj");
  yes_ = false;
  // Answering No must also leave the object selected. The second delobj below goes through Click,
  // which fails if the button has been disabled in the meantime.
  Click(panel, "delobj");
  EXPECT_EQ(questions_.back(), "delete object #4 ?");
  EXPECT_EQ(s.EdSpecialObjects[4].active, 1);
  yes_ = true;
  Click(panel, "delobj");
  EXPECT_EQ(s.EdSpecialObjects[4].active, 0);
  EXPECT_EQ(s.EdSelectedObject, -1);
  EXPECT_TRUE(panel->Button("newobj")->isEnabled());
  new_type_ = vrl::SOBJ_DOOR;
  // Slots 0 to 3 and 5 to 9 are still taken, so the new door lands in the slot just freed, and the
  // message names #4 instead of #10.
  Click(panel, "newobj");
  EXPECT_EQ(messages_.back(), "door created at x0y0. with #4");

  // A cancelled picker edits nothing.
  pick_ = -1;
  Click(panel, "selobj");
  EXPECT_EQ(s.EdSelectedObject, -1);
  EXPECT_FALSE(panel->Button("delobj")->isEnabled());
}

TEST_F(EditorPanels, NewObjRefusesWhileEditingAndAtTheFilesLimit) {
  auto& s = form_->State();
  auto* panel = form_->Objects();
  new_type_ = vrl::SOBJ_BUTTON;
  Click(panel, "newobj");
  // Opens the edit from code, without the picker, so pick_ plays no part here.
  panel->ShowObjectProperties(0);
  messages_.clear();
  // Called directly because newobj is disabled during an edit and Click would stop at that. The
  // routine has to refuse by itself as well.
  panel->SpeedButton4Click();
  EXPECT_EQ(messages_, std::vector<std::string>{"finish editing current object"});
  EXPECT_EQ(vrl::editor::UsedObjectCount(s), 1);
  Click(panel, "applyobj");
  // Together with slot 0 from the first click this puts kMaxFileObjects objects in use. The
  // refusal then comes from the limit of the file and not from a full array: slot 255 exists and
  // is checked to be still free.
  for (int slot = 1; slot < vrl::kMaxFileObjects; ++slot) s.EdSpecialObjects[static_cast<size_t>(slot)].active = 1;
  messages_.clear();
  new_type_ = 0;  // the type dialog must not even open
  Click(panel, "newobj");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("at most 255"), std::string::npos) << messages_[0];
  EXPECT_EQ(s.EdSpecialObjects[255].active, 0);
  // Apply and Delete with nothing edited (reached from the code: the
  // buttons are disabled then).
  messages_.clear();
  panel->SpeedButton1Click();
  panel->SpeedButton2Click();
  EXPECT_EQ(messages_, (std::vector<std::string>{"no special object selected.", "no special object selected."}));
}

TEST_F(EditorPanels, TheTypeDialogMovesWithDigitKeysAndTheSelectDialogListsEveryObject) {
  const struct {
    int key;
    int type;
  } keys[] = {{Qt::Key_1, 1}, {Qt::Key_3, 3}, {Qt::Key_9, 9}, {Qt::Key_0, 10}};
  for (const auto& k : keys) {
    vrl::editor::TForm3 dialog(form_.get());
    // Ask() blocks in an event loop of its own, so the keys have to be queued before it is called;
    // the timer then fires inside that loop. Capturing by reference works because Ask() returns
    // before k and dialog go out of scope.
    QTimer::singleShot(0, &dialog, [&] {
      for (int key : {k.key, static_cast<int>(Qt::Key_Return)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &press);
      }
      if (dialog.isVisible()) dialog.reject();  // Enter did not close it: the check below fails
    });
    EXPECT_EQ(dialog.Ask(), k.type) << k.type;
    EXPECT_EQ(dialog.Choice(k.type)->text().toStdString(), vrl::editor::ObjectChoiceName(k.type));
  }

  auto& s = form_->State();
  for (int type = 1; type <= vrl::editor::kObjectTypeCount; ++type) vrl::editor::CreateObject(s, type);
  // A gap in the slots makes row and slot differ from here on: rows 0 to 2 are slots 0 to 2, while
  // row 3 is slot 4 and row 6 is slot 7.
  s.EdSpecialObjects[3].active = 0;
  // Two different coordinates, so that swapped columns would be noticed.
  s.EdSpecialObjects[7].x = 12;
  s.EdSpecialObjects[7].y = 13;
  // The dialogs the mapper really sees, in place of the fixture's answers. Messages are dropped,
  // since none is checked here.
  const auto real = vrl::editor::DialogPrompts(form_.get(), [](const QString&) {});
  std::vector<std::vector<std::string>> listed;
  QTimer::singleShot(0, form_.get(), [&] {
    vrl::editor::RowPickDialog* dialog = nullptr;
    // select_object builds its dialog internally and hands back only a number, so the dialog has
    // to be looked up among the open windows while the call is still waiting.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = dynamic_cast<vrl::editor::RowPickDialog*>(w); d != nullptr && d->isVisible()) dialog = d;
    ASSERT_NE(dialog, nullptr);
    QTreeWidget* list = dialog->List();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      std::vector<std::string> cells;
      for (int c = 0; c < 4; ++c) cells.push_back(list->topLevelItem(i)->text(c).toStdString());
      listed.push_back(cells);
    }
    list->setCurrentItem(list->topLevelItem(6));
    emit list->itemDoubleClicked(list->topLevelItem(6), 0);
  });
  // The answer is the slot, 7, and not the clicked row, 6. listed is filled during this call, so
  // it can be compared only afterwards.
  EXPECT_EQ(real.select_object(s), 7);
  const std::vector<std::vector<std::string>> expected = {
      {"teleport", "0", "0", "0"},        {"button", "1", "0", "0"},      {"door", "2", "0", "0"},
      {"area_push", "4", "0", "0"},       {"area_pain", "5", "0", "0"},   {"area_ta_end", "6", "0", "0"},
      {"area_teleport", "7", "12", "13"}, {"doortrigger", "8", "0", "0"}, {"area_waterillusion", "9", "0", "0"}};
  EXPECT_EQ(listed, expected);
}

// The object and location dialogs driven by keys alone: the row under the
// list's focus is the one Enter takes, also when Home or End leaves the
// focus where it was (a list of one row) or no key moved it at all.
TEST_F(EditorPanels, TheSelectDialogsTakeTheFocusedRowOnEnter) {
  const auto real = vrl::editor::DialogPrompts(form_.get(), [](const QString&) {});
  const struct {
    const char* what;
    std::vector<int> object_slots;  // empty: one location, in slot 2
    std::vector<int> keys;
    int picked;
  } cases[] = {
      {"one object, Home", {3}, {Qt::Key_Home, Qt::Key_Return}, 3},
      {"one object, End", {3}, {Qt::Key_End, Qt::Key_Return}, 3},
      {"one object, Enter alone", {3}, {Qt::Key_Return}, 3},
      {"one object, Esc", {3}, {Qt::Key_Home, Qt::Key_Escape}, -1},
      {"three objects, End", {3, 5, 9}, {Qt::Key_End, Qt::Key_Return}, 9},
      {"three objects, Down", {3, 5, 9}, {Qt::Key_Down, Qt::Key_Return}, 5},
      {"three objects, End then Home", {3, 5, 9}, {Qt::Key_End, Qt::Key_Home, Qt::Key_Enter}, 3},
      {"one location, Home", {}, {Qt::Key_Home, Qt::Key_Return}, 2},
      {"one location, Enter alone", {}, {Qt::Key_Return}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh state for each case, so that objects and locations of the case before do not appear
    // in the list.
    vrl::editor::EditorState s;
    // The slots leave gaps so that a row number cannot pass for a slot: End in the list of 3, 5
    // and 9 reaches row 2, which must give 9, and Down reaches row 1, which must give 5.
    for (int slot : c.object_slots) {
      s.EdSpecialObjects[static_cast<size_t>(slot)].active = 1;
      s.EdSpecialObjects[static_cast<size_t>(slot)].objtype = vrl::SOBJ_DOOR;
    }
    if (c.object_slots.empty()) s.EdLocations[2].used = 1;
    bool left_open = false;
    QTimer::singleShot(0, form_.get(), [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      for (int key : c.keys)
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
          // sendEvent does not route keys by focus as the window system would, so the focused
          // widget is looked up again for each event; a key before it may have moved the focus.
          QWidget* target = dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog;
          QKeyEvent event(type, key, Qt::NoModifier);
          QApplication::sendEvent(target, &event);
        }
      // Noted before reject(), which closes the dialog either way. Without reject() a dialog that
      // ignored Enter would keep the call below waiting for ever.
      left_open = dialog->isVisible();
      if (left_open) dialog->reject();
    });
    const int picked = c.object_slots.empty() ? real.select_location(s) : real.select_object(s);
    EXPECT_FALSE(left_open);
    EXPECT_EQ(picked, c.picked);
  }
}

// The teleport's link is drawn while it is edited: a yellow line from its
// cell to its destination.
TEST_F(EditorPanels, AnEditedTeleportShowsItsLink) {
  auto& s = form_->State();
  auto* panel = form_->Objects();
  new_type_ = vrl::SOBJ_TELEPORT;
  Click(panel, "newobj");
  pick_ = 0;
  Click(panel, "selobj");
  // One answer for each of the four rows: the teleport's cell is (2, 4) and its destination (12,
  // 4).
  typed_ = {"2", "4", "12", "4"};
  for (int row = 0; row < 4; ++row) EditRow(panel, row);
  EXPECT_EQ(Rows(panel, 1), (std::vector<std::string>{"2", "4", "12", "4"}));
  // Both ends lie in row 4, so the line is level, and cell 7 is halfway between 2 and 12. The
  // point is the middle of that 32 by 16 cell: 240 right and 72 down from the map's corner.
  const int y = s.EdScrollY + 4 * 16 + 8, x = s.EdScrollX + 7 * 32 + 16;
  Frames(1);
  EXPECT_EQ(Pixel(x, y), 0xFFFF00u);
  Click(panel, "applyobj");
  Frames(1);
  EXPECT_EQ(Pixel(x, y), 0u);
}

TEST_F(EditorPanels, LocationsAreCreatedEditedMovedAndDeleted) {
  auto& s = form_->State();
  auto* panel = form_->Locations();
  new_type_ = vrl::SOBJ_DOOR;
  Click(form_->Objects(), "newobj");
  // An object edit is left open on purpose, so that newloc has to end it before its own edit
  // starts.
  form_->Objects()->ShowObjectProperties(0);

  // The first location goes to slot 1. For EdSelectedLocation 0 means none, unlike
  // EdSelectedObject, where slot 0 is a real object and -1 means none.
  Click(panel, "newloc");
  EXPECT_EQ(s.EdSelectedLocation, 1);
  EXPECT_EQ(s.EdSelectedObject, -1) << "the object edit ends first";
  EXPECT_EQ(form_->PageControl1()->currentWidget(), panel);
  EXPECT_EQ(Rows(panel, 0), (std::vector<std::string>{"pos_x", "pos_y", "text"}));
  EXPECT_EQ(Rows(panel, 1), (std::vector<std::string>{"0", "0", "LocationName"}));
  EXPECT_FALSE(panel->Button("newloc")->isEnabled());

  // Four answers for four edits: the 30 is refused, so pos_y is edited a second time and takes the
  // 5. Each edit opens one box, which is why boxes_[1] is the refused one and boxes_[3] the text.
  typed_ = {"7", "30", "5", "Upper Hall"};
  EditRow(panel, 0);
  EditRow(panel, 1);
  EXPECT_EQ(messages_.back(), "out of range \"30\"");
  EditRow(panel, 1);
  EditRow(panel, 2);
  ASSERT_EQ(boxes_.size(), 4u);
  EXPECT_EQ(boxes_[1].prompt, "value(0-29).");
  EXPECT_EQ(boxes_[3].title, "edit object property \"text\"");
  EXPECT_EQ(boxes_[3].prompt, "value(64 chars max).");
  EXPECT_EQ(boxes_[3].start, "LocationName");
  EXPECT_EQ(Rows(panel, 1), (std::vector<std::string>{"7", "5", "Upper Hall"}));
  EXPECT_EQ(s.EdLocations[1].name.Str(), "Upper Hall");

  // F5 moves it to the cursor cell, and the list follows.
  s.EdCursorX = 3;
  s.EdCursorY = 9;
  // The release alone does the move. No frame runs between setting the cursor and sending the key,
  // since a frame would take the cursor from the mouse again.
  QKeyEvent f5(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
  QApplication::sendEvent(form_->View(), &f5);
  EXPECT_EQ(s.EdLocations[1].x, 3);
  EXPECT_EQ(Rows(panel, 1), (std::vector<std::string>{"3", "9", "Upper Hall"}));

  Click(panel, "applyloc");
  EXPECT_EQ(s.EdSelectedLocation, 0);
  EXPECT_EQ(panel->List()->topLevelItemCount(), 0);
  // Apply ended the edit but kept the location, so slot 1 is still used and the next one gets slot
  // 2.
  Click(panel, "newloc");
  EXPECT_EQ(s.EdSelectedLocation, 2);
  // Switching tabs ends the edit.
  form_->PageControl1()->setCurrentWidget(form_->Objects());
  EXPECT_EQ(s.EdSelectedLocation, 0);

  pick_ = 1;
  Click(panel, "selloc");
  EXPECT_EQ(s.EdSelectedLocation, 1);
  yes_ = true;
  Click(panel, "delloc");
  EXPECT_EQ(questions_.back(), "delete location #1 (Upper Hall) ?");
  EXPECT_EQ(s.EdLocations[1].used, 0);
  // Slot 2 outlived the switch of tabs, which ended only its edit, and deleting slot 1 must not
  // touch it either.
  EXPECT_EQ(s.EdLocations[2].used, 1);
  EXPECT_EQ(s.EdSelectedLocation, 0);
  pick_ = 0;
  Click(panel, "selloc");
  EXPECT_EQ(s.EdSelectedLocation, 0);
}

// "Test Locations" writes the nearest location's name in yellow under the
// texts; "Show Locations" is checked at start.
TEST_F(EditorPanels, TestLocationsNamesTheNearestZone) {
  auto& s = form_->State();
  s.EdLocations[2].used = 1;
  s.EdLocations[2].x = 5;
  s.EdLocations[2].y = 5;
  // Wide letters, so that the name leaves well over the 20 yellow pixels asked for below.
  s.EdLocations[2].name = "WWWWWWWWWW";
  QAction* test = MenuItem("TestLocations1");
  ASSERT_NE(test, nullptr);
  ASSERT_NE(MenuItem("Showloc1"), nullptr);
  EXPECT_TRUE(MenuItem("Showloc1")->isChecked());
  EXPECT_FALSE(test->isChecked());
  // Counts pure yellow in the strip from x 5 to 159 and y 146 to 161. The first count has to be 0,
  // or the later one would not show that the name was written.
  auto yellow = [&] {
    int n = 0;
    for (int y = 146; y < 162; ++y)
      for (int x = 5; x < 160; ++x) n += Pixel(x, y) == 0xFFFF00u;
    return n;
  };
  s.EdInfoBarState = 2;  // keep the bar's brush strip out of the way
  Frames(1);
  EXPECT_EQ(yellow(), 0);
  test->trigger();
  EXPECT_TRUE(s.TestLocations);
  Frames(1);
  EXPECT_GT(yellow(), 20);
  // The menu item stays checked here; with no location in use there is no name to write.
  s.EdLocations[2].used = 0;
  Frames(1);
  EXPECT_EQ(yellow(), 0);
  MenuItem("Showloc1")->trigger();
  EXPECT_FALSE(s.ShowLocations);
}

TEST_F(EditorPanels, APaletteIsLoadedShownExportedAndRefused) {
  auto& s = form_->State();
  auto* dialog = form_->PaletteDialog();
  // Eight tiles, each of one colour; tile 0 has a magenta corner.
  std::vector<uint32_t> pixels(64 * 32);
  // Tiles are 32 by 16 and numbered along the rows, so x 32, y 0 is tile 1 with the factor 2 and
  // the colour 0x406080. The added 1 keeps tile 0 from being black, which is how an empty cell
  // looks.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x)
      pixels[y * 64 + x] = 0xFF000000u | static_cast<uint32_t>((x / 32 + 2 * (y / 16) + 1) * 0x203040);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pixels[y * 64 + x] = 0xFFFF00FFu;
  // The encoded bytes are kept because both the state and the exported file are compared with them
  // byte for byte, not only by their pixels.
  const std::vector<uint8_t> bmp = vrl::EncodeBmp24(pixels, 64, 32);
  file_ = dir_ / "tiles.bmp";
  ASSERT_TRUE(vrl::WriteWholeFile(file_, std::string(bmp.begin(), bmp.end())));
  std::vector<uint32_t> wide(300 * 100, 0xFF808080u);
  const std::vector<uint8_t> wide_bmp = vrl::EncodeBmp24(wide, 300, 100);
  ASSERT_TRUE(vrl::WriteWholeFile(dir_ / "wide.bmp", std::string(wide_bmp.begin(), wide_bmp.end())));

  dialog->Refresh();
  EXPECT_EQ(dialog->Caption()->text(), "Current Brick Palette: DEFAULT");
  dialog->LoadClick();
  EXPECT_EQ(dialog->Caption()->text(), "Current Brick Palette: CUSTOM");
  EXPECT_EQ(s.EdCustomPalette, 1);
  EXPECT_EQ(s.EdPaletteData, bmp);
  EXPECT_EQ(dialog->Picture()->pixmap().width(), 64);

  // The view and the brush strip draw codes 54.. from the palette (the
  // pointer away from the info bar's corner, so the strip is shown).
  QMouseEvent move(QEvent::MouseMove, QPointF(600, 400), QPointF(form_->View()->mapToGlobal(QPoint(600, 400))),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(form_->View(), &move);
  // Code 55 is the palette's second tile, as 54 is the first, so its colour is the one at
  // pixels[32].
  s.Cell(2, 3) = 55;
  s.EdBrush = 57;  // the strip shows 54..57
  s.EdInfoBarState = 1;
  Frames(1);
  EXPECT_EQ(Pixel(s.EdScrollX + 2 * 32 + 10, s.EdScrollY + 3 * 16 + 6), pixels[32] & 0xFFFFFF);
  EXPECT_EQ(Pixel(28 + 10, 38 + 6), pixels[10 + 6 * 64] & 0xFFFFFF);
  // The strip starts at (28, 38) and its tiles are 34 apart, so the fourth is read at (140, 44).
  // It holds code 57, tile 3, whose first pixel in the picture is at row 16, column 32.
  EXPECT_EQ(Pixel(28 + 34 * 3 + 10, 38 + 6), pixels[16 * 64 + 32] & 0xFFFFFF);

  // A see-through colour: magenta, chosen in the colour dialog.
  const QRgb before = Pixel(28 + 1, 38 + 1);
  EXPECT_EQ(before, 0xFF00FFu);
  dialog->Transparent()->click();
  EXPECT_EQ(s.EdTransparent, 1);
  color_ = QColor(255, 0, 255);
  dialog->ColorClick();
  EXPECT_EQ(s.EdTransColor, 0x00FF00FF);
  Frames(1);
  // The point (29, 39) lies in the 4 by 4 corner that was magenta a frame ago; now whatever is
  // behind the tile must show there.
  EXPECT_NE(Pixel(28 + 1, 38 + 1), 0xFF00FFu);

  file_ = dir_ / "exported.bmp";
  dialog->ExportClick();
  std::string exported;
  ASSERT_TRUE(vrl::ReadWholeFile(file_, exported));
  EXPECT_EQ(std::vector<uint8_t>(exported.begin(), exported.end()), bmp);
  // The folder does not exist, so the file cannot be created and the export has to say so.
  file_ = dir_ / "no/such/folder/x.bmp";
  messages_.clear();
  dialog->ExportClick();
  EXPECT_EQ(messages_, std::vector<std::string>{vrl::editor::kPaletteExportFailed});

  // Cleared, then a picture too wide is refused and nothing changes.
  dialog->ClearClick();
  EXPECT_EQ(s.EdCustomPalette, 0);
  EXPECT_FALSE(dialog->Transparent()->isChecked());
  file_ = dir_ / "wide.bmp";
  messages_.clear();
  dialog->LoadClick();
  // The picture is 300 by 100. The refusal must come before anything is stored, so the mode, the
  // bytes and the caption are all checked to be those left by the clearing.
  EXPECT_EQ(messages_, std::vector<std::string>{vrl::editor::kPaletteTooLarge});
  EXPECT_EQ(s.EdCustomPalette, 0);
  EXPECT_TRUE(s.EdPaletteData.empty());
  EXPECT_EQ(dialog->Caption()->text(), "Current Brick Palette: DEFAULT");
}

}  // namespace
