// Console words that list the game objects and the special map objects in
// play ("objdump", "sobjdump").
#pragma once

namespace vrl {

void RegisterObjectDumpCommands();

}  // namespace vrl
