// Text files as Windows editors save them: UTF-8 with a byte-order mark
// before the first line, and UTF-16 with its mark (Notepad's "Unicode",
// little endian, and "Unicode big endian"). The game reads each as it reads
// its 8-bit copy, and the files it writes back keep the encoding they were
// read in, with the settings they held.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "run_program.h"
#include "tests/common/utf16_bytes.h"
#include "tests/tools/net_probe_process.h"

namespace {

using vrltest::ProgramRun;

enum class Saved { kUtf8Mark, kUtf16Le, kUtf16Be };

struct Encoding {
  const char* what;
  Saved saved;
};
const Encoding kEncodings[] = {
    {"UTF-8 with a mark", Saved::kUtf8Mark},
    {"UTF-16 little endian", Saved::kUtf16Le},
    {"UTF-16 big endian", Saved::kUtf16Be},
};

// The bytes an editor writes for text of 16-bit characters.
std::string Bytes(std::u16string_view text, Saved saved) {
  if (saved != Saved::kUtf8Mark) return vrltest::Utf16Bytes(text, saved == Saved::kUtf16Be);
  std::string out = "\xEF\xBB\xBF";
  for (char16_t u : text) {
    const auto put = [&](int b) { out.push_back(static_cast<char>(b)); };
    if (u < 0x80) put(u);
    else if (u < 0x800) put(0xC0 | u >> 6), put(0x80 | (u & 0x3F));
    else put(0xE0 | u >> 12), put(0x80 | ((u >> 6) & 0x3F)), put(0x80 | (u & 0x3F));
  }
  return out;
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The settings file's sections are read (sound off, the connect history),
// and it is written back at exit in its encoding with the history it read,
// one mark, its sections in place and another program's characters kept.
TEST(VrlByteOrderMark, TheSettingsFileIsReadAndWrittenBackAsSaved) {
  for (const Encoding& e : kEncodings) {
    SCOPED_TRACE(e.what);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    const std::u16string head = u"[sound]\r\nsoundtype=0\r\n[DirectConnectHistory]\r\nIP0=127.0.0.9\r\n";
    const std::u16string chat = u"[IRC_USER]\r\nNickName=\u0416uk\r\n";
    WriteFile(home + "/vrlsetup.ini", Bytes(head + chat, e.saved));
    const ProgramRun r =
        vrltest::RunVrl(dir, home, {"+dontsavecfg"}, {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}}, "quit\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(r.Has("Sound disabled.")) << r.out;
    // The chat program's nick has no 8-bit form: the game does not read it,
    // so nothing is said, and it is kept in the file.
    EXPECT_EQ(r.out.find("cannot be held as 8-bit text"), std::string::npos) << r.out;
    const std::string ini = vrltest::ReadFile(home + "/vrlsetup.ini");
    const std::string mark = Bytes(u"", e.saved);
    EXPECT_EQ(ini.rfind(Bytes(head + u"IP1=\r\n", e.saved), 0), 0u) << ini;
    EXPECT_NE(ini.find(Bytes(chat, e.saved).substr(mark.size())), std::string::npos) << ini;
    EXPECT_EQ(Occurrences(ini, mark), 1) << ini;
    EXPECT_EQ(Occurrences(ini, Bytes(u"[sound]", e.saved).substr(mark.size())), 1) << ini;
  }
}

// The first line of either configuration file runs; the main file is
// written at exit with the settings it set, in UTF-16 when it was read so
// (a UTF-8 mark is not written before the game's 8-bit lines).
TEST(VrlByteOrderMark, TheConfigurationFilesRunAndTheSettingsSurvive) {
  for (const Encoding& e : kEncodings) {
    for (const char* file : {"autoexec.cfg", "vrlconfig.cfg"}) {
      SCOPED_TRACE(std::string(e.what) + " " + file);
      vrltest::TempDir dir;
      const std::string home = vrltest::CopyBase(dir);
      WriteFile(home + "/" + file, Bytes(u"name Alpha\r\nsv_hostname Caf\u00E9\r\n", e.saved));
      const ProgramRun r =
          vrltest::RunVrl(dir, home, {"+nosound"}, {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}}, "name\nquit\n");
      ASSERT_EQ(r.exit_code, 0) << r.out;
      EXPECT_TRUE(r.Has("console: \"name\" is \"Alpha\"")) << r.out;
      const std::string saved = vrltest::ReadFile(home + "/vrlconfig.cfg");
      const bool wide = e.saved != Saved::kUtf8Mark && std::string(file) == "vrlconfig.cfg";
      if (wide) {
        EXPECT_EQ(saved.rfind(Bytes(u"", e.saved), 0), 0u) << saved;
        EXPECT_NE(saved.find(Bytes(u"\r\nname Alpha\r\n", e.saved).substr(2)), std::string::npos) << saved;
        EXPECT_NE(saved.find(Bytes(u"\r\nsv_hostname Caf\u00E9\r\n", e.saved).substr(2)), std::string::npos) << saved;
      } else {
        EXPECT_NE(saved.find("\nname Alpha\r\n"), std::string::npos) << saved;
        // A UTF-8 file's bytes are read as they are; UTF-16 is read as 8-bit text.
        if (e.saved != Saved::kUtf8Mark) {
          EXPECT_NE(saved.find("\nsv_hostname Caf\xE9\r\n"), std::string::npos) << saved;
        }
        EXPECT_EQ(saved.find("\xEF\xBB\xBF"), std::string::npos) << saved;
      }
      if (!wide) continue;
      // Read again at the next start, the settings are there.
      const ProgramRun again =
          vrltest::RunVrl(dir, home, {"+nosound"}, {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}}, "name\nquit\n");
      EXPECT_TRUE(again.Has("console: \"name\" is \"Alpha\"")) << again.out;
    }
  }
}

// An 8-bit main configuration whose first bytes are those of a UTF-16 mark
// (text starting "ÿþ" or "þÿ", or a stray mark), or FF FE after a UTF-8
// mark: read as 8-bit text, its settings kept, written back as 8-bit text.
TEST(VrlByteOrderMark, AnEightBitConfigurationStartingLikeUtf16KeepsItsSettings) {
  for (const auto& [what, head] : {std::pair{"FF FE", "\xFF\xFE"}, std::pair{"FE FF", "\xFE\xFF"},
                                   std::pair{"EF BB BF FF FE", "\xEF\xBB\xBF\xFF\xFE"}}) {
    SCOPED_TRACE(what);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    WriteFile(home + "/vrlconfig.cfg", std::string(head) + "// my config\r\nname Alpha\r\nsensitivity 7\r\n");
    const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound"}, {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}},
                                         "name\nsensitivity\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(r.Has("console: \"name\" is \"Alpha\"")) << r.out;
    EXPECT_NE(r.out.find("console: \"sensitivity\" is \"7\""), std::string::npos) << r.out;
    const std::string saved = vrltest::ReadFile(home + "/vrlconfig.cfg");
    EXPECT_NE(saved.find("\r\nname Alpha\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\r\nsensitivity 7\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find('\0'), std::string::npos) << "written as UTF-16";
  }
}

// Files that a tool read as plain text and saved with a mark once more
// start with two marks: the game takes both, and reads every first line
// (the main configuration's name, the settings file's sound section, the
// map list's only map, a player model's description); the files it writes
// back have one mark.
TEST(VrlByteOrderMark, FilesSavedWithTheirMarkAgainKeepTheirFirstLine) {
  const auto wide = [](std::string_view text) { return std::u16string(text.begin(), text.end()); };
  const struct {
    const char* what;
    std::function<std::string(std::string_view)> bytes;
    std::string settings_start;  // the settings file's start once written back
  } kinds[] = {
      {"two UTF-8 marks", [](std::string_view t) { return "\xEF\xBB\xBF\xEF\xBB\xBF" + std::string(t); },
       "\xEF\xBB\xBF[sound]"},
      {"FF FE and U+FEFF", [&](std::string_view t) { return vrltest::Utf16Bytes(u"\uFEFF" + wide(t), false); },
       vrltest::Utf16Bytes(u"[sound]", false)},
      {"FE FF and U+FEFF", [&](std::string_view t) { return vrltest::Utf16Bytes(u"\uFEFF" + wide(t), true); },
       vrltest::Utf16Bytes(u"[sound]", true)},
      {"a UTF-8 mark before a UTF-16 file",
       [&](std::string_view t) { return "\xEF\xBB\xBF" + vrltest::Utf16Bytes(wide(t), false); },
       vrltest::Utf16Bytes(u"[sound]", false)},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.what);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    WriteFile(home + "/vrlconfig.cfg", k.bytes("name Alpha\r\nsensitivity 7\r\n"));
    // The connect history makes the game write the file back at exit.
    WriteFile(home + "/vrlsetup.ini", k.bytes("[sound]\r\nsoundtype=0\r\n[DirectConnectHistory]\r\nIP0=127.0.0.9\r\n"));
    WriteFile(home + "/maplist.txt", k.bytes("dm1\r\n"));
    const std::string model = home + "/models/dovav/blue.vmdl";
    WriteFile(model, k.bytes(vrltest::ReadFile(model)));
    const ProgramRun r = vrltest::RunVrl(dir, home, {"+map", "dm1"}, {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}},
                                         "name\nsensitivity\nnextmap\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    for (const char* line : {"console: \"name\" is \"Alpha\"", "Sound disabled.",
                             "console: Random map picked from maplist is: dm1", "6 models processed."})
      EXPECT_TRUE(r.Has(line)) << line << "\n" << r.out;
    EXPECT_NE(r.out.find("console: \"sensitivity\" is \"7\""), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("blue.vmdl\" is invalid"), std::string::npos) << r.out;
    const bool utf16 = k.settings_start[0] != '\xEF';
    const bool big = utf16 && k.settings_start[0] == '\xFE';
    const std::string settings = vrltest::ReadFile(home + "/vrlsetup.ini");
    EXPECT_EQ(settings.rfind(k.settings_start, 0), 0u) << settings;
    EXPECT_NE(
        settings.find(k.settings_start == "\xEF\xBB\xBF[sound]" ? "IP1=" : vrltest::Utf16Bytes(u"IP1=", big).substr(2)),
        std::string::npos)
        << "not written back: " << settings;
    const std::string config = vrltest::ReadFile(home + "/vrlconfig.cfg");
    const std::string name = utf16 ? vrltest::Utf16Bytes(u"\r\nname Alpha\r\n", big).substr(2) : "\r\nname Alpha\r\n";
    EXPECT_NE(config.find(name), std::string::npos) << config;
  }
}

// The map rotation list of a server: its map is picked by its name.
TEST(VrlByteOrderMark, TheMapListIsRead) {
  for (const Encoding& e : kEncodings) {
    SCOPED_TRACE(e.what);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    WriteFile(home + "/maplist.txt", Bytes(u"dm1\r\n", e.saved));
    const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg", "+map", "dm1"},
                                         {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}}, "nextmap\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(r.Has("console: Random map picked from maplist is: dm1")) << r.out;
  }
}

// The settings program says what it cannot read of the settings file, and
// only that: the chat program's nick, which it does not read and writes
// back whole, is not counted; the character it reads in a value is.
TEST(VrlByteOrderMark, TheSettingsProgramCountsOnlyTheLossOfWhatItReads) {
  const std::string setup = vrltest::BinaryDir() + "/setup/setup";
  if (!std::filesystem::exists(setup)) GTEST_SKIP() << setup << " is not built";
  vrltest::TempDir dir;
  const std::u16string text = u"[video]\r\nr_mode=2\u0416\r\n[IRC_USER]\r\nNickName=\u0416\u0416uk\r\n";
  WriteFile(dir / "vrlsetup.ini", Bytes(text, Saved::kUtf16Le));
  netkit::ChildProcess program;
  ASSERT_TRUE(program.Start({setup}, {{"VRL_HOME", dir.Path()}, {"QT_QPA_PLATFORM", "offscreen"}}, dir / "out.txt"));
  ASSERT_TRUE(program.WaitForText("cannot be held as 8-bit text", 60000)) << program.Output();
  program.Stop();
  EXPECT_NE(program.Output().find(
                "vrlsetup.ini: 1 character of its text cannot be held as 8-bit text and is read as \"?\"\n"),
            std::string::npos)
      << program.Output();
}

}  // namespace
