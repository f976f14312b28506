// The console words of the menus: "mo" (show a menu page) and "brim" (the
// map browser back at its root).
#pragma once

namespace vrl {

void RegisterMenuCommands();

}  // namespace vrl
