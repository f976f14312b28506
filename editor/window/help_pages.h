// The pages and texts of the "?" menu.
#pragma once

namespace vrl::editor {

// In the program's directory, opened with the system's program for them.
inline constexpr char kHelpPage[] = "tessarc_help.htm";
inline constexpr char kTutorialPage[] = "tutorial/help.htm";
// Follows the window caption in the "About" message.
inline constexpr char kAboutCredits[] =
    "\n\nThe map editor of Vorlane.\n"
    "Maps made here are played by the game as they are saved.\n"
    "Written by the Vorlane developers.";

}  // namespace vrl::editor
