// The lobby's connection: a byte stream interface, so that tests put a
// scripted stream in its place, and the real one, a non-blocking POSIX TCP
// client that the main loop polls once per frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vrl {

enum class StreamState { kClosed, kConnecting, kConnected };

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Starts connecting; 0 when under way, else the POSIX error number.
  virtual int Connect(uint32_t address, uint16_t port) = 0;
  virtual void Close() = 0;
  // Advances a connect in progress: kConnected once made; an error number
  // in `error` (and kClosed) when it failed.
  virtual StreamState Poll(int& error) = 0;
  // Writes what the stream takes now: the count written (0 when it is
  // full), or -1 with the error number in `error`.
  virtual long Write(const uint8_t* data, size_t size, int& error) = 0;
  // Reads what is waiting, at most `capacity` bytes: the count, 0 when the
  // peer closed, -1 with `error` EAGAIN when nothing waits, or another
  // error number.
  virtual long Read(uint8_t* buffer, size_t capacity, int& error) = 0;
};

class PosixTcpStream final : public ByteStream {
 public:
  PosixTcpStream() = default;
  ~PosixTcpStream() override;
  PosixTcpStream(const PosixTcpStream&) = delete;
  PosixTcpStream& operator=(const PosixTcpStream&) = delete;

  int Connect(uint32_t address, uint16_t port) override;
  void Close() override;
  StreamState Poll(int& error) override;
  long Write(const uint8_t* data, size_t size, int& error) override;
  long Read(uint8_t* buffer, size_t capacity, int& error) override;

 private:
  int fd_ = -1;
  bool connected_ = false;
};

}  // namespace vrl
