// What the frame needs of the layers above it, one table per layer:
// network, demos, bot plug-in host. The program's wiring
// (game/wiring) installs the routines; an entry left empty does nothing (a
// query gives the value in brackets), so the frame runs alone in tests. The
// program shell (game/app) sits above every layer and calls them directly.
#pragma once
#include <cstdint>
#include <string>

#include "common/service_entry.h"

namespace vrl {

struct FrameToNetTable {
  static constexpr const char* kTableName = "FrameToNet";
  VRL_SERVICE(void(), StartNetwork);  // UDP endpoint, local addresses
  VRL_SERVICE(void(), LobbyConnect);  // the lobby socket switched on
  VRL_SERVICE(void(), ResetVoteState);
  VRL_SERVICE(void(), FlushQueue);  // the send queue, once per frame
  VRL_SERVICE(void(), SyncFrame);   // player states to the peers
  // Server: the running vote; its tally once a second.
  VRL_SERVICE(bool(), VoteActive, false);  // [false]
  VRL_SERVICE(void(), VoteFrame);
  // A player dropped by time-out is remembered (name, model, frags) for a
  // return; the lobby hears the new player count.
  VRL_SERVICE(void(const std::string& name, const std::string& model, int32_t frags), RememberDroppedPlayer);
  VRL_SERVICE(void(int count), LobbySetPlayers);
};
FrameToNetTable& FrameToNet();

struct FrameToDemoTable {
  static constexpr const char* kTableName = "FrameToDemo";
  // Once per game frame after the HUD: the periodic records while
  // recording, the due records while playing.
  VRL_SERVICE(void(), DemoFrame);
};
FrameToDemoTable& FrameToDemo();

struct FrameToBotTable {
  static constexpr const char* kTableName = "FrameToBot";
  VRL_SERVICE(void(), LoadBotDll);
  VRL_SERVICE(void(), UnloadBotDll);
  VRL_SERVICE(void(), BotFrame);  // SendPlayersToBotDll and DLL_MainLoop
  VRL_SERVICE(void(int slot), NormalizeBotAngle);
  VRL_SERVICE(void(uint16_t dxid), RemovePlayer);  // a player left the game
};
FrameToBotTable& FrameToBot();

// Tests: every table back to empty.
void ResetFrameServices();

}  // namespace vrl
