// The map check: each finding on its own map, the maps that give none, and
// the order of the lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "editor/map_check.h"

namespace {

using vrl::TSpecialObject;
using vrl::editor::EditorState;

// Fills only the fields each object needs and returns the slot itself, so a caller can go on to
// set the words of its type or switch the object off again.
TSpecialObject& Put(EditorState& s, int slot, uint8_t type, int x, int y) {
  TSpecialObject& o = s.EdSpecialObjects[static_cast<size_t>(slot)];
  o.active = 1;
  o.objtype = type;
  o.x = static_cast<uint16_t>(x);
  o.y = static_cast<uint16_t>(y);
  return o;
}

// A teleport in slot 4 at (5, 5) sending to (8, 8), on empty cells.
TSpecialObject& Teleport(EditorState& s) {
  TSpecialObject& t = Put(s, 4, vrl::SOBJ_TELEPORT, 5, 5);
  t.Word(6) = 8;  // goto_x
  t.Word(8) = 8;  // goto_y
  return t;
}

// The target goes into word 14 and is compared with the name that Named() writes to word 12.
// Nothing with that name exists until a case places it.
TSpecialObject& Button(EditorState& s, uint16_t target) {
  TSpecialObject& b = Put(s, 9, vrl::SOBJ_BUTTON, 3, 3);
  b.Word(14) = target;
  return b;
}

// Writes the name to word 12 whatever the type. For a trigger that same word is not a name, which
// one of the cases below relies on.
TSpecialObject& Named(EditorState& s, int slot, uint8_t type, uint16_t name) {
  TSpecialObject& o = Put(s, slot, type, 10, 10);
  o.Word(12) = name;
  return o;
}

// Each case spoils one thing on an otherwise faultless map, apart from the one that has all four
// teleport faults and so fixes their order: own cell, destination cell, pos_y, goto_y. Target 0
// has a message of its own when no door is named 0; a pain area named 0 does not help there,
// though one named 4 does for target 4.
TEST(EditorMapCheck, EachFindingHasItsLine) {
  const std::string T = ">>> TELEPORT #4", B = ">>> BUTTON #9";
  const struct {
    const char* name;
    std::function<void(EditorState&)> make;
    std::vector<std::string> lines;
  } cases[] = {
      {"teleport on a wall",
       [](EditorState& s) { Teleport(s), s.Cell(5, 5) = 54; },
       {T + " not stand on empty position."}},
      {"teleport on an item",
       [](EditorState& s) { Teleport(s), s.Cell(5, 5) = 1; },
       {T + " not stand on empty position."}},
      {"teleport into a wall",
       [](EditorState& s) { Teleport(s), s.Cell(8, 8) = 54; },
       {T + " teleport player to non empty position."}},
      {"teleport into code 36",
       [](EditorState& s) { Teleport(s), s.Cell(8, 8) = 36; },
       {T + " teleport player to non empty position."}},
      {"teleport at row 1",
       [](EditorState& s) { Teleport(s).y = 1; },
       {T + " have incorrect \"pos_y\" value. it must be >= 2."}},
      {"teleport to row 0",
       [](EditorState& s) { Teleport(s).Word(8) = 0; },
       {T + " have incorrect \"goto_y\" value. it must be >= 2."}},
      {"teleport at row 0 on a wall to a wall at row 1",
       [](EditorState& s) {
         // The reference returned by Teleport() is used up on y, so the destination row is set
         // through slot 4, where Teleport() placed the object.
         Teleport(s).y = 0, s.EdSpecialObjects[4].Word(8) = 1, s.Cell(5, 0) = 54, s.Cell(8, 1) = 54;
       },
       {T + " not stand on empty position.", T + " teleport player to non empty position.",
        T + " have incorrect \"pos_y\" value. it must be >= 2.",
        T + " have incorrect \"goto_y\" value. it must be >= 2."}},
      {"button on a wall",
       [](EditorState& s) { Button(s, 3), Named(s, 1, vrl::SOBJ_DOOR, 3), s.Cell(3, 3) = 60; },
       {B + " not stand on empty position."}},
      {"button with target 0 and no door named 0", [](EditorState& s) { Button(s, 0); }, {B + " have not a target."}},
      {"button with target 0 and only a pain area named 0",
       [](EditorState& s) { Button(s, 0), Named(s, 1, vrl::SOBJ_AREA_PAIN, 0); },
       {B + " have not a target."}},
      {"button at a name no door carries",
       [](EditorState& s) { Button(s, 5), Named(s, 1, vrl::SOBJ_DOOR, 6); },
       {B + " have null target. door with same targetname does not exists."}},
      {"button at a door no longer used",
       [](EditorState& s) { Button(s, 5), Named(s, 1, vrl::SOBJ_DOOR, 5).active = 0; },
       {B + " have null target. door with same targetname does not exists."}},
      {"button at a trigger's target word",
       [](EditorState& s) { Button(s, 5), Named(s, 1, vrl::SOBJ_TRIGGER, 5); },
       {B + " have null target. door with same targetname does not exists."}},
  };
  for (const auto& c : cases) {
    EditorState s;
    c.make(s);
    // The whole list is compared, so a line too many fails as well as one missing or out of order.
    EXPECT_EQ(vrl::editor::FindMapErrors(s), c.lines) << c.name;
  }
}

// What the game opens is no finding: a door or a pain area of the target's
// name, and (target 0) a door named 0, as the game opens every such door.
TEST(EditorMapCheck, MapsWithoutFaultsGiveNoLine) {
  // Row 2 is the first that passes, for the teleport and for its destination alike. A respawn is
  // allowed as a destination, although an item under the teleport itself is a finding. Objects
  // with active at 0 are skipped, and a door is not checked for standing on a wall.
  const struct {
    const char* name;
    std::function<void(EditorState&)> make;
  } cases[] = {
      {"nothing placed", [](EditorState&) {}},
      {"a teleport on empty cells", [](EditorState& s) { Teleport(s); }},
      {"a teleport into an item, a respawn and a red respawn",
       [](EditorState& s) { Teleport(s), s.Cell(8, 8) = vrl::BRICK_RESPAWN_RED; }},
      {"a teleport at row 2 to row 2", [](EditorState& s) { Teleport(s).y = 2, s.EdSpecialObjects[4].Word(8) = 2; }},
      {"a button at a door of its target", [](EditorState& s) { Button(s, 7), Named(s, 20, vrl::SOBJ_DOOR, 7); }},
      {"a button with target 0 at a door named 0",
       [](EditorState& s) { Button(s, 0), Named(s, 1, vrl::SOBJ_DOOR, 0); }},
      {"a button waking a pain area", [](EditorState& s) { Button(s, 4), Named(s, 1, vrl::SOBJ_AREA_PAIN, 4); }},
      {"a teleport on a wall in an unused slot", [](EditorState& s) { Teleport(s).active = 0, s.Cell(5, 5) = 60; }},
      {"other objects on walls", [](EditorState& s) { Named(s, 1, vrl::SOBJ_DOOR, 0), s.Cell(10, 10) = 60; }},
  };
  for (const auto& c : cases) {
    EditorState s;
    c.make(s);
    // The empty vector is written with its type because bare braces can't be passed to the macro.
    EXPECT_EQ(vrl::editor::FindMapErrors(s), std::vector<std::string>{}) << c.name;
  }
}

TEST(EditorMapCheck, LinesComeInSlotOrderAndPositionsBeyondTheGridAreRead) {
  EditorState s;
  // The button's target word is never set and so is 0 here; with no door named 0 that gives the
  // second of the two lines.
  Put(s, 200, vrl::SOBJ_BUTTON, 1, 1);
  TSpecialObject& far = Put(s, 2, vrl::SOBJ_TELEPORT, 60000, 60000);
  // 65535 is the largest value a word holds. Both positions lie far beyond the map, and the check
  // must neither fail on them nor take what is out there for a wall, so this teleport gives no
  // line.
  far.Word(6) = far.Word(8) = 65535;
  s.Cell(1, 1) = 54;
  // The extra parentheses keep the macro from splitting the list at its comma.
  EXPECT_EQ(vrl::editor::FindMapErrors(s), (std::vector<std::string>{">>> BUTTON #200 not stand on empty position.",
                                                                     ">>> BUTTON #200 have not a target."}));
}

}  // namespace
