// A client reaching a server: the connect line, the join request (with
// the probes that open the way), the wait for the answer and its deadline,
// and the ask to join once the client's game has started.
#pragma once
#include <cstdint>
#include <string>

namespace vrl {

inline constexpr uint32_t kConnectTimeoutMs = 12000;

// "connect"'s work: the address (and ":port") checked, then the request.
void ConnectCommand(const std::string& text);
void StartConnectTimeout();
// MMP_JOINREQUEST to the server (to ServerPort too when `port` differs),
// between two rounds of probes.
void SendJoinRequest(uint16_t port);
// The client's game has started: MMP_NEWPLAYER with the name, the model
// and this program's join token, or MMP_SPECTATORJOIN with the name.
void AskToJoin();
// Each frame: a pending connect past its deadline is given up (no box).
void ConnectDeadlineCheck();
// A new join token, never 0 (start-up and every disconnect).
void NewClientId();

}  // namespace vrl
