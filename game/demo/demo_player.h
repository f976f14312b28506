// Playback: "demo" loads a demo file from the demos folders, rebuilds the
// recorded map and applies each record when the match clock reaches its
// stamp; "disconnect" ends it. A file that cannot be played is refused
// whole, with one line naming it and the reason, before anything changes.
#pragma once
#include <string>

namespace vrl {

// The "demo" word: `line` is the whole console line, `name` the rest of it
// (lower case). Refusals print their line and change nothing.
void PlayDemo(const std::string& line, const std::string& name);
// Applies every record that is due at the match clock (the frame's demo
// step while a demo plays).
void PlaybackStep();
// The demo's part of ending a game ("disconnect"): playback stops, a
// running recording is stopped and saved, the stream is emptied and an
// audio comment is reset.
void EndDemo();

// The demo file a name stands for: name + ".vdm" or the name itself in the
// base demos folder, then in the game's demos folder; an absolute path
// only when it lies inside one of them. Empty when none exists.
std::string FindDemoFile(const std::string& name);

}  // namespace vrl
