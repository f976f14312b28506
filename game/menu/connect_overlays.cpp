/*
 * Draws the waiting panels for a connection under way and holds menu input back by renewing the
 * input delay each frame. A pending game server attempt comes before the start-up lobby panel, so
 * only one of them is drawn here.
 */
#include "game/menu/connect_overlays.h"

#include <string>

#include "game/frame/frame_state.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_panel.h"
#include "game/menu/menu_state.h"
#include "game/net/net_state.h"

namespace vrl {

void LobbyConnectingPanel() {
  DrawMenuPanel("ORBANA", "", 140, 190, 360, 90, 1);
  MenuTextCentred("Connecting to ORBANA...", 232, kFont2b);
  Menu().MenuInputDelay = 4;
}

void ConnectOverlays() {
  const auto& net = Net();
  if (net.ConnectPending) {
    // The attempt's deadline is the network's: it gives the attempt up.
    DrawMenuPanel("Establishing connection", "", 170, 190, 300, 100, 1);
    std::string text = " Connecting to " + net.ServerAddress;
    // The port is named only when it differs from the default one.
    if (net.ConnectPort != kDefaultGamePort) text += ":" + std::to_string(net.ConnectPort);
    MenuTextCentred(text, 237, kFont2b);
    Menu().MenuInputDelay = 4;
    return;
  }
  if (Net().StartInLobby) LobbyConnectingPanel();
}

}  // namespace vrl
