// Configuration files: text files of console lines. exec runs one line by
// line; writeconfig writes the current settings, action keys and binds as
// such a file, sorted; the main file vrlconfig.cfg is written at exit.
// File names stay inside the base or game directory.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "game/console/config_run_guard.h"

namespace vrl {
// Largest configuration file that is read.
constexpr size_t kMaxConfigFileSize = 1u << 20;

// Runs name + ".cfg" (game directory first, then the base directory). A
// file that is there but cannot be read (too large, not a regular file, no
// permission) is named with the reason; when it is the main file, it is
// then kept from being written over (Console().MainConfigRefused).
void ExecConfig(const std::string& name, bool announce);
// Runs the text of a configuration file called name + ".cfg" as ExecConfig
// runs a file's lines (quietly, skipping lines that run the file itself).
void ExecConfigText(const std::string& name, std::string_view data);
// Writes name + ".cfg" into the game directory, or the base directory when
// no game directory is set, readable by the current user only, and removes
// a temporary file of that name left by an interrupted write. False (the
// reason printed) when nothing was written: a failed write, or a main file
// that was there but not read.
bool WriteConfig(const std::string& name);
// Removes the temporaries that interrupted writes of name + ".cfg" left
// behind (ClearStaleTemporaries).
void RemoveStaleConfigTemp(const std::string& name);
// The lines WriteConfig writes for a name, sorted.
std::vector<std::string> BuildConfigLines(const std::string& name);

// Loads system/contab.dat below the base directory into CommandNames,
// sorted; false when the file is missing or unreadable.
bool LoadCommandNames();

void RegisterConfigCommands();

}  // namespace vrl
