// Ending a game: the one way from a game (local, hosted, joined, or a demo
// played back) back to the menu. The disconnect command runs it; the map
// rules that refuse a map, the network's and the lobby's failures, the
// in-game menu and quit run it too (the world through its console table).
// The network and the demos add their parts to it, each at its marked step.
#pragma once

namespace vrl {

// Ends any game and shows the menu again.
void EndGame();

// EndGame as the rules, the menus and the keys run it: quietly, as a
// console line run quietly would be (QuietOutput and NoHistory set for the
// call and cleared after it).
void EndGameQuietly();

}  // namespace vrl
