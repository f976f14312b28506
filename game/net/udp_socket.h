// The datagram socket under the endpoint: an interface, so that tests put
// a scripted socket in its place, and the real one, a non-blocking POSIX
// UDP socket that the main loop polls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vrl {

// Dotted IPv4 text ("a.b.c.d") to an address in network order; false for
// anything else (names are not looked up).
bool ParseDottedAddress(const std::string& text, uint32_t& address);
std::string DottedAddress(uint32_t network_order);

class DatagramSocket {
 public:
  virtual ~DatagramSocket() = default;
  // Sends one datagram; 0 when it left, else the POSIX error number.
  virtual int SendTo(const uint8_t* data, size_t size, uint32_t address, uint16_t port) = 0;
  // Takes the next waiting datagram: at most `capacity` bytes into `buffer`,
  // its whole size in `size` (larger than capacity when it did not fit),
  // its sender in `address` and `port`. False when none waits.
  virtual bool Receive(uint8_t* buffer, size_t capacity, size_t& size, uint32_t& address, uint16_t& port) = 0;
};

class PosixUdpSocket final : public DatagramSocket {
 public:
  PosixUdpSocket() = default;
  ~PosixUdpSocket() override;
  PosixUdpSocket(const PosixUdpSocket&) = delete;
  PosixUdpSocket& operator=(const PosixUdpSocket&) = delete;

  // A non-blocking socket bound to `bind_address` (any interface when
  // empty) and `port`, allowed to send to broadcast addresses. 0 on
  // success, else the POSIX error number (nothing stays open).
  int Open(const std::string& bind_address, uint16_t port);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

  int SendTo(const uint8_t* data, size_t size, uint32_t address, uint16_t port) override;
  bool Receive(uint8_t* buffer, size_t capacity, size_t& size, uint32_t& address, uint16_t& port) override;

 private:
  int fd_ = -1;
};

}  // namespace vrl
