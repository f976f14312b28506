#include "common/file_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/read_status.h"
#include "common/stale_temporaries.h"
#include "common/text_words.h"

namespace vrl {

bool IsSafeRelativeName(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  if (name.find('\0') != std::string_view::npos) return false;
  for (const auto& c : SplitPathComponents(name))
    if (c == "..") return false;
  return true;
}

std::vector<std::string> SplitPathComponents(std::string_view name) {
  std::vector<std::string> parts;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty() && cur != ".") parts.push_back(cur);
    cur.clear();
  };
  for (char c : name) {
    if (c == '/' || c == '\\') flush();
    else cur.push_back(c);
  }
  flush();
  return parts;
}

std::string SharedObjectFileName(const std::string& name) {
  if (name.size() > 4 && LowerCase(name.substr(name.size() - 4)) == ".dll")
    return name.substr(0, name.size() - 4) + ".so";
  return name;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {
std::vector<std::string> RawList(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  return names;
}

bool LessNoCase(const std::string& a, const std::string& b) {
  std::string la = LowerCase(a), lb = LowerCase(b);
  if (la != lb) return la < lb;
  return a < b;
}
}  // namespace

std::optional<std::string> ResolveName(const std::string& base, std::string_view name, bool must_exist) {
  if (!IsSafeRelativeName(name)) return std::nullopt;
  auto parts = SplitPathComponents(name);
  if (parts.empty()) return std::nullopt;
  std::string cur = base;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& want = parts[i];
    std::string exact = JoinPath(cur, want);
    struct stat st;
    if (::lstat(exact.c_str(), &st) == 0) {
      cur = exact;
      continue;
    }
    std::string found;
    auto entries = RawList(cur);
    std::sort(entries.begin(), entries.end(), LessNoCase);
    for (const auto& e : entries) {
      if (SameText(e, want)) {
        found = e;
        break;
      }
    }
    if (found.empty()) {
      if (!must_exist && i + 1 == parts.size()) return exact;
      return std::nullopt;
    }
    cur = JoinPath(cur, found);
  }
  return cur;
}

std::vector<std::string> ListDirectorySorted(const std::string& dir, std::string_view extension, bool files_only) {
  std::vector<std::string> out;
  for (auto& n : RawList(dir)) {
    if (files_only && !FileExists(JoinPath(dir, n))) continue;
    if (!extension.empty()) {
      if (n.size() < extension.size()) continue;
      if (!SameText(std::string_view(n).substr(n.size() - extension.size()), extension)) continue;
    }
    out.push_back(std::move(n));
  }
  std::sort(out.begin(), out.end(), LessNoCase);
  return out;
}

bool ReadWholeFile(const std::string& path, std::string& out, size_t max_size) {
  return ReadWholeFileStatus(path, out, max_size) == ReadStatus::kOk;
}

namespace {
// Reads what the open descriptor `fd` holds, up to max_size bytes, and
// closes it.
ReadStatus ReadOpenFile(int fd, std::string& out, size_t max_size) {
  std::string data;
  char buf[65536];
  ReadStatus status = ReadStatus::kOk;
  for (;;) {
    // A signal that interrupts the read (a stop asked for while a pipe
    // holds it) ends it as a failed one: waiting on could take forever.
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      status = ReadStatus::kFailed;
      break;
    }
    if (n == 0) break;
    if (data.size() + static_cast<size_t>(n) > max_size) {
      status = ReadStatus::kTooLarge;
      break;
    }
    data.append(buf, static_cast<size_t>(n));
  }
  const int err = errno;
  ::close(fd);
  errno = err;
  if (status == ReadStatus::kOk) out = std::move(data);
  return status;
}

ReadStatus OpenFailure() { return errno == ENOENT || errno == ENOTDIR ? ReadStatus::kMissing : ReadStatus::kFailed; }
}  // namespace

ReadStatus ReadWholeFileStatus(const std::string& path, std::string& out, size_t max_size) {
  out.clear();
  // A plain descriptor: no stream and no heap buffer of its own per file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return OpenFailure();
  return ReadOpenFile(fd, out, max_size);
}

ReadStatus ReadRegularFileStatus(const std::string& path, std::string& out, size_t max_size) {
  out.clear();
  // Opened without waiting, so a pipe with no writer does not hold the
  // open; what it turns out to be is asked of the open file itself.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return OpenFailure();
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return ReadStatus::kNotRegular;
  }
  if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > max_size) {
    ::close(fd);
    return ReadStatus::kTooLarge;
  }
  return ReadOpenFile(fd, out, max_size);
}

std::optional<std::string> WriteTarget(const std::string& path) {
  constexpr int kMaxLinkHops = 40;
  std::string cur = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat st;
    if (::lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return cur;
    char buf[4096];
    const ssize_t n = ::readlink(cur.c_str(), buf, sizeof buf);
    if (n < 0) return std::nullopt;
    if (n == 0 || static_cast<size_t>(n) >= sizeof buf) {
      errno = ENAMETOOLONG;
      return std::nullopt;
    }
    std::string target(buf, static_cast<size_t>(n));
    const size_t slash = cur.rfind('/');
    if (target[0] != '/' && slash != std::string::npos) target = cur.substr(0, slash + 1) + target;
    cur = std::move(target);
  }
  errno = ELOOP;
  return std::nullopt;
}

namespace {
// Appends `text` to the name being built in `out` (capacity `cap`, `len`
// used); false when it does not fit with its terminating zero.
bool AppendName(char* out, size_t cap, size_t& len, const char* text) {
  for (; *text != '\0'; ++text) {
    if (len + 1 >= cap) return false;
    out[len++] = *text;
  }
  out[len] = '\0';
  return true;
}

// A new file of this name, locked for as long as it is being written:
// never through a link, never over anything already there (a planted link
// of this name cannot send the bytes elsewhere). -1 with errno EEXIST when
// the name is taken, or when a sweep of stale temporaries took the new
// file between its making and its lock (it is gone or going then).
int OpenNew(const char* name) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fd;
  struct stat st {};
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
  ::close(fd);
  errno = EEXIST;
  return -1;
}
}  // namespace

int CreateTempBeside(const char* dest, char* tmp, size_t tmp_size) {
  size_t len = 0;
  if (tmp_size == 0 || !AppendName(tmp, tmp_size, len, dest) || !AppendName(tmp, tmp_size, len, kTempSuffix)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = OpenNew(tmp);
  if (fd >= 0 || errno != EEXIST) return fd;
  // The usual name is taken (a write running in another program, one that
  // was killed, or something planted there): a name of this write's own.
  const size_t base = len;
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 16; ++attempt) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long v = static_cast<unsigned long long>(now.tv_nsec) ^
                           (static_cast<unsigned long long>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
    char digits[17];
    for (int i = 15; i >= 0; --i, v >>= 4) digits[i] = "0123456789abcdef"[v & 15];
    digits[16] = '\0';
    len = base;
    if (!AppendName(tmp, tmp_size, len, digits)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    fd = OpenNew(tmp);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAllTo(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t w = ::write(fd, data + done, size - done);
    if (w < 0 && errno == EINTR) continue;
    if (w == 0) errno = EIO;  // nothing written and no error told
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

bool CommitTemp(int fd, const char* tmp, const char* dest, unsigned mode) {
  // The lock belongs to the open file, not to one descriptor: a second one
  // keeps it past the close (which reports a write that failed late) until
  // the temporary has its final name, so no sweep takes it before.
  const int keep = ::dup(fd);
  const bool moded = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
  int error = moded ? 0 : errno;
  const bool closed = ::close(fd) == 0;
  if (error == 0 && !closed) error = errno;
  const bool ok = moded && closed && ::rename(tmp, dest) == 0;
  if (!ok && error == 0) error = errno;
  if (!ok) ::unlink(tmp);
  if (keep >= 0) ::close(keep);
  // The cleanup's calls may set errno; the caller's line tells the step
  // that failed.
  if (!ok) errno = error;
  return ok;
}

void AbandonTemp(int fd, const char* tmp) {
  const int error = errno;
  ::unlink(tmp);
  ::close(fd);
  errno = error;
}

bool WriteWholeFile(const std::string& path, std::string_view data, unsigned mode, StaleSweep sweep) {
  // Through a link to its target, so the link stays a link: the temporary
  // file sits beside the target and is renamed over it.
  const std::optional<std::string> target = WriteTarget(path);
  if (!target) return false;
  const std::string& dest = *target;
  // What saves of this file killed part way left behind.
  if (sweep == StaleSweep::kClear) ClearStaleTemporaries(dest);
  std::string tmp(dest.size() + kTempNameExtra, '\0');
  const int fd = CreateTempBeside(dest.c_str(), tmp.data(), tmp.size());
  if (fd < 0) return false;
  if (!WriteAllTo(fd, data.data(), data.size())) {
    AbandonTemp(fd, tmp.c_str());
    return false;
  }
  return CommitTemp(fd, tmp.c_str(), dest.c_str(), mode);
}

std::string CouldNotWriteText(std::string_view name, int error) {
  std::string text = "Could not write ";
  text += name;
  text += ": ";
  text += error != 0 ? std::strerror(error) : "the write failed";
  text += '.';
  return text;
}

std::string WholeFileTempName(const std::string& path) { return path + kTempSuffix; }

std::string SanitizeFileName(std::string_view text) {
  static constexpr std::string_view kDropped = " \\/.*^%$#?\"`~&<>|";
  std::string out;
  for (char c : text) {
    if (c == ':') out.push_back('_');
    else if (kDropped.find(c) == std::string_view::npos) out.push_back(c);
  }
  return out;
}

}  // namespace vrl
