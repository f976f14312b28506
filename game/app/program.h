// The program's entry: reads the switches and the command line, runs the
// start-up sequence, then the main loop (events, lines typed on standard
// input, the frame timer's idle passes) until the window closes, and shuts
// down. Returns the exit status: 0 after a normal end, non-zero after a
// fatal start-up failure.
#pragma once
#include <string>

namespace vrl {

int RunProgram(int argc, char** argv);

// One idle pass of the main loop (tests and the benchmark drive it):
// events, standard input, the frame timer. Returns the ticks run.
int MainLoopPass();

// Loads the input script named by VRL_INPUT_SCRIPT; a script that cannot be
// read or parsed is reported and not played.
void LoadInputScript(const std::string& path);

}  // namespace vrl
