// File names as the game sees them: Windows names with '\' and any letter
// case, resolved component by component inside the folder they belong to.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vrl {

// True when a name from outside input stays inside its folder: not empty,
// not absolute (no leading '/' or '\', no drive letter), no ".." component.
bool IsSafeRelativeName(std::string_view name);

// Splits a name on '/' and '\' into its non-empty components ("." dropped).
std::vector<std::string> SplitPathComponents(std::string_view name);

// Resolves `name` (relative, any case, '\' or '/') below `base`, matching
// each component case-insensitively (an exact match wins). Unsafe names give
// nothing. With must_exist false the last component may be missing; it is
// then appended as given (for files about to be written).
std::optional<std::string> ResolveName(const std::string& base, std::string_view name, bool must_exist = true);

// Joins a folder and a file name with '/'.
std::string JoinPath(std::string_view dir, std::string_view name);

// The shared object a library name stands for: a name ending in ".dll"
// (any case) names the ".so" of the same stem; any other is kept.
std::string SharedObjectFileName(const std::string& name);

// The entries of a folder (names only, no "." or ".."), sorted by name
// case-insensitively, so every machine agrees. Optionally only those whose
// name ends with `extension` (compared case-insensitively, e.g. ".mapa").
std::vector<std::string> ListDirectorySorted(const std::string& dir, std::string_view extension = {},
                                             bool files_only = true);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Whole-file helpers; a refused read returns false and leaves `out` empty.
bool ReadWholeFile(const std::string& path, std::string& out, size_t max_size = 256u << 20);
// Writes through a temporary file and a rename, so a failure leaves the old
// file whole. A link is written through: its target (at the end of a chain
// of links) gets the new bytes and the link stays. mode: permission bits
// of the file written (the temporary file is 0600 until it is whole).
// Stale temporaries of the file that killed saves left are cleared first
// (ClearStaleTemporaries) unless `sweep` says the caller has cleared them
// (a run of saves of new files sweeps its folder once). Every program
// writes its files this way. On a failure errno says why (read it at once).
enum class StaleSweep : uint8_t { kClear, kLeave };
bool WriteWholeFile(const std::string& path, std::string_view data, unsigned mode = 0644,
                    StaleSweep sweep = StaleSweep::kClear);
// The words that report a write that failed with `error` (the errno it
// left): "Could not write NAME: No space left on device."
std::string CouldNotWriteText(std::string_view name, int error);
// The temporary file WriteWholeFile writes before its rename to `path`,
// unless that name is taken (it then uses a name of its own beside it).
std::string WholeFileTempName(const std::string& path);

// The file a write to `path` lands in: `path` itself, or the end of the
// chain of links starting there (a relative link target counts from the
// folder of the link). Nothing for a chain that loops or runs too long.
std::optional<std::string> WriteTarget(const std::string& path);

// The steps of WriteWholeFile, for a caller that cannot allocate (a signal
// handler): none of them allocates. Each leaves errno saying why it failed.
constexpr const char* kTempSuffix = ".tmp~";
constexpr size_t kTempNameExtra = 32;  // room a temporary's name needs beyond its target's
// Makes a new temporary file beside `dest`, exclusively: never through a
// link, never over a file already there. Its name goes to `tmp` (room for
// dest's length + kTempNameExtra). The descriptor, or -1. The file is
// locked (flock) until CommitTemp or AbandonTemp, which tells it from a
// stale one.
int CreateTempBeside(const char* dest, char* tmp, size_t tmp_size);
bool WriteAllTo(int fd, const char* data, size_t size);
// Gives the file its mode, closes it and renames it over `dest`; on a
// failure the temporary file is removed.
bool CommitTemp(int fd, const char* tmp, const char* dest, unsigned mode);
// Closes and removes a temporary file that will not be committed.
void AbandonTemp(int fd, const char* tmp);

// Text made safe for use inside a file name.
std::string SanitizeFileName(std::string_view text);

}  // namespace vrl
