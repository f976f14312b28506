// The main menu's commands: the File menu (new, open, save, save as,
// conversion of an old map), the screen options, the map properties and
// map check dialogs, and the "?" menu.
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>
#include <cstdio>
#include <filesystem>

#include "common/file_paths.h"
#include "editor/map_check.h"
#include "editor/map_io.h"
#include "editor/window/help_pages.h"
#include "editor/window/main_window.h"

namespace vrl::editor {

namespace {

constexpr char kMapFilter[] = "Vrl maps (*.mapa)";
// Old maps have the same extension, so the filter cannot tell the two formats apart; just the
// label differs.
constexpr char kOldMapFilter[] = "Old vrl maps (*.mapa)";
constexpr char kUnnamedMap[] = "unnamed.mapa";

// "/maps/a.mapa" gives "/maps"; a bare file name gives an empty string.
std::string DirectoryOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

QAction* AddItem(QMenu* menu, const char* text, QKeySequence shortcut = {}) {
  QAction* item = menu->addAction(text);
  item->setShortcut(shortcut);
  return item;
}

}  // namespace

// Fills the callbacks that the commands below call. It must run before any of them, since calling
// an empty std::function throws; OpenPage also needs the program directory set here.
void TForm1::InstallDialogs() {
  program_dir = QCoreApplication::applicationDirPath().toStdString();
  ShowMessage = [this](const QString& text) {
    // Also on the error stream, where a run's log keeps it.
    std::fprintf(stderr, "tessarc: %s\n", text.toLocal8Bit().constData());
    QMessageBox::information(this, "Tessarc", text);
  };
  // Cancelling or closing the box counts as no.
  AskQuit = [this](const QString& text) {
    return QMessageBox::question(this, "Tessarc", text, QMessageBox::Yes | QMessageBox::Cancel) == QMessageBox::Yes;
  };
  // The panels' question box serves the commands too.
  AskYesNo = [this](const QString& text) { return prompts.question(text); };
  AskOpenPath = [this](const QString& filter, const QString& dir) {
    return QFileDialog::getOpenFileName(this, "Open", dir, filter);
  };
  AskSavePath = [this](const QString& offered) {
    QFileDialog dialog(this, "Save", offered, kMapFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("mapa");
    // Puts just the file name in the name field: for "/maps/a.mapa" that is "a.mapa". The default
    // suffix completes a typed "arena" to "arena.mapa".
    dialog.selectFile(QString::fromStdString(std::filesystem::path(offered.toStdString()).filename().string()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
  };
  // The result tells OpenPage whether the system accepted the request.
  OpenDocument = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
  EmptyObjectProperties = [this] { PageControl1Change(); };
  map_properties_->OnOk = [this](const MapProperties& values) { StoreMapProperties(state_, values); };
}

// The handlers drop the bool that saveclk and SaveAs return. Exit goes through close(), so the
// window's close event is still delivered.
void TForm1::BuildFileMenu(QMenu* file) {
  connect(AddItem(file, "New", Qt::CTRL | Qt::Key_N), &QAction::triggered, this, [this] { new1Click(); });
  connect(AddItem(file, "Open", Qt::CTRL | Qt::Key_O), &QAction::triggered, this, [this] { opnclk(); });
  connect(AddItem(file, "Save", Qt::CTRL | Qt::Key_S), &QAction::triggered, this, [this] { saveclk(); });
  connect(AddItem(file, "Save as", Qt::CTRL | Qt::SHIFT | Qt::Key_S), &QAction::triggered, this, [this] { SaveAs(); });
  QMenu* converter = file->addMenu("Conventer");
  connect(converter->addAction("Convert v030,031,031a maps to v037 map"), &QAction::triggered, this,
          [this] { LoadoldVRLbeta025map1Click(); });
  file->addSeparator();
  connect(file->addAction("Exit"), &QAction::triggered, this, [this] { close(); });
}

// The table is local to this function, so the connections below keep copies of its get and set
// functions instead of referring to its entries.
void TForm1::BuildScreenMenu(QMenu* screen) {
  // Each item shows and sets one of the view's switches.
  const struct {
    const char* text;
    std::function<bool()> get;
    std::function<void(bool)> set;
    const char* name = "";  // the item's object name, where the panels find it
  } options[] = {
      {"Show crosslines", [this] { return state_.EdShowCrosslines != 0; },
       [this](bool on) { state_.EdShowCrosslines = on ? 1 : 0; }},
      {"Show special objects", [this] { return state_.EdShowSpecialObjects != 0; },
       [this](bool on) { state_.EdShowSpecialObjects = on ? 1 : 0; }},
      {"Show all teleport links", [this] { return state_.ShowAllTeleportLinks; },
       [this](bool on) { state_.ShowAllTeleportLinks = on; }},
      {"Show Locations", [this] { return state_.ShowLocations; }, [this](bool on) { state_.ShowLocations = on; },
       "Showloc1"},
  };
  for (const auto& o : options) {
    QAction* item = screen->addAction(o.text);
    item->setObjectName(o.name);
    item->setCheckable(true);
    // Set before the toggled signal is connected, so building the menu does not call the setter.
    item->setChecked(o.get());
    connect(item, &QAction::toggled, this, o.set);
    // The switches change elsewhere too (a new map turns two on).
    connect(screen, &QMenu::aboutToShow, item, [item, get = o.get] { item->setChecked(get()); });
  }
}

void TForm1::BuildHelpMenu(QMenu* help) {
  connect(help->addAction("Tessarc Help"), &QAction::triggered, this, [this] { Help1Click(); });
  connect(help->addAction("Tessarc Tutorial"), &QAction::triggered, this, [this] { TessarcTutorial1Click(); });
  connect(help->addAction("About"), &QAction::triggered, this, [this] { About1Click(); });
}

// Nothing changes unless the answer is yes. Clearing the file name makes the next Save ask for
// one, and the palette is applied after NewMap has replaced the state. The properties dialog then
// opens for the new map.
void TForm1::new1Click() {
  if (!AskYesNo("Discard all map information?")) return;
  EmptyObjectProperties();
  NewMap(state_);
  file_name_.clear();
  save_asks_name_ = false;
  ApplyPalette();
  Mapproperities1Click();
}

// Returns an empty path on cancel, with nothing changed. Otherwise the directory is remembered for
// the next dialog, and the object properties are emptied before the caller replaces the map, even
// if reading it then fails.
std::string TForm1::ChooseMapToRead(const char* filter) {
  const std::string path = AskOpenPath(filter, QString::fromStdString(dialog_dir_)).toStdString();
  if (path.empty()) return path;
  dialog_dir_ = DirectoryOf(path);
  EmptyObjectProperties();
  return path;
}

void TForm1::opnclk() {
  if (const std::string path = ChooseMapToRead(kMapFilter); !path.empty()) OpenMap(path);
}

// Without a usable name this hands over to SaveAs, which sets one and calls back here; by then
// both conditions are false, so the two do not loop. Returns false when the user cancels or the
// write fails.
bool TForm1::saveclk() {
  if (file_name_.empty() || save_asks_name_) return SaveAs();
  std::string message;
  const bool saved = SaveMapFile(state_, file_name_, message);
  // A message is shown whenever there is one, whether or not the save succeeded.
  if (!message.empty()) ShowMessage(QString::fromStdString(message));
  return saved;
}

bool TForm1::SaveAs() {
  // A map without a name is offered as unnamed.mapa in the directory last read from.
  const std::string offered = file_name_.empty() ? JoinPath(dialog_dir_, kUnnamedMap) : file_name_;
  const QString chosen = AskSavePath(QString::fromStdString(offered));
  if (chosen.isEmpty()) return false;
  // The chosen name is kept even if the write that follows fails.
  file_name_ = chosen.toStdString();
  save_asks_name_ = false;
  return saveclk();
}

// On failure the message is shown and the current file name stays as it was.
void TForm1::LoadoldVRLbeta025map1Click() {
  const std::string path = ChooseMapToRead(kOldMapFilter);
  if (path.empty()) return;
  std::string message;
  int kept_walls = 0;
  if (!ConvertOldMapFile(state_, path, message, kept_walls)) {
    ShowMessage(QString::fromStdString(message));
    return;
  }
  file_name_ = path;
  // The old path becomes the file name, but this flag sends the next Save through SaveAs, so the
  // old file is not overwritten without asking. SaveAs clears the flag once a name is chosen.
  save_asks_name_ = true;
  ApplyPalette();
  if (kept_walls > 0) ShowMessage(QString("Cells of old codes 238..255 kept as walls (code 255): %1").arg(kept_walls));
}

// The dialog receives values read from the state; its OnOk callback, set in InstallDialogs, writes
// them back.
void TForm1::Mapproperities1Click() { map_properties_->OpenWith(ReadMapProperties(state_)); }

void TForm1::Findmaperrors1Click() { map_errors_->ShowLines(FindMapErrors(state_)); }

// `page` is relative to the program directory. A missing file and a failed opening are reported
// with different messages.
void TForm1::OpenPage(const char* page) {
  const std::string path = JoinPath(program_dir, page);
  if (!FileExists(path)) {
    ShowMessage(QString::fromStdString(path + " not found."));
    return;
  }
  if (!OpenDocument(QString::fromStdString(path))) ShowMessage(QString::fromStdString("cannot open " + path));
}

void TForm1::Help1Click() { OpenPage(kHelpPage); }

void TForm1::TessarcTutorial1Click() { OpenPage(kTutorialPage); }

// The credits begin with line breaks, which separate them from the caption.
void TForm1::About1Click() { ShowMessage(QString(kEditorCaption) + kAboutCredits); }

}  // namespace vrl::editor
