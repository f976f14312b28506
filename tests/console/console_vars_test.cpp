// Console variables: every row of the display, input, sound, match, vote
// and network tables, typed here from the settings' documentation, against
// the console's own table: print text, limits, values past them, words
// that are not numbers, values that do not fit the storage width.
#include "game/console/console_vars.h"

#include <set>

#include "common/text_words.h"
#include "game/world/ports/net_port.h"
#include "tests/console/console_fixture.h"

namespace vrltest {
namespace {

using vrl::ConsoleExecute;

// One row of the expected behaviour of a numeric variable. Expected() works the printed lines and
// the stored value out from these fields, so a row has to describe the console's rule in full,
// including the order of its steps.
struct NumSpec {
  const char* name;
  char width;  // b byte, w word, i 32-bit signed, u 32-bit unsigned
  // The value after the fixture's reset. It need not be the default named in the tail: ch_hudwidth
  // starts at 16 and prints a default of 32.
  int64_t initial;
  // What follows the value when the variable is named alone, starting with the quote that closes
  // the value.
  const char* tail;
  // Taken when the word is not a number or does not fit the width. It can differ from both the
  // initial value and the printed default: fraglimit starts at 0 and falls back to 25.
  int64_t bad;
  // Both limits are inclusive. They are applied last, so the fallback value passes through them
  // too.
  int64_t lo, hi;
  // Letters may be combined. B and W first drop the sign and then cap at 255 or 65535, so a
  // negative number becomes its magnitude before the limits are applied.
  const char* steps;  // c clean, p complain, B ClampByte, W ClampWord
};

// Plain numbers and strict numbers (rows with messages of their own are
// tested one by one below).
const NumSpec kNumbers[] = {
    {"ch_conspeed", 'w', 32, "\". Default \"32\". Range 1-480.", 64, 1, 480, ""},
    {"ch_conheight", 'w', 240, "\". Default \"240\". Range 64-480.", 240, 64, 480, ""},
    {"ch_conalpha", 'u', 238, "\". Default \"238\". Range 1-255.", 238, 1, 255, ""},
    {"messagetime", 'w', 125, "\". Default is \"125\". Possible range 0-500.", 125, 0, 500, ""},
    {"ch_hudwidth", 'b', 16, "\". Default is \"32\". Possible range is 8-128.", 32, 8, 128, "cpB"},
    {"ch_hudheight", 'b', 32, "\". Default is \"32\". Possible range is 8-128.", 32, 8, 128, "cpB"},
    {"ch_hudx", 'w', 320, "\". Default is \"320\". Possible range is 0-640.", 320, 0, 640, "cp"},
    {"ch_hudy", 'w', 432, "\". Default is \"432\". Possible range is 0-500.", 432, 0, 500, "cp"},
    {"ch_hudalpha", 'u', 200, "\". Default is \"200\". Possible range is 20-255.", 200, 20, 255, "cpB"},
    {"ch_hudstretch", 'b', 6, "\". Default is \"6\". Possible range is 3-15.", 6, 3, 15, "cpB"},
    {"barposition", 'i', 427, "\". Default is \"427\". Possible range is 0-427.", 427, 0, 427, "pW"},
    {"r_statusbaralpha", 'u', 221, "\". Default \"221\". Range 0-255.", 187, 0, 255, ""},
    {"fragbarx", 'w', 0, "\". Default \"0\". Range 0-620.", 0, 0, 620, ""},
    {"fragbary", 'w', 464, "\". Default \"464\". Range 0-464.", 464, 0, 464, ""},
    {"ch_teambar_color", 'b', 6, "\". Default \"6\". Range 0-13.", 13, 0, 13, ""},
    {"ch_teambar_style", 'b', 1, "\". Default \"1\". Range 0-3.", 1, 0, 3, ""},
    {"ch_dombarstyle", 'b', 1, "\". Default \"1\". Range 0-3.", 0, 0, 3, ""},
    {"ch_dombarpos", 'w', 0, "\". Default \"0\". Range 0-400.", 0, 0, 400, ""},
    {"crosstype", 'b', 1, "\". Default is \"1\". Possible range is 0-9.", 1, 0, 9, "cpB"},
    {"p2crosstype", 'b', 1, "\". Default is \"1\". Possible range is 0-9.", 1, 0, 9, "cpB"},
    {"crosscolor", 'b', 7, "\". Default is \"7\". Possible range is 1-8.", 7, 1, 8, "cpB"},
    {"p2crosscolor", 'b', 7, "\". Default is \"7\". Possible range is 1-8.", 7, 1, 8, "cpB"},
    {"menucolor", 'b', 6, "\". Default \"5\". Range 0-13.", 1, 0, 13, ""},
    {"bg", 'b', 1, "\". Default is \"1\". Possible range 1-8.", 1, 1, 8, ""},
    {"r_fx_smoke", 'b', 1, "\". Default \"1\". Range 0-2.", 1, 0, 2, ""},
    {"r_railstyle", 'b', 0, "\". Default \"0\". Range 0-3.", 0, 0, 3, ""},
    {"r_railwidth", 'b', 6, "\". Default \"8\". Range 0-12.", 0, 0, 12, ""},
    {"railtrailtime", 'b', 10, "\". Default is \"10\". Possible value 1-17.", 10, 1, 17, "B"},
    {"railcolor", 'b', 1, "\". Default is \"1\". Possible range is 1-8.", 1, 1, 8, "cpB"},
    {"p2railcolor", 'b', 1, "\". Default is \"1\". Possible range is 1-8.", 1, 1, 8, "cpB"},
    {"r_wateralpha", 'u', 187, "\". Default \"187\". Range 25-255.", 187, 25, 255, ""},
    {"r_markstime", 'i', 30, "\". Default is \"10\". Possible range is 0-45.", 10, 0, 45, "cpB"},
    {"madness", 'b', 0, "\". Default \"0\". Range 0-10.", 10, 0, 10, ""},
    {"meatlevel", 'b', 1, "\". Default is \"1\". Possible range is 0-3.", 1, 0, 3, "cpB"},
    {"corpsetime", 'w', 10, "\". Default is \"10\". Possible range 0-60.", 2, 0, 60, ""},
    {"sensitivity", 'b', 4, "\". Default is \"4\". Possible range is 1-9.", 4, 1, 9, "cpB"},
    {"keybsensitivity", 'b', 3, "\". Default is \"3\". Possible range is 1-9.", 3, 1, 9, "cpB"},
    {"m_accelerate", 'b', 0, "\". Default is \"0\". Possible range is 0-15.", 0, 0, 15, "cpB"},
    {"keybaccelerate", 'b', 0, "\". Default is \"0\". Possible range is 0-9.", 0, 0, 9, "cpB"},
    {"p2keybaccelerate", 'b', 0, "\". Default is \"0\". Possible range is 0-9.", 0, 0, 9, "cpB"},
    {"mousesmooth", 'b', 0, "\". Default \"0\". Range 0-100. \"0\"=disabled.", 0, 0, 100, ""},
    {"weaponswitch_on_end", 'b', 1, "\". Default is \"1\". Possible range 0-2.", 1, 0, 2, ""},
    {"p2weaponswitch_on_end", 'b', 1, "\". Default is \"1\". Possible range 0-2.", 1, 0, 2, ""},
    {"s_channelapproach", 'b', 8, "\". Default is \"8\". Possible range is 1-30.", 10, 1, 30, "cpB"},
    {"fraglimit", 'i', 0, "\". Default is \"0\". Possible range is 0-999.", 25, 0, 999, "pW"},
    {"timelimit", 'i', 10, "\". Default is \"10\". Possible range is 0-999.", 0, 0, 999, "pW"},
    {"capturelimit", 'w', 5, "\". Default is \"5\". Possible range is 0-250.", 0, 0, 250, "pW"},
    {"domlimit", 'w', 300, "\". Default is \"300\". Possible range is 0-10000.", 0, 0, 10000, "pW"},
    {"warmup", 'i', 300, "\". Default is \"10\". Possible range is 3-999.", 10, 3, 999, "pW"},
    {"warmuparmor", 'b', 100, "\". Default is \"100\". Possible range is 0-200.", 100, 0, 200, "cpB"},
    {"forcerespawn", 'w', 10, "\". Default is \"10\". Possible range 2-10.", 10, 2, 10, ""},
    {"sv_overtime", 'b', 5, "\". Default \"5\". Range 0-30.", 5, 0, 30, ""},
    {"noplayer", 'b', 0, "\". Default is \"0\". Possible range 0-2.", 0, 0, 2, ""},
    {"sv_maxplayers", 'b', 4, "\". Default \"4\". Range 2-8.", 8, 2, 8, ""},
    {"sv_maxspectators", 'b', 4, "\". Default \"4\". Range 1-4.", 4, 1, 4, ""},
    {"sv_vote_percent", 'b', 60, "\". Default \"60\". Range 1-100.", 60, 1, 100, ""},
    {"snaps", 'b', 3, "\". Default \"2\". Range 0-8.", 3, 0, 8, ""},
};

// One row of the expected behaviour of a 0/1 variable. A value other than 0 and 1 is refused and
// the old one kept, unlike the numbers, which fall back or are clamped.
struct SwitchSpec {
  const char* name;
  int initial;
  // The default as printed, which is not always the start value: drawfragbar starts at 1 and
  // prints "0".
  const char* def;
  // Picks the wording. A plain row prints Default without "is", quotes its name when set and
  // ignores a bad value without a word; the others answer a bad value with an "invalid value"
  // line.
  bool plain;
};

// The test walks these rows in order on one console and checks each initial value just before
// changing it, so setting one row must not alter a row further down.
const SwitchSpec kSwitches[] = {
    {"ch_constretch", 1, "1", false},
    {"net_showbandwidth", 0, "0", false},
    {"ch_hudshadow", 1, "1", false},
    {"ch_hudicons", 1, "1", false},
    {"drawfragbar", 1, "0", false},
    {"ch_teambar_showmyself", 1, "1", false},
    {"ch_showrecordinglabel", 1, "1", false},
    {"ch_showfollowinglabel", 1, "1", false},
    {"ch_qwscoreboard", 0, "1", false},
    {"drawtime", 1, "1", false},
    {"transparentstats", 0, "0", false},
    {"shownickatsb", 0, "0", false},
    {"autoshownick", 1, "1", false},
    {"showmapinfo", 1, "1", false},
    {"barflash", 1, "0", true},
    {"drawfps", 0, "0", true},
    {"drawnumobjects", 0, "0", true},
    {"drawbackground", 1, "0", true},
    {"gibblood", 1, "0", true},
    {"allowmapschangebg", 1, "1", false},
    {"r_bgmotion", 0, "0", false},
    {"r_fx_explo", 1, "1", false},
    {"r_fx_quad", 1, "1", false},
    {"r_fx_shaft", 1, "1", false},
    {"r_fx_shotgun", 1, "1", false},
    {"r_fx_rail", 1, "1", false},
    {"r_fx_plasma", 1, "1", false},
    {"r_fx_rlbfg", 1, "1", false},
    {"r_altgrenades", 0, "1", false},
    {"r_animatedarmors", 1, "1", false},
    {"r_animatedmega", 1, "1", false},
    {"r_markemptydeath", 0, "0", false},
    {"r_railsmooth", 1, "1", false},
    {"r_railprogressivealpha", 1, "1", false},
    {"r_transparentbulletmarks", 1, "1", false},
    {"r_flashingitems", 1, "1", false},
    {"r_alphaitemsrespawn", 1, "1", false},
    {"r_transparentexplosions", 1, "1", false},
    {"r_drawbubbles", 1, "1", false},
    {"cg_swapskins", 0, "0", false},
    {"mouselook", 1, "1", false},
    {"m_invert", 0, "0", false},
    {"m_rotated", 0, "0", false},
    {"gauntletnextweapon", 1, "1", false},
    {"p2gauntletnextweapon", 1, "1", false},
    {"nextwpn_skipempty", 0, "0", false},
    {"p2nextwpn_skipempty", 0, "0", false},
    {"s_stereo", 1, "1", true},
    {"s_reversestereo", 0, "0", true},
    {"hitsound", 1, "1", true},
    {"doorsounds", 1, "1", true},
    {"announcer", 1, "1", false},
    {"log", 1, "1", false},
    {"sv_teamdamage", 1, "1", false},
    {"railarenainstagib", 1, "1", false},
    {"sv_powerup", 1, "0", false},
    {"sv_mapcycle", 1, "1", false},
    {"trixmasta", 0, "1", false},
    {"sv_allowspectators", 0, "0", false},
    {"sv_allowjoinmatch", 1, "1", false},
    {"sv_allow_r_mode", 0, "0", false},
    {"sv_testplayer2", 0, "0", false},
    {"sv_allowvote", 1, "1", false},
    {"sv_allowvote_restart", 1, "1", false},
    {"sv_allowvote_fraglimit", 1, "1", false},
    {"sv_allowvote_timelimit", 1, "1", false},
    {"sv_allowvote_capturelimit", 1, "1", false},
    {"sv_allowvote_domlimit", 1, "1", false},
    {"sv_allowvote_ready", 1, "1", false},
    {"sv_allowvote_map", 1, "1", false},
    {"sv_allowvote_warmup", 1, "1", false},
    {"sv_allowvote_warmuparmor", 1, "1", false},
    {"sv_allowvote_forcerespawn", 1, "1", false},
    {"sv_allowvote_sync", 1, "1", false},
    {"sv_allowvote_sv_teamdamage", 1, "1", false},
    {"sv_allowvote_net_predict", 1, "1", false},
    {"sv_allowvote_sv_maxplayers", 1, "1", false},
    {"sv_allowvote_sv_powerup", 1, "1", false},
    {"net_guaranteed", 1, "1", false},
    {"net_predict", 0, "1", false},
    {"c_autoconnectoninvite", 1, "1", false},
    {"cl_avimode", 0, "0", false},
    // Switches refused outside the main menu: tested with the menu shown.
    {"sv_dedicated", 0, "0", false},
    {"spectator", 0, "0", false},
};

// Rows tested one by one below.
const char* const kSpecialRows[] = {
    "gamma",        "fill_bgr",      "cameratype", "shownick",  "r_massacre",  "ch_hudvisible", "sync",
    "speeddemo",    "testspeeddemo", "volume",     "mp3volume", "weapbartime", "p2weapbartime", "net_coordinterpolate",
    "menuanimation"};

bool Has(const char* steps, char c) { return std::string(steps).find(c) != std::string::npos; }

// Tells whether the storage type can hold v. The two 32-bit kinds have no upper check here because
// the largest word the table test tries is 100001; a word beyond 32 bits would need one.
bool Fits(int64_t v, char width) {
  switch (width) {
    case 'b':
      return v >= 0 && v <= 255;
    case 'w':
      return v >= 0 && v <= 65535;
    case 'u':
      return v >= 0;
    default:
      return true;
  }
}

// What a set of `word` must print and store, worked out from the row.
std::pair<Lines, int64_t> Expected(const NumSpec& s, const std::string& word) {
  Lines out;
  // The cleaned text is used for parsing only; the complaint further down quotes the word as it
  // was typed. Cleaning is done by the console's own function, so for rows marked c that step is
  // shared with the code under test and not worked out separately.
  std::string text = Has(s.steps, 'c') ? vrl::CleanNumberText(word) : word;
  bool number = !text.empty();
  int64_t v = 0;
  size_t i = 0;
  bool neg = false;
  // The sign comes before the base mark, so "-$10" is read as minus 16.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  int base = 10;
  // This reader knows "$" and "x" as hex marks but not "0x", leading blanks or capital hex digits,
  // all of which the console's parser accepts. Words added to the table test must keep to the
  // simpler forms, or the two will disagree.
  if (i < text.size() && (text[i] == '$' || text[i] == 'x')) {
    base = 16;
    ++i;
  }
  // A sign or a base mark with no digit after it is not a number.
  if (i >= text.size()) number = false;
  // One bad character spoils the whole word: "1.5" stops at the point, and the 1 read so far is
  // replaced by the fallback below.
  for (; number && i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') v = v * base + (c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') v = v * base + (c - 'a' + 10);
    else number = false;
  }
  if (neg) v = -v;
  // Width is judged before the limits. For ch_teambar_style 4 fits a byte and is cut to 3, while
  // 256 does not fit and gives the fallback 1.
  if (!number || !Fits(v, s.width)) {
    if (Has(s.steps, 'p')) out.push_back("\"" + word + "\" is invalid value.");
    v = s.bad;
  }
  // Folding has to come before the limits. For warmup, -1 fits a signed 32-bit value, W turns it
  // into 1, and the lower limit raises that to 3.
  if (Has(s.steps, 'B')) v = std::min<int64_t>(v < 0 ? -v : v, 255);
  if (Has(s.steps, 'W')) v = std::min<int64_t>(v < 0 ? -v : v, 65535);
  v = std::max(v, s.lo);
  v = std::min(v, s.hi);
  // The set message names the value after clamping, and it follows the complaint when there is
  // one, so a bad word on a p row gives two lines.
  out.push_back("\"" + std::string(s.name) + "\" is set to \"" + std::to_string(v) + "\"");
  return {out, v};
}

// Adds nothing to ConsoleTest; it only gives these tests a suite name of their own.
class VarsTest : public ConsoleTest {};

TEST_F(VarsTest, TableCoversEveryDocumentedVariable) {
  std::set<std::string> documented;
  for (const auto& s : kNumbers) documented.insert(s.name);
  for (const auto& s : kSwitches) documented.insert(s.name);
  for (const char* s : kSpecialRows) documented.insert(s);
  std::set<std::string> table;
  for (const auto& row : vrl::VarTable()) table.insert(row.name);
  // Comparing whole sets catches a difference either way: a table row that is not listed here, and
  // a listed name that the table lacks. The text settings, such as rconpassword and sv_hostname,
  // are in none of the lists and so must stay out of this table.
  EXPECT_EQ(table, documented);
}

// The print line names the initial value as the default, except on rows
// marked as printing another default on purpose.
TEST_F(VarsTest, PrintedDefaultIsTheInitialValueUnlessMarked) {
  for (const auto& row : vrl::VarTable()) {
    SCOPED_TRACE(row.name);
    const std::string& text = row.default_text;
    int32_t printed = 0;
    ASSERT_TRUE(vrl::ParseConsoleInt(text, &printed));
    // The default is kept in the row on its own and again inside the tail, so this ties the two
    // together. The quotes keep "1" from matching inside "10".
    EXPECT_NE(row.tail.find("\"" + text + "\""), std::string::npos);
    // The mark must be right both ways: an unmarked row whose default differs fails, and so does a
    // marked row whose values agree. Nothing has been set yet, so VarValue still gives the initial
    // value.
    EXPECT_EQ(printed != vrl::VarValue(row), row.printed_differs);
  }
}

TEST_F(VarsTest, EveryNumberPrintsAndSetsAsDocumented) {
  // In a local game the server-side rows can be set. As a client, fraglimit would answer "server
  // side command." instead of the lines expected here.
  vrl::SetNetworkRole(vrl::NetRole::kLocal);
  for (const auto& s : kNumbers) {
    SCOPED_TRACE(s.name);
    const std::string name = s.name;
    // The print check has to come before the sets below, while the variable still holds its
    // initial value.
    EXPECT_EQ(Say(name), Lines{"\"" + name + "\" is \"" + std::to_string(s.initial) + s.tail});
    // One more than this is meant to overflow the byte and word rows. The 32-bit rows can hold
    // 100001, so there it is just another value far above the limit.
    const int64_t width_max = s.width == 'b' ? 255 : s.width == 'w' ? 65535 : 100000;
    // The words cover both limits, one step past each, text, a number too wide for the small
    // types, a negative, a fraction and both short hex marks: "$10" is 16 and "x5" is 5.
    std::vector<std::string> words = {std::to_string(s.lo),
                                      std::to_string(s.hi),
                                      std::to_string(s.lo - 1),
                                      std::to_string(s.hi + 1),
                                      "abc",
                                      std::to_string(width_max + 1),
                                      "-1",
                                      "1.5",
                                      "$10",
                                      "x5"};
    for (const auto& w : words) {
      SCOPED_TRACE(w);
      auto [lines, value] = Expected(s, w);
      EXPECT_EQ(Say(name + " " + w), lines);
      // The stored value is checked apart from the message, since a correct line could be printed
      // with something else stored.
      EXPECT_EQ(vrl::VarValue(*vrl::FindVar(name)), value);
    }
  }
}

TEST_F(VarsTest, EverySwitchPrintsAndSetsAsDocumented) {
  // sv_dedicated and spectator can only be changed in the main menu, so the whole table runs with
  // the menu shown.
  vrl::Frame().InMenu = 1;
  for (const auto& s : kSwitches) {
    SCOPED_TRACE(s.name);
    const std::string name = s.name;
    const std::string tail = s.plain ? std::string("\". Default \"") + s.def + "\". Possible range 0-1."
                                     : std::string("\". Default is \"") + s.def + "\". Possible range 0-1.";
    EXPECT_EQ(Say(name), Lines{"\"" + name + "\" is \"" + std::to_string(s.initial) + tail});
    // Setting the opposite of the initial value makes sure that the set changes something.
    const int other = 1 - s.initial;
    Lines set = Say(name + " " + std::to_string(other));
    // Stops the test here if nothing was printed, because back() on an empty list is undefined.
    ASSERT_FALSE(set.empty());
    const std::string msg = s.plain ? "\"" + name + "\" is set to \"" + std::to_string(other) + "\""
                                    : name + " is set to \"" + std::to_string(other) + "\"";
    // Only the last line is compared, as some switches print one of their own first: cl_avimode
    // says "^2JPG Output" or "^2BMP Output" before the set message.
    EXPECT_EQ(set.back(), msg);
    EXPECT_EQ(vrl::VarValue(*vrl::FindVar(name)), other);
    // 2 is refused and not clamped to 1; the check after it shows that the value set above is
    // still there.
    EXPECT_EQ(Say(name + " 2"), s.plain ? Lines{} : Lines{"invalid value \"2\""});
    EXPECT_EQ(vrl::VarValue(*vrl::FindVar(name)), other);
  }
}

// One typed line, what it prints and what is stored afterwards. var is given separately because
// the line may start with another word, as "smoke" does while r_fx_smoke is checked. It must name
// a row of the variable table, since the result of FindVar is dereferenced.
struct Case {
  const char* line;
  Lines printed;
  const char* var;
  int64_t value;
};

TEST_F(VarsTest, DocumentedEdgeCases) {
  vrl::Frame().InMenu = 0;
  // All cases run in this order on one console, and some lean on earlier ones: "gamma" alone
  // prints the 15 set just before it, and "volume" alone the 42. Insert a case that sets a
  // variable only after checking the later cases that read it. In the "r_massacre" lines the E's
  // follow the clamped level, so 9 becomes 5 and prints five of them.
  const Case cases[] = {
      {"gamma 300", {"\"gamma\" is set to \"10\""}, "gamma", 10},
      {"gamma 15", {"\"gamma\" is set to \"15\""}, "gamma", 15},
      {"gamma", {"\"gamma\" is \"15\". Default is \"10\". Range is 0 - 20."}, "gamma", 15},
      {"ch_hudx -20", {"\"ch_hudx\" is set to \"20\""}, "ch_hudx", 20},
      {"fraglimit -20", {"\"fraglimit\" is set to \"20\""}, "fraglimit", 20},
      {"bg -1", {"\"bg\" is set to \"1\""}, "bg", 1},
      {"ch_hudwidth 1.5", {"\"1.5\" is invalid value.", "\"ch_hudwidth\" is set to \"32\""}, "ch_hudwidth", 32},
      {"net_predict yes", {"invalid value \"yes\""}, "net_predict", 0},
      {"barflash yes", {}, "barflash", 1},
      {"fill_bgr $FF00", {"\"fill_bgr\" is set to \"$FF00\""}, "fill_bgr", 0xFF00},
      {"fill_bgr x0000FF", {"\"fill_bgr\" is set to \"$0FF\""}, "fill_bgr", 0xFF},
      {"fill_bgr 0x10", {"\"fill_bgr\" is set to \"$010\""}, "fill_bgr", 16},
      {"fill_bgr 255", {"\"fill_bgr\" is set to \"$0FF\""}, "fill_bgr", 255},
      {"fill_bgr",
       {"\"fill_bgr\" is \"$0FF\". Default is \"$000000\". Possible range $000000-$FFFFFF."},
       "fill_bgr",
       255},
      {"fill_bgr $1FFFFFF", {"\"fill_bgr\" is set to \"$FFFFFF\""}, "fill_bgr", 0xFFFFFF},
      {"fill_bgr red",
       {"invalid value, usage: \"fill_bgr $FF0000\"", "\"fill_bgr\" is set to \"$000\""},
       "fill_bgr",
       0},
      {"net_predict 1", {"net_predict is set to \"1\""}, "net_predict", 1},
      {"ch_teambar_color red", {"\"ch_teambar_color\" is set to \"13\""}, "ch_teambar_color", 13},
      {"madness foo", {"\"madness\" is set to \"10\""}, "madness", 10},
      {"r_statusbaralpha foo", {"\"r_statusbaralpha\" is set to \"187\""}, "r_statusbaralpha", 187},
      {"corpsetime foo", {"\"corpsetime\" is set to \"2\""}, "corpsetime", 2},
      {"menucolor foo", {"\"menucolor\" is set to \"1\""}, "menucolor", 1},
      {"ch_hudalpha 5", {"\"ch_hudalpha\" is set to \"20\""}, "ch_hudalpha", 20},
      {"ch_hudalpha -300", {"\"ch_hudalpha\" is set to \"255\""}, "ch_hudalpha", 255},
      {"r_massacre 0", {"r_massacre is set to \"0\". :I"}, "r_massacre", 0},
      {"r_massacre 9", {"r_massacre is set to \"5\". ^1:EEEEE"}, "r_massacre", 5},
      {"r_massacre 3", {"r_massacre is set to \"3\". ^1:EEE"}, "r_massacre", 3},
      {"weapbartime abc", {"\"abc\" is invalid value."}, "weapbartime", 100},
      {"weapbartime 300", {"\"weapbartime\" is set to \"250\""}, "weapbartime", 250},
      {"p2weapbartime -4", {"\"p2weapbartime\" is set to \"0\""}, "p2weapbartime", 0},
      {"weapbartime", {"\"weapbartime\" is \"250\". Default is \"100\". Possible range is 0-250."}, "weapbartime", 250},
      {"sensitivity 0", {"\"sensitivity\" is set to \"1\""}, "sensitivity", 1},
      {"sensitivity 12", {"\"sensitivity\" is set to \"9\""}, "sensitivity", 9},
      {"sensitivity x", {"\"x\" is invalid value.", "\"sensitivity\" is set to \"4\""}, "sensitivity", 4},
      {"s_channelapproach 0", {"\"s_channelapproach\" is set to \"1\""}, "s_channelapproach", 1},
      {"s_channelapproach nothing",
       {"\"nothing\" is invalid value.", "\"s_channelapproach\" is set to \"10\""},
       "s_channelapproach",
       10},
      {"hitsound 2", {}, "hitsound", 1},
      {"warmup 1", {"\"warmup\" is set to \"3\""}, "warmup", 3},
      {"warmup abc", {"\"abc\" is invalid value.", "\"warmup\" is set to \"10\""}, "warmup", 10},
      {"fraglimit abc", {"\"abc\" is invalid value.", "\"fraglimit\" is set to \"25\""}, "fraglimit", 25},
      {"timelimit abc", {"\"abc\" is invalid value.", "\"timelimit\" is set to \"0\""}, "timelimit", 0},
      {"capturelimit 300", {"\"capturelimit\" is set to \"250\""}, "capturelimit", 250},
      {"sv_maxplayers 1", {"\"sv_maxplayers\" is set to \"2\""}, "sv_maxplayers", 2},
      {"sv_maxplayers x", {"\"sv_maxplayers\" is set to \"8\""}, "sv_maxplayers", 8},
      {"net_coordinterpolate 150", {"\"net_coordinterpolate\" is set to \"100\""}, "net_coordinterpolate", 100},
      {"net_coordinterpolate 29", {"\"net_coordinterpolate\" is set to \"28\""}, "net_coordinterpolate", 28},
      {"net_coordinterpolate -5", {"\"net_coordinterpolate\" is set to \"0\""}, "net_coordinterpolate", 0},
      {"net_coordinterpolate zz", {"\"net_coordinterpolate\" is set to \"85\""}, "net_coordinterpolate", 85},
      {"net_coordinterpolate",
       {"\"net_coordinterpolate\" is \"85\". Default \"85\". Range 0-100. 0=disabled."},
       "net_coordinterpolate",
       85},
      {"volume 150", {"\"volume\" is set to \"100\"."}, "volume", 100},
      {"volume 0", {"\"volume\" is set to \"0\"."}, "volume", 0},
      {"volume loud", {"\"volume\" is set to \"100\"."}, "volume", 100},
      {"volume 300", {"\"volume\" is set to \"100\"."}, "volume", 100},
      {"volume 42", {"\"volume\" is set to \"42\"."}, "volume", 42},
      {"volume", {"\"volume\" is \"42\". Default \"100\". Range 0-100."}, "volume", 42},
      {"mp3volume -1", {"\"mp3volume\" is set to \"100\"."}, "mp3volume", 100},
      {"ch_hudvisible 7", {"\"ch_hudvisible\" is set to \"2\"   [0-none; 1-large maps; 2-always]"}, "ch_hudvisible", 2},
      {"ch_hudvisible",
       {"\"ch_hudvisible\" is \"2\". Default is \"1\". [0-none; 1-large maps; 2-always]"},
       "ch_hudvisible",
       2},
      {"shownick 2", {"shownick is set to \"2\""}, "shownick", 2},
      {"shownick",
       {"\"shownick\" is \"2\". Default is \"1\". Possible range 0-2. [1-at all; 2-at all, but not self]"},
       "shownick",
       2},
      {"sync", {"sync is \"3\". Default is \"3\". Possible value 1-3. (1=heavy)."}, "sync", 3},
      {"sync 9", {"\"sync\" is set to \"3\""}, "sync", 3},
      {"sync x", {"\"sync\" is set to \"1\""}, "sync", 1},
      {"menuanimation", {"\"menuanimation\" is \"1\". Default is \"0\". Possible range is 0-1."}, "menuanimation", 1},
      {"menuanimation 0", {"\"menuanimation\" is set to \"0\""}, "menuanimation", 0},
      {"cl_avimode 1", {"^2BMP Output", "cl_avimode is set to \"1\""}, "cl_avimode", 1},
      {"cl_avimode 0", {"^2JPG Output", "cl_avimode is set to \"0\""}, "cl_avimode", 0},
      {"cameratype 5", {"\"cameratype\" is set to \"1\""}, "cameratype", 1},
      {"cameratype 0", {"\"cameratype\" is set to \"0\""}, "cameratype", 0},
      {"ch_hudwidth 999999999999",
       {"\"999999999999\" is invalid value.", "\"ch_hudwidth\" is set to \"32\""},
       "ch_hudwidth",
       32},
      {"smoke", {"use r_fx_smoke 0-2 instead"}, "r_fx_smoke", 1},
      {"fill_rgb 5", {"use command \"fill_bgr\""}, "fill_bgr", 0},
      {"r_marks", {"use r_markstime instead"}, "r_markstime", 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The old name only prints a hint and stores nothing. Starting from 0 makes that visible: had
    // "fill_rgb 5" been stored, the check below would find 5. rfind with position 0 is a test for
    // how the line starts.
    if (std::string(c.line).rfind("fill_rgb", 0) == 0) vrl::Vars().fill_bgr = 0;
    EXPECT_EQ(Say(c.line), c.printed);
    EXPECT_EQ(vrl::VarValue(*vrl::FindVar(c.var)), c.value);
  }
}

// In the fallback cases the row's fallback differs from the limit on the side the value
// overshoots, so the stored number shows which rule was used. For ch_teambar_style 300, a clamp
// would give 3 and the fallback gives 1.
TEST_F(VarsTest, WidthDecidesWhatIsANumber) {
  // 300 does not fit a byte: the fallback, not a clamp to the limit.
  EXPECT_EQ(Say("ch_teambar_style 300"), Lines{"\"ch_teambar_style\" is set to \"1\""});
  // The same value fits a word and is clamped.
  EXPECT_EQ(Say("ch_dombarpos 70000"), Lines{"\"ch_dombarpos\" is set to \"0\""});
  // 500 fits a word, so it counts as a number and is cut to the limit of 400. 70000 does not fit,
  // so it gives the fallback 0.
  EXPECT_EQ(Say("ch_dombarpos 500"), Lines{"\"ch_dombarpos\" is set to \"400\""});
  // -1 is not a word.
  EXPECT_EQ(Say("fragbary -1"), Lines{"\"fragbary\" is set to \"464\""});
  // A 32-bit unsigned takes no negative value.
  EXPECT_EQ(Say("r_wateralpha -30"), Lines{"\"r_wateralpha\" is set to \"187\""});
  // Beyond 32 bits is not a number at all.
  EXPECT_EQ(Say("fraglimit 2147483648"), (Lines{"\"2147483648\" is invalid value.", "\"fraglimit\" is set to \"25\""}));
  // The lowest signed 32-bit value is still a number, so there is no complaint. Its magnitude
  // 2147483648 is capped to 65535 by the word step and then cut to 999.
  EXPECT_EQ(Say("fraglimit -2147483648"), Lines{"\"fraglimit\" is set to \"999\""});
}

// Checks the parser alone, without a row's cleaning, fallback or limits. It takes leading blanks,
// a sign and any of the three hex marks, but the whole rest of the word must be digits and the
// result must fit a signed 32-bit value. "$80000000" is 2147483648, one too many, and is refused
// rather than wrapped to a negative number.
TEST_F(VarsTest, NumberParsing) {
  struct P {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {{"0", true, 0},           {"-5", true, -5},
               {"+7", true, 7},          {"$ff", true, 255},
               {"x10", true, 16},        {"0x1F", true, 31},
               {"  12", true, 12},       {"-$10", true, -16},
               {"", false, 0},           {"$", false, 0},
               {"0x", false, 0},         {"12a", false, 0},
               {"1.5", false, 0},        {"2147483647", true, 2147483647},
               {"2147483648", false, 0}, {"-2147483648", true, INT32_MIN},
               {"$80000000", false, 0},  {"99999999999999", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t v = 0;
    EXPECT_EQ(vrl::ParseConsoleInt(c.text, &v), c.ok);
    // The output is compared only on success, so this test promises nothing about what a failed
    // parse leaves in v.
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
  // The sign is dropped before the cap: -300 becomes 300 and then 255, not 0.
  EXPECT_EQ(vrl::ClampByte(-300), 255);
  // The magnitude of INT32_MIN does not fit in 32 signed bits, so negating it in that type would
  // overflow. The result must still be the cap.
  EXPECT_EQ(vrl::ClampByte(INT32_MIN), 255);
  EXPECT_EQ(vrl::ClampWord(-70000), 65535);
  // A magnitude below the cap comes back unchanged, with only the sign gone.
  EXPECT_EQ(vrl::ClampWord(-20), 20);
}

TEST_F(VarsTest, RefusalsByRole) {
  vrl::SetNetworkRole(vrl::NetRole::kClient);  // client
  // A client may still read a server-side variable; only setting it is refused. The same holds for
  // the locked server further down.
  EXPECT_EQ(Say("fraglimit"), Lines{"\"fraglimit\" is \"0\". Default is \"0\". Possible range is 0-999."});
  EXPECT_EQ(Say("fraglimit 5"), Lines{"server side command."});
  EXPECT_EQ(vrl::Vars().fraglimit, 0);
  EXPECT_EQ(Say("sv_overtime 10"), Lines{"\"sv_overtime\" is set to \"10\""});  // not refused on a client
  EXPECT_EQ(Say("sv_allowjoinmatch 0"), Lines{"server side command."});

  vrl::SetNetworkRole(vrl::NetRole::kServer);  // locked server
  // The lock and the client refusal are separate properties of a variable. sv_overtime can be set
  // on a client but not on a locked server, and warmup can be set in spite of the lock.
  vrl::Console().ServerLocked = 1;
  EXPECT_EQ(Say("fraglimit 5"), Lines{"server commands locked!"});
  EXPECT_EQ(Say("fraglimit"), Lines{"\"fraglimit\" is \"0\". Default is \"0\". Possible range is 0-999."});
  EXPECT_EQ(Say("sv_overtime 12"), Lines{"server commands locked!"});
  EXPECT_EQ(Say("warmup 20"), Lines{"\"warmup\" is set to \"20\""});  // not locked

  vrl::Frame().InMenu = 0;
  EXPECT_EQ(Say("sv_dedicated 1"), Lines{"You can change this variable only at the mainmenu."});
  // The value is checked as well as the message, to show that the refusal came before anything was
  // stored.
  EXPECT_EQ(vrl::Vars().sv_dedicated, 0);

  // Outside a demo speeddemo refuses even to be read, unlike the rows above, which refuse only a
  // new value.
  EXPECT_EQ(Say("speeddemo"), Lines{"available only in demo"});
  EXPECT_EQ(Say("speeddemo 30"), Lines{"available only in demo"});
  EXPECT_EQ(vrl::Vars().speeddemo, 20);
}

// What the network hooks saw: the number of match settings broadcasts, a copy of each message sent
// to all, and the last lobby size. -1 means that the lobby hook was never called.
struct Sent {
  int match_settings = 0;
  std::vector<std::vector<uint8_t>> to_all;
  int lobby_max = -1;
};
// The hooks capture nothing, so they need a global to write to. It keeps its contents between
// tests and is reset at the start of the one that uses it.
Sent g_vars_sent;

TEST_F(VarsTest, ServerBroadcastsAndEffects) {
  g_vars_sent = Sent{};
  vrl::NetPort().SendMatchSettings = [] { ++g_vars_sent.match_settings; };
  vrl::NetPort().SendToAll = [](const uint8_t* d, size_t n, bool ack) {
    EXPECT_TRUE(ack);
    // The bytes are copied because the pointer belongs to the sender and need not stay valid after
    // the call.
    g_vars_sent.to_all.emplace_back(d, d + n);
  };
  vrl::NetPort().LobbySetMaxPlayers = [](int v) { g_vars_sent.lobby_max = v; };
  vrl::Frame().InMenu = 0;

  vrl::SetNetworkRole(vrl::NetRole::kServer);
  RunQuiet("fraglimit 20");  // quiet: nothing printed, still sent
  EXPECT_EQ(g_vars_sent.match_settings, 1);
  // A refused word still triggers the broadcast for sv_teamdamage, while railarenainstagib sends
  // only when a value was stored. The count goes to 2 for the first and stays there for the
  // second.
  Say("sv_teamdamage maybe");  // every attempt, valid or not
  EXPECT_EQ(g_vars_sent.match_settings, 2);
  Say("railarenainstagib maybe");  // only a stored value
  EXPECT_EQ(g_vars_sent.match_settings, 2);
  Say("sv_powerup 0");
  Say("sv_allow_r_mode 1");
  // These two switches go out as small messages of their own, not as match settings. The size must
  // be right before the elements are read, hence ASSERT.
  ASSERT_EQ(g_vars_sent.to_all.size(), 2u);
  EXPECT_EQ(g_vars_sent.to_all[0], (std::vector<uint8_t>{0x57, 0, 0, 0}));
  EXPECT_EQ(g_vars_sent.to_all[1], (std::vector<uint8_t>{0x57, 1, 1, 0}));
  Say("sv_maxplayers 6");
  EXPECT_EQ(g_vars_sent.lobby_max, 6);

  vrl::Console().ServerLocked = 1;
  Say("fraglimit 30");
  // The count is still 2, which also shows that sv_powerup, sv_allow_r_mode and sv_maxplayers
  // broadcast no match settings.
  EXPECT_EQ(g_vars_sent.match_settings, 2);  // refused: nothing sent

  vrl::SetNetworkRole(vrl::NetRole::kLocal);  // a local game sends nothing
  Say("timelimit 5");
  Say("sv_powerup 1");
  EXPECT_EQ(g_vars_sent.match_settings, 2);
  EXPECT_EQ(g_vars_sent.to_all.size(), 2u);

  Say("gamma 15");
  // The variable holds tenths, so 15 becomes a factor of 1.5.
  EXPECT_FLOAT_EQ(vrl::Frame().GammaValue, 1.5f);
  vrl::Frame().NoGamma = 1;
  EXPECT_EQ(Say("gamma 12"), Lines{"No gamma control allowed."});
  // With gamma control off the set is refused, and the check below finds the earlier 15 and not
  // 12.
  EXPECT_EQ(vrl::Vars().gamma, 15);

  // speeddemo works only while a demo plays, so this must be set before the next lines. The speed
  // number is not the frame rate and does not scale evenly with it: 20 gives 50 frames, 30 gives
  // 90 and 80 gives 110.
  vrl::Match().DemoPlaying = 1;
  Say("speeddemo 30");
  EXPECT_EQ(vrl::Frame().DXTimer.FPS(), 90);
  Say("speeddemo 20");
  EXPECT_EQ(vrl::Frame().DXTimer.FPS(), 50);
  // The test command stores into speeddemo and reports under that name. It can also go past the
  // 0-40 range that speeddemo prints for itself, as 80 shows.
  EXPECT_EQ(Say("testspeeddemo 80"), Lines{"\"speeddemo\" is set to \"80\""});
  EXPECT_EQ(vrl::Frame().DXTimer.FPS(), 110);
  EXPECT_EQ(vrl::Vars().speeddemo, 80);
  // Playing music changes what is printed: a new demo speed gets a warning on the same line, and a
  // new mp3 volume gets a second line saying that it waits for the next track.
  vrl::Music().MusicPlaying = 1;
  EXPECT_EQ(Say("speeddemo 10"), Lines{"\"speeddemo\" is set to \"10\". ^1WARNING: disbalance with mp3 comment"});
  EXPECT_EQ(Say("mp3volume 50"),
            (Lines{"\"mp3volume\" is set to \"50\".", "changes will take effect with next track."}));
  vrl::Music().MusicPlaying = 0;
  EXPECT_EQ(Say("speeddemo"), Lines{"\"speeddemo\" is \"10\". Normal speed is \"20\". Possible range 0-40."});

  // A fixed camera on a map larger than the screen is turned back.
  vrl::Grid().bricks_x = 40;
  vrl::Grid().bricks_y = 30;
  EXPECT_EQ(Say("cameratype 0"), Lines{"\"cameratype\" is set to \"1\""});
  // In the menu the map's size does not matter, so the fixed camera is kept this time.
  vrl::Frame().InMenu = 1;
  EXPECT_EQ(Say("cameratype 0"), Lines{"\"cameratype\" is set to \"0\""});

  // Changing the console's height puts the scroll back to 0. The highest scroll allowed depends on
  // the height, so an old position might no longer be within it.
  vrl::Console().ConsoleScroll = 12;
  Say("ch_conheight 100");
  EXPECT_EQ(vrl::Console().ConsoleScroll, 0);
}

TEST_F(VarsTest, TextSettingsKeepCaseAndMaskThePassword) {
  EXPECT_EQ(Say("rconpassword"), Lines{"\"rconpassword\" is undefined. rcon currently disabled."});
  // The mask has one star for each stored character: this value has 9, counting the blank and the
  // quote. The quote inside the text is kept like any other character.
  EXPECT_EQ(Say("rconpassword Sec ret\"x"),
            Lines{"\"rconpassword\" is changed to \"*********\". Remote control is ^5enabled^7."});
  EXPECT_EQ(vrl::Vars().rconpassword, "Sec ret\"x");
  EXPECT_EQ(Say("rconpassword"),
            Lines{"\"rconpassword\" is \"*********\". To disable rcon type \"rconpassword unset\""});
  // Too long a password is cut to 50 characters without a separate warning, so just one line is
  // printed.
  EXPECT_EQ(Say("rconpassword " + std::string(60, 'p')).size(), 1u);
  EXPECT_EQ(vrl::Vars().rconpassword.size(), 50u);
  // Neither the variable's name nor "unset" depends on case, and blanks after the word do not
  // matter.
  EXPECT_EQ(Say("RCONPASSWORD UnSeT  "), Lines{"\"rconpassword\" is now undefined. Remote control is disabled."});
  EXPECT_TRUE(vrl::Vars().rconpassword.empty());

  // The value is the raw text after the word and its one blank: blanks in
  // front of "unset" still clear the password, and a value that begins
  // with a blank is stored with it, cut to 50 characters.
  const std::string cleared = "\"rconpassword\" is now undefined. Remote control is disabled.";
  // Builds the expected reply for a stored password of n characters, with n counted after any cut.
  const auto changed = [](size_t n) {
    return "\"rconpassword\" is changed to \"" + std::string(n, '*') + "\". Remote control is ^5enabled^7.";
  };
  // In "rconpassword  Pass word" the first blank ends the command and the second belongs to the
  // value, giving 10 characters and 10 stars. With 60 q's the leading blank takes one of the 50
  // places, so 49 letters are left.
  const struct {
    std::string line;
    std::string stored;  // the password afterwards ("old" before)
    std::string said;
  } cases[] = {
      {"rconpassword  unset ", "", cleared},
      {"rconpassword   UNSET", "", cleared},
      {"rconpassword  Pass word", " Pass word", changed(10)},
      {"rconpassword   x", "  x", changed(3)},
      {"rconpassword  " + std::string(60, 'q'), " " + std::string(49, 'q'), changed(50)},
      // Blanks only: named alone, the password stays.
      {"rconpassword   ", "old", "\"rconpassword\" is \"***\". To disable rcon type \"rconpassword unset\""},
  };
  for (const auto& c : cases) {
    // Each case starts from the same password. Without it, the blanks-only case could not show
    // that the old value stays and is printed as three stars.
    vrl::Vars().rconpassword = "old";
    EXPECT_EQ(Say(c.line), Lines{c.said}) << c.line;
    EXPECT_EQ(vrl::Vars().rconpassword, c.stored) << c.line;
  }
  vrl::Vars().rconpassword.clear();

  // The name is cut to 30 characters. The "^7^n" after it belongs to the message alone: neither
  // the stored name nor the line printed on reading has it.
  EXPECT_EQ(Say("sv_hostname A very long server name that goes on"),
            Lines{"\"sv_hostname\" is changed to \"A very long server name that g^7^n\""});
  EXPECT_EQ(vrl::Vars().sv_hostname.Str(), "A very long server name that g");
  EXPECT_EQ(Say("sv_hostname"), Lines{"\"sv_hostname\" is \"A very long server name that g\""});
  EXPECT_EQ(Say("sv_maplistfile My Maps.txt"), Lines{"\"sv_maplistfile\" is changed to \"My Maps.txt\""});
  EXPECT_EQ(Say("sv_maplistfile"), Lines{"\"sv_maplistfile\" is \"My Maps.txt\""});
}

TEST_F(VarsTest, TrixMastaStartsRecordingInATrixWarmup) {
  // Static so that the lambda can reach the list without a capture, and so that the list still
  // exists should the registered command outlive this test. It is cleared for repeated runs in one
  // process.
  static std::vector<std::string> ran;
  ran.clear();
  // Stands in for the real command, so the test sees the line that trixmasta runs without making a
  // recording.
  vrl::RegisterConsoleCommand("record", [](const vrl::ConsoleLine& l) { ran.push_back(l.work); });
  vrl::Frame().InMenu = 0;
  vrl::Vars().gametype = 5;
  // Recording starts only when the switch goes from off to on in game type 5, here with warmup
  // time left.
  vrl::Match().warmupleft = 100;
  Say("trixmasta 1");
  EXPECT_EQ(ran, std::vector<std::string>{"record temp"});
  Say("trixmasta 1");  // already on: no second recording
  EXPECT_EQ(ran.size(), 1u);
  Say("trixmasta 0");
  // In another game type the switch still turns on, as the last check shows, but no recording is
  // started and the list keeps its single entry.
  vrl::Vars().gametype = 0;
  Say("trixmasta 1");
  EXPECT_EQ(ran.size(), 1u);
  EXPECT_EQ(vrl::Vars().trixmasta, 1);
}

}  // namespace
}  // namespace vrltest
