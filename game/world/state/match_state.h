// State of the running match that the world rules read everywhere: the
// network role, the warm-up countdown, the flags of the demo player and the
// bot plug-in host, and the match's flow (clock, scores, fun modes). The
// subsystems above (network, demos, plug-in host) write these fields; they
// live here, below every reader.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/protocol/net_role.h"

namespace vrl {

struct MatchState {
  uint16_t netstatus = 0;   // network role: 0 local game, 1 server, 2 client
  int32_t warmupleft = 0;   // frames of warm-up left; above 0 while it runs
  uint8_t DemoPlaying = 0;  // 1 while a demo plays back
};

// The bot plug-in host's state that the plug-in gate tests. The host sets
// BotDllHandle when the library is loaded and clears BotsEnabled when it
// cannot be loaded.
struct BotHostState {
  void* BotDllHandle = nullptr;  // the loaded library; null when none
  uint8_t BotsEnabled = 1;
  uint8_t BotDllAuthorized = 0;  // a network client may run the plug-in
  uint8_t BotPatchUsed = 0;      // the plug-in patched a player in this game
};

// Read by every rule of every object each frame, so reached inline.
inline MatchState& Match() {
  static MatchState state;
  return state;
}
BotHostState& BotHost();

// The network role held in netstatus.
inline NetRole NetworkRole() { return static_cast<NetRole>(Match().netstatus); }
inline void SetNetworkRole(NetRole role) { Match().netstatus = RoleByte(role); }

// Whether a game type is played by teams: Teamplay, Capture The Flag,
// Domination.
bool IsTeamGameType(uint8_t gametype);
// Long name of a game type ("nul" for 1, 8, 9 and any other value), as the
// console's "gametype" and the map information show it.
const char* GameTypeName(uint8_t gametype);

// Whether the bot plug-in may run now: a library is loaded, BotsEnabled is
// set, this program is not a network client unless BotDllAuthorized is set,
// and no demo is playing. Every plug-in event is sent only while it holds.
bool BotDllActive();

// The console's fun modes (toggled by their words in a local game) and
// `god`; ResetFunModes clears them (and the setting psyhodelia).
struct FunModeFlags {
  uint8_t alienblaster = 0, comeonlady = 0, lolgrenade = 0, starbloom = 0, bloodrain = 0, bloodmonitor = 0;
  uint8_t bloodpunk = 0, magiclevel = 0, drunkrocket = 0, moon = 0, starwars = 0;
  uint8_t god = 0;
};

// The match's flow state.
struct MatchFlowState {
  uint16_t GameSeconds = 0;  // match clock: whole seconds
  uint8_t GameFrames = 0;    // and frames 0..50
  uint8_t MatchOver = 0;
  uint8_t SuddenDeath = 0, gamesudden = 0;
  uint16_t overtime = 0;       // overtime minutes added so far; many extensions pass 255
  int16_t TeamScores[2] = {};  // red first, blue second
  uint8_t LeadState = 0;
  uint8_t MapInfoTimer = 0;  // seconds the map info panel stays
  uint8_t DrawOrderFlip = 0;
  uint8_t SecondStatusBar = 0;  // the second local player's status bar is drawn
  uint8_t FollowedPlayer = 0, SecondFollowedPlayer = 1;
  uint8_t DemoRecordedRole = 0;  // the role byte of the playing demo's recorder
  // A client's copy of its server's match clock (whole seconds): set when
  // it joins and by every match-clock second the server sends, and by the
  // same records of a demo. A client shows this clock, not its own.
  uint16_t ServerClock = 0;
  uint32_t ClientSecondTime = 0;
  int32_t FragBarOwn = 0, FragBarBest = 0;
  uint8_t GameMenuRow = 0;
  uint8_t RestartPending = 0;    // a trix arena run finished during the slot loop
  uint8_t BrickReplaceCode = 0;  // 0 off; else wall bricks are drawn as this code
  uint8_t StatusBar2Shown = 1;   // demo playback: the second status bar is drawn
  uint8_t StatusBar2Player = 1;  // and shows this slot (bar2assign)
  FunModeFlags FunModes;
  std::vector<std::string> MapList;  // the rotation list, empty at start-up
};
namespace match_state_detail {
extern MatchFlowState g_match_flow;  // constant-initialised: usable at any time
}
// Inline: the drawing code reads the flow state at every cell and object.
inline MatchFlowState& MatchFlow() { return match_state_detail::g_match_flow; }

void ResetMatchFlow();  // tests: the start values

void ResetMatchState();  // tests: a known state

}  // namespace vrl
