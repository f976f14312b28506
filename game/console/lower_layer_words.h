// The console words whose routines live below the console, in the frame
// (video modes, the window, frame capture, the brick effect, random
// models) and in the sound folder (names, models, music): each word's
// handler turns the line into the routine's arguments.
#pragma once

namespace vrl {

void RegisterFrameWords();
void RegisterSoundWords();

}  // namespace vrl
