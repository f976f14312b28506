#include "common/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_paths.h"

namespace vrl {

namespace {

constexpr size_t kOwnNameDigits = 16;

bool LowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// What a temporary of ours is: a regular file of this user with one link.
bool OursByLook(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1; }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes `name` in the folder `dir` when it is a stale temporary.
bool ClearOne(int dir, const char* name) {
  struct stat seen {};
  if (::fstatat(dir, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !OursByLook(seen)) return false;
  // Not through a link, not waiting on a pipe swapped in meanwhile.
  const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  struct stat opened {};
  if (::fstat(fd, &opened) == 0 && OursByLook(opened) && SameFile(opened, seen) &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Nobody writes it. Removed while the lock is held, and only while
    // the name still stands for the file that was locked.
    struct stat now {};
    removed =
        ::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, opened) && ::unlinkat(dir, name, 0) == 0;
  }
  ::close(fd);
  return removed;
}

}  // namespace

bool IsTemporaryNameOf(std::string_view name, std::string_view file) {
  const std::string_view suffix = kTempSuffix;
  if (file.empty() || name.size() < file.size() + suffix.size()) return false;
  if (name.substr(0, file.size()) != file || name.substr(file.size(), suffix.size()) != suffix) return false;
  const std::string_view own = name.substr(file.size() + suffix.size());
  if (own.empty()) return true;
  if (own.size() != kOwnNameDigits) return false;
  for (char c : own)
    if (!LowerHex(c)) return false;
  return true;
}

int ClearStaleTemporaries(const std::string& dest) {
  const size_t slash = dest.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dest.substr(0, slash);
  const std::string file = slash == std::string::npos ? dest : dest.substr(slash + 1);
  if (file.empty()) return 0;
  return ClearStaleTemporariesIn(dir, [&file](std::string_view name) { return name == file; });
}

int ClearStaleTemporariesIn(const std::string& dir, const std::function<bool(std::string_view)>& is_file) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    ::close(fd);
    return 0;
  }
  int removed = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    const size_t suffix = name.rfind(kTempSuffix);
    if (suffix == std::string_view::npos) continue;
    const std::string_view file = name.substr(0, suffix);
    if (IsTemporaryNameOf(name, file) && is_file(file) && ClearOne(::dirfd(d), e->d_name)) ++removed;
  }
  ::closedir(d);
  return removed;
}

}  // namespace vrl
