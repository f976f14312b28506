// The demo subsystem's console words: "record", "autorecord", "stoprecord"
// and "demo".
#pragma once
#include <string>

namespace vrl {

void RegisterDemoWords();

// The file a recording named `name` goes to: name + ".vdm" in the game's
// demos folder when a game directory with one is in use, else in the base
// demos folder. Empty for a name that would leave the folder (a ".."
// component, an absolute path) or whose folder is missing.
std::string RecordingPath(const std::string& name);

// The name "autorecord" records under: the players, the map, the game
// type and the time, made safe for a file name.
std::string AutoRecordName();

}  // namespace vrl
