// The program's one UDP endpoint (`UdpEndpoint`, class TUDPdemon): it moves
// whole datagrams between the socket and the layers above, counts the
// bytes in both directions and turns the counts into rates every 500 ms.
// Every network role and LAN discovery use it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/net/udp_socket.h"
#include "game/protocol/datagram_framing.h"

namespace vrl {

class TUDPdemon {
 public:
  // The socket the endpoint works on (the real one, or a test's); none
  // until StartNetwork opens one, and without one nothing is sent.
  void Attach(std::unique_ptr<DatagramSocket> socket) { socket_ = std::move(socket); }
  DatagramSocket* Socket() const { return socket_.get(); }

  // Switches sending and receiving on (1) or off (0); the rate timer runs
  // while on. The counters keep their values.
  void SetActive(uint8_t value) { EndpointActive = value; }
  // One datagram to address:port while active; silent while inactive.
  void Send(const uint8_t* data, size_t length, const std::string& address, uint16_t port);
  // One datagram whether active or not. A failure other than a full
  // buffer is kept for RaiseSendError; the datagram is lost either way.
  void SendTo(const uint8_t* data, size_t length, const std::string& address, uint16_t port);

  // While active, reads the next waiting datagram into DatagramIn with its
  // sender and counts its bytes; false when none waits (or inactive). A
  // datagram larger than kMaxDatagramBytes is counted and dropped, and the
  // next one is read.
  bool ReadDatagram();
  // Copies the last datagram, its sender and port.
  size_t TakeDatagram(uint8_t* destination, std::string& address, uint16_t& port) const;

  // The rate timer: while active, the rates are recomputed once `now` is
  // past NextRateTime.
  void TimerTick(uint32_t now);
  void UpdateRates(uint32_t now);

  // Keeps a socket failure to be told by RaiseSendError (the first one
  // since the last call is kept).
  void NoteError(std::string text);
  // Throws the first failure since the last call as a SocketError, then
  // forgets it.
  void RaiseSendError();

  uint16_t LocalPort = 29991;
  uint8_t EndpointActive = 0;
  uint8_t DatagramIn[kMaxDatagramBytes] = {};
  std::string SenderAddress;
  uint16_t SenderPort = 0;
  size_t ReceivedSize = 0;
  uint32_t BytesInTotal = 0, BytesOutTotal = 0;
  uint32_t BytesInInterval = 0, BytesOutInterval = 0;
  uint32_t NextRateTime = 0;
  int32_t RateIn = 0, RateOut = 0, RateAverage = 0;
  uint32_t OversizedDropped = 0;  // datagrams too large to be read

 private:
  std::unique_ptr<DatagramSocket> socket_;
  std::string send_error_;
};

TUDPdemon& UdpEndpoint();
// Tests: a fresh endpoint without a socket.
void ResetUdpEndpoint();

}  // namespace vrl
