// The host routines as the plug-in receives them: C entry points of the
// public header's types. Each reads what the plug-in passed as the
// boundary defines it (a text by address as a 256-byte short-string
// buffer) and calls the checked routine of bot_routines.h. No error
// escapes into the plug-in: one ending a routine is reported as a line.
#pragma once

#include "game/botapi/vrl_bot_plugin.h"

namespace vrl {

// Hands every routine to the plug-in in the order of the hand-over: the
// optional registrations as each is found (HandOverOptional, called by the
// lookup), then the required ones.
void HandOverOptional(int export_index);
void HandOverRequired();

}  // namespace vrl
