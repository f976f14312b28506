// The main menu's commands in the window under the off-screen Qt platform:
// New, Open, Save, Save as and the conversion of an old map with the file
// dialogs answered by the test, the refusals' texts with the map kept, the
// map properties and map check dialogs, the screen options and the "?"
// menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <memory>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "common/file_paths.h"
#include "common/map_file.h"
#include "editor/window/help_pages.h"
#include "editor/window/main_window.h"
#include "tests/common/old_map_file.h"
#include "tests/common/test_dir.h"

namespace {

using vrl::editor::TForm1;

std::string BaseDir() { return std::string(VRL_BINARY_DIR) + "/basevrl"; }

// ASSERT_TRUE returns only from this helper, not from the test that called it. A failed write is
// recorded as a failure, and the test then runs on without the file.
void PutFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(vrl::WriteWholeFile(path, std::string(bytes.begin(), bytes.end())));
}

// A map of today's format: 24 x 32, a wall at (1, 1), one teleport.
std::vector<uint8_t> CommandsMapBytes() {
  vrl::MapData m;
  m.header.title = "opened";
  m.header.author = "someone";
  m.header.width = 24;
  m.header.height = 32;
  m.grid.assign(24 * 32, 0);
  // The grid is stored row by row, so cell (x, y) lies at y * width + x. Here 1 * 24 + 1 = 25 is
  // cell (1, 1), which the open test reads back as 60.
  m.grid[24 + 1] = 60;
  vrl::TSpecialObject t;
  t.active = 1;
  t.objtype = vrl::SOBJ_TELEPORT;
  t.x = t.y = 4;
  m.objects.push_back(t);
  std::vector<uint8_t> out;
  // Googletest's fatal ASSERT macros need a function that returns void, so the helpers that return
  // a value use EXPECT. After a failure they still return, and the test goes on.
  EXPECT_TRUE(vrl::WriteMapFile(m, out));
  return out;
}

// An old-version map (version `version`, 20 x 30) with old code 8 at
// (2, 2) and old code 250 at (3, 3).
std::vector<uint8_t> OldMapBytes(uint8_t version) {
  vrl::TMapHeader h;
  h.version = version;
  h.title = "old one";
  h.width = 20;
  h.height = 30;
  // 600 is 20 * 30, one byte for each cell. With a width of 20, cell (2, 2) is index 42 and cell
  // (3, 3) is index 63.
  std::vector<uint8_t> grid(600, 0);
  grid[2 * 20 + 2] = 8;
  grid[3 * 20 + 3] = 250;
  return vrltest::OldMapFile(h, grid);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::string s;
  EXPECT_TRUE(vrl::ReadWholeFile(path, s)) << path;
  return {s.begin(), s.end()};
}

vrl::MapData ReadMap(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  vrl::ByteReader r(bytes);
  vrl::MapData m;
  EXPECT_TRUE(vrl::ReadMapFile(r, vrl::MapReader::kGame, m).Ok()) << path;
  return m;
}

// Fixture that shows a real TForm1 and replaces its dialog hooks with lambdas, so no test stops to
// wait for a user. Each hook records what it was given, and the asking ones return the answer
// member as it stands at that moment. A test therefore sets answer_, open_answer_ or save_answer_
// first, calls the command, then reads the recorded lists.
class EditorCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TForm1>(BaseDir());
    form_->ShowMessage = [this](const QString& m) { messages_.push_back(m.toStdString()); };
    form_->AskYesNo = [this](const QString& q) {
      questions_.push_back(q.toStdString());
      return answer_;
    };
    form_->AskOpenPath = [this](const QString& filter, const QString& dir) {
      open_asks_.push_back({filter.toStdString(), dir.toStdString()});
      // An empty path stands for a cancelled dialog, here and in the save hook.
      return QString::fromStdString(open_answer_);
    };
    form_->AskSavePath = [this](const QString& offered) {
      save_offers_.push_back(offered.toStdString());
      return QString::fromStdString(save_answer_);
    };
    form_->OpenDocument = [this](const QString& path) {
      documents_.push_back(path.toStdString());
      return true;
    };
    form_->EmptyObjectProperties = [this] { ++emptied_; };
    // The help pages are looked for in this empty temporary directory, apart from the base data
    // given to the constructor. Each test thus decides for itself whether a page is present.
    form_->program_dir = dir_.Path();
    form_->show();
    // Showing the window queues events. They are handled here so that a test starts with a window
    // that has settled.
    QApplication::processEvents();
  }
  void TearDown() override {
    form_->quit_without_question = true;
    // The hooks hold `this` and write to the fixture's lists, so the window is destroyed here
    // while those lists still exist.
    form_.reset();
  }
  // A map being edited: a wall at (7, 7), a door in slot 3, a location.
  void Edit() {
    auto& s = form_->State();
    s.Cell(7, 7) = 70;
    s.EdMapName = "being edited";
    s.EdSpecialObjects[3].active = 1;
    s.EdSpecialObjects[3].objtype = vrl::SOBJ_DOOR;
    s.EdLocations[1].used = 1;
  }
  // Looks for all four marks that Edit() leaves: one each in the grid, the map's name, the objects
  // and the locations. A load that replaced just one of these parts before being refused would
  // turn the result false.
  bool StillEdited() {
    const auto& s = form_->State();
    return s.Cell(7, 7) == 70 && s.EdMapName == "being edited" && s.EdSpecialObjects[3].active == 1 &&
           s.EdLocations[1].used == 1;
  }
  // Searches only the direct items of a top-level menu and compares the texts exactly. An item of
  // a submenu is not found this way, so the converter's entry is reached through its parent's
  // menu(). Returns nullptr when nothing matches, which callers check before using the result.
  QAction* MenuItem(const QString& menu, const QString& text) {
    for (QAction* m : form_->menuBar()->actions())
      if (m->text() == menu && m->menu() != nullptr)
        for (QAction* a : m->menu()->actions())
          if (a->text() == text) return a;
    return nullptr;
  }

  vrltest::TempDir dir_;
  std::unique_ptr<TForm1> form_;
  std::vector<std::string> messages_, questions_, save_offers_, documents_;
  std::vector<std::pair<std::string, std::string>> open_asks_;
  bool answer_ = true;
  // Both start empty, so a dialog counts as cancelled until the test sets a path.
  std::string open_answer_, save_answer_;
  int emptied_ = 0;
};

TEST_F(EditorCommands, TheMenusHoldTheirItemsWithTheirShortcuts) {
  const struct {
    const char* menu;
    const char* item;
    QKeySequence shortcut;
    // Rows that leave this out expect a visible item. Only "Find map errors" sets it to false:
    // that item exists but is hidden.
    bool visible = true;
  } items[] = {
      {"File", "New", QKeySequence(Qt::CTRL | Qt::Key_N)},
      {"File", "Open", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {"File", "Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
      {"File", "Save as", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
      {"File", "Exit", QKeySequence()},
      {"Screen", "Show crosslines", QKeySequence()},
      {"Configure", "Map properties", QKeySequence(Qt::CTRL | Qt::Key_P)},
      {"Operations", "Find map errors", QKeySequence(), false},
      {"?", "Tessarc Help", QKeySequence()},
      {"?", "About", QKeySequence()},
  };
  for (const auto& i : items) {
    QAction* a = MenuItem(i.menu, i.item);
    ASSERT_NE(a, nullptr) << i.menu << " " << i.item;
    EXPECT_EQ(a->shortcut(), i.shortcut) << i.item;
    EXPECT_EQ(a->isVisible(), i.visible) << i.item;
  }
  QAction* converter = MenuItem("File", "Conventer");
  ASSERT_NE(converter, nullptr);
  ASSERT_NE(converter->menu(), nullptr);
  EXPECT_EQ(converter->menu()->actions().value(0)->text(), "Convert v030,031,031a maps to v037 map");
}

TEST_F(EditorCommands, NewAsksAndEndsWithTheMapPropertiesOfANewMap) {
  Edit();
  // The first pass answers no and must leave everything alone: the map, the properties dialog and
  // the object property list. The second pass answers yes on the same edited map.
  answer_ = false;
  form_->new1Click();
  EXPECT_EQ(questions_, std::vector<std::string>{"Discard all map information?"});
  EXPECT_TRUE(StillEdited());
  EXPECT_FALSE(form_->MapPropertiesDialog()->isVisible());
  EXPECT_EQ(emptied_, 0);

  answer_ = true;
  // Switched off first, so that the 1 expected below can only come from New putting the option
  // back.
  form_->State().EdShowCrosslines = 0;
  form_->new1Click();
  const auto& s = form_->State();
  EXPECT_EQ(s.Cell(7, 7), 0);
  EXPECT_EQ(s.EdSpecialObjects[3].active, 0);
  EXPECT_EQ(s.EdLocations[1].used, 0);
  EXPECT_EQ(s.EdShowCrosslines, 1);
  EXPECT_EQ(emptied_, 1);
  auto* d = form_->MapPropertiesDialog();
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->SizeX()->value(), 20);
  EXPECT_EQ(d->SizeY()->value(), 30);
  EXPECT_EQ(d->Background()->value(), 0);
  EXPECT_EQ(d->MapName()->text(), "test map");
  EXPECT_EQ(d->MapAuthor()->text(), "unnamed");
  d->OkButton()->click();
  EXPECT_FALSE(d->isVisible());
  // A new map has no file yet: Save asks, offering "unnamed.mapa".
  save_answer_ = "";
  EXPECT_FALSE(form_->saveclk());
  ASSERT_EQ(save_offers_.size(), 1u);
  // Only the file name is compared, as the folder offered is not part of what this test fixes.
  EXPECT_EQ(std::filesystem::path(save_offers_[0]).filename(), "unnamed.mapa");
}

TEST_F(EditorCommands, OpenTakesTheChosenMapAndRefusalsKeepTheMap) {
  const std::string good = dir_ / "good.mapa";
  PutFile(good, CommandsMapBytes());
  std::vector<uint8_t> bad_magic = CommandsMapBytes(), bad_version = CommandsMapBytes();
  // Byte 0 belongs to the signature and byte 4 is the version, as the 5 in the expected message
  // shows. One changed byte in each copy leaves the rest of the map valid, so each refusal has a
  // single cause.
  bad_magic[0] = 'X';
  bad_version[4] = 5;
  const std::string sub = dir_ / "sub";
  // The refused files lie in a folder of their own, so the folder offered later can be told apart
  // from the temporary directory itself.
  std::filesystem::create_directory(sub);
  PutFile(sub + "/magic.mapa", bad_magic);
  PutFile(sub + "/version.mapa", bad_version);
  const struct {
    std::string path, message;
  } refusals[] = {
      {sub + "/magic.mapa", sub + "/magic.mapa is not VRL map"},
      {sub + "/version.mapa", "incorrect map version (5). Only version 3 supported."},
      {sub + "/none.mapa", sub + "/none.mapa not found."},
  };
  Edit();
  int emptied = 0;
  for (const auto& r : refusals) {
    messages_.clear();
    open_answer_ = r.path;
    form_->opnclk();
    EXPECT_EQ(messages_, std::vector<std::string>{r.message}) << r.path;
    EXPECT_TRUE(StillEdited()) << r.path;
    // The local count is raised inside the comparison, so it expects exactly one more emptying per
    // refusal: 1, 2, 3. It ends at 3, and the good map then makes emptied_ 4. The last check of
    // the test, emptied + 1, thus shows that the cancelled dialog added none.
    EXPECT_EQ(emptied_, ++emptied) << r.path;  // the property list, though, is emptied
  }
  EXPECT_EQ(form_->FileName(), "");
  // The dialog starts where the last file was chosen.
  EXPECT_EQ(open_asks_.back().first, "Vrl maps (*.mapa)");
  // This is the third request, made before its own answer was given. Its folder comes from the
  // files chosen earlier, though both of them were refused.
  EXPECT_EQ(open_asks_.back().second, sub);

  messages_.clear();
  open_answer_ = good;
  form_->opnclk();
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(form_->FileName(), good);
  EXPECT_EQ(form_->State().EdMapName, "opened");
  EXPECT_EQ(form_->State().Cell(1, 1), 60);
  // A cancelled dialog changes nothing.
  open_answer_ = "";
  form_->opnclk();
  EXPECT_EQ(form_->FileName(), good);
  EXPECT_EQ(emptied_, emptied + 1);
}

TEST_F(EditorCommands, SaveAndSaveAsWriteTheWholeMap) {
  const std::string first = dir_ / "first.mapa", second = dir_ / "second.mapa";
  Edit();
  save_answer_ = first;
  ASSERT_TRUE(form_->saveclk());  // no name yet: asked
  ASSERT_EQ(save_offers_.size(), 1u);
  EXPECT_EQ(ReadMap(first).Code(7, 7), 70);
  // Changed after the first save, so finding 71 in the file proves that the second save wrote it
  // again.
  form_->State().Cell(8, 8) = 71;
  ASSERT_TRUE(form_->saveclk());  // the name is kept: not asked again
  EXPECT_EQ(save_offers_.size(), 1u);
  EXPECT_EQ(ReadMap(first).Code(8, 8), 71);

  save_answer_ = second;
  ASSERT_TRUE(form_->SaveAs());
  ASSERT_EQ(save_offers_.size(), 2u);
  EXPECT_EQ(save_offers_[1], first);
  EXPECT_EQ(form_->FileName(), second);
  // Nothing was edited since the last save to the first file, so both files must match byte for
  // byte.
  EXPECT_EQ(ReadBytes(second), ReadBytes(first));
  save_answer_ = "";
  EXPECT_FALSE(form_->SaveAs());  // cancelled: the name stays
  EXPECT_EQ(form_->FileName(), second);

  // A palette that cannot be compressed is left out, with the message.
  form_->State().EdCustomPalette = 1;
  form_->State().EdPaletteData.clear();
  ASSERT_TRUE(form_->saveclk());
  EXPECT_EQ(messages_,
            std::vector<std::string>{"ERROR: Cannot compress palette file... may be source file does not exists..."});
  EXPECT_EQ(ReadMap(second).sections.size(), 1u);  // the locations only
}

TEST_F(EditorCommands, ConvertTakesAnOldMapAndTheNextSaveAsksBeforeWritingOverIt) {
  const std::string old_path = dir_ / "old.mapa";
  PutFile(old_path, OldMapBytes(2));
  Edit();
  // A custom palette left from the map being edited must not survive the conversion, so it is set
  // here and expected to be 0 afterwards.
  form_->State().EdCustomPalette = 1;
  form_->State().EdPaletteData = {'B', 'M'};
  open_answer_ = old_path;
  form_->LoadoldVRLbeta025map1Click();
  EXPECT_EQ(open_asks_.back().first, "Old vrl maps (*.mapa)");
  const auto& s = form_->State();
  EXPECT_EQ(s.EdMapName, "old one");
  EXPECT_EQ(s.Cell(2, 2), 27);
  EXPECT_EQ(s.Cell(3, 3), 255);
  EXPECT_EQ(s.Cell(7, 7), 0);
  EXPECT_EQ(s.EdLocations[1].used, 0);
  EXPECT_EQ(s.EdCustomPalette, 0);
  EXPECT_EQ(emptied_, 1);
  // The count is 1 because only the cell at (3, 3), with old code 250, falls in 238..255. Old code
  // 8 at (2, 2) is translated to 27 and is not counted.
  EXPECT_EQ(messages_, std::vector<std::string>{"Cells of old codes 238..255 kept as walls (code 255): 1"});
  EXPECT_EQ(form_->FileName(), old_path);

  // Save offers the old file's name; the dialog asks before writing over it.
  save_answer_ = "";
  EXPECT_FALSE(form_->saveclk());
  ASSERT_EQ(save_offers_, std::vector<std::string>{old_path});
  // After the cancelled save the file must still hold the old version's bytes, although FileName()
  // already names it.
  EXPECT_EQ(ReadBytes(old_path), OldMapBytes(2));
  save_answer_ = old_path;
  ASSERT_TRUE(form_->saveclk());
  const vrl::MapData back = ReadMap(old_path);
  EXPECT_EQ(back.header.version, 3);
  EXPECT_EQ(back.Code(2, 2), 27);
  ASSERT_TRUE(form_->saveclk());  // from now on saved without asking
  // Two requests in all: the cancelled one and the accepted one. The third save added none,
  // because the file now holds a converted map.
  EXPECT_EQ(save_offers_.size(), 2u);
}

TEST_F(EditorCommands, ConvertRefusalsShowTheirTextAndKeepTheMap) {
  std::vector<uint8_t> bad_magic = OldMapBytes(1);
  bad_magic[3] = 'Q';
  std::vector<uint8_t> lying = OldMapBytes(0);
  // Here the header is valid and reading fails only later, inside the objects. The case shows that
  // a partly read file does not reach the map being edited.
  lying[151] = 3;  // three old objects announced, none there
  PutFile(dir_ / "v3.mapa", OldMapBytes(3));
  PutFile(dir_ / "magic.mapa", bad_magic);
  PutFile(dir_ / "lying.mapa", lying);
  const struct {
    std::string path, message;
  } refusals[] = {
      {dir_ / "v3.mapa", "incorrect map version (3). Im can load only earlier map."},
      {dir_ / "magic.mapa", dir_ / "magic.mapa is not VRL map"},
      {dir_ / "none.mapa", dir_ / "none.mapa not found."},
      {dir_ / "lying.mapa", dir_ / "lying.mapa: the file ends inside the special objects"},
  };
  Edit();
  for (const auto& r : refusals) {
    messages_.clear();
    open_answer_ = r.path;
    form_->LoadoldVRLbeta025map1Click();
    EXPECT_EQ(messages_, std::vector<std::string>{r.message}) << r.path;
    EXPECT_TRUE(StillEdited()) << r.path;
    EXPECT_EQ(form_->FileName(), "") << r.path;
  }
}

TEST_F(EditorCommands, MapPropertiesOpenWithTheMapsValuesAndStoreThemWithinRanges) {
  auto& s = form_->State();
  s.EdMapWidth = 44;
  s.EdMapHeight = 55;
  s.EdBackground = 6;
  s.EdMapName = "name";
  s.EdMapAuthor = "author";
  // This cell lies outside the width of 20 stored below. It must keep its 60, since making the map
  // smaller changes the size and does not clear cells.
  s.Cell(40, 50) = 60;
  QAction* item = MenuItem("Configure", "Map properties");
  ASSERT_NE(item, nullptr);
  item->trigger();
  auto* d = form_->MapPropertiesDialog();
  ASSERT_TRUE(d->isVisible());
  EXPECT_EQ(d->Values().width, 44);
  EXPECT_EQ(d->Values().height, 55);
  EXPECT_EQ(d->Values().background, 6);
  EXPECT_EQ(d->Values().name, "name");
  EXPECT_EQ(d->Values().author, "author");
  // Each typed value lies outside its box's range, and QSpinBox moves it to the nearest limit: 10
  // becomes 20, 400 becomes 250 and 300 becomes 255.
  const struct {
    QSpinBox* box;
    int typed, kept;
  } boxes[] = {{d->SizeX(), 10, 20}, {d->SizeY(), 400, 250}, {d->Background(), 300, 255}};
  for (const auto& b : boxes) {
    b.box->setValue(b.typed);
    EXPECT_EQ(b.box->value(), b.kept);
  }
  d->MapName()->setText(QString(100, 'x'));
  EXPECT_EQ(d->MapName()->text().size(), 70);
  d->OkButton()->click();
  EXPECT_EQ(s.EdMapWidth, 20);
  EXPECT_EQ(s.EdMapHeight, 250);
  EXPECT_EQ(s.EdBackground, 255);
  EXPECT_EQ(s.EdMapName, std::string(70, 'x'));
  EXPECT_EQ(s.EdMapAuthor, "author");
  EXPECT_EQ(s.Cell(40, 50), 60);
}

TEST_F(EditorCommands, TheMapCheckDialogShowsTheFindings) {
  auto& s = form_->State();
  s.EdSpecialObjects[6].active = 1;
  s.EdSpecialObjects[6].objtype = vrl::SOBJ_BUTTON;
  s.EdSpecialObjects[6].x = s.EdSpecialObjects[6].y = 4;
  // No door with this target name is set up, so the button's target leads nowhere and the check
  // has exactly one finding to report.
  s.EdSpecialObjects[6].target = 3;
  QAction* item = MenuItem("Operations", "Find map errors");
  ASSERT_NE(item, nullptr);
  // The item is hidden in the menu, so the test triggers its action directly.
  item->trigger();
  auto* d = form_->MapErrorsDialog();
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->windowTitle(), "Finding map errors - results");
  EXPECT_TRUE(d->Results()->isReadOnly());
  EXPECT_EQ(d->Results()->toPlainText(), ">>> BUTTON #6 have null target. door with same targetname does not exists.");
  // Filled anew each time it opens.
  s.EdSpecialObjects[6].active = 0;
  item->trigger();
  EXPECT_EQ(d->Results()->toPlainText(), "");
}

TEST_F(EditorCommands, ScreenOptionsSwitchTheView) {
  const struct {
    const char* item;
    std::function<bool(const vrl::editor::EditorState&)> on;
    bool checked;
  } options[] = {
      {"Show crosslines", [](const auto& s) { return s.EdShowCrosslines != 0; }, true},
      {"Show special objects", [](const auto& s) { return s.EdShowSpecialObjects != 0; }, true},
      {"Show all teleport links", [](const auto& s) { return s.ShowAllTeleportLinks; }, false},
      {"Show Locations", [](const auto& s) { return s.ShowLocations; }, true},
  };
  for (const auto& o : options) {
    QAction* a = MenuItem("Screen", o.item);
    ASSERT_NE(a, nullptr) << o.item;
    ASSERT_TRUE(a->isCheckable());
    EXPECT_EQ(a->isChecked(), o.checked) << o.item;
    // The first trigger must flip the option and the second must bring it back. For the
    // crosslines, checked at the start, the state goes to 0 and then to non-zero again. Each
    // option thus leaves the view as the next one expects it.
    a->trigger();
    EXPECT_EQ(o.on(form_->State()), !o.checked) << o.item;
    a->trigger();
    EXPECT_EQ(o.on(form_->State()), o.checked) << o.item;
  }
}

TEST_F(EditorCommands, HelpPagesOpenWhenPresentAndAboutShowsTheCaption) {
  const std::string help = dir_ / vrl::editor::kHelpPage, tutorial = dir_ / vrl::editor::kTutorialPage;
  form_->Help1Click();
  form_->TessarcTutorial1Click();
  EXPECT_EQ(messages_, (std::vector<std::string>{help + " not found.", tutorial + " not found."}));
  EXPECT_TRUE(documents_.empty());

  ASSERT_TRUE(vrl::WriteWholeFile(help, "<html></html>"));
  // The tutorial page lies in a subfolder, which is created before the page is written into it.
  std::filesystem::create_directory(dir_ / "tutorial");
  ASSERT_TRUE(vrl::WriteWholeFile(tutorial, "<html></html>"));
  messages_.clear();
  form_->Help1Click();
  form_->TessarcTutorial1Click();
  EXPECT_EQ(documents_, (std::vector<std::string>{help, tutorial}));
  EXPECT_TRUE(messages_.empty());

  form_->About1Click();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], std::string(vrl::editor::kEditorCaption) + vrl::editor::kAboutCredits);
}

// The help page that ships beside the editor names every item of the main
// menu, the keys the view reads and the map check, so it cannot fall
// behind the window.
TEST_F(EditorCommands, TheShippedHelpPageNamesEveryMenuItem) {
  std::string page;
  ASSERT_TRUE(vrl::ReadWholeFile(std::string(VRL_BINARY_DIR) + "/editor/" + vrl::editor::kHelpPage, page));
  std::vector<std::string> missing;
  const auto check = [&](const QString& text) {
    std::string t = text.toStdString();
    // Qt marks a shortcut letter in a menu text with '&', which the page would not contain:
    // "&File" is looked up as "File".
    std::erase(t, '&');
    if (!t.empty() && page.find(t) == std::string::npos) missing.push_back(t);
  };
  std::vector<QMenu*> menus;
  for (QAction* m : form_->menuBar()->actions())
    if (m->menu() != nullptr) check(m->text()), menus.push_back(m->menu());
  // Walks the menus with a stack, adding each submenu it meets, so nested items are checked too.
  // Visibility is not asked about, so a hidden item must be named in the page as well.
  while (!menus.empty()) {
    QMenu* menu = menus.back();
    menus.pop_back();
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      if (a->menu() != nullptr) menus.push_back(a->menu());
      // The converter's one item is named by its menu.
      if (a->text().startsWith("Convert v")) continue;
      check(a->text());
    }
  }
  for (const char* key : {"Space", "Shift", "Tab", "F5", "F12", "Esc", "New obj", "New loc", "Find map errors"})
    check(key);
  // Missing texts are collected rather than failed one by one, so a single run lists all that the
  // page lacks.
  EXPECT_TRUE(missing.empty()) << "not in the help page: " << ::testing::PrintToString(missing);
}

}  // namespace
