// The special objects of the editor: every type created with its defaults
// and listed with its rows in order, each row's range and prompt, typed
// values stored or refused, deleting, and the refusals of "New obj".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "editor/special_objects.h"

namespace {

using vrl::editor::EditorState;

// Row names and the values a new object shows, by type.
struct TypeCase {
  int type;
  const char* created;
  const char* heading;
  // Runs parallel to values: entry i of one belongs to entry i of the other, in the order the
  // editor lists the rows.
  std::vector<std::string> rows;
  std::vector<int> values;
};

const std::vector<TypeCase>& TypeCases() {
  // Static, so the table is built once and the returned reference stays valid after the call.
  static const std::vector<TypeCase> cases = {
      {vrl::SOBJ_TELEPORT,
       "teleport created at 0:0. with #0",
       "TELEPORT | #0",
       {"pos_x", "pos_y", "goto_x", "goto_y"},
       {0, 0, 0, 0}},
      {vrl::SOBJ_BUTTON,
       "button created at 0:0. with #0",
       "BUTTON | #0",
       {"pos_x", "pos_y", "color", "wait", "target", "shootable"},
       {0, 0, 0, 100, 0, 0}},
      {vrl::SOBJ_DOOR,
       "door created at x0y0. with #0",
       "DOOR | #0",
       {"pos_x", "pos_y", "orientation", "wait", "fastclose", "targetname", "lenght"},
       {0, 0, 0, 100, 0, 0, 1}},
      {vrl::SOBJ_TRIGGER,
       "trigger created at x0y0. with #0",
       "TRIGGER | #0",
       {"pos_x", "pos_y", "lenght_x", "lenght_y", "wait", "target"},
       {0, 0, 2, 2, 10, 0}},
      {vrl::SOBJ_AREA_PUSH,
       "area_push created at x0y0. with #0",
       "AREA_PUSH | #0",
       {"pos_x", "pos_y", "lenght_x", "lenght_y", "wait", "target", "direction", "pushspeed"},
       {0, 0, 2, 2, 10, 0, 0, 30}},
      {vrl::SOBJ_AREA_PAIN,
       "area_pain created at x0y0. with #0",
       "AREA_PAIN | #0",
       {"pos_x", "pos_y", "lenght_x", "lenght_y", "dmginterval", "wait", "targetname", "dmg"},
       {0, 0, 2, 2, 10, 50, 0, 10}},
      {vrl::SOBJ_AREA_TRICKARENA_END,
       "area_trickarena_end created at x0y0. with #0",
       "AREA_TA_END | #0",
       {"pos_x", "pos_y", "lenght_x", "lenght_y"},
       {0, 0, 2, 2}},
      {vrl::SOBJ_AREA_TELEPORT,
       "area_teleport created at x0y0. with #0",
       "AREA_TELEPORT | #0",
       {"pos_x", "pos_y", "lenght_x", "lenght_y", "goto_x", "goto_y"},
       {0, 0, 2, 2, 0, 0}},
      {vrl::SOBJ_DOORTRIGGER,
       "doortrigger created at x0y0. with #0",
       "DOORTRIGGER | #0",
       {"pos_x", "pos_y", "orientation", "target", "lenght"},
       {0, 0, 0, 0, 1}},
      {vrl::SOBJ_AREA_WATERILLUSION,
       "area_waterillusion created at x0y0. with #0",
       "AREA_WATERILLUSION | #0",
       {"pos_x", "pos_y", "lenght_x", "lenght_y"},
       {0, 0, 1, 1}},
  };
  return cases;
}

TEST(EditorSpecialObjects, EveryTypeIsCreatedWithItsDefaultsAndListedInOrder) {
  for (const TypeCase& c : TypeCases()) {
    // Each type gets a state of its own, so its object lands in slot 0 and the #0 in the expected
    // texts holds.
    EditorState s;
    const auto created = vrl::editor::CreateObject(s, c.type);
    ASSERT_EQ(created.slot, 0) << c.type;
    EXPECT_EQ(created.message, c.created);
    EXPECT_EQ(s.EdSelectedObject, -1) << "a new object is not put into editing";
    const vrl::TSpecialObject& o = s.EdSpecialObjects[0];
    EXPECT_EQ(o.active, 1);
    EXPECT_EQ(o.objtype, c.type);
    EXPECT_EQ(vrl::editor::ObjectHeading(o.objtype, 0), c.heading);
    const auto rows = vrl::editor::ObjectProperties(c.type);
    // Asserted, because the loop below indexes the expected rows and values by the same i.
    ASSERT_EQ(rows.size(), c.rows.size()) << c.type;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].name, c.rows[i]) << c.type;
      EXPECT_EQ(vrl::editor::PropertyValue(o, rows[i]), c.values[i]) << c.type << " " << c.rows[i];
    }
  }
  // The word a doortrigger sets without showing it.
  EditorState s;
  // This wait has no row in the list, so the table above can't check it.
  vrl::editor::CreateObject(s, vrl::SOBJ_DOORTRIGGER);
  EXPECT_EQ(s.EdSpecialObjects[0].wait, 5);
}

// A slot freed by an earlier object keeps its words; the new object starts
// from cleared words, so nothing stale is saved with it.
TEST(EditorSpecialObjects, ANewObjectStartsWithClearedWords) {
  for (const TypeCase& c : TypeCases()) {
    EditorState s;
    // Only the words are dirtied. The slot's active flag stays 0, so CreateObject() still takes it
    // as free.
    vrl::TSpecialObject& slot = s.EdSpecialObjects[0];
    // Eight 16-bit words, at offsets 6, 8 and so on up to 20. None of the defaults is 777, so a
    // word that isn't cleared shows.
    for (int offset = 6; offset <= 20; offset += 2) slot.Word(offset) = 777;
    slot.x = slot.y = 9;
    slot.reserved1 = slot.reserved23 = 1;
    vrl::editor::CreateObject(s, c.type);
    // The expected object starts from a default one, so a word the type doesn't list must be 0 and
    // not 777.
    vrl::TSpecialObject expected;
    expected.active = 1;
    expected.objtype = static_cast<uint8_t>(c.type);
    const auto rows = vrl::editor::ObjectProperties(c.type);
    // Rows 0 and 1 are pos_x and pos_y, which stay 0 in the expected object; the remaining rows
    // are written by their word offsets.
    for (size_t i = 2; i < rows.size(); ++i) expected.Word(rows[i].offset) = static_cast<uint16_t>(c.values[i]);
    if (c.type == vrl::SOBJ_DOORTRIGGER) expected.wait = 5;
    // Compares the whole object, reserved bytes included, and not just the listed rows.
    EXPECT_EQ(slot, expected) << c.type;
  }
}

TEST(EditorSpecialObjects, NewObjRefusesWhileEditingAndBeyondWhatAFileCarries) {
  EditorState s;
  vrl::editor::CreateObject(s, vrl::SOBJ_DOOR);
  s.EdSelectedObject = 0;
  EXPECT_EQ(vrl::editor::NewObjectRefusal(s), "finish editing current object");
  // CreateObject() refuses by itself as well, so a caller that skips NewObjectRefusal() still
  // can't add an object while another is being edited.
  EXPECT_EQ(vrl::editor::CreateObject(s, vrl::SOBJ_DOOR).slot, -1);
  EXPECT_EQ(vrl::editor::UsedObjectCount(s), 1);

  s.EdSelectedObject = -1;
  // Slot 0 holds the door, so the buttons go to slots 1 to 254, each into the lowest free one, and
  // 255 objects are in use.
  for (int i = 1; i < vrl::kMaxFileObjects; ++i) ASSERT_EQ(vrl::editor::CreateObject(s, vrl::SOBJ_BUTTON).slot, i);
  EXPECT_EQ(vrl::editor::UsedObjectCount(s), 255);
  EXPECT_NE(vrl::editor::NewObjectRefusal(s).find("at most 255"), std::string::npos);
  const auto refused = vrl::editor::CreateObject(s, vrl::SOBJ_BUTTON);
  EXPECT_EQ(refused.slot, -1);
  // The refusal carries no text of its own; the reason for the user comes from NewObjectRefusal().
  EXPECT_TRUE(refused.message.empty());
  // The state does have a slot 255, but filling it would make 256 objects, more than a file can
  // carry.
  EXPECT_EQ(s.EdSpecialObjects[255].active, 0);
  EXPECT_EQ(vrl::editor::UsedObjectCount(s), 255);
}

TEST(EditorSpecialObjects, DeletingTheEditedObjectFreesItsSlotForTheNext) {
  EditorState s;
  for (int i = 0; i < 3; ++i) vrl::editor::CreateObject(s, vrl::SOBJ_TRIGGER);
  // The middle one of three is deleted, which shows that the objects after it keep their slots and
  // numbers.
  s.EdSelectedObject = 1;
  EXPECT_EQ(vrl::editor::DeleteObjectQuestion(1), "delete object #1 ?");
  vrl::editor::DeleteEditedObject(s);
  EXPECT_EQ(s.EdSpecialObjects[1].active, 0);
  EXPECT_EQ(s.EdSpecialObjects[2].active, 1);
  EXPECT_EQ(s.EdSelectedObject, -1);
  // The freed slot 1 is chosen ahead of the unused slot 3, because the lowest free slot wins.
  EXPECT_EQ(vrl::editor::CreateObject(s, vrl::SOBJ_DOOR).slot, 1);
  EXPECT_EQ(s.EdSpecialObjects[1].objtype, vrl::SOBJ_DOOR);
}

// Typed values: stored into the row's word, or refused with the message,
// the object unchanged.
TEST(EditorSpecialObjects, TypedValuesAreStoredOrRefusedByTheRowsRange) {
  const struct {
    int type;
    const char* row;
    // Blanks around a number are accepted, while a fraction or an empty text is invalid. A refusal
    // quotes the text as typed. A number too big for 32 bits, such as 99999999999, has to be
    // reported as out of range and not wrap around into it.
    const char* text;
    const char* refusal;  // nullptr: stored
    // Looked at only when refusal is nullptr; the refused rows leave it at 0.
    int stored;
  } cases[] = {
      {vrl::SOBJ_TRIGGER, "lenght_y", "0", "out of range \"0\"", 0},
      {vrl::SOBJ_TRIGGER, "lenght_y", "256", "out of range \"256\"", 0},
      {vrl::SOBJ_TRIGGER, "lenght_y", "255", nullptr, 255},
      {vrl::SOBJ_DOOR, "wait", "abc", "invalid value \"abc\"", 0},
      {vrl::SOBJ_DOOR, "wait", "1.5", "invalid value \"1.5\"", 0},
      {vrl::SOBJ_DOOR, "wait", "", "invalid value \"\"", 0},
      {vrl::SOBJ_DOOR, "wait", "65535", nullptr, 65535},
      {vrl::SOBJ_DOOR, "wait", "65536", "out of range \"65536\"", 0},
      {vrl::SOBJ_BUTTON, "wait", "9", "out of range \"9\"", 0},
      {vrl::SOBJ_BUTTON, "wait", "10", nullptr, 10},
      {vrl::SOBJ_TRIGGER, "wait", "1", nullptr, 1},
      {vrl::SOBJ_BUTTON, "color", "5", nullptr, 5},
      {vrl::SOBJ_BUTTON, "color", "6", "out of range \"6\"", 0},
      {vrl::SOBJ_BUTTON, "shootable", "2", "out of range \"2\"", 0},
      {vrl::SOBJ_BUTTON, "target", " 12 ", nullptr, 12},
      {vrl::SOBJ_BUTTON, "target", "-1", "out of range \"-1\"", 0},
      {vrl::SOBJ_DOOR, "targetname", "0", nullptr, 0},
      {vrl::SOBJ_DOOR, "orientation", "4", "out of range \"4\"", 0},
      {vrl::SOBJ_AREA_PUSH, "pushspeed", "9", "out of range \"9\"", 0},
      {vrl::SOBJ_AREA_PUSH, "pushspeed", "70", nullptr, 70},
      {vrl::SOBJ_AREA_PUSH, "direction", "3", nullptr, 3},
      {vrl::SOBJ_AREA_PAIN, "dmg", "500", nullptr, 500},
      {vrl::SOBJ_AREA_PAIN, "dmg", "501", "out of range \"501\"", 0},
      {vrl::SOBJ_AREA_PAIN, "dmginterval", "255", nullptr, 255},
      {vrl::SOBJ_AREA_WATERILLUSION, "lenght_x", "4", nullptr, 4},
      {vrl::SOBJ_AREA_WATERILLUSION, "lenght_x", "5", "out of range \"5\"", 0},
      {vrl::SOBJ_DOORTRIGGER, "lenght", "0", "out of range \"0\"", 0},
      // Positions and destinations end at the map's last column and row
      // (the map is 40 x 50 here).
      {vrl::SOBJ_TELEPORT, "pos_x", "39", nullptr, 39},
      {vrl::SOBJ_TELEPORT, "pos_x", "40", "out of range \"40\"", 0},
      {vrl::SOBJ_TELEPORT, "goto_y", "49", nullptr, 49},
      {vrl::SOBJ_AREA_TELEPORT, "goto_x", "40", "out of range \"40\"", 0},
      {vrl::SOBJ_AREA_TELEPORT, "pos_y", "50", "out of range \"50\"", 0},
      {vrl::SOBJ_AREA_TELEPORT, "pos_y", "99999999999", "out of range \"99999999999\"", 0},
  };
  for (const auto& c : cases) {
    EditorState s;
    // The size sets the range of the position and destination rows: 40 columns allow 0 to 39 and
    // 50 rows allow 0 to 49.
    s.EdMapWidth = 40;
    s.EdMapHeight = 50;
    vrl::editor::CreateObject(s, c.type);
    // SetObjectProperty() is given a row but no slot and works on the object being edited, so one
    // has to be selected first.
    s.EdSelectedObject = 0;
    const vrl::TSpecialObject before = s.EdSpecialObjects[0];
    const auto rows = vrl::editor::ObjectProperties(c.type);
    // Rows are looked up by name, so the table doesn't depend on their order. The ASSERT after the
    // loop stops at a name the type doesn't have, before -1 is used as an index.
    int row = -1;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].name == std::string(c.row)) row = static_cast<int>(i);
    ASSERT_GE(row, 0) << c.type << " " << c.row;
    const std::string result = vrl::editor::SetObjectProperty(s, row, c.text);
    const std::string what = std::to_string(c.type) + " " + c.row + " \"" + c.text + "\"";
    if (c.refusal != nullptr) {
      EXPECT_EQ(result, c.refusal) << what;
      // The whole object is compared, so a refused value may not leak into another word either.
      EXPECT_EQ(s.EdSpecialObjects[0], before) << what;
    } else {
      EXPECT_EQ(result, "") << what;
      EXPECT_EQ(vrl::editor::PropertyValue(s.EdSpecialObjects[0], rows[static_cast<size_t>(row)]), c.stored) << what;
    }
  }
}

TEST(EditorSpecialObjects, EachRowHasItsPromptAndExplanation) {
  EditorState s;
  // Prompts of positions and destinations show the map's limits, so the size here explains the
  // 0-39 and 0-49 in the table.
  s.EdMapWidth = 40;
  s.EdMapHeight = 50;
  const struct {
    int type;
    const char* row;
    const char* prompt;
    // nullptr means that the row must have no explanation.
    const char* explanation;
  } cases[] = {
      {vrl::SOBJ_TELEPORT, "pos_x", "value(0-39).", nullptr},
      {vrl::SOBJ_TELEPORT, "goto_y", "value(0-49).", nullptr},
      {vrl::SOBJ_BUTTON, "color", "value(0-5). (0=grn;1=red;2=blu;3=aqua;4=fuch;5=olive)", nullptr},
      {vrl::SOBJ_BUTTON, "shootable", "value(0-1). (0=no, 1=yes)", nullptr},
      {vrl::SOBJ_BUTTON, "wait", "value(10-65535). 50 - means 1 second. 100=2sec. etc", nullptr},
      {vrl::SOBJ_AREA_PAIN, "wait", "value(1-65535). 50 - means 1 second. 100=2sec. etc", nullptr},
      {vrl::SOBJ_DOOR, "orientation", "value(0-3).",
       "value:\n0=closed, horizontal\n1=closed, vertical\n2=opened, horizontal\n3=opened, vertical"},
      {vrl::SOBJ_AREA_PUSH, "direction", "value(0-3).", "value:\n0=push left\n1=push up\n2=push right\n3=push down"},
      {vrl::SOBJ_DOORTRIGGER, "orientation", "value(0-3).", "value:\n0=up\n1=left\n2=down\n3=right"},
      {vrl::SOBJ_DOOR, "lenght", "value(1-255). door lenght (bricks)", nullptr},
      {vrl::SOBJ_DOOR, "fastclose", "value(0-1). 0=no. 1=yes", nullptr},
      {vrl::SOBJ_AREA_PAIN, "targetname", "value(0-255). targetname to be actvtd, 0=no need to actvtd.", nullptr},
      {vrl::SOBJ_AREA_TELEPORT, "lenght_x", "value(1-255).", nullptr},
      {vrl::SOBJ_AREA_WATERILLUSION, "lenght_y", "value(1-4).", nullptr},
      {vrl::SOBJ_AREA_PUSH, "pushspeed", "value(10-70). 10=very slow; 70=very fast.", nullptr},
      {vrl::SOBJ_AREA_PAIN, "dmginterval", "value(1-255). 50 - means 1 second. 100=2sec. etc", nullptr},
      {vrl::SOBJ_AREA_PAIN, "dmg", "value(1-500). Makes the specified damage.", nullptr},
  };
  for (const auto& c : cases) {
    // Without this flag a misspelled row name would match nothing in the loop and the case would
    // pass unchecked.
    bool found = false;
    for (const auto& p : vrl::editor::ObjectProperties(c.type)) {
      if (p.name != std::string(c.row)) continue;
      found = true;
      EXPECT_EQ(vrl::editor::PropertyPrompt(s, p), c.prompt) << c.type << " " << c.row;
      // A null explanation is turned into "-" on both sides, since building a std::string from a
      // null pointer is undefined. If just one side is null, the texts differ and the check fails.
      EXPECT_EQ(p.explanation == nullptr ? std::string("-") : p.explanation,
                c.explanation == nullptr ? std::string("-") : c.explanation)
          << c.type << " " << c.row;
    }
    EXPECT_TRUE(found) << c.type << " " << c.row;
  }
}

// The game activates the objects named 0 for a target of 0: no prompt
// calls 0 "no target".
TEST(EditorSpecialObjects, TargetZeroIsPromptedAsTheGamePlaysIt) {
  EditorState s;
  // Object types are numbered from 1, so the loop includes kObjectTypeCount itself.
  for (int type = 1; type <= vrl::editor::kObjectTypeCount; ++type)
    for (const auto& p : vrl::editor::ObjectProperties(type)) {
      const std::string prompt = vrl::editor::PropertyPrompt(s, p);
      // Of the targetname rows only the door's is meant. AREA_PAIN has one too, but its prompt
      // says that 0 needs no activating.
      if (std::string(p.name) == "target" || (type == vrl::SOBJ_DOOR && std::string(p.name) == "targetname")) {
        EXPECT_EQ(prompt.find("no target"), std::string::npos) << type << " " << p.name << ": " << prompt;
        // The check above would also pass for an empty prompt; this one asks that the prompt says
        // what the value does.
        EXPECT_NE(prompt.find("activates"), std::string::npos) << type << " " << p.name << ": " << prompt;
      }
    }
}

}  // namespace
