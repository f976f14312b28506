// The console's general commands: those that act only on the console, the
// settings, configuration files and the program itself (echo, clear,
// cmdlist, quit, help ...).
#pragma once

namespace vrl {

void RegisterGeneralCommands();

// The two lines of help phrase pair n (0..49); the second may be empty.
const char* const* HelpPhrase(int n);

}  // namespace vrl
