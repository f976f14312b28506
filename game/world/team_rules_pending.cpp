// Empty bodies of the team-mode rules (team_rules.h) until the match rules
// provide them.
#include "game/world/team_rules.h"

namespace vrl {

void PickupTeamCell(Tplayer&, int, int) {}
void ReturnFlagHome(uint8_t) {}
void PrintCtfMessage(uint16_t, const char*) {}
void BroadcastFlagPickup(const TMonoSprite&, const Tplayer&) {}
void BroadcastFlagReturn(uint16_t, uint8_t) {}
void BroadcastFlagMove(const TMonoSprite&) {}

}  // namespace vrl
