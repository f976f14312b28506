/*
 * Moves datagrams between the socket and its callers through one shared object. A send parses the
 * text address and keeps a failure as text until RaiseSendError throws it. A received datagram
 * stays in DatagramIn for TakeDatagram to copy until ReadDatagram reads over it. Both directions
 * feed the byte counters that UpdateRates turns into rates.
 */
#include "game/net/udp_endpoint.h"

#include <cerrno>
#include <cstring>

#include "common/game_math.h"
#include "game/net/socket_errors.h"

namespace vrl {

void TUDPdemon::Send(const uint8_t* data, size_t length, const std::string& address, uint16_t port) {
  if (EndpointActive) SendTo(data, length, address, port);
}

void TUDPdemon::SendTo(const uint8_t* data, size_t length, const std::string& address, uint16_t port) {
  if (socket_ == nullptr || length == 0) return;
  uint32_t to = 0;
  if (!ParseDottedAddress(address, to)) {
    NoteError(LookupErrorText(address));
    return;
  }
  const int error = socket_->SendTo(data, length, to, port);
  if (error == 0) {
    BytesOutTotal += static_cast<uint32_t>(length);
    BytesOutInterval += static_cast<uint32_t>(length);
    return;
  }
  // A full send buffer loses the datagram as the network may: no error.
  if (error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS) return;
  NoteError(SocketErrorText(error, address + ":" + std::to_string(port)));
}

void TUDPdemon::NoteError(std::string text) {
  if (send_error_.empty()) send_error_ = std::move(text);
}

bool TUDPdemon::ReadDatagram() {
  if (!EndpointActive || socket_ == nullptr) return false;
  for (;;) {
    size_t size = 0;
    uint32_t from = 0;
    uint16_t port = 0;
    if (!socket_->Receive(DatagramIn, sizeof DatagramIn, size, from, port)) return false;
    BytesInTotal += static_cast<uint32_t>(size);
    BytesInInterval += static_cast<uint32_t>(size);
    // The size is that of the whole datagram, so a larger value means DatagramIn holds only its
    // beginning.
    if (size > kMaxDatagramBytes) {
      ++OversizedDropped;
      continue;
    }
    SenderAddress = DottedAddress(from);
    SenderPort = port;
    ReceivedSize = size;
    return true;
  }
}

size_t TUDPdemon::TakeDatagram(uint8_t* destination, std::string& address, uint16_t& port) const {
  // The destination must have room for ReceivedSize bytes; the datagram is not used up and can be
  // copied again.
  std::memcpy(destination, DatagramIn, ReceivedSize);
  address = SenderAddress;
  port = SenderPort;
  return ReceivedSize;
}

void TUDPdemon::TimerTick(uint32_t now) {
  if (EndpointActive) UpdateRates(now);
}

void TUDPdemon::UpdateRates(uint32_t now) {
  if (!TickAfter(now, NextRateTime)) return;
  NextRateTime = now + 500;
  // The interval is about half a second, so the count is doubled: 6000 bytes give a rate of 12000
  // a second.
  RateIn = static_cast<int32_t>(BytesInInterval * 2);
  BytesInInterval = 0;
  RateOut = static_cast<int32_t>(BytesOutInterval * 2);
  BytesOutInterval = 0;
  RateAverage = (RateIn + RateOut) / 2;
}

void TUDPdemon::RaiseSendError() {
  if (send_error_.empty()) return;
  std::string text;
  // The swap empties the kept text before the throw, so the next failure can be noted.
  text.swap(send_error_);
  throw SocketError(text);
}

TUDPdemon& UdpEndpoint() {
  static TUDPdemon endpoint;
  return endpoint;
}

void ResetUdpEndpoint() { UdpEndpoint() = TUDPdemon{}; }

}  // namespace vrl
