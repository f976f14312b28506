// Loading the plug-in once at start-up and releasing it at the end.
#pragma once
#include <string>

namespace vrl {

// The file loaded for a plug-in name: a name ending in ".dll" (any case)
// loads the ".so" of the same stem; any other name is taken as it is.
// Empty when the name is not one plain file name (no folder, no "..").
std::string BotLibraryFileName(const std::string& name);

// Runs once per program run: finds the library of plug-in `name` in the
// game directory, then in `program_dir` (beside the program), refuses a
// file whose headers do not fit it or this build (LibraryRefusal), loads it
// by its absolute path, refuses it when a required export is missing,
// hands the host routines over, prints the plug-in's version and tells it
// every player model.
void LoadBotDll(const std::string& name, const std::string& program_dir);
// Releases the library (the plug-in receives no call before).
void UnloadBotDll();

}  // namespace vrl
