// The multiplayer page's server settings: the map list on the left, the
// server's options on the right (host name, late joining, dedicated,
// synchronisation, warm-up, limits, game type, player limit) and the fight
// button that starts the server; a game created for the lobby is
// registered there first.
#include <array>
#include <string>

#include "common/text_words.h"
#include "game/frame/frame_state.h"
#include "game/menu/focus_areas.h"
#include "game/menu/map_select.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_edit.h"
#include "game/menu/menu_frame.h"
#include "game/menu/menu_palette.h"
#include "game/menu/multiplayer_screens.h"
#include "game/net/lobby_client.h"
#include "game/protocol/game_type.h"
#include "game/world/match/match_start.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// One row number from 0 to 8 ties together a setting's position, text, help and action, so the
// tables and switches must stay in step. The host name, warm-up and limits are typed into an edit
// field and committed as console lines, while the other rows write Vars directly. Each frame
// commits a finished edit, draws the rows, takes row input, runs the map list and then looks at
// the fight button. An activated row sets a delay or opens a field, and either one stops the later
// steps from using the same press.
constexpr uint8_t kSettingsRowCount = 9, kTimeRow = 5;
// Indexed by row number. The focus markers, the text and the pointer test all read this array, so
// a row moved here moves in all three.
constexpr std::array<int, kSettingsRowCount> kSettingsRowY = {100, 120, 140, 160, 200, 220, 240, 280, 300};
constexpr int kSettingsRowX = 300, kSettingsMarkerX = 280;
// Field numbers start above 0 because a MenuEditField of 0 means that no field is open.
constexpr uint8_t kFieldHostname = 1, kSettingsFieldWarmup = 3, kSettingsFieldTimelimit = 4, kFieldLimit = 5;
constexpr uint8_t kHostnameLen = 50, kSettingsLimitLen = 3;
constexpr size_t kHostnameLineMax = 60;

bool Domination() { return Vars().gametype == GT_DOMINATION; }
// Domination has no time limit row. The row keeps its number and its place while hidden, so code
// that walks the rows must ask here first.
bool RowShown(uint8_t row) { return row != kTimeRow || !Domination(); }

std::string LimitLabel() {
  if (Vars().gametype == GT_CTF) return "Capturelimit";
  return Domination() ? "Domlimit" : "Fraglimit";
}

int32_t LimitValue() {
  const auto& v = Vars();
  if (v.gametype == GT_CTF) return v.capturelimit;
  return Domination() ? v.domlimit : v.fraglimit;
}

std::string SettingsRowText(uint8_t row) {
  const auto& v = Vars();
  switch (row) {
    case 0:
      // The cut counts the label as well as the name, so a long host name loses its end on screen
      // only; the setting itself is untouched.
      return MenuEditRowText("Hostname", " " + v.sv_hostname.Str(), kFieldHostname).substr(0, kHostnameLineMax);
    case 1:
      return v.sv_allowjoinmatch == 1 ? "Allow join match: Yes" : "Allow join match: No";
    case 2:
      return v.sv_dedicated == 1 ? "Dedicated: Yes" : "Dedicated: No";
    case 3:
      // Any value other than 1 and 2 reads as light, including the 3 that the lobby's create
      // button sets.
      return v.sync == 1   ? "Synchronization: heavy"
             : v.sync == 2 ? "Synchronization: medium"
                           : "Synchronization: light";
    case 4:
      return MenuEditRowText("Warmup", std::to_string(v.warmup), kSettingsFieldWarmup);
    case 5:
      return MenuEditRowText("Timelimit", std::to_string(v.timelimit), kSettingsFieldTimelimit);
    case 6:
      return MenuEditRowText(LimitLabel(), std::to_string(LimitValue()), kFieldLimit);
    case 7:
      return std::string("Gametype: ") + GameTypeName(static_cast<uint8_t>(v.gametype));
    case 8:
      return "Maxplayers: " + std::to_string(v.sv_maxplayers);
    default:
      return "";
  }
}

// The order is written out because it does not follow the type numbers. A type outside the cycle
// comes back unchanged, so activating the row leaves it as it is.
uint8_t NextGameType(uint8_t type) {
  switch (type) {
    case GT_DEATHMATCH:
      return GT_TEAMPLAY;
    case GT_TEAMPLAY:
      return GT_CTF;
    case GT_CTF:
      return GT_DOMINATION;
    case GT_DOMINATION:
      return GT_RAILARENA;
    case GT_RAILARENA:
      return GT_PRACTICE;
    case GT_PRACTICE:
      return GT_DEATHMATCH;
    default:
      return type;
  }
}

void Activated() {
  MenuActionSound();
  Menu().MenuInputDelay = 10;
}

void ActivateSettingsRow(uint8_t row) {
  auto& v = Vars();
  switch (row) {
    case 0:
      BeginMenuEdit(kFieldHostname, kHostnameLen, v.sv_hostname.Str());
      return;
    case 1:
      v.sv_allowjoinmatch = v.sv_allowjoinmatch ? 0 : 1;
      break;
    case 2:
      v.sv_dedicated = v.sv_dedicated ? 0 : 1;
      break;
    case 3:
      // With the lobby open the level is fixed, and the early return skips the sound and the delay
      // as well.
      if (LobbyOpen()) return;
      // Runs 1, 2, 3 and back to 1; a 0 also goes to 1.
      v.sync = static_cast<uint8_t>(v.sync >= 3 ? 1 : v.sync + 1);
      break;
    case 4:
      BeginMenuEdit(kSettingsFieldWarmup, kSettingsLimitLen, std::to_string(v.warmup));
      return;
    case 5:
      BeginMenuEdit(kSettingsFieldTimelimit, kSettingsLimitLen, std::to_string(v.timelimit));
      return;
    case 6:
      // The value shown here and the setting written on commit are both picked by game type. They
      // agree because this screen takes no row input while a field is open, so the type row cannot
      // be activated in between.
      BeginMenuEdit(kFieldLimit, kSettingsLimitLen, std::to_string(LimitValue()));
      return;
    case 7:
      v.gametype = NextGameType(static_cast<uint8_t>(v.gametype));
      break;
    case 8:
      // Counts down from 8 to 2 and then starts again at 8, so 0 and 1 also lead to 8.
      v.sv_maxplayers = static_cast<uint8_t>(v.sv_maxplayers <= 2 ? 8 : v.sv_maxplayers - 1);
      break;
    default:
      return;
  }
  Activated();
}

// The setting an edit field sets; empty for no field.
std::string EditedSetting(uint8_t field) {
  if (field == kFieldHostname) return "sv_hostname";
  if (field == kSettingsFieldWarmup) return "warmup";
  if (field == kSettingsFieldTimelimit) return "timelimit";
  // The label doubles as the setting's name: "Fraglimit" becomes "fraglimit". Rewording a label in
  // LimitLabel would therefore change the console line that is run.
  if (field == kFieldLimit) return LowerCase(LimitLabel());
  return "";
}

// A typed 25 in the limit field of a capture the flag game runs as "capturelimit 25". A field
// number that is not one of this screen's is closed without running anything.
void CommitSettingsEdit() {
  const auto& m = Menu();
  const std::string setting = EditedSetting(m.MenuEditField);
  if (setting.empty()) CancelMenuEdit();
  else CommitMenuEditQuiet(setting + " " + m.MenuEditText);
}

void DrawHelp(uint8_t row) {
  const auto& v = Vars();
  auto line = [](const char* text, int y = 435) { MenuTextCentred(text, y, kFont2b, kMenuGrey); };
  switch (row) {
    case 0:
      line("Your server's network name");
      break;
    case 1:
      line(v.sv_allowjoinmatch ? "Clients can connect at any time" : "Clients can connect only at the warmup time");
      break;
    case 2:
      line(v.sv_dedicated ? "Server spawns without server's player" : "Server spawns with server's player");
      break;
    case 3:
      // Same test as in ActivateSettingsRow, so this text appears exactly when the row refuses to
      // change.
      if (LobbyOpen()) {
        line("You not able to change synchronization level", 425);
        line("at internet games. Light is default.", 437);
      } else {
        line("Use \"heavy\" at the fast connections");
      }
      break;
    case 7:
      switch (v.gametype) {
        case 0:
          line("DeathMatch. Standart game rules");
          break;
        case 2:
          line("TeamPlay. DeathMatch between two teams.");
          break;
        case 4:
          line("RailArena. No items, railgun only");
          break;
        case 6:
          line("Practice. No items,all weapons,200 health\\armor ");
          break;
        case 3:
          line("Capture The Flag. Take enemy flag");
          line("and bring it back to your base.", 447);
          break;
        case 7:
          line("Domination. While you have a control of a", 423);
          line("dompoint your team gains points. The first", 435);
          line("team to reach \"domlimit\" points wins the match", 447);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

// The next shown row up or down, round the ends.
uint8_t StepRow(uint8_t row, bool up) {
  // A number past the last row counts as row 0 before the step is taken.
  uint8_t next = row < kSettingsRowCount ? row : 0;
  do {
    // Adding 8 modulo 9 is one step up without going below zero: row 0 gives 8. In Domination a
    // step down from 4 lands on the hidden 5 and goes on to 6. The loop ends because at most one
    // row is hidden.
    next = static_cast<uint8_t>((next + (up ? kSettingsRowCount - 1 : 1)) % kSettingsRowCount);
  } while (!RowShown(next));
  return next;
}

// Focus and row input; true when a row is to be activated.
bool SettingsFocusAndRowInput() {
  auto& m = Menu();
  if (!ScreenInputFree() || m.MenuEditField != 0) return false;
  bool activate = false;
  // When FocusKeys reports that it used the input, the row keys are skipped for this frame, but
  // the pointer is still checked below.
  if (!FocusKeys()) {
    if (m.MenuFocus == kFocusRows && (MenuInputDown(kKeyUp) || MenuInputDown(kKeyDown))) {
      SetMenuFocus(kFocusRows, StepRow(m.MenuItem, MenuInputDown(kKeyUp)));
    } else if (m.MenuFocus == kFocusRows && MenuInputDown(kKeyEnter)) {
      activate = m.MenuItem < kSettingsRowCount;
    }
  }
  if (OptionRowsFromPointer({kSettingsRowY.data(), kSettingsRowCount, 275, 100, 310, 1, 19, RowShown})) activate = true;
  return activate;
}

// The fight button: the server starts on the selected map, or the selected
// folder is entered.
void StartServer() {
  auto& m = Menu();
  if (SelectedMapReady()) {
    // Only a game made by way of the lobby is registered there; one from another connection row
    // starts without it.
    if (m.ConnectChoice == kChoiceLobby) LobbyRegisterThisServer();
    SetNetworkRole(NetRole::kServer);
    // Joining a server from the list sets this flag for a client, so one left over from an earlier
    // join is cleared before hosting.
    ControlFrame().AwaitingGameState = 0;
    GoToMenuPage(kPageStartGame);
    m.MenuInputDelay = 0;
  } else {
    EnterSelectedFolder();
  }
}

}  // namespace

bool ServerSettingsEditing() { return Menu().MenuEditField != 0; }

void ServerSettingsScreen(const MultiplayerButtons& buttons) {
  auto& m = Menu();
  // The game type can become Domination while the time limit row is selected. The selection then
  // moves from 5 to 6 before the marker and the help are drawn for it.
  if (m.MenuItem < kSettingsRowCount && !RowShown(m.MenuItem)) m.MenuItem = StepRow(m.MenuItem, false);
  MenuText("SERVER SETTINGS:", 330, 50, kFont3);
  DrawFocusMarkers(kSettingsRowY.data(), kSettingsRowCount, kSettingsMarkerX, -3);
  // Done before the rows are drawn, so that they are built after the commit and not from the text
  // still being typed.
  if (MenuEditCommitDue()) CommitSettingsEdit();
  for (uint8_t row = 0; row < kSettingsRowCount; ++row)
    if (RowShown(row)) MenuText(SettingsRowText(row), kSettingsRowX, kSettingsRowY[row], kFont4);
  if (m.MenuItem < kSettingsRowCount && m.MenuFocus == kFocusRows) DrawHelp(m.MenuItem);
  if (SettingsFocusAndRowInput()) ActivateSettingsRow(m.MenuItem);
  MapListFocusFromPointer();
  // Follows the pointer check, so the list keys go by the focus as the pointer has left it in this
  // frame.
  if (m.MenuFocus == kFocusList) MapListKeys();
  DrawMapSelectPage();
  // After the panel: its bottom edge reaches over the title and the "BY: "
  // line below the list.
  if (SelectedMapReady()) DrawSelectedMapInfo();
  // Checked again because a row activated above may have set the delay or opened a field. Without
  // it, the same Enter or click could go on to the start button, and an F typed into the host name
  // would start the server.
  if (!ScreenInputFree() || m.MenuEditField != 0) return;
  const bool enter_on_start = m.MenuFocus == kFocusStart && MenuInputDown(kKeyEnter);
  if ((MenuInputDown(kKeyMouse1) && buttons.fight) || MenuInputDown('F') || enter_on_start) {
    StartServer();
    return;
  }
  MapListFolderKeys();
}

}  // namespace vrl
