// The dialog itself, under the off-screen Qt platform: controls set from a
// file, the buttons that save, the title-bar close that does not, and the
// start of the game program.
#include "setup/setup_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/file_paths.h"
#include "common/ini_file.h"
#include "setup/setup_paths.h"
#include "tests/common/test_dir.h"
#include "tests/common/utf16_bytes.h"
#include "tests/setup/other_sections.h"

namespace fs = std::filesystem;
using vrl::IniFile;

// The font library keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

using vrl::TForm1;

namespace {

// Gives each test its own temporary folder with an empty basevrl in it, and collects the dialog's
// messages in messages_. The settings file is only named, not created, so a test that needs one
// calls WriteIni before Open.
class SetupDialog : public ::testing::Test {
 protected:
  // Qt widgets need an application object, and a process can have only one. The check keeps a
  // second run of the suite in the same process from making another.
  static void SetUpTestSuite() {
    if (QApplication::instance() == nullptr) {
      // Must be set before the application is constructed, because that is when Qt chooses its
      // platform.
      qputenv("QT_QPA_PLATFORM", "offscreen");
      // QApplication keeps a reference to argc and the argv pointer for its whole life, so these
      // have to outlive this function.
      static int argc = 1;
      static char name[] = "test_setup";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);
    }
  }

  void SetUp() override {
    // The canonical path has no symbolic links, so it can be compared with what the fake game's
    // pwd -P prints.
    base_ = fs::canonical(dir_.Path()).string() + "/basevrl";
    fs::create_directories(base_);
    ini_ = base_ + "/vrlsetup.ini";
  }

  // A dialog that records its messages instead of showing boxes.
  std::unique_ptr<TForm1> Open(const std::string& game = "/nonexistent/vrl") {
    // ini_ is read at the time of the call, so a test can point it elsewhere first. The message
    // hook captures the fixture, so the dialog must not outlive the test.
    auto form = std::make_unique<TForm1>(ini_, game);
    form->ShowMessage = [this](const QString& text) { messages_.push_back(text.toStdString()); };
    form->show();
    return form;
  }

  void WriteIni(const std::string& text) { ASSERT_TRUE(vrl::WriteWholeFile(ini_, text)); }

  std::string IniText() {
    std::string text;
    vrl::ReadWholeFile(ini_, text);
    return text;
  }

  vrltest::TempDir dir_;
  std::string base_;
  std::string ini_;
  std::vector<std::string> messages_;
};

// The exact text for default settings: CRLF line ends, a blank line between the sections, and
// r_mode counted from 1, so 1 is the first entry of the resolution list.
const char kDefaultsWritten[] =
    "[video]\r\nfullscreen=1\r\nstretch=0\r\nbitdepth=32\r\nvsync=0\r\nnogamma=0\r\nr_mode=1\r\n"
    "\r\n[sound]\r\nsoundtype=2\r\n";

TEST_F(SetupDialog, ShowsTheControls) {
  auto form = Open();
  EXPECT_EQ(form->windowTitle(), "Setup");
  EXPECT_GE(form->width(), 332);
  EXPECT_GE(form->height(), 167);
  EXPECT_EQ(form->minimumSize(), form->maximumSize());  // fixed border
  EXPECT_EQ(form->VideoGroup->title(), " Video settings ");
  EXPECT_EQ(form->SoundGroup->title(), " Sound settings ");
  EXPECT_EQ(form->CheckBox1->text(), "Fullscreen");
  EXPECT_EQ(form->Zoomed->text(), "zoomed (for LCD)");
  EXPECT_EQ(form->Zoomed->toolTip(), "for LCD Monitors");
  EXPECT_EQ(form->VSync->text(), "Vertical Sync");
  EXPECT_EQ(form->NoGamma->text(), "No gamma control");
  EXPECT_EQ(form->Bits16->text(), "16");
  EXPECT_EQ(form->Bits32->text(), "32");
  ASSERT_EQ(form->Resolution->count(), 3);
  EXPECT_EQ(form->Resolution->itemText(0), "640x480");
  EXPECT_EQ(form->Resolution->itemText(1), "800x600");
  EXPECT_EQ(form->Resolution->itemText(2), "1024x768");
  EXPECT_EQ(form->SoundHardware->text(), "Hardware");
  EXPECT_EQ(form->SoundSoftware->text(), "Software");
  EXPECT_EQ(form->SoundNone->text(), "No sound");
  EXPECT_EQ(form->Button1->text(), "Close");
  EXPECT_EQ(form->Button2->text(), "Run VRL");
  EXPECT_TRUE(form->CheckBox1->font().bold());
  EXPECT_TRUE(form->SoundNone->font().bold());
  EXPECT_FALSE(form->Button1->font().bold());
  // Every control fits inside the window.
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;  // the closed list of the resolution box
    // Controls inside a group box have positions relative to that box; mapTo turns them into
    // window coordinates before the comparison.
    const QRect r(w->mapTo(form.get(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(form->rect().contains(r)) << w->metaObject()->className();
  }
}

TEST_F(SetupDialog, EmptyFileShowsAndClosesWithTheDefaults) {
  WriteIni("");
  auto form = Open();
  EXPECT_EQ(form->SetupIniName(), ini_);
  EXPECT_TRUE(form->CheckBox1->isChecked());
  // Zoomed can be used only in windowed mode, and the default is fullscreen.
  EXPECT_FALSE(form->Zoomed->isEnabled());
  EXPECT_TRUE(form->Bits32->isChecked());
  EXPECT_EQ(form->Resolution->currentText(), "640x480");
  EXPECT_TRUE(form->SoundHardware->isChecked());
  // Close saves before it hides the dialog, so a file that was empty ends up with all seven keys.
  form->Button1->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(IniText(), kDefaultsWritten);
}

TEST_F(SetupDialog, ReadsTheFileIntoTheControls) {
  // Each value differs from its default, so a key that was not read would leave its control in the
  // wrong state.
  WriteIni(
      "[video]\r\nfullscreen=0\r\nstretch=1\r\nbitdepth=16\r\nvsync=1\r\nnogamma=1\r\nr_mode=3\r\n"
      "[sound]\r\nsoundtype=0\r\n");
  auto form = Open();
  EXPECT_FALSE(form->CheckBox1->isChecked());
  EXPECT_TRUE(form->Zoomed->isEnabled());
  EXPECT_TRUE(form->Zoomed->isChecked());
  EXPECT_TRUE(form->Bits16->isChecked());
  EXPECT_FALSE(form->Bits32->isChecked());
  EXPECT_TRUE(form->VSync->isChecked());
  EXPECT_TRUE(form->NoGamma->isChecked());
  // r_mode is one more than the list index: 3 selects index 2.
  EXPECT_EQ(form->Resolution->currentText(), "1024x768");
  EXPECT_TRUE(form->SoundNone->isChecked());
  EXPECT_FALSE(form->SoundHardware->isChecked());
}

using vrltest::Utf16Bytes;

// A settings file saved as UTF-16 is read like its 8-bit copy and written
// back in UTF-16, each key in its place, the chat program's section with
// its characters kept, and nothing 8-bit after it.
TEST_F(SetupDialog, Utf16FileIsReadAndWrittenBackAsSaved) {
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big ? "big endian" : "little endian");
    WriteIni(
        Utf16Bytes(u"[video]\r\nfullscreen=0\r\nr_mode=2\r\n[IRC_USER]\r\nNickName=\u0416uk\r\n[sound]\r\n"
                   u"soundtype=0\r\n",
                   big));
    // The capture must be ended by GetCapturedStderr before the next turn of the loop, as
    // googletest allows only one at a time.
    testing::internal::CaptureStderr();
    auto form = Open();
    // The chat program's nick is not read here: kept, and not said lost.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("8-bit text"), std::string::npos);
    EXPECT_FALSE(form->CheckBox1->isChecked());
    EXPECT_EQ(form->Resolution->currentText(), "800x600");
    EXPECT_TRUE(form->SoundNone->isChecked());
    form->VSync->setChecked(true);
    form->Button1->click();
    EXPECT_TRUE(messages_.empty());
    // Keys that were in the file stay where they were. The four missing from [video] are added at
    // the end of that section, before [IRC_USER], and not at the end of the file.
    EXPECT_EQ(IniText(), Utf16Bytes(u"[video]\r\nfullscreen=0\r\nr_mode=2\r\nstretch=0\r\nbitdepth=32\r\nvsync=1\r\n"
                                    u"nogamma=0\r\n[IRC_USER]\r\nNickName=\u0416uk\r\n[sound]\r\nsoundtype=0\r\n",
                                    big));
  }
}

TEST_F(SetupDialog, UnknownValuesAreWrittenBackAsTheDefaults) {
  // Each value is one the dialog does not know, including a word where a number is expected.
  // fullscreen=false therefore gives the default 1 and not 0.
  WriteIni("[video]\r\nr_mode=800x600\r\nbitdepth=24\r\nfullscreen=false\r\n[sound]\r\nsoundtype=5\r\n");
  auto form = Open();
  EXPECT_EQ(form->Resolution->currentText(), "640x480");
  form->Button1->click();
  IniFile back(ini_);
  EXPECT_EQ(back.ReadString("video", "r_mode", ""), "1");
  EXPECT_EQ(back.ReadString("video", "bitdepth", ""), "32");
  EXPECT_EQ(back.ReadString("video", "fullscreen", ""), "1");
  EXPECT_EQ(back.ReadString("sound", "soundtype", ""), "2");

  // 4 is one past the three resolutions; it must fall back to the first entry and not leave the
  // box without a choice.
  WriteIni("[video]\r\nr_mode=4\r\n");
  auto again = Open();
  EXPECT_EQ(again->Resolution->currentIndex(), 0);
  again->Button1->click();
  EXPECT_EQ(IniFile(ini_).ReadString("video", "r_mode", ""), "1");
}

// Fullscreen only enables or disables Zoomed. Its tick is kept while disabled and is still saved
// as stretch=1.
TEST_F(SetupDialog, ZoomedFollowsFullscreenAndKeepsItsValue) {
  WriteIni("[video]\r\nfullscreen=1\r\nstretch=1\r\n");
  auto form = Open();
  EXPECT_TRUE(form->CheckBox1->isChecked());
  EXPECT_FALSE(form->Zoomed->isEnabled());
  EXPECT_TRUE(form->Zoomed->isChecked());  // disabled, value kept
  form->CheckBox1->click();
  EXPECT_TRUE(form->Zoomed->isEnabled());
  form->CheckBox1->click();
  EXPECT_FALSE(form->Zoomed->isEnabled());
  form->Button1->click();
  IniFile back(ini_);
  EXPECT_EQ(back.ReadString("video", "fullscreen", ""), "1");
  EXPECT_EQ(back.ReadString("video", "stretch", ""), "1");
}

TEST_F(SetupDialog, EachControlRoundTripsItsKey) {
  struct Case {
    const char* name;
    std::function<void(TForm1&)> act;
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"windowed", [](TForm1& f) { f.CheckBox1->click(); }, "video", "fullscreen", "0"},
      {"zoomed",
       [](TForm1& f) {
         // A disabled button ignores click(), so fullscreen has to be switched off before Zoomed
         // can be ticked.
         f.CheckBox1->click();
         f.Zoomed->click();
       },
       "video", "stretch", "1"},
      {"16 bit", [](TForm1& f) { f.Bits16->click(); }, "video", "bitdepth", "16"},
      {"vsync", [](TForm1& f) { f.VSync->click(); }, "video", "vsync", "1"},
      {"no gamma", [](TForm1& f) { f.NoGamma->click(); }, "video", "nogamma", "1"},
      {"800x600", [](TForm1& f) { f.Resolution->setCurrentIndex(1); }, "video", "r_mode", "2"},
      {"1024x768", [](TForm1& f) { f.Resolution->setCurrentIndex(2); }, "video", "r_mode", "3"},
      {"software", [](TForm1& f) { f.SoundSoftware->click(); }, "sound", "soundtype", "1"},
      {"no sound", [](TForm1& f) { f.SoundNone->click(); }, "sound", "soundtype", "0"},
  };
  for (const Case& c : cases) {
    // The file has no [video] or [sound] section, so every case starts from the defaults and has
    // to choose something else.
    WriteIni(vrltest::OtherSettingsSections());
    auto form = Open();
    const vrl::SetupSettings before = form->Settings();
    c.act(*form);
    const vrl::SetupSettings chosen = form->Settings();
    // Guards against an action that changes nothing, which the checks below could not tell from a
    // value that was already there.
    EXPECT_NE(chosen, before) << c.name;
    form->Button1->click();
    IniFile back(ini_);
    EXPECT_EQ(back.ReadString(c.section, c.key, ""), c.value) << c.name;
    // The other programs' sections are untouched, byte for byte.
    EXPECT_EQ(IniText().substr(0, vrltest::OtherSettingsSections().size()), vrltest::OtherSettingsSections()) << c.name;
    // Opened again, the dialog shows the same choice.
    auto reopened = Open();
    // Compares all the settings and not just the changed key, so a side effect on another control
    // shows as well.
    EXPECT_EQ(reopened->Settings(), chosen) << c.name;
  }
}

TEST_F(SetupDialog, TitleBarCloseWritesNothing) {
  // Only r_mode is given, so a save would show twice: in the changed values and in the missing
  // keys being filled in.
  const std::string before = vrltest::OtherSettingsSections() + "[video]\r\nr_mode=2\r\n";
  WriteIni(before);
  auto form = Open();
  form->SoundNone->click();
  form->Resolution->setCurrentIndex(2);
  // close() takes the same path as the title bar's button, without the save that Button1 does.
  EXPECT_TRUE(form->close());
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(IniText(), before);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SetupDialog, MissingFileAndFolder) {
  // No file: the defaults; "Close" creates it.
  auto form = Open();
  // With no file to read, the dialog has to show the same values as a default-constructed
  // SetupSettings.
  EXPECT_EQ(form->Settings(), vrl::SetupSettings{});
  form->Button1->click();
  EXPECT_EQ(IniText(), kDefaultsWritten);

  // No base folder: saving fails with the message and the dialog closes.
  ini_ = dir_ / "nowhere/vrlsetup.ini";
  auto lost = Open();
  lost->Button1->click();
  ASSERT_EQ(messages_.size(), 1u);
  // The text names a fixed path and not the file that was actually tried, and it holds a bare
  // carriage return before that path.
  EXPECT_EQ(messages_[0], "Failed to save setting.. Can't save to: \r.\\basevrl\\vrlsetup.ini");
  EXPECT_FALSE(lost->isVisible());
  // Saving must not create the missing folder.
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
}

// A stand-in game program that records its working directory and
// arguments, then renames its record into place so it is read whole.
std::string MakeFakeGame(const std::string& folder, const std::string& record) {
  fs::create_directories(folder);
  const std::string path = folder + "/vrl";
  // The stream is a temporary, so the script is written out and closed at the end of this
  // statement, before anything runs it. Its record holds the working directory, then the number of
  // arguments and the arguments themselves; "args:0:" means none.
  std::ofstream(path) << "#!/bin/sh\n"
                      << "{ pwd -P; echo \"args:$#:$*\"; } > '" << record << ".tmp'\n"
                      << "mv '" << record << ".tmp' '" << record << "'\n";
  // Gives the owner the execute right that the new file lacks.
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

std::string WaitForFile(const std::string& path) {
  // The game runs as a separate process, so its record may appear later. This polls every 10 ms,
  // 1000 times at most, or about 10 seconds; after that the caller's comparison fails on the text.
  for (int i = 0; i < 1000 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::string text;
  vrl::ReadWholeFile(path, text);
  return text;
}

TEST_F(SetupDialog, RunVrlSavesAndStartsTheGameBesideSetup) {
  // Installed layout: setup and the game in one folder, base data beside.
  const std::string programs = fs::canonical(dir_.Path()).string();
  const std::string record = programs + "/record.txt";
  const std::string game = MakeFakeGame(programs, record);
  WriteIni(vrltest::OtherSettingsSections());
  // Started from another working directory that has a settings file of its
  // own and a planted "vrl", which is also first on the search path.
  vrltest::TempDir elsewhere;
  // The planted program writes to a record of its own, so a start through the working directory or
  // the search path leaves a trace that is checked below.
  MakeFakeGame(elsewhere.Path(), elsewhere / "planted.txt");
  fs::create_directories(elsewhere / "basevrl");
  const std::string decoy = "[video]\r\nr_mode=3\r\n";
  ASSERT_TRUE(vrl::WriteWholeFile(elsewhere / "basevrl/vrlsetup.ini", decoy));
  // The working directory and PATH belong to the whole process. Both are saved here and put back
  // right after the click, before any check that could leave the test early and pass the changed
  // values on to later tests.
  const fs::path old_cwd = fs::current_path();
  const std::string old_path = qEnvironmentVariable("PATH").toStdString();
  fs::current_path(elsewhere.Path());
  qputenv("PATH", QByteArray::fromStdString(elsewhere.Path() + ":" + old_path));

  // The lookup has to start from the given program folder; the current directory holds a decoy
  // settings file at this point.
  const vrl::SetupPaths paths = vrl::FindSetupPaths(programs, nullptr);
  EXPECT_EQ(paths.game_program, game);
  EXPECT_EQ(paths.ini_name, ini_);
  auto form = Open(paths.game_program);
  EXPECT_EQ(form->Resolution->currentIndex(), 0);  // not the decoy's 1024x768
  form->Resolution->setCurrentIndex(1);
  // One click does three things: it saves the settings, closes the dialog and starts the game. The
  // checks below cover each of them.
  form->Button2->click();
  fs::current_path(old_cwd);
  qputenv("PATH", QByteArray::fromStdString(old_path));

  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(messages_.empty());
  // The game must run in its own folder, although this process was in another one at the click,
  // and must get no arguments.
  EXPECT_EQ(WaitForFile(record), programs + "\nargs:0:\n");
  EXPECT_FALSE(fs::exists(elsewhere / "planted.txt"));
  std::string decoy_after;
  ASSERT_TRUE(vrl::ReadWholeFile(elsewhere / "basevrl/vrlsetup.ini", decoy_after));
  EXPECT_EQ(decoy_after, decoy);
  // List index 1 is saved as r_mode 2, in the real file and not in the decoy.
  EXPECT_EQ(IniFile(ini_).ReadString("video", "r_mode", ""), "2");
  EXPECT_EQ(IniText().substr(0, vrltest::OtherSettingsSections().size()), vrltest::OtherSettingsSections());
}

// A failed save is reported once but does not keep the game from starting.
TEST_F(SetupDialog, RunVrlStartsTheGameEvenWhenSavingFails) {
  const std::string programs = fs::canonical(dir_.Path()).string() + "/bin";
  const std::string record = programs + "/record.txt";
  const std::string game = MakeFakeGame(programs, record);
  // Only the settings path is broken; the game's path, passed to Open below, stays valid.
  ini_ = dir_ / "nowhere/vrlsetup.ini";
  auto form = Open(game);
  form->Button2->click();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], vrl::kSetupSaveFailedText);
  // The record proves the start, since only the script writes it.
  EXPECT_EQ(WaitForFile(record), programs + "\nargs:0:\n");
}

TEST_F(SetupDialog, MissingGameProgramIsReported) {
  // Nothing has been created at this path yet, not even its folder.
  const std::string missing = dir_ / "bin/vrl";
  auto form = Open(missing);
  form->Button2->click();
  EXPECT_FALSE(form->isVisible());
  // Exactly one message: the save worked, so only the failed start is reported, together with the
  // path that was tried.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("Can't start the game"), std::string::npos);
  EXPECT_NE(messages_[0].find(missing), std::string::npos);
  // The settings were saved all the same.
  EXPECT_EQ(IniText(), kDefaultsWritten);

  // A game file that may not be run is reported the same way.
  fs::create_directories(dir_ / "bin");
  std::ofstream(missing) << "#!/bin/sh\n";
  // Read and write rights without execute: the file now exists but cannot be started.
  fs::permissions(missing, fs::perms::owner_read | fs::perms::owner_write);
  // Drops the message from the first attempt so that the count below covers this one alone.
  messages_.clear();
  // Calls StartGame directly, without the button's save and close. The dialog is a temporary and
  // is destroyed at the end of this statement, after its message has been recorded.
  EXPECT_FALSE(Open(missing)->StartGame());
  EXPECT_EQ(messages_.size(), 1u);
}

}  // namespace
