// What the world, the frame and the console ask of the network: the net
// port (game/world/ports/net_port.h), filled with the transport's routines, and
// the transport's console words. The joining, the votes, the lobby and the
// rest of network play fill their entries here as they are built.
#include "game/net/chat_handlers.h"
#include "game/net/combat_handlers.h"
#include "game/net/connect.h"
#include "game/net/flag_handlers.h"
#include "game/net/item_cells.h"
#include "game/net/item_handlers.h"
#include "game/net/join_handlers.h"
#include "game/net/join_words.h"
#include "game/net/lan_discovery.h"
#include "game/net/leave_game.h"
#include "game/net/lobby_client.h"
#include "game/net/match_flow_handlers.h"
#include "game/net/match_settings.h"
#include "game/net/membership.h"
#include "game/net/message_queue.h"
#include "game/net/net_services.h"
#include "game/net/net_state.h"
#include "game/net/net_words.h"
#include "game/net/player_sync.h"
#include "game/net/player_sync_receive.h"
#include "game/net/reliable_delivery.h"
#include "game/net/remote_console.h"
#include "game/net/send_operations.h"
#include "game/net/shot_handlers.h"
#include "game/net/votes.h"
#include "game/wiring/install_game.h"
#include "game/world/ports/net_port.h"

namespace vrl {

void InstallNetServices() {
  auto& port = NetPort();
  InstallNetTransport();
  port.EndNetwork = &EndNetwork;
  port.ServerCanHost = &ServerCanHost;
  port.ServerStartListening = &ServerStartListening;
  port.HostAddressText = &HostAddressTextValue;
  port.ServerPortNotice = &ServerPortNotice;
  port.Traffic = &TrafficFigures;
  port.SendJoinRequest = &AskToJoin;
  port.ClearDroppedPlayers = &ClearDroppedPlayers;
  port.RememberDroppedPlayer = &RememberDroppedPlayer;
  port.DropPlayerByTimeout = &DropPlayerByTimeout;
  port.SendMatchSettings = &SendMatchSettings;
  port.LeaveGame = &LeaveGame;
  port.SpectatorCount = &SpectatorCount;
  port.SpectatorName = &SpectatorName;
  port.VoteActive = &VoteRunning;
  port.VoteFrame = &VoteFrame;
  port.CancelVote = &CancelVote;
  port.ServerCountdown = &WarmupCountdownValue;
  port.LobbyActive = &LobbyOpen;
  port.LobbyPlayerCount = &LobbyPlayerCount;
  port.LobbySetMaxPlayers = &LobbySetMaxPlayers;
  port.LobbySetName = &LobbySetName;
  port.LobbySetMap = &LobbySetMap;
  RegisterNetWords();
  RegisterJoinWords();
  RegisterJoinHandlers();
  RegisterPlayerSyncHandlers();
  RegisterCombatHandlers();
  RegisterShotHandlers();
  RegisterRemoteConsole();
  RegisterVotes();
  RegisterLanDiscovery();
  RegisterMatchFlowHandlers();
  RegisterChatHandlers();
  RegisterItemHandlers();
  RegisterFlagHandlers();
  RegisterLobbyWords();
}

}  // namespace vrl
