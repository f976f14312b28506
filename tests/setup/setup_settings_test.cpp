/*
 * Checks how the setup settings travel between a SetupSettings value and the text of an ini file.
 * The first tests stay in memory: text is parsed into an IniFile and read as settings, or settings
 * are written into an IniFile and its text is compared. The later tests use real files in a
 * temporary folder and go through SaveSetupSettings, which must merge its keys into whatever the
 * file already holds. Many checks compare whole SetupSettings values, so they rely on its equality
 * covering each field. The tests share no state; each builds its own settings, ini objects or
 * folder.
 */
#include "setup/setup_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/file_paths.h"
#include "common/ini_file.h"
#include "tests/common/test_dir.h"
#include "tests/setup/other_sections.h"

using vrl::IniFile;
using vrl::SetupSettings;

namespace {

// Parses the text in memory, so the reading rules are tested without touching the disk.
SetupSettings ReadText(const std::string& text) {
  IniFile ini;
  ini.LoadFromText(text);
  return vrl::ReadSetupSettings(ini);
}

// Returns the file's raw bytes, line ends included. A failed read is recorded as a test failure
// but does not stop the caller, which then compares whatever text was left.
std::string FileText(const std::string& path) {
  std::string text;
  EXPECT_TRUE(vrl::ReadWholeFile(path, text));
  return text;
}

}  // namespace

// Pins the defaults field by field first, because the other tests use a default-built
// SetupSettings as their expected value and would not notice a changed default.
TEST(SetupSettings, DefaultsWhenKeysAreMissing) {
  const SetupSettings def;
  EXPECT_TRUE(def.fullscreen);
  EXPECT_FALSE(def.stretch);
  EXPECT_FALSE(def.bitdepth16);
  EXPECT_FALSE(def.vsync);
  EXPECT_FALSE(def.nogamma);
  EXPECT_EQ(def.resolution, 0);
  EXPECT_EQ(def.soundtype, vrl::kSoundHardware);
  EXPECT_EQ(ReadText(""), def);
  EXPECT_EQ(ReadText("[video]\r\n[sound]\r\n"), def);
  EXPECT_EQ(ReadText("[orbana]\r\nfullscreen=0\r\nsoundtype=0\r\n"), def);  // keys of another section
}

// Each key is matched against exact texts; every other value keeps the
// control's default.
TEST(SetupSettings, ReadsExactValuesOnly) {
  struct Case {
    const char* text;
    SetupSettings want;
  };
  // Builds an expected value from the defaults plus one change, so a row names only the fields its
  // text should alter.
  auto with = [](auto change) {
    SetupSettings s;
    change(s);
    return s;
  };
  const SetupSettings def;
  // The resolution is r_mode minus one: r_mode=3 gives 2, while 0 and 4 fall outside the list and
  // give the default 0. Fullscreen is on by default, so only the exact text 0 changes it; 00 and
  // an empty value do not. Section and key names match in any case, and blanks around the value
  // are dropped.
  const Case cases[] = {
      {"[video]\nfullscreen=0\n", with([](SetupSettings& s) { s.fullscreen = false; })},
      {"[video]\nfullscreen=1\n", def},
      {"[video]\nfullscreen=00\n", def},
      {"[video]\nfullscreen=no\n", def},
      {"[video]\nfullscreen=\n", def},
      {"[VIDEO]\nFullScreen = 0 \n", with([](SetupSettings& s) { s.fullscreen = false; })},
      {"[video]\nstretch=1\n", with([](SetupSettings& s) { s.stretch = true; })},
      {"[video]\nstretch=yes\n", def},
      {"[video]\nstretch=2\n", def},
      {"[video]\nbitdepth=16\n", with([](SetupSettings& s) { s.bitdepth16 = true; })},
      {"[video]\nbitdepth=15\n", def},
      {"[video]\nbitdepth=016\n", def},
      {"[video]\nbitdepth=24\n", def},
      {"[video]\nvsync=1\n", with([](SetupSettings& s) { s.vsync = true; })},
      {"[video]\nvsync=true\n", def},
      {"[video]\nnogamma=1\n", with([](SetupSettings& s) { s.nogamma = true; })},
      {"[video]\nnogamma=$1\n", def},
      {"[video]\nr_mode=1\n", def},
      {"[video]\nr_mode=2\n", with([](SetupSettings& s) { s.resolution = 1; })},
      {"[video]\nr_mode=3\n", with([](SetupSettings& s) { s.resolution = 2; })},
      {"[video]\nr_mode=4\n", def},
      {"[video]\nr_mode=0\n", def},
      {"[video]\nr_mode=800x600\n", def},
      {"[video]\nr_mode=$2\n", def},
      {"[sound]\nsoundtype=2\n", def},
      {"[sound]\nsoundtype=1\n", with([](SetupSettings& s) { s.soundtype = vrl::kSoundSoftware; })},
      {"[sound]\nsoundtype=0\n", with([](SetupSettings& s) { s.soundtype = vrl::kSoundNone; })},
      {"[sound]\nsoundtype=3\n", def},
      {"[sound]\nsoundtype=-1\n", def},
      {"[sound]\nsoundtype=software\n", def},
      {"[video]\nr_mode=3\nr_mode=2\n", with([](SetupSettings& s) { s.resolution = 2; })},  // first wins
      {"[video]\nfullscreen=0\nstretch=1\nbitdepth=16\nvsync=1\nnogamma=1\nr_mode=2\n[sound]\nsoundtype=0\n",
       with([](SetupSettings& s) {
         s.fullscreen = false;
         s.stretch = s.bitdepth16 = s.vsync = s.nogamma = true;
         s.resolution = 1;
         s.soundtype = vrl::kSoundNone;
       })},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the printed text
  // tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(ReadText(c.text), c.want) << c.text;
}

// The last check passes through the reader: "yes" is not an accepted value, so fullscreen stays at
// its default of on and zoomed stays disabled.
TEST(SetupSettings, ZoomedIsEnabledOnlyWhenWindowed) {
  EXPECT_FALSE(vrl::ZoomedEnabled(true));
  EXPECT_TRUE(vrl::ZoomedEnabled(false));
  EXPECT_TRUE(vrl::ZoomedEnabled(ReadText("[video]\nfullscreen=0\n").fullscreen));
  EXPECT_FALSE(vrl::ZoomedEnabled(ReadText("[video]\nfullscreen=yes\n").fullscreen));
}

// Compares the complete text, so key order, CRLF line ends and the blank line between the sections
// are all fixed here. Resolution is stored one higher than its index (0 becomes r_mode=1), and the
// colour depth flag becomes 32 or 16.
TEST(SetupSettings, WritesTheKeysInOrder) {
  IniFile ini;
  vrl::WriteSetupSettings(ini, SetupSettings{});
  EXPECT_EQ(ini.ToText(),
            "[video]\r\nfullscreen=1\r\nstretch=0\r\nbitdepth=32\r\nvsync=0\r\nnogamma=0\r\nr_mode=1\r\n"
            "\r\n[sound]\r\nsoundtype=2\r\n");

  SetupSettings s;
  s.fullscreen = false;
  s.stretch = s.bitdepth16 = s.vsync = s.nogamma = true;
  s.resolution = 2;
  s.soundtype = vrl::kSoundSoftware;
  IniFile other;
  vrl::WriteSetupSettings(other, s);
  EXPECT_EQ(other.ToText(),
            "[video]\r\nfullscreen=0\r\nstretch=1\r\nbitdepth=16\r\nvsync=1\r\nnogamma=1\r\nr_mode=3\r\n"
            "\r\n[sound]\r\nsoundtype=1\r\n");
  EXPECT_EQ(vrl::ReadSetupSettings(other), s);

  // Values outside the controls' range are written as the defaults.
  s.resolution = 7;
  s.soundtype = 9;
  // This ini object already holds r_mode=3 and soundtype=1 from the write above, so reading 1 and
  // 2 afterwards proves that the defaults replaced them and that the bad values were not merely
  // skipped.
  vrl::WriteSetupSettings(other, s);
  EXPECT_EQ(other.ReadString("video", "r_mode", ""), "1");
  EXPECT_EQ(other.ReadString("sound", "soundtype", ""), "2");
}

// The five on/off settings are taken from the bits of one counter, so 0 to 31 covers all their
// combinations. With bits = 5, fullscreen (1) and bitdepth16 (4) are on and the other three are
// off. ASSERT stops at the first failing combination, and the three printed numbers identify it.
TEST(SetupSettings, EveryCombinationRoundTrips) {
  for (int bits = 0; bits < 32; ++bits) {
    for (int res = 0; res < vrl::kSetupResolutionCount; ++res) {
      for (int sound : {0, 1, 2}) {
        SetupSettings s;
        s.fullscreen = bits & 1;
        s.stretch = bits & 2;
        s.bitdepth16 = bits & 4;
        s.vsync = bits & 8;
        s.nogamma = bits & 16;
        s.resolution = res;
        s.soundtype = sound;
        IniFile ini;
        vrl::WriteSetupSettings(ini, s);
        ASSERT_EQ(vrl::ReadSetupSettings(ini), s) << bits << " " << res << " " << sound;
      }
    }
  }
}

TEST(SetupSettings, SavingKeepsTheOtherSectionsByteForByte) {
  vrltest::TempDir dir;
  const std::string path = dir / "vrlsetup.ini";
  const std::string others = vrltest::OtherSettingsSections();
  ASSERT_TRUE(vrl::WriteWholeFile(path, others));

  SetupSettings s;
  s.resolution = 1;
  ASSERT_TRUE(vrl::SaveSetupSettings(path, s));
  // Sections the file lacks are appended after the existing text, each with a blank line before
  // it. Resolution 1 appears as r_mode=2.
  const std::string video_sound =
      "\r\n[video]\r\nfullscreen=1\r\nstretch=0\r\nbitdepth=32\r\nvsync=0\r\nnogamma=0\r\nr_mode=2\r\n"
      "\r\n[sound]\r\nsoundtype=2\r\n";
  EXPECT_EQ(FileText(path), others + video_sound);

  // Saving again replaces the values in place and adds nothing.
  s.resolution = 2;
  s.soundtype = vrl::kSoundNone;
  ASSERT_TRUE(vrl::SaveSetupSettings(path, s));
  // The expected text is the first save's text with two values swapped; 8 and 11 are the lengths
  // of the strings replaced. find takes the first match, so the text from OtherSettingsSections
  // must contain neither string.
  std::string want = others + video_sound;
  want.replace(want.find("r_mode=2"), 8, "r_mode=3");
  want.replace(want.find("soundtype=2"), 11, "soundtype=0");
  EXPECT_EQ(FileText(path), want);
}

// A link planted where the save's temporary file goes is not followed:
// the file it points to keeps its bytes and the settings file stays a
// plain file.
TEST(SetupSettings, SavingNeverWritesThroughAPlantedLink) {
  vrltest::TempDir dir;
  const std::string path = dir / "vrlsetup.ini";
  ASSERT_TRUE(vrl::WriteWholeFile(dir / "victim", "precious"));
  // The link has to stand at exactly the name WholeFileTempName gives for this path, or the save
  // would never meet it.
  std::filesystem::create_symlink(dir / "victim", vrl::WholeFileTempName(path));
  SetupSettings s;
  s.resolution = 2;
  ASSERT_TRUE(vrl::SaveSetupSettings(path, s));
  EXPECT_EQ(FileText(dir / "victim"), "precious");
  // symlink_status looks at the entry itself; plain status would follow a link and report its
  // target as a regular file.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
  EXPECT_NE(FileText(path).find("r_mode=3"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_symlink(vrl::WholeFileTempName(path)));
}

// Existing keys are found whatever their case and rewritten on their own line with the program's
// spelling, so R_MODE=3 becomes r_mode=1, while the [Video] heading keeps its own. The four keys
// that are missing go at the end of that section, before the next heading, in the usual writing
// order.
TEST(SetupSettings, SavingReplacesKeysWhereTheyStand) {
  vrltest::TempDir dir;
  const std::string path = dir / "vrlsetup.ini";
  // The game's sections between ours, our keys in another order, an unknown
  // key and a comment: only our seven values change.
  const std::string before =
      "[sound]\r\nsoundtype=1\r\n[orbana]\r\naddress=a\r\n[Video]\r\nR_MODE=3\r\n; note\r\nfullscreen=0\r\n"
      "extra=keep\r\n[DirectConnectHistory]\r\nIP0=1.2.3.4\r\n";
  ASSERT_TRUE(vrl::WriteWholeFile(path, before));
  SetupSettings s;  // defaults
  ASSERT_TRUE(vrl::SaveSetupSettings(path, s));
  EXPECT_EQ(
      FileText(path),
      "[sound]\r\nsoundtype=2\r\n[orbana]\r\naddress=a\r\n[Video]\r\nr_mode=1\r\n; note\r\nfullscreen=1\r\n"
      "extra=keep\r\nstretch=0\r\nbitdepth=32\r\nvsync=0\r\nnogamma=0\r\n[DirectConnectHistory]\r\nIP0=1.2.3.4\r\n");
}

TEST(SetupSettings, SavingReadsTheFileAgain) {
  // Another program changes the file while the dialog is open: its lines stay.
  vrltest::TempDir dir;
  const std::string path = dir / "vrlsetup.ini";
  ASSERT_TRUE(vrl::SaveSetupSettings(path, SetupSettings{}));
  // A second IniFile stands in for the other program: it loads the saved file, adds a section and
  // writes it back. The save that follows gets only a path and settings, so this line survives
  // only if saving loads the current file first.
  IniFile game(path);
  game.WriteString("DirectConnectHistory", "IP0", "10.1.1.1");
  ASSERT_TRUE(game.Save());
  ASSERT_TRUE(vrl::SaveSetupSettings(path, SetupSettings{}));
  EXPECT_EQ(IniFile(path).ReadString("DirectConnectHistory", "IP0", ""), "10.1.1.1");
}

TEST(SetupSettings, MissingOrUnreadableFiles) {
  vrltest::TempDir dir;
  // A missing file reads as defaults and is created by saving, readable
  // only by its owner.
  const std::string path = dir / "vrlsetup.ini";
  EXPECT_EQ(vrl::ReadSetupSettings(IniFile(path)), SetupSettings{});
  ASSERT_TRUE(vrl::SaveSetupSettings(path, SetupSettings{}));
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // An existing file keeps its permission bits.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(vrl::SaveSetupSettings(path, SetupSettings{}));
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // A missing folder: saving fails and creates nothing.
  const std::string nowhere = dir / "missing/vrlsetup.ini";
  EXPECT_EQ(vrl::ReadSetupSettings(IniFile(nowhere)), SetupSettings{});
  // The parent folder is not created on demand, so the caller must make sure it exists before
  // saving.
  EXPECT_FALSE(vrl::SaveSetupSettings(nowhere, SetupSettings{}));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  EXPECT_FALSE(vrl::SaveSetupSettings("", SetupSettings{}));

  // A folder in the file's place reads as defaults and is not replaced.
  const std::string folder = dir / "folder.ini";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  EXPECT_EQ(vrl::ReadSetupSettings(IniFile(folder)), SetupSettings{});
  EXPECT_FALSE(vrl::SaveSetupSettings(folder, SetupSettings{}));
  EXPECT_TRUE(std::filesystem::is_directory(folder));

  // A file too large to read whole is left as it is rather than replaced by
  // a file that holds only our two sections.
  const std::string huge = dir / "huge.ini";
  // The filler alone is one byte more than 16 MiB, so the file is over that size whatever the two
  // lines before it add.
  std::string big = "[IRC_USER]\r\nNickName=x\r\n" + std::string((16u << 20) + 1, ';');
  ASSERT_TRUE(vrl::WriteWholeFile(huge, big));
  EXPECT_FALSE(vrl::SaveSetupSettings(huge, SetupSettings{}));
  EXPECT_EQ(std::filesystem::file_size(huge), big.size());
}
