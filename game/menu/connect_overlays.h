// The panels every menu page shows over itself while a connection is being
// made: to a game server ("Establishing connection") and, at start-up, to
// the lobby ("Connecting to ORBANA..."). Input waits meanwhile.
#pragma once

namespace vrl {

// The overlay of this frame, when a connection is under way.
void ConnectOverlays();
// The lobby's connecting panel (also the multiplayer page's while its
// connection is opened there).
void LobbyConnectingPanel();

}  // namespace vrl
