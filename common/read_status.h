// Whole-file reading that tells why nothing was read, for callers that
// report it (ReadWholeFile in file_paths.h only says whether it worked).
#pragma once
#include <cstddef>
#include <string>

namespace vrl {

// No such file, more than max_size bytes (nothing beyond the limit is
// read), a read error, or (ReadRegularFileStatus only) not a regular file;
// on any of them `out` is left empty.
enum class ReadStatus { kOk, kMissing, kTooLarge, kFailed, kNotRegular };
ReadStatus ReadWholeFileStatus(const std::string& path, std::string& out, size_t max_size);
// The same for a file that must be a regular one: a pipe would block the
// read and a device might never end, so neither is read.
ReadStatus ReadRegularFileStatus(const std::string& path, std::string& out, size_t max_size);

}  // namespace vrl
