/*
 * Builds the settings dialog and moves values between its controls and the settings file. The
 * constructor creates and lays out the controls, connects the signals and then runs FormCreate,
 * which reads the file into a SetupSettings and hands it to SetSettings. Both buttons go the other
 * way: Settings() collects the controls and SaveSetupSettings writes them before the window
 * closes. Failures to save or to start the game reach the player through ShowMessage.
 */
#include "setup/setup_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "common/ini_file.h"
#include "setup/setup_paths.h"

namespace vrl {
namespace {

// The dialog's client size.
constexpr int kClientWidth = 332;
constexpr int kClientHeight = 167;

// The size is in pixels, not points, so the text does not grow with the screen's DPI setting.
QFont DialogFont(bool bold) {
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  f.setBold(bold);
  return f;
}

// Returns the widget it was given, so creating a control and setting its font fit in one
// expression.
template <typename T>
T* Bold(T* w) {
  w->setFont(DialogFont(true));
  return w;
}

// Needed inside the group boxes: a child widget inherits its parent's font, so a label there would
// otherwise come out bold like the box title.
template <typename T>
T* Plain(T* w) {
  w->setFont(DialogFont(false));
  return w;
}

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

TForm1::TForm1(std::string ini_name, std::string game_program, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      setup_ini_name_(std::move(ini_name)),
      game_program_(std::move(game_program)) {
  // The title is read when a message is shown, not here, so setting it on the next line is early
  // enough.
  ShowMessage = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
  setWindowTitle(QStringLiteral("Setup"));
  setFont(DialogFont(false));

  VideoGroup = Bold(new QGroupBox(QStringLiteral(" Video settings "), this));
  CheckBox1 = Bold(new QCheckBox(QStringLiteral("Fullscreen"), VideoGroup));
  Zoomed = Bold(new QCheckBox(QStringLiteral("zoomed (for LCD)"), VideoGroup));
  Zoomed->setToolTip(QStringLiteral("for LCD Monitors"));
  QLabel* bits_label = Plain(new QLabel(QStringLiteral("Bitdepth:"), VideoGroup));
  Bits16 = Bold(new QRadioButton(QStringLiteral("16"), VideoGroup));
  Bits32 = Bold(new QRadioButton(QStringLiteral("32"), VideoGroup));
  // The group is exclusive by default: checking one button clears the other, which is why
  // SetSettings only ever checks and never unchecks a radio button.
  auto* bits = new QButtonGroup(this);
  bits->addButton(Bits16);
  bits->addButton(Bits32);
  VSync = Bold(new QCheckBox(QStringLiteral("Vertical Sync"), VideoGroup));
  NoGamma = Bold(new QCheckBox(QStringLiteral("No gamma control"), VideoGroup));
  QLabel* res_label = Plain(new QLabel(QStringLiteral("Resolution"), VideoGroup));
  Resolution = Plain(new QComboBox(VideoGroup));
  // Items are added in table order, so the combo box index is the same number that SetupSettings
  // carries as resolution.
  for (const char* name : kSetupResolutionNames) Resolution->addItem(QString::fromLatin1(name));

  SoundGroup = Bold(new QGroupBox(QStringLiteral(" Sound settings "), this));
  SoundHardware = Bold(new QRadioButton(QStringLiteral("Hardware"), SoundGroup));
  SoundSoftware = Bold(new QRadioButton(QStringLiteral("Software"), SoundGroup));
  SoundNone = Bold(new QRadioButton(QStringLiteral("No sound"), SoundGroup));
  auto* sound = new QButtonGroup(this);
  sound->addButton(SoundHardware);
  sound->addButton(SoundSoftware);
  sound->addButton(SoundNone);

  Button2 = Plain(new QPushButton(QStringLiteral("Run VRL"), this));
  Button1 = Plain(new QPushButton(QStringLiteral("Close"), this));

  // Video settings on the left; sound settings and the buttons on the right.
  auto* video = new QVBoxLayout(VideoGroup);
  video->setContentsMargins(8, 3, 8, 3);
  video->setSpacing(1);
  video->addWidget(CheckBox1);
  auto* zoomed_row = new QHBoxLayout;
  // Indents the zoomed box below Fullscreen, the option it depends on.
  zoomed_row->addSpacing(16);
  zoomed_row->addWidget(Zoomed);
  video->addLayout(zoomed_row);
  auto* bits_row = new QHBoxLayout;
  bits_row->addWidget(bits_label);
  bits_row->addWidget(Bits16);
  bits_row->addWidget(Bits32);
  bits_row->addStretch(1);
  video->addLayout(bits_row);
  video->addWidget(VSync);
  video->addWidget(NoGamma);
  auto* res_row = new QHBoxLayout;
  res_row->addWidget(res_label);
  res_row->addWidget(Resolution, 1);
  video->addLayout(res_row);

  auto* sound_box = new QVBoxLayout(SoundGroup);
  sound_box->setContentsMargins(8, 3, 8, 3);
  sound_box->setSpacing(1);
  sound_box->addWidget(SoundHardware);
  sound_box->addWidget(SoundSoftware);
  sound_box->addWidget(SoundNone);

  auto* right = new QVBoxLayout;
  right->setSpacing(6);
  right->addWidget(SoundGroup);
  right->addStretch(1);
  right->addWidget(Button2);
  right->addWidget(Button1);

  auto* main = new QHBoxLayout(this);
  main->setContentsMargins(8, 8, 8, 8);
  main->setSpacing(8);
  // Spare width is shared 3 to 2 between the video group and the right column.
  main->addWidget(VideoGroup, 3);
  main->addLayout(right, 2);

  // The dialog keeps its size; it grows only where the fonts need more room.
  const QSize hint = sizeHint();
  // Each side is taken separately: a hint of 300 x 180 gives a dialog of 332 x 180.
  setFixedSize(std::max(kClientWidth, hint.width()), std::max(kClientHeight, hint.height()));

  QObject::connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

  // Comes last because it sets the controls, which must all exist by then.
  FormCreate();
}

void TForm1::FormCreate() {
  Resolution->setCurrentIndex(0);
  // A missing or unreadable file reads as empty: every default stands.
  IniFile ini(setup_ini_name_);
  SetSettings(ReadSetupSettings(ini));
  // Said once the keys are read: only what the dialog read counts.
  if (const std::string loss = ini.LossLine(setup_ini_name_); !loss.empty()) std::fprintf(stderr, "%s\n", loss.c_str());
}

// Only the enabled state changes. The check mark stays, and Settings() still reads it while the
// box is greyed out.
void TForm1::CheckBox1Click() { Zoomed->setEnabled(ZoomedEnabled(CheckBox1->isChecked())); }

// The result of saving is ignored: after a failure the player sees the message, and the dialog
// closes all the same.
void TForm1::Button1Click() {
  SaveSetupSettings();
  close();
}

// Saving comes first so that the file is written before the new process can read it. The window
// closes even when StartGame returns false; the default message box blocks until dismissed, so its
// text is seen before that.
void TForm1::Button2Click() {
  SaveSetupSettings();
  StartGame();
  close();
}

bool TForm1::SaveSetupSettings() {
  // The vrl:: prefix selects the free function; without it the name would find this member, which
  // takes no arguments.
  if (vrl::SaveSetupSettings(setup_ini_name_, Settings())) return true;
  ShowMessage(QString::fromLatin1(kSetupSaveFailedText));
  return false;
}

bool TForm1::StartGame() {
  const QString program = FromUtf8(game_program_);
  // Tested before the start so that a missing program gets its own message, apart from a start
  // that fails.
  if (!IsExecutableFile(game_program_)) {
    ShowMessage(QStringLiteral("Can't start the game: the program \"%1\" was not found.").arg(program));
    return false;
  }
  const QString folder = QFileInfo(program).absolutePath();
  // A detached process is not a child of the dialog's lifetime: the game keeps running after setup
  // ends.
  if (!QProcess::startDetached(program, {}, folder)) {
    ShowMessage(QStringLiteral("Can't start the game program \"%1\".").arg(program));
    return false;
  }
  return true;
}

SetupSettings TForm1::Settings() const {
  SetupSettings s;
  s.fullscreen = CheckBox1->isChecked();
  s.stretch = Zoomed->isChecked();
  s.bitdepth16 = Bits16->isChecked();
  s.vsync = VSync->isChecked();
  s.nogamma = NoGamma->isChecked();
  // The combo box reports -1 when nothing is selected; that becomes 0, the first entry.
  s.resolution = std::max(0, Resolution->currentIndex());
  // Hardware is the fallback, so a state with no sound button checked still yields a valid type.
  s.soundtype = SoundNone->isChecked() ? kSoundNone : SoundSoftware->isChecked() ? kSoundSoftware : kSoundHardware;
  return s;
}

void TForm1::SetSettings(const SetupSettings& s) {
  CheckBox1->setChecked(s.fullscreen);
  Zoomed->setChecked(s.stretch);
  (s.bitdepth16 ? Bits16 : Bits32)->setChecked(true);
  VSync->setChecked(s.vsync);
  NoGamma->setChecked(s.nogamma);
  // An index outside the list, such as -1 or kSetupResolutionCount itself, selects entry 0 instead
  // of leaving the box empty.
  Resolution->setCurrentIndex(s.resolution >= 0 && s.resolution < kSetupResolutionCount ? s.resolution : 0);
  (s.soundtype == kSoundNone       ? SoundNone
   : s.soundtype == kSoundSoftware ? SoundSoftware
                                   : SoundHardware)
      ->setChecked(true);
  // Called directly because toggled is sent only on a change: a new Fullscreen box starts
  // unchecked, so setting it to false would send nothing and leave the zoomed box's state unset.
  CheckBox1Click();
}

}  // namespace vrl
