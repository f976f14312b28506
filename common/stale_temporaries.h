// The temporaries a save leaves when it is killed part way: every save
// writes a temporary beside its file (`dest` + kTempSuffix, or that name
// followed by 16 hexadecimal digits when it is taken) and holds an
// exclusive lock on it (flock) from its making until its rename, so a
// temporary whose lock can be taken is one nobody writes any more.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace vrl {

// Whether `name` (a name in a folder) is one of the temporaries' names of
// the file named `file` in that folder.
bool IsTemporaryNameOf(std::string_view name, std::string_view file);

// Removes the stale temporaries of `dest` beside it: regular files of this
// user with one link, under the temporaries' names, whose lock can be
// taken. A link, a folder or anything else of such a name, and a file of
// another user or with more links, stays; nothing is followed (the names
// are opened and removed relative to the folder, never through a link).
// The number removed.
int ClearStaleTemporaries(const std::string& dest);

// The same for every file in the folder `dir` whose name `is_file` accepts,
// in one listing of the folder: for a run of saves of new files that then
// leave the sweep out (WriteWholeFile with StaleSweep::kLeave).
int ClearStaleTemporariesIn(const std::string& dir, const std::function<bool(std::string_view)>& is_file);

}  // namespace vrl
