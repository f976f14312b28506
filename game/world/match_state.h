// State of the running match that the world rules read everywhere: the
// network role, the warm-up countdown, and the flags of the demo player and
// the bot plug-in host. The subsystems above (network, demos, plug-in host)
// write these fields; they live here, below every reader.
#pragma once
#include <cstdint>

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

// Whether the bot plug-in may run now: a library is loaded, BotsEnabled is
// set, this program is not a network client unless BotDllAuthorized is set,
// and no demo is playing. Every plug-in event is sent only while it holds.
bool BotDllActive();

void ResetMatchState();  // tests: a known state

}  // namespace vrl
