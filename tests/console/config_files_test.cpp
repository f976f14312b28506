// Configuration files with real files in a temporary base directory:
// writeconfig then exec reproduces the settings, action keys and binds;
// files are sorted and private; names stay inside their folder; files that
// run each other stop.
#include "game/console/config_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "common/file_paths.h"
#include "common/text_encoding.h"
#include "common/text_words.h"
#include "game/console/config_text_lines.h"
#include "tests/common/no_file_growth.h"
#include "tests/common/test_dir.h"
#include "tests/common/utf16_bytes.h"
#include "tests/console/console_fixture.h"

namespace vrltest {
namespace {

// Runs the console's configuration code against real files in a temporary folder. A test changes
// settings or writes a file, runs a command through Say or calls ExecConfig and WriteConfig
// directly, then compares the live state in vrl::Vars(), vrl::Keys() and vrl::Console(), the
// printed lines and the bytes on disk. That state is global, so a round trip has to reset it
// between writing and reading; otherwise the old values would still be in place and the test would
// pass without the file being read. Direct calls take ConsoleLinesPrinted() first and hand it to
// PrintedSince to get their own output.
class ConfigTest : public ConsoleTest {
 protected:
  // GoogleTest builds a new fixture object for each test, so dir_ already exists here and no test
  // sees another's files. The base directory is set after the base class has set up, so it is the
  // one in force when the test body starts.
  void SetUp() override {
    ConsoleTest::SetUp();
    vrl::SetBaseDir(dir_.Path());
  }
  // The result of ReadWholeFile is dropped, so a failed read does not fail the test by itself. A
  // test that needs the file has to check the content, as the ASSERT_FALSE on empty data does in
  // the first test.
  std::string Read(const std::string& name) {
    std::string data;
    vrl::ReadWholeFile(dir_ / name, data);
    return data;
  }
  // ASSERT_TRUE returns from this helper only: a failed write marks the test as failed, but the
  // test body goes on. A name with a folder in it, such as system/contab.dat, needs that folder to
  // be created first.
  void Write(const std::string& name, const std::string& data, unsigned mode = 0644) {
    ASSERT_TRUE(vrl::WriteWholeFile(dir_ / name, data, mode));
  }
  // Gives the permission bits alone: a regular file's 0100600 becomes 0600. A failed stat gives 0,
  // which none of the expected modes equals, so a missing file fails the comparison.
  static unsigned Mode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
  }
  // Splits at CR LF pairs and nowhere else, so a line ended by a lone LF stays joined to its
  // neighbour and shows up in the comparison. "a\r\nb\r\n" gives "a" and "b" with no empty piece
  // at the end; "a\r\n\r\nb" keeps the empty line in the middle.
  static std::vector<std::string> SplitCrLf(const std::string& data) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < data.size()) {
      const size_t end = data.find("\r\n", start);
      // Text after the last CR LF is kept as a final piece rather than lost.
      if (end == std::string::npos) {
        out.push_back(data.substr(start));
        break;
      }
      out.push_back(data.substr(start, end - start));
      start = end + 2;
    }
    return out;
  }
  TempDir dir_;
};

// Settings a player changes, then a start state, then the file read back.
void ChangeManySettings() {
  // The list mixes forms that are written in different ways: decimal numbers, flags, a hexadecimal
  // colour after $, texts whose case matters, a text with quotes, and keys given by name, by
  // letter and by punctuation mark. Some binds name an action, such as moveleft, and end up in
  // ActionKeys; others hold a command text and end up in KeyBinds.
  for (const char* line : {"gamma 17",
                           "fill_bgr $12AB3",
                           "sensitivity 7",
                           "crosstype 4",
                           "drawfps 1",
                           "r_fx_plasma 0",
                           "net_predict 1",
                           "fraglimit 40",
                           "timelimit 25",
                           "warmup 99",
                           "ch_hudalpha 99",
                           "barposition 300",
                           "volume 40",
                           "mp3volume 60",
                           "sv_allowvote_map 0",
                           "log 0",
                           "s_stereo 0",
                           "menuanimation 0",
                           "weapbartime 77",
                           "bind mbutton1 fire",
                           "bind A moveleft",
                           "bind num5 p2fire",
                           "bind f5 Echo Mixed Case",
                           "bind . say \"hi\"",
                           "bind mwheelup weapon3",
                           "sv_hostname My Server",
                           "sv_maplistfile Rotation.TXT",
                           "rconpassword Top Secret"}) {
    vrl::ConsoleExecuteLineQuiet(line);
  }
}

TEST_F(ConfigTest, WriteThenExecReproducesEverything) {
  ChangeManySettings();
  // The typed name is lowered: Mine becomes mine.cfg, both in the message and on disk.
  EXPECT_EQ(Say("writeconfig Mine"), Lines{"^2mine.cfg saved."});
  // Built from the same live settings the file was just written from, and kept for the comparison
  // after the reload. A name other than vrlconfig gives the lines a header, which the comparison
  // has to skip.
  const auto written = vrl::BuildConfigLines("other");
  const std::string data = Read("mine.cfg");
  ASSERT_FALSE(data.empty());
  // The file holds rconpassword as plain text, so nobody but its owner may read it.
  EXPECT_EQ(Mode(dir_ / "mine.cfg"), 0600u);

  // Back to the start state, then the file.
  vrl::Vars() = vrl::GameVars{};
  // Binds are kept apart from Vars(), so they need a reset of their own. Without it the old binds
  // would satisfy the checks below even if exec restored none.
  vrl::ResetKeyBinds();
  EXPECT_EQ(Say("exec mine"), Lines{"execing mine.cfg"});
  EXPECT_EQ(vrl::Vars().gamma, 17);
  // The digits after $ are hexadecimal, so $12AB3 is 76467 and not a decimal number cut off at the
  // A.
  EXPECT_EQ(vrl::Vars().fill_bgr, 0x12AB3u);
  EXPECT_EQ(vrl::Vars().rconpassword, "Top Secret");
  EXPECT_EQ(vrl::Vars().sv_hostname.Str(), "My Server");
  EXPECT_EQ(vrl::Vars().sv_maplistfile, "Rotation.TXT");
  // KeyBinds is indexed by key code: 116 is f5 here and 46 is the full stop. The command was typed
  // as "Echo Mixed Case"; its first word is stored in lower case while the rest keeps its case.
  EXPECT_EQ(vrl::Keys().KeyBinds[116], "echo Mixed Case");
  EXPECT_EQ(vrl::Keys().KeyBinds[46], "say \"hi\"");
  // ActionKeys goes the other way round, from action to key: slot 1 is moveleft and holds 65, the
  // code of A.
  EXPECT_EQ(vrl::Keys().ActionKeys[1], 65);

  auto again = vrl::BuildConfigLines("other");
  // The header carries the time; everything else must be equal.
  ASSERT_FALSE(written.empty());
  // The comparison below starts at begin() + 1, which is undefined on an empty vector, so both
  // lists must stop the test here if they are empty.
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(std::vector<std::string>(again.begin() + 1, again.end()),
            std::vector<std::string>(written.begin() + 1, written.end()));
}

// Keys that start with a bind keep what the player made of them through a
// written file read back into a start state, unbound ones included.
TEST_F(ConfigTest, BindsOfTheStartStateRoundTrip) {
  // Each inner list is run in order on a fresh start state. Keep "unbind f2" as the last case,
  // because the check after the loop reads the state it leaves behind.
  const std::vector<std::vector<std::string>> cases = {
      {"unbind f2", "bind f2 p2moveleft"},
      {"bind f2 fire"},
      {"unbind f1", "unbind f10", "bind f2 kill"},
      {"unbindkeys"},
      {"bind f2 1"},
      {"unbind f2"},
  };
  for (const auto& lines : cases) {
    // Without this reset a case would start from the binds the previous case loaded.
    vrl::ResetKeyBinds();
    for (const auto& l : lines) vrl::ConsoleExecuteQuiet(l);
    // A copy, not a reference: the reset and the exec below both change the live binds.
    const vrl::KeyBindState before = vrl::Keys();
    vrl::WriteConfig("binds");
    // The reset brings the start binds back. A file that merely left out an unbound key would
    // therefore reload with that key bound again, so the file has to say that the key is unbound.
    vrl::ResetKeyBinds();
    vrl::ExecConfig("binds", false);
    const std::string what = lines.front() + (lines.size() > 1 ? " ..." : "");
    // Goes through all key codes and not just the keys named in the case, so a bind that comes
    // back on the wrong key is caught as well.
    for (int code = 0; code < vrl::kKeyCodeCount; ++code)
      EXPECT_EQ(vrl::Keys().KeyBinds[code], before.KeyBinds[code]) << what << ", key " << code;
    for (int slot = 0; slot < vrl::kActionKeyCount; ++slot)
      EXPECT_EQ(vrl::Keys().ActionKeys[slot], before.ActionKeys[slot]) << what << ", action " << slot;
  }
  // The last case's key is visibly unbound after the round trip.
  EXPECT_EQ(Say("bind f2"), Lines{"\"f2\" is unbinded"});
}

TEST_F(ConfigTest, FileIsSortedWithCrLfAndKeepsCaseWhereReadersDo) {
  ChangeManySettings();
  Say("writeconfig sorted");
  const auto lines = SplitCrLf(Read("sorted.cfg"));
  // An ASSERT, because lines[0] and lines.back() below must exist.
  ASSERT_GT(lines.size(), 150u);
  // rfind with position 0 can match only at the very start, so a result of 0 means "starts with".
  // The other prefix checks in these tests use the same form.
  EXPECT_EQ(lines[0].rfind("// generated by VRL, ", 0), 0u);
  // The header takes part in the order too: its '/' sorts before the letters that start the other
  // lines. The comparison is made in lower case because the file keeps capitals such as the A in
  // "bind A moveleft". Equal neighbours pass, so a duplicate line would not be noticed here.
  for (size_t i = 1; i < lines.size(); ++i)
    EXPECT_LE(vrl::LowerCase(lines[i - 1]), vrl::LowerCase(lines[i])) << lines[i];
  // Compares whole lines, so case and spacing count: "bind a moveleft" would not be accepted for
  // "bind A moveleft".
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("bind A moveleft"));
  EXPECT_TRUE(has("bind mbutton1 fire"));
  EXPECT_TRUE(has("bind num5 p2fire"));
  EXPECT_TRUE(has("bind f5 echo Mixed Case"));
  // This bind comes from the start state and not from ChangeManySettings. Start binds are written
  // out as well, as are settings that were never changed, such as name and model below.
  EXPECT_TRUE(has("bind f1 vote yes"));
  // Typed as $12AB3. The writer lowers the hexadecimal digits, and the round trip above shows that
  // the value survives this.
  EXPECT_TRUE(has("fill_bgr $12ab3"));
  EXPECT_TRUE(has("rconpassword Top Secret"));
  EXPECT_TRUE(has("sv_hostname My Server"));
  EXPECT_TRUE(has("name player"));
  EXPECT_TRUE(has("model dovav+default"));
  // This setting belongs to the main file alone, so a file written under another name must not
  // mention it.
  EXPECT_FALSE(has("noplayer 0"));
  // "bind" lines stand in their alphabetical place, not at the end.
  EXPECT_NE(lines.back().rfind("bind ", 0), 0u);
}

TEST_F(ConfigTest, WrittenSettingsAreExactlyTheDocumentedOnes) {
  // These three lists together are compared as an exact set, so a setting that is added to or
  // dropped from the written file must be changed here too. The names in this one must also have
  // the value 0 or 1.
  const std::set<std::string> flags = {"drawbackground",
                                       "drawfps",
                                       "drawnumobjects",
                                       "s_stereo",
                                       "s_reversestereo",
                                       "menuanimation",
                                       "hitsound",
                                       "gibblood",
                                       "doorsounds",
                                       "allowmapschangebg",
                                       "autoshownick",
                                       "log",
                                       "transparentstats",
                                       "gauntletnextweapon",
                                       "p2gauntletnextweapon",
                                       "nextwpn_skipempty",
                                       "p2nextwpn_skipempty",
                                       "showmapinfo",
                                       "railarenainstagib",
                                       "shownickatsb",
                                       "sv_allowjoinmatch",
                                       "m_invert",
                                       "m_rotated",
                                       "sv_dedicated",
                                       "sv_teamdamage",
                                       "mouselook",
                                       "announcer",
                                       "ch_constretch",
                                       "r_markemptydeath",
                                       "cl_avimode",
                                       "ch_showrecordinglabel",
                                       "ch_showfollowinglabel",
                                       "c_autoconnectoninvite",
                                       "ch_qwscoreboard",
                                       "r_animatedarmors",
                                       "r_animatedmega",
                                       "sv_mapcycle",
                                       "sv_allow_r_mode",
                                       "drawtime",
                                       "drawfragbar",
                                       "barflash",
                                       "ch_teambar_showmyself",
                                       "r_transparentbulletmarks",
                                       "r_transparentexplosions",
                                       "r_flashingitems",
                                       "r_alphaitemsrespawn",
                                       "r_railsmooth",
                                       "r_railprogressivealpha",
                                       "r_drawbubbles",
                                       "r_bgmotion",
                                       "net_predict",
                                       "sv_allowvote",
                                       "sv_allowvote_restart",
                                       "sv_allowvote_fraglimit",
                                       "sv_allowvote_timelimit",
                                       "sv_allowvote_capturelimit",
                                       "sv_allowvote_domlimit",
                                       "sv_allowvote_ready",
                                       "sv_allowvote_map",
                                       "sv_allowvote_warmup",
                                       "sv_allowvote_warmuparmor",
                                       "sv_allowvote_forcerespawn",
                                       "sv_allowvote_sync",
                                       "sv_allowvote_sv_teamdamage",
                                       "sv_allowvote_net_predict",
                                       "sv_allowvote_sv_maxplayers",
                                       "sv_allowvote_sv_powerup",
                                       "sv_allowspectators",
                                       "sv_powerup",
                                       "r_fx_shaft",
                                       "r_fx_shotgun",
                                       "r_fx_rlbfg",
                                       "r_fx_plasma",
                                       "r_fx_quad",
                                       "r_fx_explo",
                                       "r_altgrenades",
                                       "r_fx_rail",
                                       "ch_hudshadow",
                                       "ch_hudicons"};
  // For these names only their presence is checked here, not their value.
  const std::set<std::string> numbers = {"sv_overtime",
                                         "sv_maxplayers",
                                         "snaps",
                                         "weapbartime",
                                         "gamma",
                                         "fragbarx",
                                         "fragbary",
                                         "messagetime",
                                         "m_accelerate",
                                         "sync",
                                         "p2weapbartime",
                                         "forcerespawn",
                                         "corpsetime",
                                         "barposition",
                                         "s_channelapproach",
                                         "crosscolor",
                                         "bg",
                                         "warmuparmor",
                                         "mousesmooth",
                                         "weaponswitch_on_end",
                                         "menucolor",
                                         "p2crosscolor",
                                         "r_massacre",
                                         "p2weaponswitch_on_end",
                                         "p2crosstype",
                                         "railcolor",
                                         "railtrailtime",
                                         "p2railcolor",
                                         "mp3volume",
                                         "volume",
                                         "p2keybaccelerate",
                                         "keybaccelerate",
                                         "crosstype",
                                         "meatlevel",
                                         "sensitivity",
                                         "keybsensitivity",
                                         "warmup",
                                         "fraglimit",
                                         "timelimit",
                                         "capturelimit",
                                         "domlimit",
                                         "ch_teambar_color",
                                         "ch_teambar_style",
                                         "r_wateralpha",
                                         "r_statusbaralpha",
                                         "r_railstyle",
                                         "r_railwidth",
                                         "ch_conspeed",
                                         "ch_conheight",
                                         "ch_conalpha",
                                         "ch_dombarpos",
                                         "sv_vote_percent",
                                         "sv_maxspectators",
                                         "r_fx_smoke",
                                         "ch_hudwidth",
                                         "ch_hudheight",
                                         "ch_hudx",
                                         "ch_hudy",
                                         "ch_hudalpha",
                                         "ch_hudstretch",
                                         "ch_hudvisible",
                                         "ch_dombarstyle"};
  // rconpassword is not listed: it has no line with this test's settings, and gets one once it has
  // been set, as the sorted-file test shows.
  const std::set<std::string> texts = {"sv_hostname", "sv_maplistfile", "model",   "p2model",
                                       "p2name",      "name",           "fill_bgr"};
  std::set<std::string> want;
  // The loop goes over pointers because a braced list of the sets themselves would copy all three.
  for (const auto* s : {&flags, &numbers, &texts}) want.insert(s->begin(), s->end());
  std::set<std::string> got;
  // The main file has no header, so the first word of a line is a setting's name. Under another
  // name the word "//" would end up in the set.
  for (const auto& l : vrl::BuildConfigLines("vrlconfig")) {
    const std::string w = vrl::GetNthWord(l, 0);
    // There is one such line per bound key, so the word repeats and would trip the duplicate
    // check.
    if (w == "bind") continue;
    // insert reports false when the word is already there, which catches a setting written twice.
    // The set comparison at the end could not see that.
    EXPECT_TRUE(got.insert(w).second) << "twice: " << w;
    if (flags.count(w)) {
      const std::string v = vrl::GetNthWord(l, 1);
      EXPECT_TRUE(v == "0" || v == "1") << l;
    }
  }
  EXPECT_EQ(got, want);
  // No header in the main file; "noplayer 2" only there.
  vrl::Vars().noplayer = 2;
  // The lines are built from the live settings with no file involved, so the change to noplayer
  // shows at once.
  auto main_lines = vrl::BuildConfigLines("vrlconfig");
  EXPECT_NE(std::find(main_lines.begin(), main_lines.end(), "noplayer 2"), main_lines.end());
  auto other = vrl::BuildConfigLines("x");
  EXPECT_EQ(std::find(other.begin(), other.end(), "noplayer 2"), other.end());
  EXPECT_EQ(other[0].rfind("//", 0), 0u);
  EXPECT_NE(main_lines[0].rfind("//", 0), 0u);
}

TEST_F(ConfigTest, ReplacingAFileMakesItPrivate) {
  Write("open.cfg", "fraglimit 1\r\n", 0644);
  // Proves that the file really starts out readable by others; otherwise the 0600 check below
  // would pass without the write having changed anything.
  EXPECT_EQ(Mode(dir_ / "open.cfg"), 0644u);
  // writeconfig accepts a name that already ends in .cfg and does not add a second ending. exec
  // differs: there "self.cfg" looks for self.cfg.cfg.
  EXPECT_EQ(Say("writeconfig open.cfg"), Lines{"^2open.cfg saved (overwrited)."});
  EXPECT_EQ(Mode(dir_ / "open.cfg"), 0600u);
  vrl::WriteConfig("vrlconfig");
  EXPECT_EQ(Mode(dir_ / "vrlconfig.cfg"), 0600u);
}

TEST_F(ConfigTest, UnsafeOrReservedNamesAreRefused) {
  const std::string refused = "You can't overwrite vrlconfig.cfg, please select another config name.";
  EXPECT_EQ(Say("writeconfig"), Lines{"USAGE: writeconfig <filename>"});
  // The reserved name is refused however it is spelled: plain, in capitals with its ending, or
  // with a leading "./" that leads to the same file.
  EXPECT_EQ(Say("writeconfig vrlconfig"), Lines{refused});
  EXPECT_EQ(Say("writeconfig VRLCONFIG.CFG"), Lines{refused});
  EXPECT_EQ(Say("writeconfig ./vrlconfig"), Lines{refused});
  EXPECT_FALSE(vrl::FileExists(dir_ / "vrlconfig.cfg"));
  TempDir outside;
  // This path leads from the base directory into the second temporary folder, provided both were
  // made in the same parent folder.
  const std::string escape = "writeconfig ../" + std::filesystem::path(outside.Path()).filename().string() + "/x";
  // Only the number of lines is checked for these refusals. That nothing was written is checked on
  // disk below.
  EXPECT_EQ(Say(escape).size(), 1u);
  EXPECT_EQ(Say("writeconfig " + outside.Path() + "/y").size(), 1u);
  EXPECT_EQ(Say("writeconfig ..\\z").size(), 1u);
  EXPECT_FALSE(vrl::FileExists(outside / "x.cfg"));
  EXPECT_FALSE(vrl::FileExists(outside / "y.cfg"));
  // An empty folder also shows that the backslash name did not turn into a file whose name
  // contains the backslash.
  EXPECT_TRUE(vrl::ListDirectorySorted(dir_.Path()).empty());

  // The file really exists and would set fraglimit to 66, so the 0 below shows that exec refused
  // the path rather than failed to find it.
  ASSERT_TRUE(vrl::WriteWholeFile(outside / "evil.cfg", "fraglimit 66\n"));
  Say("exec ../" + std::filesystem::path(outside.Path()).filename().string() + "/evil");
  Say("exec " + outside.Path() + "/evil");
  EXPECT_EQ(vrl::Vars().fraglimit, 0);
  // ExecConfig is called directly and not through Say, so its output is picked out by the line
  // count taken before it.
  const uint64_t before = vrl::ConsoleLinesPrinted();
  vrl::ExecConfig("../evil", true);
  EXPECT_EQ(PrintedSince(before), Lines{"^1Invalid config name \"../evil\": it must stay inside the game folder."});
}

TEST_F(ConfigTest, ExecFindsFilesAndSkipsItself) {
  // Static, so that the lambda can count without a capture and the counter still exists if the
  // registered command outlives the test.
  static int runs = 0;
  // A static is initialised once per process, so a repeated run of the test needs this reset.
  runs = 0;
  vrl::RegisterConsoleCommand("countme", [](const vrl::ConsoleLine&) { ++runs; });
  // The name on disk differs in case from the one typed. The lines end in CR LF, LF and a lone CR,
  // and the last has no end at all. Two countme lines run, so the count is 2; the two exec lines
  // that name the file itself do nothing and print nothing.
  Write("Self.CFG", "countme\r\nexec self\r\nEXEC SELF.CFG\rcountme\n\n// comment\nfraglimit 12");
  EXPECT_EQ(Say("exec self"), Lines{"execing self.cfg"});
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(vrl::Vars().fraglimit, 12);
  // Exec must leave both of these at 0 when it returns, or their effect would carry over to what
  // is typed next.
  EXPECT_EQ(vrl::PrintState().quiet_output, 0);
  EXPECT_EQ(vrl::Console().NoHistory, 0);
  // The typed line enters the history, the file's lines do not.
  EXPECT_EQ(vrl::Console().CommandHistory, (std::vector<std::string>{"", "exec self"}));
  // h_exec runs the same file, so the count goes from 2 to 4, but does not print the "execing"
  // line.
  EXPECT_EQ(Say("h_exec self"), Lines{});
  EXPECT_EQ(runs, 4);
  // ".cfg" given: looks for self.cfg.cfg.
  EXPECT_EQ(Say("exec self.cfg"), Lines{});
  EXPECT_EQ(runs, 4);
  const uint64_t before = vrl::ConsoleLinesPrinted();
  // Called this way, a missing file is named in a line, whereas the typed "exec self.cfg" above
  // missed its file without one.
  vrl::ExecConfig("missing", true);
  EXPECT_EQ(PrintedSince(before), Lines{"missing.cfg not found."});
}

// A file saved with a UTF-8 byte-order mark runs its first line; a mark
// anywhere else stays part of its line, which is then no known word.
TEST_F(ConfigTest, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  const std::string mark = "\xEF\xBB\xBF";
  // The second mark sticks to the word timelimit, so that line sets nothing and the value stays 0.
  Write("marked.cfg", mark + "fraglimit 12\r\n" + mark + "timelimit 9\r\n");
  vrl::Vars().fraglimit = 0;
  vrl::Vars().timelimit = 0;
  vrl::ExecConfig("marked", false);
  EXPECT_EQ(vrl::Vars().fraglimit, 12);
  EXPECT_EQ(vrl::Vars().timelimit, 0);
  // Lines ended by a lone CR too.
  Write("marked.cfg", mark + "fraglimit 13\rtimelimit 8");
  vrl::ExecConfig("marked", false);
  EXPECT_EQ(vrl::Vars().fraglimit, 13);
  EXPECT_EQ(vrl::Vars().timelimit, 8);
}

using vrltest::Utf16Bytes;

// A file saved as UTF-16 runs as its 8-bit copy would; a character the
// game's 8-bit text cannot hold is said in one line naming the file. The
// main file read so is written back so, with the settings it set.
TEST_F(ConfigTest, Utf16FilesRunAndTheMainFileIsWrittenBackAsRead) {
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big ? "big endian" : "little endian");
    // U+00EB fits and becomes the byte EB. U+0416 has no 8-bit form, becomes "?" and is the one
    // character the message counts. The second line ends in a lone CR, which must work in wide
    // text too.
    Write("wide.cfg", Utf16Bytes(u"fraglimit 12\r\ntimelimit 9\rsv_hostname Zo\u00EB\u0416\n", big));
    const uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::ExecConfig("wide", false);
    EXPECT_EQ(vrl::Vars().fraglimit, 12);
    EXPECT_EQ(vrl::Vars().timelimit, 9);
    EXPECT_EQ(vrl::Vars().sv_hostname.Str(), "Zo\xEB?");
    EXPECT_EQ(PrintedSince(before),
              Lines{"^3wide.cfg: 1 character of its text cannot be held as 8-bit text and is read as \"?\""});

    // U+20AC does fit: it becomes the byte 0x80, its place in Windows-1252. Nothing is lost, so
    // the value can be written back exactly.
    Write("vrlconfig.cfg", Utf16Bytes(u"sv_hostname Zo\u00EB\u20AC\r\n", big));
    vrl::ExecConfig("vrlconfig", false);
    EXPECT_EQ(vrl::Vars().sv_hostname.Str(), "Zo\xEB\x80");
    // A value the file did not contain, so finding it afterwards proves that the file was written
    // anew and not left as it was.
    vrl::Vars().fraglimit = 33;
    ASSERT_TRUE(vrl::WriteConfig("vrlconfig"));
    const std::string saved = Read("vrlconfig.cfg");
    // Decoded to 8-bit text so that the searches below can use plain strings. Those start with CR
    // LF to match a whole line and not the tail of a longer one.
    const std::string lines = vrl::DecodeTextFile(saved).text;
    EXPECT_EQ(vrl::DetectFileEncoding(saved), big ? vrl::FileEncoding::kUtf16Be : vrl::FileEncoding::kUtf16Le);
    EXPECT_NE(lines.find("\r\nfraglimit 33\r\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\r\nsv_hostname Zo\xEB\x80\r\n"), std::string::npos) << lines;
    // Exactly those lines, each character in its UTF-16 form.
    EXPECT_NE(saved.find(Utf16Bytes(u"sv_hostname Zo\u00EB\u20AC\r\n", big).substr(2)), std::string::npos);
    // Another file read after it does not change how it is written.
    Write("plain.cfg", "timelimit 3\r\n");
    vrl::ExecConfig("plain", false);
    ASSERT_TRUE(vrl::WriteConfig("vrlconfig"));
    EXPECT_TRUE(IsUtf16(vrl::DetectFileEncoding(Read("vrlconfig.cfg"))));
    // Read as 8-bit text, it is written as 8-bit text.
    Write("vrlconfig.cfg", "sv_hostname Alpha\r\n");
    vrl::ExecConfig("vrlconfig", false);
    ASSERT_TRUE(vrl::WriteConfig("vrlconfig"));
    EXPECT_EQ(vrl::DetectFileEncoding(Read("vrlconfig.cfg")), vrl::FileEncoding::kPlain);
  }
  // The command list too.
  std::filesystem::create_directories(dir_ / "system");
  Write("system/contab.dat", Utf16Bytes(u"zeta\r\nAlpha\r\n", true));
  ASSERT_TRUE(vrl::LoadCommandNames());
  // The file lists zeta first, so this order shows that the names are sorted on loading.
  EXPECT_EQ(vrl::Console().CommandNames, (std::vector<std::string>{"Alpha", "zeta"}));
}

// 8-bit files whose first two bytes are those of a UTF-16 mark run as 8-bit
// text (only their first line is no command) and the main file is written
// back as 8-bit text; after a UTF-8 mark, FF FE is text, never UTF-16.
TEST_F(ConfigTest, EightBitFilesStartingLikeUtf16RunAsEightBit) {
  // The first two cases put a UTF-16 mark in front of 8-bit text, so the mark alone must not
  // decide the encoding. In the third, the UTF-8 mark comes first and settles it, and the two
  // bytes after it are ordinary characters.
  for (const auto& [what, mark] : {std::pair{"FF FE", "\xFF\xFE"}, std::pair{"FE FF", "\xFE\xFF"},
                                   std::pair{"EF BB BF FF FE", "\xEF\xBB\xBF\xFF\xFE"}}) {
    SCOPED_TRACE(what);
    vrl::Vars().fraglimit = 0;
    vrl::Vars().timelimit = 0;
    // The mark bytes stick to the comment on the first line, which therefore no longer begins with
    // "//". Having only a comment there means that no setting is lost with that line.
    Write("vrlconfig.cfg", std::string(mark) + "// my config\r\nfraglimit 12\r\ntimelimit 9\r\nsv_hostname Zo\xEB\r\n");
    const uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::ExecConfig("vrlconfig", false);
    EXPECT_EQ(vrl::Vars().fraglimit, 12);
    EXPECT_EQ(vrl::Vars().timelimit, 9);
    EXPECT_EQ(vrl::Vars().sv_hostname.Str(), "Zo\xEB");
    // The message about characters that do not fit contains "8-bit text", so its absence shows
    // that no such conversion took place. Other lines are allowed, since the first line of the
    // file is no known command.
    for (const std::string& line : PrintedSince(before)) EXPECT_EQ(line.find("8-bit text"), std::string::npos) << line;
    ASSERT_TRUE(vrl::WriteConfig("vrlconfig"));
    const std::string saved = Read("vrlconfig.cfg");
    EXPECT_EQ(vrl::DetectFileEncoding(saved), vrl::FileEncoding::kPlain);
    EXPECT_NE(saved.find("\r\nfraglimit 12\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\r\nsv_hostname Zo\xEB\r\n"), std::string::npos) << saved;
  }
}

// A file over the size limit is named as too large, typed or not, and
// nothing of it runs; one at the limit runs.
TEST_F(ConfigTest, AFileOverTheLimitIsCalledTooLarge) {
  const std::string line = "fraglimit 7\n";
  // Exactly the allowed size: the setting followed by newlines, which are empty lines and do
  // nothing. big.cfg is one byte longer, so the pair tests both sides of the limit.
  std::string at_limit = line + std::string(vrl::kMaxConfigFileSize - line.size(), '\n');
  Write("big.cfg", at_limit + "\n");
  Write("fits.cfg", at_limit);
  const Lines refused = {"^1big.cfg not run: it is too large (more than 1 MB)."};
  EXPECT_EQ(Say("exec big"), refused);
  const uint64_t before = vrl::ConsoleLinesPrinted();
  vrl::ExecConfig("big", true);
  EXPECT_EQ(PrintedSince(before), refused);
  // The setting is the very first line of the file, so 0 shows that the size is checked before
  // anything runs.
  EXPECT_EQ(vrl::Vars().fraglimit, 0);
  EXPECT_EQ(Say("exec fits"), Lines{"execing fits.cfg"});
  EXPECT_EQ(vrl::Vars().fraglimit, 7);
}

TEST_F(ConfigTest, GameDirectoryComesFirst) {
  TempDir game;
  vrl::SetGameDir(game.Path(), "mymod");
  ASSERT_TRUE(vrl::WriteWholeFile(game / "a.cfg", "fraglimit 1\n"));
  Write("a.cfg", "fraglimit 2\n");
  Write("b.cfg", "fraglimit 3\n");
  Say("exec a");
  // a.cfg exists in both folders and the game folder's copy wins, giving 1 and not 2. b.cfg is
  // missing there, so the search goes on to the base directory and gives 3.
  EXPECT_EQ(vrl::Vars().fraglimit, 1);
  Say("exec b");
  EXPECT_EQ(vrl::Vars().fraglimit, 3);
  // Writing has no such fallback: the file goes to the game folder.
  Say("writeconfig c");
  EXPECT_TRUE(vrl::FileExists(game / "c.cfg"));
  EXPECT_FALSE(vrl::FileExists(dir_ / "c.cfg"));
}

// A file that is already running is not run again (a runs b, b runs a),
// and one refusal line stands for all its tries.
TEST_F(ConfigTest, FilesThatRunEachOtherStop) {
  static int runs = 0;
  runs = 0;
  vrl::RegisterConsoleCommand("countme", [](const vrl::ConsoleLine&) { ++runs; });
  Write("ping.cfg", "countme\nexec pong\n");
  Write("pong.cfg", "countme\nexec ping\nexec PING.cfg\nexec ./ping\n");
  // The "execing" line is printed after the file's own lines have run, so the innermost file comes
  // first and the typed one last. ping counts and runs pong, pong counts, and its attempts to run
  // ping again are refused: two runs, one refusal line.
  EXPECT_EQ(Say("exec ping"),
            (Lines{"^1ping.cfg not run: it is already running.", "execing pong.cfg", "execing ping.cfg"}));
  EXPECT_EQ(runs, 2);
  // Both must be cleared once the typed exec ends, or the next one would find files marked as
  // still running.
  EXPECT_EQ(vrl::Console().ExecDepth, 0);
  EXPECT_TRUE(vrl::Console().ExecStack.empty());
  // The next exec starts afresh and says so again.
  // pong runs ping twice ("./ping" is the same file, but not a line of
  // ping itself), which finds pong running each time: one line says so.
  EXPECT_EQ(Say("exec pong"), (Lines{"^1pong.cfg not run: it is already running.", "execing ping.cfg",
                                     "execing ./ping.cfg", "execing pong.cfg"}));
  // Three more runs on top of the 2: pong once and ping twice, through "ping" and "./ping". "exec
  // PING.cfg" adds none, since it looks for ping.cfg.cfg, which does not exist.
  EXPECT_EQ(runs, 5);
  EXPECT_EQ(Say("echo still here"), Lines{"still here"});
}

// A chain of different files stops at the depth limit, with one line.
TEST_F(ConfigTest, ChainsStopAtTheDepthLimit) {
  static int runs = 0;
  runs = 0;
  vrl::RegisterConsoleCommand("countme", [](const vrl::ConsoleLine&) { ++runs; });
  for (int i = 0; i < vrl::kMaxConfigDepth + 3; ++i)
    Write("c" + std::to_string(i) + ".cfg", "countme\nexec c" + std::to_string(i + 1) + "\n");
  const Lines out = Say("exec c0");
  // c0 up to the file numbered one below the limit run, which makes exactly kMaxConfigDepth files.
  // The next one is the file named in the refusal. The chain has three files more than the limit,
  // so it cannot end by itself before that.
  EXPECT_EQ(runs, vrl::kMaxConfigDepth);
  const std::string deep =
      "^1c" + std::to_string(vrl::kMaxConfigDepth) + ".cfg not run: configuration files nested too deep.";
  EXPECT_EQ(std::count(out.begin(), out.end(), deep), 1);
  EXPECT_EQ(out.back(), "execing c0.cfg");
}

// One exec looks for a bounded number of files, found or not; the next
// exec has the whole budget again.
TEST_F(ConfigTest, OneExecRunsABoundedNumberOfFiles) {
  static int leaves = 0;
  leaves = 0;
  vrl::RegisterConsoleCommand("countme", [](const vrl::ConsoleLine&) { ++leaves; });
  std::string tens, missing;
  for (int i = 0; i < 10; ++i) tens += "exec leaf\n";
  for (int i = 0; i < 100; ++i) missing += "exec nothere\n";
  Write("top.cfg", tens);
  Write("leaf.cfg", "countme\n");
  // The hundred missing names come first and use up the budget, so neither top nor the leaves
  // after it are reached.
  Write("many.cfg", missing + "exec top\n" + tens);
  Write("budget.cfg", "exec top\nexec top\nexec top\nexec top\nexec top\nexec top\nexec top\nexec top\n");
  const std::string spent = "^1More configuration files not run: one exec runs at most " +
                            std::to_string(vrl::kMaxConfigFilesPerExec) + " of them.";
  // In the budget case, budget.cfg costs 1 and each full top costs 11, itself and ten leaves. All
  // eight would need 1 + 8 * 11 = 89. The limit is reached within the sixth top, so the leaves are
  // the limit less 1 for budget.cfg and less 6 for the tops. The final "exec top" has to stay
  // after the spent cases, since it shows that the budget is renewed.
  const struct Case {
    const char* line;
    int leaves;  // files run below the one typed
    int shown;   // lines saying the budget is spent
  } cases[] = {
      {"exec top", 10, 0},
      {"exec budget", vrl::kMaxConfigFilesPerExec - 1 - 6, 1},  // six of them were a top
      {"h_exec many", 0, 1},
      {"exec top", 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    leaves = 0;
    // ConfigFilesRun goes on counting from one exec to the next, so only the difference belongs to
    // this case.
    const uint64_t files_before = vrl::Console().ConfigFilesRun;
    const Lines out = Say(c.line);
    EXPECT_EQ(leaves, c.leaves);
    EXPECT_EQ(std::count(out.begin(), out.end(), spent), c.shown);
    EXPECT_LE(vrl::Console().ConfigFilesRun - files_before, static_cast<uint64_t>(vrl::kMaxConfigFilesPerExec));
  }
}

// A main file that is there but could not be read is named with the reason
// and kept from being written over; read again once it is fine, it is
// written as usual.
TEST_F(ConfigTest, AMainFileNotReadIsNotWrittenOver) {
  // One byte over the limit is enough to be refused.
  const std::string big(vrl::kMaxConfigFileSize + 1, '\n');
  const struct Case {
    const char* what;
    std::string refused;
  } cases[] = {
      {"too large", "^1vrlconfig.cfg not run: it is too large (more than 1 MB)."},
      {"folder", "^1vrlconfig.cfg not run: it is not a regular file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string cfg = dir_ / "vrlconfig.cfg";
    // The second case needs a folder where the first left a regular file.
    std::filesystem::remove_all(cfg);
    if (std::string(c.what) == "folder") {
      std::filesystem::create_directory(cfg);
      // Gives the folder some content, so that the check below can tell whether the refused write
      // left it alone.
      Write("vrlconfig.cfg/keep", "x");
    } else {
      Write("vrlconfig.cfg", big);
    }
    uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::ExecConfig("vrlconfig", true);
    EXPECT_EQ(PrintedSince(before), Lines{c.refused});
    before = vrl::ConsoleLinesPrinted();
    // The write is refused because of the failed read just before it, and the caller learns this
    // from the result as well as from the printed line.
    EXPECT_FALSE(vrl::WriteConfig("vrlconfig"));
    // Must stop the test if there is no line, because the next check takes element 0.
    ASSERT_EQ(PrintedSince(before).size(), 1u);
    // Only the start is compared, because the reason in the brackets depends on the case.
    EXPECT_EQ(PrintedSince(before)[0].rfind("^1vrlconfig.cfg not written: it was not read (", 0), 0u);
    if (std::string(c.what) == "folder") EXPECT_EQ(Read("vrlconfig.cfg/keep"), "x");
    else EXPECT_EQ(Read("vrlconfig.cfg"), big);
    // Another file is written as usual meanwhile.
    EXPECT_EQ(Say("writeconfig other"), Lines{"^2other.cfg saved."});
    // In the folder case a file cannot be created until the folder of that name is gone.
    std::filesystem::remove_all(cfg);
    // Otherwise the next case would get "saved (overwrited)" instead of the message expected
    // above.
    std::filesystem::remove(dir_ / "other.cfg");
    Write("vrlconfig.cfg", "fraglimit 3\n");
    // A successful read is what allows the main file to be written again.
    vrl::ExecConfig("vrlconfig", true);
    EXPECT_TRUE(vrl::WriteConfig("vrlconfig"));
    // The file was put there with a bare LF, so the CR LF proves that WriteConfig wrote it.
    EXPECT_NE(Read("vrlconfig.cfg").find("fraglimit 3\r\n"), std::string::npos);
  }
}

// A temporary file left by an interrupted write goes; a folder or a link of
// that name is no such file and stays.
TEST_F(ConfigTest, StaleTemporaryFilesAreRemoved) {
  Write("vrlconfig.cfg.tmp~", "half");
  Write("other.cfg.tmp~", "half");
  std::filesystem::create_directory(dir_ / "dir.cfg.tmp~");
  // The link's target does not exist. That is why the check below uses is_symlink, which looks at
  // the link itself; exists would follow the link and report false even with the link still there.
  std::filesystem::create_symlink(dir_ / "vrlconfig.cfg", dir_ / "link.cfg.tmp~");
  // The names are given without an ending; the function looks for the name followed by .cfg.tmp~.
  for (const char* name : {"vrlconfig", "dir", "link"}) vrl::RemoveStaleConfigTemp(name);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "vrlconfig.cfg.tmp~"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "dir.cfg.tmp~"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link.cfg.tmp~"));
  // Under "protected" nothing is touched.
  vrl::Console().ProtectedSwitch = 1;
  vrl::RemoveStaleConfigTemp("other");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "other.cfg.tmp~"));
  vrl::Console().ProtectedSwitch = 0;
  // A leftover temporary file does not stop a write of the same name, and it is gone once the
  // write is done.
  EXPECT_EQ(Say("writeconfig other"), Lines{"^2other.cfg saved."});
  EXPECT_FALSE(std::filesystem::exists(dir_ / "other.cfg.tmp~"));
}

TEST_F(ConfigTest, AnErrorEndsTheFile) {
  vrl::RegisterConsoleCommand("boom", [](const vrl::ConsoleLine&) { throw std::runtime_error("bad"); });
  Write("err.cfg", "fraglimit 4\nboom\nfraglimit 9\n");
  // The exception passes through exec to the caller. The line before boom has taken effect and the
  // line after it is never reached, so fraglimit ends at 4 and not 9.
  EXPECT_THROW(vrl::ConsoleExecuteLine("exec err"), std::runtime_error);
  EXPECT_EQ(vrl::Vars().fraglimit, 4);
  // These must be put back on the way out of an exception as well, not just at a normal end; a
  // depth left at 1 would count against later execs.
  EXPECT_EQ(vrl::PrintState().quiet_output, 0);
  EXPECT_EQ(vrl::Console().ExecDepth, 0);
}

TEST_F(ConfigTest, ProtectedAndDontSave) {
  vrl::Console().DontSaveConfig = 1;
  // DontSaveConfig holds back the main file only, while ProtectedSwitch below holds back files of
  // other names too.
  vrl::WriteConfig("vrlconfig");
  vrl::WriteConfig("other");
  EXPECT_FALSE(vrl::FileExists(dir_ / "vrlconfig.cfg"));
  EXPECT_TRUE(vrl::FileExists(dir_ / "other.cfg"));
  vrl::Console().ProtectedSwitch = 1;
  vrl::WriteConfig("third");
  EXPECT_FALSE(vrl::FileExists(dir_ / "third.cfg"));
  EXPECT_EQ(Say("writeconfig fourth"), Lines{});  // not reported as saved
  EXPECT_FALSE(vrl::FileExists(dir_ / "fourth.cfg"));
}

// A failed write prints that it failed, and nothing that says it worked.
TEST_F(ConfigTest, AFailedWriteIsReported) {
  // The missing folder is not created for the file.
  EXPECT_EQ(Say("writeconfig nosuchdir/x"), (Lines{"^1Could not write nosuchdir/x.cfg"}));
  {
    // The inner block limits the failing condition to this one write. The reason in the message is
    // the system's text for a file that may not grow.
    vrltest::NoFileGrowth full;
    EXPECT_EQ(Say("writeconfig z"), (Lines{"^1Could not write z.cfg: File too large."}));
  }
  // A failed write must leave neither a partial file nor its temporary one behind.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "z.cfg"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "z.cfg.tmp~"));
  vrl::SetBaseDir("");
  EXPECT_EQ(Say("writeconfig y"), (Lines{"^1Could not write y.cfg"}));
  // A path without a folder is relative to the working directory, so this checks that nothing was
  // written there instead.
  EXPECT_FALSE(vrl::FileExists("y.cfg"));
}

// A text setting is written in a line that reads back as its value: as it
// is when it can be, with one more character that reading cuts off when
// the value is all double quotes at the cut length, and not at all when no
// line can hold it.
TEST_F(ConfigTest, TextSettingsAreWrittenAsTheyReadBack) {
  const std::string q30(30, '"'), q29(29, '"');
  // Stands for "no line" in the table, so that one comparison covers both outcomes.
  const std::string none = "-";
  // `keep` is the length at which reading cuts the value, and npos means no cut. Thirty quotes
  // with a cut at 30 get a "." as the 31st character, which reading drops again. With 29 quotes
  // the "." would be the 30th character and stay in the value, so no line can hold them.
  const struct Case {
    std::string value;
    size_t keep;
    std::string line;  // "-": no line
  } cases[] = {
      {"My Server", 30, "sv_hostname My Server"},
      {"My \"Server\"", 30, "sv_hostname My \"Server\""},
      {q30, 30, "sv_hostname " + q30 + "."},
      {q29, 30, none},  // no line gives back fewer quotes than the cut
      {" lead", 30, none},
      {"\" lead", 30, none},
      {"a\rb", 30, none},
      {"a\nb", 30, none},
      {"", 30, none},
      {"trailing ", 30, "sv_hostname trailing "},
      {std::string(4084, 'm'), std::string::npos, "sv_hostname " + std::string(4084, 'm')},
      {std::string(4085, 'm'), std::string::npos, none},  // longer than a console line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.substr(0, 40));
    // "sv_hostname " takes 12 characters, so the value of 4084 makes a line of 4096, the longest
    // that is accepted. One character more makes 4097 and gives no line.
    const auto line = vrl::TextSettingLine("sv_hostname", c.value, c.keep);
    EXPECT_EQ(line.value_or(none), c.line);
    if (line) {
      // Puts the line through the reading rules as well, so an expected line in the table that
      // would not read back as its value is caught too.
      EXPECT_TRUE(vrl::ReadsBackAs(*line, c.value, c.keep));
    }
  }
  // Through the commands: what is written is what is read back.
  Say("sv_hostname " + q30 + "tail");
  vrl::Vars().name = q30;  // its command belongs to a layer above this console
  // The y is the 51st character and is cut off, which leaves a value of 50 quotes, as the check
  // after the reload confirms.
  Say("rconpassword " + std::string(50, '"') + "y");
  ASSERT_EQ(vrl::Vars().sv_hostname.Str(), q30);
  EXPECT_EQ(Say("writeconfig texts"), Lines{"^2texts.cfg saved."});
  vrl::Vars() = vrl::GameVars{};
  Say("exec texts");
  EXPECT_EQ(vrl::Vars().sv_hostname.Str(), q30);
  // Looked up in the file because the name command is not part of this console, so exec cannot
  // bring the value back here. The "." after the quotes is the extra character that reading cuts
  // off.
  EXPECT_NE(Read("texts.cfg").find("\r\nname " + q30 + ".\r\n"), std::string::npos);
  EXPECT_EQ(vrl::Vars().rconpassword, std::string(50, '"'));
  // One the commands cannot give is left out, with a line.
  vrl::Vars().sv_hostname = " lead";
  // One value that cannot be held costs only its own line. The rest of the file is still written
  // and reported as saved.
  EXPECT_EQ(Say("writeconfig texts"),
            (Lines{"^1sv_hostname not saved in texts.cfg: a configuration line cannot hold it.",
                   "^2texts.cfg saved (overwrited)."}));
  EXPECT_EQ(Read("texts.cfg").find("sv_hostname"), std::string::npos);
}

TEST_F(ConfigTest, SanitizeFileName) {
  // A colon is replaced by an underscore, while the other characters tried below, such as spaces,
  // dots and quotes, are dropped. Letters, digits, '-' and '_' stay as they are.
  EXPECT_EQ(vrl::SanitizeFileName("ab12:cd"), "ab12_cd");
  EXPECT_EQ(vrl::SanitizeFileName("a b.c?d\"e"), "abcde");
  // The result can be empty, so a caller that builds a file name from it has to allow for that.
  EXPECT_EQ(vrl::SanitizeFileName("\\/.*^%$#?\"`~&<>| "), "");
  EXPECT_EQ(vrl::SanitizeFileName("Map-1_x"), "Map-1_x");
}

TEST_F(ConfigTest, CommandList) {
  const std::string list = vrl::BuildCommandList();
  auto lines = SplitCrLf(list);
  // Compared byte by byte, so capitals count here, unlike in the order of a written configuration
  // file.
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
  for (const char* w :
       {"bind", "echo", "exec", "writeconfig", "fraglimit", "map", "connect", "rconpassword", "record", "demo", "name"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), w), lines.end()) << w;
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "qzv"), lines.end());

  std::filesystem::create_directories(dir_ / "System");
  // The folder and the file are found although their case differs from the system/contab.dat used
  // in the UTF-16 test, and a line ended by a lone LF is read like the others.
  ASSERT_TRUE(vrl::WriteWholeFile(dir_ / "System/CONTAB.DAT", "zeta\r\nAlpha\r\nbeta\n"));
  ASSERT_TRUE(vrl::LoadCommandNames());
  EXPECT_EQ(vrl::Console().CommandNames, (std::vector<std::string>{"Alpha", "beta", "zeta"}));
}

}  // namespace
}  // namespace vrltest
