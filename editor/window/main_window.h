// The editor's main window (TForm1): the map view redrawn 50 times a second
// by the frame routine, the "Field position" group with the view and brush
// buttons, the tabs of the object and location panels, the logo, the main
// menu, the right-button menu over the view and the selection menu.
#pragma once
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <string>

#include "editor/editor_state.h"
#include "editor/frame_input.h"
#include "editor/selection.h"
#include "editor/window/brush_replace_dialog.h"
#include "editor/window/editor_images.h"
#include "editor/window/editor_prompts.h"
#include "editor/window/locations_panel.h"
#include "editor/window/map_errors_dialog.h"
#include "editor/window/map_properties_dialog.h"
#include "editor/window/map_view.h"
#include "editor/window/objects_panel.h"
#include "editor/window/palette_dialog.h"

namespace vrl::editor {

inline constexpr char kEditorCaption[] = "Tessarc. v050";
inline constexpr char kQuitQuestion[] = "quit?\ndont forget to save map";

class TForm1 : public QMainWindow {
 public:
  // `base_dir` holds system/tessarc.d; a picture that cannot be read is
  // reported and the view draws without it.
  explicit TForm1(const std::string& base_dir);
  ~TForm1() override;

  // The first command-line argument: an existing file is opened, and the
  // save dialog takes its name once the map was read from it.
  void OpenAtStart(const std::string& path);
  // Opens a map file; a refusal is shown and leaves the map and the file
  // name as they were.
  bool OpenMap(const std::string& path);
  // Saves to the current file name, asking for one when there is none or
  // when the map was converted from an old file (whose name is offered).
  bool saveclk();

  // The commands of the main menu.
  void new1Click();                   // "New": after the question, a new map
  void opnclk();                      // "Open": a map chosen in the open dialog
  bool SaveAs();                      // "Save as": a name chosen, then saved
  void LoadoldVRLbeta025map1Click();  // convert an old-version map
  void Mapproperities1Click();        // the "Map properties" dialog
  void Findmaperrors1Click();         // the map check's dialog
  void Help1Click();
  void TessarcTutorial1Click();
  void About1Click();
  TForm5* MapPropertiesDialog() const { return map_properties_; }
  TForm6* MapErrorsDialog() const { return map_errors_; }

  // The frame routine: draws the view and reads the input (DXTimer1Timer).
  void DXTimer1Timer();

  EditorState& State() { return state_; }
  const QImage& Frame() const { return view_->Frame(); }
  TDXDraw* View() const { return view_; }
  QLabel* BrushLabel() const { return brush_label_; }
  const std::string& FileName() const { return file_name_; }
  bool FrameTimerRunning() const { return frame_timer_.isActive(); }
  QMenu* PopupMenu1() const { return popup_; }
  QMenu* doselect_pop() const { return select_pop_; }
  QTabWidget* PageControl1() const { return tabs_; }
  ObjectsPanel* Objects() const { return objects_; }
  LocationsPanel* Locations() const { return locations_; }
  Tpalette* PaletteDialog() const { return palette_; }
  const EditorImages& Images() const { return images_; }

  // How messages and questions are shown (tests record them instead).
  std::function<void(const QString&)> ShowMessage;
  std::function<bool(const QString&)> AskQuit;
  // A Yes/No question; a file to open (filter, starting directory); a file
  // to save to (the name offered; the dialog asks before it overwrites); a
  // page opened with the system's program for it.
  std::function<bool(const QString&)> AskYesNo;
  std::function<QString(const QString& filter, const QString& dir)> AskOpenPath;
  std::function<QString(const QString& offered)> AskSavePath;
  std::function<bool(const QString& path)> OpenDocument;
  // Empties the object property list when a map is opened, converted or
  // made new (InstallDialogs sets it).
  std::function<void()> EmptyObjectProperties;
  // Where the help pages are looked for: the program's directory.
  std::string program_dir;
  // Set when the program ends without the quit question (a played script).
  bool quit_without_question = false;
  // How the panels and dialogs ask; `message` goes through ShowMessage.
  EditorPrompts prompts;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void BuildMenus();
  void BuildFileMenu(QMenu* file);
  void BuildScreenMenu(QMenu* screen);
  void BuildHelpMenu(QMenu* help);
  void InstallDialogs();
  void OpenPage(const char* page);
  // A file chosen in the open dialog ("" when none); the dialog's folder is
  // kept and the object property list emptied.
  std::string ChooseMapToRead(const char* filter);
  void BuildFieldGroup();
  void SpeedButton5Click(int tag);
  void UpdateBrushLabel();
  void OnViewButton(Qt::MouseButton button, bool down, QPoint at);
  void PopupMenu1Popup(QPoint global);
  void OpenSelectionMenu();
  void BrushReplace(const int* preset);
  void FormKeyUp(int code);
  void ClearHeldMouse();
  void ApplyPalette();
  // The panels' items in the Operations and Configure menus.
  void BuildPanelMenus(QMenu* ops, QMenu* configure);
  // Ends the object and the location edit (a tab switch, a map opened).
  void PageControl1Change();

  EditorState state_;
  EditorImages images_;
  TDXDraw* view_;
  QWidget* field_group_ = nullptr;
  QLabel* brush_label_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QLabel* logo_ = nullptr;
  ObjectsPanel* objects_ = nullptr;
  LocationsPanel* locations_ = nullptr;
  Tpalette* palette_ = nullptr;
  QMenu* popup_;
  QMenu* select_pop_;
  TForm2_* brush_replace_;
  TForm5* map_properties_;
  TForm6* map_errors_;
  QTimer frame_timer_;
  FrameInput input_;
  QPoint mouse_, last_mouse_;
  std::string file_name_;
  // The directory of the file last chosen in the open dialogs.
  std::string dialog_dir_;
  // Set by a conversion: the next Save goes through the save dialog, which
  // asks before writing over the old file.
  bool save_asks_name_ = false;
};

}  // namespace vrl::editor
