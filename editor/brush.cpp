/*
 * Moves the editor's selected brush code, `EdBrush`, between 0 and kMaxBrush and makes the label
 * text for a code. Buttons and held keys both go through StepBrush, which holds the range, while
 * the key path adds a countdown in `EdBrushRepeat` that spaces out repeated steps. Buttons neither
 * read nor set that countdown.
 */
#include "editor/brush.h"

#include <algorithm>

namespace vrl::editor {

namespace {

// Labels of codes 0..42, as the brush label shows them.
const char* const kItemLabels[] = {"none",
                                   "shotgun",
                                   "grenade launcher",
                                   "rocket launcher",
                                   "shaft",
                                   "railgun",
                                   "plasma",
                                   "bfg",
                                   "ammo for machinegun",
                                   "ammo for shotgun",
                                   "ammo for grenade launcher",
                                   "ammo for rocket launcher",
                                   "ammo for shaft",
                                   "ammo for railgun",
                                   "ammo for plasma",
                                   "ammo for bfg",
                                   "shard (+5)",
                                   "yellow armor (+50)",
                                   "red armor (+100)",
                                   "health +5",
                                   "health +25",
                                   "health +50",
                                   "megahealth +100",
                                   "powerup regeneration",
                                   "powerup battlesuit",
                                   "powerup haste",
                                   "powerup quaddamage",
                                   "powerup flight",
                                   "powerup invisibility",
                                   "grenade launcher for trix",
                                   "rocket launcher for trix",
                                   "lava",
                                   "water",
                                   "death area. kills player.",
                                   "respawn. neutral",
                                   "respawn. red team (CTF ONLY)",
                                   "respawn. blu team (CTF ONLY)",
                                   "empty brick",
                                   "jumppad",
                                   "strong jumppad",
                                   "red flag",
                                   "blue flag",
                                   "domination point"};
// Taken from the array, so a label added at its end widens the lookup; a label's position is its
// code.
constexpr int kLabelledCodes = sizeof(kItemLabels) / sizeof(kItemLabels[0]);

}  // namespace

std::string ShowBrushName(int code) {
  if (code >= 0 && code < kLabelledCodes) return std::string("Brush: ") + kItemLabels[code];
  if (code < BRICK_WALL_FIRST) return "Brush: unknown";
  return "Brush: brick";
}

// Tells whether the brush really moved: a step outward at either end of the range returns false.
bool StepBrush(EditorState& s, bool up, bool by_ten) {
  const int before = s.EdBrush;
  if (up) {
    if (by_ten) s.EdBrush = std::min(s.EdBrush + 10, kMaxBrush);
    else if (s.EdBrush < kMaxBrush) s.EdBrush += 1;
  } else {
    // From 23 this gives 13; from 7 it gives 0 rather than -3.
    if (by_ten) s.EdBrush = s.EdBrush <= 10 ? 0 : s.EdBrush - 10;
    else if (s.EdBrush > 0) s.EdBrush -= 1;
  }
  return s.EdBrush != before;
}

bool BrushButton(EditorState& s, int tag) {
  // Tags 5 and 6 step by one, 7 and 8 by ten, the odd ones down; other tags change nothing.
  switch (tag) {
    case 5:
      return StepBrush(s, false, false);
    case 6:
      return StepBrush(s, true, false);
    case 7:
      return StepBrush(s, false, true);
    case 8:
      return StepBrush(s, true, true);
    default:
      return false;
  }
}

bool StepBrushFromKeys(EditorState& s, bool down_held, bool up_held, bool tab_held) {
  bool stepped = false;
  if (s.EdBrushRepeat == 0) {
    // A held key counts as a step even at the end of the range, so holding
    // it does not try again every frame.
    if (down_held) {
      StepBrush(s, false, tab_held);
      stepped = true;
    }
    // With both keys held both steps run, down first: by ones, 5 comes back to 5, but at 0 the
    // first does nothing and the brush ends on 1.
    if (up_held) {
      StepBrush(s, true, tab_held);
      stepped = true;
    }
    if (stepped) s.EdBrushRepeat = kBrushRepeatFrames;
  }
  // Runs in the same call that set the countdown, so a count of 5 gives a held key its steps on
  // calls 1, 6 and 11. It also runs with no key held, so a quick second press may still have to
  // wait.
  if (s.EdBrushRepeat > 0) --s.EdBrushRepeat;
  return stepped;
}

}  // namespace vrl::editor
