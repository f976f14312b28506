// Two small duties of network play: telling when a client counts as cut
// off from its server (its own followed player's ping has reached 500 ms),
// and sending both team scores to one joining client.
#pragma once
#include <cstdint>
#include <string>

namespace vrl {

// True on a client whose followed slot holds a player of this machine
// whose ping is 500 ms or more.
bool ConnectionInterrupted();
// Sets the frame's ConnectionInterrupted flag, which control, firing and
// the notice overlay read, from the rule above.
void WatchConnection();
// Capture the flag: MMP_CTFSCORE; domination: MMP_DOMSCORE with the scores
// divided by 3; both acknowledged. Other game types: nothing.
void SendTeamScoresTo(const std::string& address, uint16_t port);

}  // namespace vrl
