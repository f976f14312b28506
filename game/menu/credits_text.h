// The credits text, built into the program: a line beginning with "=" is
// a heading, every other line plain text.
#pragma once

namespace vrl {

// Fills the menu's credits list at start-up; false when it stays empty.
bool LoadCredits();

}  // namespace vrl
