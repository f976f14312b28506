// The table of console variables, made from game/world/state/game_vars.def (the
// same list the storage in GameVars is made from): each row binds a name to
// its field with its form, width, print text, fallback, limits, refusals,
// effects and whether writeconfig saves it. Parsing, clamping, refusals,
// printing, the configuration lines and the command list all work from this
// one table.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/world/state/game_vars.h"

namespace vrl {

struct ConsoleLine;

enum class VarForm : uint8_t {
  kSwitch,       // 1/0; set prints name unquoted; other words: "invalid value"
  kPlainSwitch,  // 1/0 with fixed texts; other words are ignored silently
  kNumber,       // integer with fallback, optional cleaning/complaint/clamp
  kHeld,         // a bad word complains and changes nothing
  kFloat,        // net_coordinterpolate: hundredths stored as a float
  kColor,        // fill_bgr: printed in "$" hexadecimal
};

enum class VarWidth : uint8_t { kU8, kU16, kI32, kU32, kF32 };

// Strict-number steps.
constexpr uint8_t kVarClean = 1;      // CleanNumberText first
constexpr uint8_t kVarComplain = 2;   // "\"word\" is invalid value."
constexpr uint8_t kVarClampByte = 4;  // absolute value, at most 255
constexpr uint8_t kVarClampWord = 8;  // absolute value, at most 65535

// Refusals, tested on the set path in this order.
constexpr uint8_t kRefuseClient = 1;  // "server side command."
constexpr uint8_t kRefuseLocked = 2;  // "server commands locked!"
constexpr uint8_t kRefuseMenu = 4;    // only at the main menu
constexpr uint8_t kRefuseNoDemo = 8;  // only while a demo plays; printing too

enum class VarBroadcast : uint8_t {
  kNone,
  kMatchSettings,        // after a successful set on a server
  kMatchSettingsAlways,  // after every set attempt on a server
  kOption0,              // MMP_SERVEROPTIONCHANGE option 0 (sv_powerup)
  kOption1,              // option 1 (sv_allow_r_mode)
  kLobbyMaxPlayers,      // outside the menu, after the message
};

// Behaviour of a single variable beyond its form.
enum class VarSpecial : uint8_t {
  kNone,
  kConHeight,      // every set returns the console view to the newest line
  kHudVisible,     // set message with the value legend
  kShowNick,       // unquoted set message; 1 or 2 clears ShowNickTimer
  kGamma,          // refused without gamma control; SetGamma before the message
  kMassacre,       // set message ends with a face
  kCameraType,     // 0 resets the view offset; may turn back into 1
  kSwapSkins,      // ReloadPlayerModels after every set attempt
  kAviMode,        // "^2BMP Output" / "^2JPG Output" before the message
  kMapInfo,        // after every print or set, while on, the map info panel
  kSync,           // unquoted print
  kTrixMasta,      // switching on in a trix arena warm-up starts "record temp"
  kSpeedDemo,      // frame rate from the value; MP3 warning
  kTestSpeedDemo,  // stores speeddemo; frame rate value + 30
  kVolume,         // set message ends with "."
  kMp3Volume,      // and the note about the next track
};

struct VarRow {
  std::string name;
  VarForm form = VarForm::kNumber;
  VarWidth width = VarWidth::kU8;
  void* field = nullptr;         // storage inside Vars()
  std::string tail;              // print text after the value
  std::string default_text;      // the default the print text names
  bool printed_differs = false;  // on purpose not the initial value
  int32_t bad = 0;               // value stored for a word that is not a number
  int64_t lo = 0, hi = 0;        // limits
  uint8_t steps = 0;
  uint8_t refuse = 0;
  VarBroadcast broadcast = VarBroadcast::kNone;
  VarSpecial special = VarSpecial::kNone;
  bool saved = false;  // writeconfig writes "name value"
};

const std::vector<VarRow>& VarTable();
const VarRow* FindVar(std::string_view name);

// The stored value as an integer (floats: hundredths, truncated).
int64_t VarValue(const VarRow& row);
// The value as a configuration line writes it ("fill_bgr $0ff").
std::string VarConfigLine(const VarRow& row);

// Runs the handler of a variable for a console line whose word 0 names it.
void RunVariable(const VarRow& row, const ConsoleLine& line);

// Number parsing of console words: 32-bit signed decimal with an optional
// sign, or hexadecimal after "$", "x" or "0x"; blanks before it skipped.
bool ParseConsoleInt(std::string_view text, int32_t* out);
bool FitsWidth(int64_t value, VarWidth width);
int32_t ClampByte(int32_t value);
int32_t ClampWord(int32_t value);

// Text settings with handling of their own (rconpassword, sv_hostname,
// sv_maplistfile), the commands volume and mp3volume, and the redirect
// words. Registered by RegisterConsoleCommands.
void RegisterVariableCommands();

// The masked form of a password: one '*' per character.
std::string MaskPassword(std::string_view password);

}  // namespace vrl
