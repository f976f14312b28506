// The multiplayer page's screens: the choice of connection with its
// overlays (connecting to the lobby, the lobby's failure, the direct-connect
// box), the lobby's and the local network's server lists, and the server
// settings from which a server starts. The page draws the title and the
// buttons and hands each frame to the current screen.
#pragma once
#include <array>
#include <cstdint>

namespace vrl {

// MultiplayerScreen values.
constexpr uint8_t kScreenChoice = 0, kScreenLobbyList = 1, kScreenSettings = 2, kScreenLanList = 4;
// ConnectChoice rows.
constexpr uint8_t kChoiceLobby = 0, kChoiceCreate = 1, kChoiceLan = 2, kChoiceAddress = 3;
inline constexpr std::array<const char*, 4> kConnectChoices = {"Connect to ORBANA", "Create game (TCP\\IP or LAN)",
                                                               "Search for LAN games", "Join to specified IP Address"};

// The page's buttons this frame: whether the pointer is over each (and the
// button is shown and enabled).
struct MultiplayerButtons {
  bool back = false, next = false, fight = false, refresh = false, create = false;
};

// A screen takes input only with no input delay and no fade.
bool ScreenInputFree();

void ChoiceScreen(const MultiplayerButtons& buttons);
void ServerListScreen(const MultiplayerButtons& buttons);
void ServerSettingsScreen(const MultiplayerButtons& buttons);

// The settings screen's way out: an edit field open takes Esc itself.
bool ServerSettingsEditing();

}  // namespace vrl
