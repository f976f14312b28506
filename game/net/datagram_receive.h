// The receive side of the datagrams: each one read from the endpoint is
// checked whole, a probe answered, an acknowledgement matched, a reliable
// bundle acknowledged and checked against the ones already delivered, and
// the messages of a bundle handed one by one to the dispatcher.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vrl {

// A pass of the main loop takes at most this many datagrams, so that a
// flood cannot hold the frames up.
inline constexpr int kMaxDatagramsPerPoll = 4096;

// Parses one datagram from address:port. A bundle is taken only when its
// length byte equals the datagram's size and its count and entry lengths
// fill it exactly; anything else is dropped whole before any message is
// handed on or any acknowledgement sent (traced with `ps` on).
void ReceiveDatagram(const uint8_t* datagram, size_t size, const std::string& address, uint16_t port);

// The endpoint's receive event: the datagram it holds goes through
// ReceiveDatagram; while the frame timer is held, the queue is sent at once
// so that answers still leave.
void BNETReceiveData();

// Once per pass of the main loop: the endpoint's rate timer, then every
// waiting datagram (up to kMaxDatagramsPerPoll). A socket failure met since
// the last pass (here, by a flush, by sv_port or at start-up) is thrown
// (SocketError) at the end, for the program's exception handler.
void PollNetwork(uint32_t now);

}  // namespace vrl
