/*
 * Runs console lines that name a game variable: with no value word the variable is printed,
 * otherwise the word is parsed, limited, stored in the field the row points at, reported and,
 * where the row says so, sent over the network. Everything hangs on one table, built on first use
 * from the macro list, whose rows hold pointers into Vars(). RunVariable picks the switch path or
 * the number path by the row's form; both test refusals before changing anything and read the
 * field back through VarValue. A few text settings do not fit the row format and have handlers of
 * their own, which must be registered as commands. FindVar, VarValue and VarConfigLine serve
 * lookup, reading and saving from the same rows.
 */
#include "game/console/console_vars.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "common/text_words.h"
#include "game/console/console_exec.h"
#include "game/console/console_state.h"
#include "game/frame/camera.h"
#include "game/frame/frame_state.h"
#include "game/frame/gamma.h"
#include "game/frame/hud.h"
#include "game/protocol/game_type.h"
#include "game/sound/models.h"
#include "game/sound/sound_commands.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/match_state.h"

namespace vrl {
namespace {

// The width follows from the field's type.
VarWidth WidthOf(uint8_t*) { return VarWidth::kU8; }
VarWidth WidthOf(uint16_t*) { return VarWidth::kU16; }
VarWidth WidthOf(int32_t*) { return VarWidth::kI32; }
VarWidth WidthOf(uint32_t*) { return VarWidth::kU32; }
VarWidth WidthOf(float*) { return VarWidth::kF32; }

// The words of the columns of game_vars.def.
constexpr bool kPrintedSame = false, kPrintedDiffers = true;
constexpr bool kSaved = true, kNotSaved = false;
constexpr uint8_t kStepsNone = 0;
// BuildTable's macros paste a column word onto a prefix, so Strict in the list becomes
// kStepsStrict. A new word in the list needs a constant here under the matching prefix, or the
// table does not compile.
constexpr uint8_t kStepsStrict = kVarClean | kVarComplain | kVarClampByte;
constexpr uint8_t kStepsCleanComplain = kVarClean | kVarComplain;
constexpr uint8_t kStepsComplain = kVarComplain;
constexpr uint8_t kStepsComplainWord = kVarComplain | kVarClampWord;
constexpr uint8_t kStepsClampByte = kVarClampByte;
constexpr uint8_t kRefuseNone = 0;
constexpr uint8_t kRefuseClientLocked = kRefuseClient | kRefuseLocked;

// Print lines shared by many rows.
constexpr const char* kTextShort = "\". Default \"{d}\". Range {lo}-{hi}.";
// The text starts with the quote that closes the one opened before the value by the printing code,
// so a row's text has to begin with it too.
constexpr const char* kTextPossible = "\". Default is \"{d}\". Possible range {lo}-{hi}.";
constexpr const char* kTextPossibleIs = "\". Default is \"{d}\". Possible range is {lo}-{hi}.";
constexpr const char* kTextPlain = "\". Default \"{d}\". Possible range {lo}-{hi}.";

// The print line of a row: {d}, {lo} and {hi} filled in.
std::string FillText(std::string_view text, std::string_view printed, int64_t lo, int64_t hi) {
  // Copies the text from left to right and replaces the marks on the way. Inserted text goes
  // straight to the output and is not scanned again. With printed "1", lo 0 and hi 2, kTextShort
  // becomes: ". Default "1". Range 0-2.
  std::string out;
  while (!text.empty()) {
    if (text.starts_with("{d}")) {
      out += printed;
      text.remove_prefix(3);
    } else if (text.starts_with("{lo}")) {
      out += std::to_string(lo);
      text.remove_prefix(4);
    } else if (text.starts_with("{hi}")) {
      out += std::to_string(hi);
      text.remove_prefix(4);
    } else {
      out += text.front();
      text.remove_prefix(1);
    }
  }
  return out;
}

// T is deduced from the field's address, so the width comes from the storage itself and cannot
// disagree with it. After this the pointer is untyped and width is the only record of the type. A
// field type without a WidthOf overload fails to compile.
template <typename T>
VarRow MakeRow(const char* name, T* field, const char* printed, bool printed_differs, int32_t fallback, int64_t lo,
               int64_t hi, VarForm form, uint8_t steps, bool saved, uint8_t refuse, VarBroadcast broadcast,
               VarSpecial special, const char* text) {
  VarRow r;
  r.name = name;
  r.form = form;
  r.width = WidthOf(field);
  r.field = field;
  r.tail = FillText(text, printed, lo, hi);
  r.default_text = printed;
  r.printed_differs = printed_differs;
  r.bad = fallback;
  r.lo = lo;
  r.hi = hi;
  r.steps = steps;
  r.refuse = refuse;
  r.broadcast = broadcast;
  r.special = special;
  r.saved = saved;
  return r;
}

// VRL_VAR uses one word as both console name and field name, while VRL_ALIAS binds a console name
// to a field given separately, so two rows can share one field. The rows keep raw addresses, so
// the object returned by Vars() must stay in place as long as the table is used.
std::vector<VarRow> BuildTable() {
  GameVars& v = Vars();
  return {
#define VRL_VAR(name, type, initial, printed, vs, fallback, lo, hi, form, steps, save, refuse, broadcast, special, \
                text)                                                                                              \
  MakeRow(#name, &v.name, printed, kPrinted##vs, fallback, lo, hi, VarForm::k##form, kSteps##steps, k##save,       \
          kRefuse##refuse, VarBroadcast::k##broadcast, VarSpecial::k##special, text),
#define VRL_ALIAS(name, field, printed, vs, fallback, lo, hi, form, steps, save, refuse, broadcast, special, text) \
  MakeRow(#name, &v.field, printed, kPrinted##vs, fallback, lo, hi, VarForm::k##form, kSteps##steps, k##save,      \
          kRefuse##refuse, VarBroadcast::k##broadcast, VarSpecial::k##special, text),
#include "game/world/state/game_vars.def"
  };
}

std::string Str(int64_t v) { return std::to_string(v); }

// The casts narrow without a check: 300 written to a kU8 field would become 44, so callers must
// limit the value first. The kF32 case stores the number as it is, whereas VarValue reads
// hundredths; rows of form kFloat write their field in RunNumber and do not come through here.
void SetValue(const VarRow& row, int64_t value) {
  switch (row.width) {
    case VarWidth::kU8:
      *static_cast<uint8_t*>(row.field) = static_cast<uint8_t>(value);
      break;
    case VarWidth::kU16:
      *static_cast<uint16_t*>(row.field) = static_cast<uint16_t>(value);
      break;
    case VarWidth::kI32:
      *static_cast<int32_t*>(row.field) = static_cast<int32_t>(value);
      break;
    case VarWidth::kU32:
      *static_cast<uint32_t*>(row.field) = static_cast<uint32_t>(value);
      break;
    case VarWidth::kF32:
      *static_cast<float*>(row.field) = static_cast<float>(value);
      break;
  }
}

// Pads to at least three digits and grows as needed: 255 gives "0FF", 0xFF0000 gives "FF0000".
std::string HexText(uint32_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03X", value);
  return buf;
}

bool IsServer() { return NetworkRole() == NetRole::kServer; }

// Tests the refusals of a row on the set path; prints and returns true when
// one applies.
bool Refused(const VarRow& row) {
  // The order decides which message appears when a row has several refusals. The lock concerns
  // only the server itself; a client is stopped by kRefuseClient alone. kRefuseNoDemo is not
  // tested here, because it covers printing as well and RunNumber has to check it earlier.
  const NetRole role = NetworkRole();
  if ((row.refuse & kRefuseClient) && role == NetRole::kClient) {
    ConsolePrint("server side command.");
    return true;
  }
  if ((row.refuse & kRefuseLocked) && role == NetRole::kServer && Console().ServerLocked) {
    ConsolePrint("server commands locked!");
    return true;
  }
  if ((row.refuse & kRefuseMenu) && !InMenu()) {
    ConsolePrint("You can change this variable only at the mainmenu.");
    return true;
  }
  return false;
}

// Reads the value back from the field, so it must run after the new value is stored. The two match
// settings kinds act alike here; what sets them apart is when RunSwitch makes the call. The lobby
// case depends only on being outside the menu, not on the network role.
void Broadcast(const VarRow& row) {
  switch (row.broadcast) {
    case VarBroadcast::kMatchSettings:
    case VarBroadcast::kMatchSettingsAlways:
      if (IsServer()) NetPort().SendMatchSettings();
      break;
    case VarBroadcast::kOption0:
    case VarBroadcast::kOption1:
      if (IsServer())
        SendToAll(ServerOptionChangeMsg{.option = static_cast<uint8_t>(row.broadcast == VarBroadcast::kOption0 ? 0 : 1),
                                        .value = static_cast<uint16_t>(VarValue(row))});
      break;
    case VarBroadcast::kLobbyMaxPlayers:
      if (!InMenu()) NetPort().LobbySetMaxPlayers(static_cast<int>(VarValue(row)));
      break;
    case VarBroadcast::kNone:
      break;
  }
}

void MapInfoAfter(const VarRow& row) {
  // showmapinfo: the map info panel for 8 seconds.
  if (row.special == VarSpecial::kMapInfo && VarValue(row) == 1) MatchFlow().MapInfoTimer = 8;
}

// The word is compared as text and not parsed, so only exactly "1" or "0" sets the switch; "01" or
// "+1" counts as an invalid word. When printing, a stored value other than 1 shows as 0.
void RunSwitch(const VarRow& row, const ConsoleLine& line) {
  const std::string& w1 = line.word1;
  const bool plain = row.form == VarForm::kPlainSwitch;
  if (w1.empty()) {
    ConsolePrint("\"" + row.name + "\" is \"" + (VarValue(row) == 1 ? "1" : "0") + row.tail);
    MapInfoAfter(row);
    return;
  }
  if (Refused(row)) return;
  if (w1 == "1" || w1 == "0") {
    const int64_t value = w1 == "1" ? 1 : 0;
    // Has to stand before SetValue: VarValue still gives the old value here, so the recording
    // starts only on a change from 0 to 1, not when 1 is typed again.
    if (row.special == VarSpecial::kTrixMasta && value == 1 && VarValue(row) == 0 && !InMenu() &&
        Vars().gametype == GT_TRIXARENA && Match().warmupleft > 1)
      ConsoleExecuteLineQuiet("record temp");  // the demo recorder's word, as if typed
    SetValue(row, value);
    if (row.special == VarSpecial::kAviMode) ConsolePrint(value == 1 ? "^2BMP Output" : "^2JPG Output");
    if (plain) ConsolePrint("\"" + row.name + "\" is set to \"" + w1 + "\"");
    else ConsolePrint(line.word0 + " is set to \"" + w1 + "\"");
    // The kMatchSettingsAlways kind is left out here because it is sent below for valid and
    // invalid words alike; without this test a valid word would send the settings twice.
    if (row.broadcast != VarBroadcast::kMatchSettingsAlways) Broadcast(row);
  } else if (!plain) {
    ConsolePrint("invalid value \"" + w1 + "\"");
  }
  // Reached after an invalid word too, but not after a refusal or a plain print, which have
  // already returned.
  if (row.broadcast == VarBroadcast::kMatchSettingsAlways) Broadcast(row);
  if (row.special == VarSpecial::kSwapSkins) ReloadPlayerModels();
  MapInfoAfter(row);
}

void PrintNumber(const VarRow& row) {
  const int64_t value = VarValue(row);
  switch (row.form) {
    case VarForm::kColor:
      ConsolePrint("\"" + row.name + "\" is \"$" + HexText(static_cast<uint32_t>(value)) + row.tail);
      return;
    default:
      break;
  }
  // Both speed variables print under the name "speeddemo", whichever word was typed.
  switch (row.special) {
    case VarSpecial::kSync:
      ConsolePrint(row.name + " is \"" + Str(value) + row.tail);
      return;
    case VarSpecial::kSpeedDemo:
    case VarSpecial::kTestSpeedDemo:
      ConsolePrint("\"speeddemo\" is \"" + Str(value) + row.tail);
      return;
    default:
      ConsolePrint("\"" + row.name + "\" is \"" + Str(value) + row.tail);
      return;
  }
}

void RunNumber(const VarRow& row, const ConsoleLine& line) {
  // Stands before the test for an empty word, so outside a demo even printing the value is
  // refused.
  if ((row.refuse & kRefuseNoDemo) && !Match().DemoPlaying) {
    ConsolePrint("available only in demo");
    return;
  }
  if (line.word1.empty()) {
    PrintNumber(row);
    return;
  }
  if (Refused(row)) return;
  // Comes after the print branch, so the stored gamma can still be shown when it cannot be
  // changed.
  if (row.special == VarSpecial::kGamma && Frame().NoGamma != 0) {
    ConsolePrint("No gamma control allowed.");
    return;
  }

  // Only the parser sees the cleaned text; the complaints below quote the word as it was typed.
  const std::string text = (row.steps & kVarClean) ? CleanNumberText(line.word1) : line.word1;
  int32_t parsed = 0;
  const bool is_number = ParseConsoleInt(text, &parsed);
  int64_t value = 0;

  if (row.form == VarForm::kHeld) {
    if (!is_number) {
      ConsolePrint("\"" + line.word1 + "\" is invalid value.");
      return;
    }
    // This form has no width test and no fallback, so only the clamps and limits further down
    // bound the value. The row's lo and hi must therefore lie within what its field can hold.
    value = parsed;
  } else if (row.form == VarForm::kColor) {
    // A bad color does not end the command: after the complaint the fallback is stored and the
    // usual set message follows. For an unsigned field a negative number is bad as well.
    if (!is_number || !FitsWidth(parsed, row.width)) {
      ConsolePrint("invalid value, usage: \"fill_bgr $FF0000\"");
      value = row.bad;
    } else {
      value = parsed;
    }
  } else if (row.form == VarForm::kFloat) {
    // Hundredths kept as a float: the typed number divided by 100.
    float f = static_cast<float>((is_number ? parsed : row.bad) / 100.0);
    // Limits the fraction to 0 through 1: a typed 150 gives 1.5 and is stored as 1.0, and -20 ends
    // as 0.
    if (f < 0.0f) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    *static_cast<float*>(row.field) = f;
    // This form ends here, so the row's lo and hi, the special effects and the broadcast below do
    // not apply to it.
    ConsolePrint("\"" + row.name + "\" is set to \"" + Str(VarValue(row)) + "\"");
    return;
  } else if (!is_number || !FitsWidth(parsed, row.width)) {
    // The complaint is optional, but the fallback is stored either way. The width test runs before
    // the clamps: 300 for a kU8 field takes the fallback, while in a kI32 field with kVarClampByte
    // it passes the test and is clamped to 255.
    if (row.steps & kVarComplain) ConsolePrint("\"" + line.word1 + "\" is invalid value.");
    value = row.bad;
  } else {
    value = parsed;
  }

  // The clamps drop the sign before the limits are applied, so the order matters: in a signed row
  // with kVarClampByte and lo 0, a typed -5 becomes 5. With the limits first it would become 0.
  if (row.steps & kVarClampByte) value = ClampByte(static_cast<int32_t>(value));
  if (row.steps & kVarClampWord) value = ClampWord(static_cast<int32_t>(value));
  if (value < row.lo) value = row.lo;
  if (value > row.hi) value = row.hi;

  // Effects that come before the message.
  switch (row.special) {
    case VarSpecial::kConHeight:
      Console().ConsoleScroll = 0;
      break;
    case VarSpecial::kGamma:
      SetValue(row, value);
      // The variable counts in tenths: a value of 12 passes 1.2 to SetGamma.
      SetGamma(static_cast<float>(value) / 10.0f);
      break;
    case VarSpecial::kCameraType:
      // The view offset is cleared whenever 0 is asked for, even when the type then turns back
      // into 1. That happens outside the menu on a map larger than one screen, and the message
      // then reports 1.
      if (value == 0) {
        Camera().ViewOffsetX = 0;
        Camera().ViewOffsetY = 0;
        if (!InMenu() && !MapIsOneScreen()) value = 1;
      }
      break;
    case VarSpecial::kSpeedDemo:
      // The rate rises by one frame per step up to 20 and by two frames per step above it, counted
      // from 30: 10 gives 40, 20 gives 50, 21 gives 72 and 50 gives 130.
      Frame().DXTimer.SetFPS(static_cast<int>(value <= 20 ? value + 30 : 2 * value + 30));
      break;
    case VarSpecial::kTestSpeedDemo:
      Frame().DXTimer.SetFPS(static_cast<int>(value + 30));
      break;
    default:
      break;
  }
  SetValue(row, value);

  const std::string v = Str(value);
  switch (row.special) {
    case VarSpecial::kHudVisible:
      ConsolePrint("\"" + row.name + "\" is set to \"" + v + "\"   [0-none; 1-large maps; 2-always]");
      break;
    case VarSpecial::kShowNick:
      ConsolePrint(line.word0 + " is set to \"" + v + "\"");
      break;
    case VarSpecial::kMassacre:
      // The value is the number of letters in the face: 3 prints ":EEE". It must not be negative
      // here, since the cast to size_t would turn it into an enormous length; the row's clamps and
      // limits have to ensure that.
      ConsolePrint(line.word0 + " is set to \"" + v + "\". " +
                   (value == 0 ? std::string(":I") : "^1:" + std::string(static_cast<size_t>(value), 'E')));
      break;
    case VarSpecial::kSpeedDemo:
    case VarSpecial::kTestSpeedDemo: {
      std::string msg = "\"speeddemo\" is set to \"" + v + "\"";
      if (row.special == VarSpecial::kSpeedDemo && Mp3Playing()) msg += ". ^1WARNING: disbalance with mp3 comment";
      ConsolePrint(msg);
      break;
    }
    case VarSpecial::kVolume:
    case VarSpecial::kMp3Volume:
      ConsolePrint("\"" + row.name + "\" is set to \"" + v + "\".");
      if (row.special == VarSpecial::kMp3Volume && Mp3Playing())
        ConsolePrint("changes will take effect with next track.");
      break;
    default:
      if (row.form == VarForm::kColor)
        ConsolePrint("\"" + row.name + "\" is set to \"$" + HexText(static_cast<uint32_t>(value)) + "\"");
      else ConsolePrint("\"" + row.name + "\" is set to \"" + v + "\"");
      break;
  }

  // Effects after the message.
  if (row.special == VarSpecial::kShowNick && (value == 1 || value == 2)) Hud().ShowNickTimer = 0;
  Broadcast(row);
}

// Text settings of the server administration commands.
void CmdRconPassword(const ConsoleLine& line) {
  std::string& pw = Vars().rconpassword;
  // The value is the raw text after the word and its one blank, blanks and
  // all; its first word may be empty (a second blank), so the word count
  // does not tell whether a value was given.
  const std::string text = GetWordsFrom(line.raw, 1).substr(0, 50);
  // Trimming only serves to decide between printing, "unset" and a new password. The view points
  // into text, which must stay unchanged while it is in use.
  std::string_view trimmed = text;
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  if (trimmed.empty()) {
    if (pw.empty()) ConsolePrint("\"rconpassword\" is undefined. rcon currently disabled.");
    else ConsolePrint("\"rconpassword\" is \"" + MaskPassword(pw) + "\". To disable rcon type \"rconpassword unset\"");
    return;
  }
  // This word is taken as the command to clear the setting, so it cannot itself be set as a
  // password here.
  if (SameText(trimmed, "unset")) {
    pw.clear();
    ConsolePrint("\"rconpassword\" is now undefined. Remote control is disabled.");
    return;
  }
  // Stores the untrimmed text of at most 50 characters, so blanks around the password are part of
  // it.
  pw = text;
  ConsolePrint("\"rconpassword\" is changed to \"" + MaskPassword(pw) + "\". Remote control is ^5enabled^7.");
}

void CmdSvHostname(const ConsoleLine& line) {
  auto& host = Vars().sv_hostname;
  if (line.word1.empty()) {
    ConsolePrint("\"sv_hostname\" is \"" + host.Str() + "\"");
    return;
  }
  ShortString<50> full(GetWordsFrom(line.raw, 1));
  // At most 30 characters are kept. The message and the lobby both use the stored name, so they
  // show it as cut; the codes after it in the message are not part of it.
  host = full.View().substr(0, 30);
  ConsolePrint("\"sv_hostname\" is changed to \"" + host.Str() + "^7^n\"");
  if (!InMenu()) NetPort().LobbySetName(host.Str());
}

void CmdSvMaplistFile(const ConsoleLine& line) {
  auto& file = Vars().sv_maplistfile;
  if (line.word1.empty()) {
    ConsolePrint("\"" + line.word0 + "\" is \"" + file + "\"");
    return;
  }
  file = GetWordsFrom(line.raw, 1);
  ConsolePrint("\"" + line.word0 + "\" is changed to \"" + file + "\"");
}

// This word and the two after it set nothing, whatever value is typed; they only name the command
// to use.
void CmdSmoke(const ConsoleLine&) { ConsolePrint("use r_fx_smoke 0-2 instead"); }
void CmdFillRgb(const ConsoleLine&) { ConsolePrint("use command \"fill_bgr\""); }
void CmdRMarks(const ConsoleLine&) { ConsolePrint("use r_markstime instead"); }

}  // namespace

// Built on the first call and constant from then on. The rows therefore never move, which FindVar
// relies on when it hands out pointers to them.
const std::vector<VarRow>& VarTable() {
  static const std::vector<VarRow> table = BuildTable();
  return table;
}

// The match is exact, including upper and lower case, and an unknown name gives null. The index
// keys are views of the row names, valid because the table lives until the program ends.
const VarRow* FindVar(std::string_view name) {
  // Name -> row, made once from the fixed table (the first row of a name
  // wins, as a walk of the table would find it).
  static const std::unordered_map<std::string_view, const VarRow*> index = [] {
    std::unordered_map<std::string_view, const VarRow*> m;
    for (const auto& row : VarTable()) m.emplace(row.name, &row);
    return m;
  }();
  const auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

int64_t VarValue(const VarRow& row) {
  switch (row.width) {
    case VarWidth::kU8:
      return *static_cast<const uint8_t*>(row.field);
    case VarWidth::kU16:
      return *static_cast<const uint16_t*>(row.field);
    case VarWidth::kI32:
      return *static_cast<const int32_t*>(row.field);
    case VarWidth::kU32:
      return *static_cast<const uint32_t*>(row.field);
    case VarWidth::kF32: {
      // A stored 0.5 reads as 50. The finite test is needed because converting an infinity or NaN
      // to an integer is undefined; such a value reads as 0.
      const double hundredths = static_cast<double>(*static_cast<const float*>(row.field)) * 100.0;
      return std::isfinite(hundredths) ? static_cast<int64_t>(std::trunc(hundredths)) : 0;
    }
  }
  return 0;
}

// Writes each value in the unit its set path reads, so a saved line can be run again: a float of
// 0.5 is written as 50, which RunNumber divides by 100, and the lower case digits of a color are
// accepted by ParseConsoleInt.
std::string VarConfigLine(const VarRow& row) {
  const int64_t value = VarValue(row);
  if (row.form == VarForm::kColor) return row.name + " $" + LowerCase(HexText(static_cast<uint32_t>(value)));
  if (row.form == VarForm::kSwitch || row.form == VarForm::kPlainSwitch) return row.name + (value == 1 ? " 1" : " 0");
  return row.name + " " + Str(value);
}

void RunVariable(const VarRow& row, const ConsoleLine& line) {
  if (row.form == VarForm::kSwitch || row.form == VarForm::kPlainSwitch) RunSwitch(row, line);
  else RunNumber(row, line);
}

// Accepts leading blanks, one sign, then an optional hexadecimal prefix, so "-$10" gives -16 and
// "x1F" gives 31. The rest must be digits to the very end: a trailing blank, a lone sign or a bare
// "$" fails. On failure *out is left untouched.
bool ParseConsoleInt(std::string_view text, int32_t* out) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return false;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    value = value * base + digit;
    // Stops long input before the 64-bit sum can overflow. The bound is one above INT32_MAX
    // because the sign is applied later: "-2147483648" has to pass here, while the same digits
    // without a minus are rejected by the range test after the loop.
    if (value > 2147483648LL) return false;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

// Meant for numbers already parsed as 32-bit signed, which is why kU32 needs only the lower bound
// and kI32 accepts everything.
bool FitsWidth(int64_t value, VarWidth width) {
  switch (width) {
    case VarWidth::kU8:
      return value >= 0 && value <= 255;
    case VarWidth::kU16:
      return value >= 0 && value <= 65535;
    case VarWidth::kU32:
      return value >= 0;
    case VarWidth::kI32:
    case VarWidth::kF32:
      return true;
  }
  return false;
}

int32_t ClampByte(int32_t value) {
  // Widened to 64 bits because the negative of INT32_MIN does not fit in 32. Examples: -5 gives 5
  // and -300 gives 255.
  const int64_t a = value < 0 ? -static_cast<int64_t>(value) : value;
  return static_cast<int32_t>(a > 255 ? 255 : a);
}

int32_t ClampWord(int32_t value) {
  // Widened for the same reason as in ClampByte; -70000 gives 65535.
  const int64_t a = value < 0 ? -static_cast<int64_t>(value) : value;
  return static_cast<int32_t>(a > 65535 ? 65535 : a);
}

std::string MaskPassword(std::string_view password) { return std::string(password.size(), '*'); }

// The three text settings are registered as commands because a VarRow can describe only numeric
// fields: VarWidth has no kind for strings.
void RegisterVariableCommands() {
  RegisterConsoleCommand("rconpassword", CmdRconPassword);
  RegisterConsoleCommand("sv_hostname", CmdSvHostname);
  RegisterConsoleCommand("sv_maplistfile", CmdSvMaplistFile);
  RegisterConsoleCommand("smoke", CmdSmoke);
  RegisterConsoleCommand("fill_rgb", CmdFillRgb);
  RegisterConsoleCommand("r_marks", CmdRMarks);
}

}  // namespace vrl
