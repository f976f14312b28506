// The program's start-up: the command line, vrlsetup.ini and the start-up
// sequence of the main window (Tmainform.FormCreate), each phase announced
// in the console window.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vrl {

// Fills the start-up values from App().Params.
void ParseCommandLine();
// True when a parameter equals the switch lower-cased (the parameter itself
// is compared as given).
bool HasSwitch(std::string_view sw);

// Runs the start-up sequence. False after a fatal failure: its message was
// printed (and shown in an error box with a display) and the display gamma
// restored; the program then ends with a non-zero status.
bool FormCreate();

// A fatal failure: the error box, the console line, the gamma put back.
void FatalError(const std::string& box_text, const std::string& console_text);

}  // namespace vrl
