// What a joining client is told of the objects lying in the match: every
// lying flag, weapon and powerup, and in domination the points' owners;
// in capture the flag also the bases, the scores and the carriers.
#pragma once
#include <cstdint>
#include <string>

namespace vrl {

// Server: for every live object in pool order, its lying-object message to
// the address and port ("flag", "weapon" and "powerup"; acknowledged);
// then, in domination, every point's owner to all.
void SendDroppedItemsTo(const std::string& address, uint16_t port);
// Server: SendDroppedItemsTo, then in capture the flag the flags' state
// (SendCtfStateTo): what a newcomer gets after the present items.
void SendLyingStateTo(const std::string& address, uint16_t port);

}  // namespace vrl
