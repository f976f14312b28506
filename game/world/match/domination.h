// Domination: the map holds three domination points (cells of code 42). A
// player who touches a point makes it his team's; once per clock second a
// server adds one to a team's counter for every point it owns, the shown
// score is the counter divided by 3, and the match ends when a shown score
// reaches domlimit. Here: the point states, the scoring and the limit, and
// the messages and demo records of these events.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;

// Frames a point ignores further touches after a capture.
constexpr double kDomCapturePause = 25.0;

// The owners of points 0, 1, 2 for the HUD (0 blue, 1 red, 2 nobody).
struct DomState {
  uint8_t DomHudOwners[3] = {2, 2, 2};
};
DomState& Dom();

// All points unowned and numbered in scan order, both counters cleared.
void ResetDomPoints();
// Sets the owner of the domination point at (x, y); kind MMP_DOMCAPTURE
// (protocol.h) is a capture (sounds, demo record, and a server tells its
// clients), any other kind (MMP_DOMSTATE) a silent state. Only a
// domination point inside the map and a team 0..2 are taken; anything else
// changes nothing.
void SetDomPointOwner(int x, int y, uint8_t team, uint8_t kind);
void UpdateDomHudOwners();
// The server's scoring of one clock second (nothing during warm-up, after
// the match end, or unless this program is a server).
void DominationFrame();
// A player touching the cell (column, row): captures a point his team does
// not own. Decided by a server, outside warm-up, while the point's capture
// pause is over. The pick-up pass calls it for each cell it examines.
void TouchDomPoint(Tplayer& player, int column, int row);

void SendDomPoints();
void DemoWriteDomPoints();
void DemoWriteDomScores();

void ResetDomination();  // tests

}  // namespace vrl
