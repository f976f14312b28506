// The settings dialog "Setup": video and sound options of the start-up
// settings file, and the buttons that save, close and start the game.
#pragma once
#include <QWidget>
#include <functional>
#include <string>

#include "setup/setup_settings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QString;

namespace vrl {

class TForm1 : public QWidget {
 public:
  // ini_name: absolute path of the settings file; game_program: absolute
  // path of the game program. The file is read here (FormCreate).
  TForm1(std::string ini_name, std::string game_program, QWidget* parent = nullptr);

  // Selects 640x480, reads the settings file remembered in SetupIniName and
  // sets the controls from it; the zoomed box is enabled exactly while
  // Fullscreen is unchecked.
  void FormCreate();
  // Fullscreen clicked: the zoomed box follows it.
  void CheckBox1Click();
  // "Close": save, then close the dialog.
  void Button1Click();
  // "Run VRL": save; start the game whether saving worked or not; close.
  void Button2Click();

  // Writes the controls to the settings file; on failure shows the failure
  // message and returns false.
  bool SaveSetupSettings();
  // Starts the game program by its absolute path with its own folder as the
  // working directory. A missing or failing program is reported in a message
  // box; false then.
  bool StartGame();

  // The controls' state, and setting the controls from one.
  SetupSettings Settings() const;
  void SetSettings(const SetupSettings& s);

  const std::string& SetupIniName() const { return setup_ini_name_; }
  const std::string& GameProgram() const { return game_program_; }

  // Shows a message to the player (a modal message box); tests replace it.
  std::function<void(const QString&)> ShowMessage;

  // The controls.
  QGroupBox* VideoGroup;
  QCheckBox* CheckBox1;  // "Fullscreen"
  QCheckBox* Zoomed;     // "zoomed (for LCD)"
  QRadioButton* Bits16;
  QRadioButton* Bits32;
  QCheckBox* VSync;
  QCheckBox* NoGamma;
  QComboBox* Resolution;
  QGroupBox* SoundGroup;
  QRadioButton* SoundHardware;
  QRadioButton* SoundSoftware;
  QRadioButton* SoundNone;
  QPushButton* Button1;  // "Close"
  QPushButton* Button2;  // "Run VRL"

 private:
  std::string setup_ini_name_;
  std::string game_program_;
};

}  // namespace vrl
