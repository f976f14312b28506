// A file that lives in memory only (memfd), for readers that take a path:
// each input replaces its contents, nothing is written to a disk and nothing
// is left in the temporary folder, however the run ends. The descriptor can
// be pinned to a fixed number so that a fixed path (/proc/self/fd/N, or a
// link to it) names it in every run.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace vrlfuzz {

class MemoryFile {
 public:
  explicit MemoryFile(int fixed_fd = -1) {
    fd_ = memfd_create("vrlfuzz", 0);
    if (fd_ < 0) std::abort();
    if (fixed_fd >= 0 && fixed_fd != fd_) {
      if (dup2(fd_, fixed_fd) < 0) std::abort();
      close(fd_);
      fd_ = fixed_fd;
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  void Set(const void* data, size_t size) {
    if (ftruncate(fd_, 0) != 0) std::abort();
    const auto* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(fd_, p + done, size - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<size_t>(n);
    }
  }
  const std::string& Path() const { return path_; }
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace vrlfuzz
