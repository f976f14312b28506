// The network fuzz targets' socket: one datagram waits to be read from a
// chosen sender; what is sent must be a datagram the endpoint may send,
// and is then forgotten.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/net/udp_endpoint.h"
#include "game/net/udp_socket.h"

namespace vrlfuzz {

class OneDatagramSocket final : public vrl::DatagramSocket {
 public:
  std::vector<uint8_t> pending;
  bool has_pending = false;
  uint32_t from = 0;
  uint16_t from_port = 0;
  int SendTo(const uint8_t* data, size_t size, uint32_t, uint16_t) override {
    if (data == nullptr || size == 0 || size > vrl::kMaxDatagramBytes) std::abort();
    return 0;
  }
  bool Receive(uint8_t* buffer, size_t capacity, size_t& size, uint32_t& address, uint16_t& port) override {
    if (!has_pending) return false;
    has_pending = false;
    size = pending.size();
    if (size != 0) std::memcpy(buffer, pending.data(), size < capacity ? size : capacity);
    address = from;
    port = from_port;
    return true;
  }
};

}  // namespace vrlfuzz
