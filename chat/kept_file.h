// Reading a file that the chat program later writes back over (the shared
// settings file, the password file): a file that exists but could not be
// read whole must be kept as it is, never replaced by what the program made
// up without it, so the reader tells which case it was.
#pragma once
#include <QString>
#include <cstddef>
#include <string>

namespace vrl::chat {

enum class TFileCheck {
  Read,        // read whole: it may be written back
  Missing,     // no such file: it may be made
  TooLarge,    // more than the reader takes: kept
  Unreadable,  // not a regular file, no permission, a read error: kept
};

// Reads the file at `path` when it is a regular file of at most maxSize
// bytes (a FIFO or a device is never opened). `out` is empty unless Read.
TFileCheck ReadKeptFile(const std::string& path, std::string& out, size_t maxSize);

// True for the cases in which the file must be left alone.
inline bool MustKeep(TFileCheck check) { return check == TFileCheck::TooLarge || check == TFileCheck::Unreadable; }

// Why such a file was not read: "it is larger than 16 MB", "it cannot be
// read". Empty for Read and Missing.
QString KeptFileReason(TFileCheck check, size_t maxSize);

}  // namespace vrl::chat
