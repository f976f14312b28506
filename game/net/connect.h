// A client reaching a server: the connect line, the join request (with
// the probes that open the way), the wait for the answer and its deadline,
// and the ask to join once the client's game has started.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vrl {

inline constexpr uint32_t kConnectTimeoutMs = 12000;
// The message of kind 0 sent with each join request and spectator's join:
// the kind and a number drawn for the request.
inline constexpr size_t kJoinNonceBytes = 5;

// "connect"'s work: the address (and ":port") checked, then the request.
void ConnectCommand(const std::string& text);
void StartConnectTimeout();
// MMP_JOINREQUEST to the server (to ServerPort too when `port` differs),
// each with a number of its own, between two rounds of probes.
void SendJoinRequest(uint16_t port);
// The client's game has started: MMP_NEWPLAYER with the name, the model
// and this program's join token, or MMP_SPECTATORJOIN with the name (and
// a number of its own).
void AskToJoin();
// Each frame: a pending connect past its deadline is given up (no box).
void ConnectDeadlineCheck();
// A new join token, never 0 (start-up and every disconnect).
void NewClientId();

}  // namespace vrl
