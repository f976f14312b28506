// Votes: a player of a network game calls a vote on one of a few console
// lines, every player votes yes or no, and the server counts the votes once
// a second and runs the line when enough agree. The server alone decides;
// clients show the vote and send their own. A server takes a call or a
// vote only from the player it names, and one vote per player.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vrl {

inline constexpr uint32_t kVoteMs = 30000;

void CallVote(const std::string& line, uint16_t caller_id);
void CastVote(uint8_t answer);  // 1 yes, 2 no
bool IsVoteAllowedName(std::string_view line);
void PrintVoteList();
// Server: whether a client's call may start a vote; refused with
// MMP_VOTERESULT 1 to the requester.
bool ServerCheckVote(const std::string& address, uint16_t port, const std::string& line);
void StartVote(uint16_t caller_id, const std::string& line);
void VoteFrame();
void PassVote();
void CancelVote();
void ClearVote();
bool VoteRunning();

// The words callvote and vote, and the three message handlers.
void RegisterVotes();

}  // namespace vrl
