/*
 * Describes each object type as a table of rows, where a row ties a name to a word of the object,
 * a range and a prompt. Reading, prompting and storing go through these rows, so the object itself
 * needs no code per type. CreateObject fills a free slot from a second table of defaults, and
 * SetObjectProperty parses text against the chosen row's range. Editing and deleting act on the
 * slot in EdSelectedObject, where -1 means that nothing is edited. A slot counts as used only
 * while its active field is 1.
 */
#include "editor/special_objects.h"

#include <algorithm>
#include <cctype>

#include "editor/property_input.h"

namespace vrl::editor {

namespace {

// The types' names, as the type dialog and the "created" message give
// them; lists and labels shorten the trick arena's finish.
const char* const kLongNames[kObjectTypeCount] = {"teleport",
                                                  "button",
                                                  "door",
                                                  "trigger",
                                                  "area_push",
                                                  "area_pain",
                                                  "area_trickarena_end",
                                                  "area_teleport",
                                                  "doortrigger",
                                                  "area_waterillusion"};

// Goes with the rows whose lower bound is 10, those of buttons and doors; kWaitShort goes with the
// rows that start at 1.
constexpr char kWaitLong[] = "value(10-65535). 50 - means 1 second. 100=2sec. etc";
constexpr char kWaitShort[] = "value(1-65535). 50 - means 1 second. 100=2sec. etc";
// The game activates the objects named 0 for a target of 0, so 0 is a
// target like any other.
constexpr char kTarget[] = "value(0-255). target to activate, 0 activates targetname 0.";
constexpr char kFour[] = "value(0-3).";
constexpr char kLength[] = "value(1-255).";
constexpr char kDoorLength[] = "value(1-255). door lenght (bricks)";

// The zero upper bound is a placeholder: for a map bound PropertyHigh works out the limit from the
// map's size and PropertyPrompt writes the prompt.
const ObjectProperty kPosX{"pos_x", 2, 0, 0, PropertyBound::kMapWidth, "", nullptr};
const ObjectProperty kPosY{"pos_y", 4, 0, 0, PropertyBound::kMapHeight, "", nullptr};

// The offset is a parameter because the destination sits in different words: 6 and 8 for a
// teleport, 8 and 10 for an area_teleport.
ObjectProperty GotoX(int offset) { return {"goto_x", offset, 0, 0, PropertyBound::kMapWidth, "", nullptr}; }
ObjectProperty GotoY(int offset) { return {"goto_y", offset, 0, 0, PropertyBound::kMapHeight, "", nullptr}; }
ObjectProperty Fixed(const char* name, int offset, int lo, int hi, const char* prompt,
                     const char* explanation = nullptr) {
  return {name, offset, lo, hi, PropertyBound::kFixed, prompt, explanation};
}

// The rows after pos_x and pos_y.
std::vector<ObjectProperty> TypeRows(int type) {
  // The same row name can mean different words: the area types keep their lengths in 20 and 16,
  // the trigger types in 6 and 8. A word also changes meaning with the type; word 6 is a door's
  // length but the wait of an area_pain. Check the offset against the type before sharing a row.
  const ObjectProperty area_x = Fixed("lenght_x", 20, 1, 255, kLength);
  const ObjectProperty area_y = Fixed("lenght_y", 16, 1, 255, kLength);
  const ObjectProperty trigger_x = Fixed("lenght_x", 6, 1, 255, kLength);
  const ObjectProperty trigger_y = Fixed("lenght_y", 8, 1, 255, kLength);
  const ObjectProperty trigger_wait = Fixed("wait", 10, 1, 65535, kWaitShort);
  const ObjectProperty target = Fixed("target", 14, 0, 255, kTarget);
  switch (type) {
    case SOBJ_TELEPORT:
      return {GotoX(6), GotoY(8)};
    case SOBJ_BUTTON:
      return {Fixed("color", 16, 0, 5, "value(0-5). (0=grn;1=red;2=blu;3=aqua;4=fuch;5=olive)"),
              Fixed("wait", 10, 10, 65535, kWaitLong), target,
              Fixed("shootable", 20, 0, 1, "value(0-1). (0=no, 1=yes)")};
    case SOBJ_DOOR:
      return {Fixed("orientation", 16, 0, 3, kFour,
                    "value:\n0=closed, horizontal\n1=closed, vertical\n2=opened, horizontal\n3=opened, vertical"),
              Fixed("wait", 10, 10, 65535, kWaitLong), Fixed("fastclose", 20, 0, 1, "value(0-1). 0=no. 1=yes"),
              Fixed("targetname", 12, 0, 255, "value(0-255). targetname to be activated, target 0 activates 0."),
              Fixed("lenght", 6, 1, 255, kDoorLength)};
    case SOBJ_TRIGGER:
      return {trigger_x, trigger_y, trigger_wait, target};
    case SOBJ_AREA_PUSH:
      return {trigger_x,
              trigger_y,
              trigger_wait,
              target,
              Fixed("direction", 16, 0, 3, kFour, "value:\n0=push left\n1=push up\n2=push right\n3=push down"),
              Fixed("pushspeed", 20, 10, 70, "value(10-70). 10=very slow; 70=very fast.")};
    case SOBJ_AREA_PAIN:
      return {area_x,
              area_y,
              Fixed("dmginterval", 18, 1, 255, "value(1-255). 50 - means 1 second. 100=2sec. etc"),
              Fixed("wait", 6, 1, 65535, kWaitShort),
              Fixed("targetname", 12, 0, 255, "value(0-255). targetname to be actvtd, 0=no need to actvtd."),
              Fixed("dmg", 8, 1, 500, "value(1-500). Makes the specified damage.")};
    case SOBJ_AREA_TRICKARENA_END:
      return {area_x, area_y};
    case SOBJ_AREA_TELEPORT:
      return {area_x, area_y, GotoX(8), GotoY(10)};
    case SOBJ_DOORTRIGGER:
      return {Fixed("orientation", 16, 0, 3, kFour, "value:\n0=up\n1=left\n2=down\n3=right"), target,
              Fixed("lenght", 6, 1, 255, kDoorLength)};
    case SOBJ_AREA_WATERILLUSION:
      return {Fixed("lenght_x", 20, 1, 4, "value(1-4)."), Fixed("lenght_y", 16, 1, 4, "value(1-4).")};
    default:
      return {};
  }
}

// One word to set in a new object, addressed by the same offsets as the property rows.
struct WordDefault {
  int offset;
  uint16_t value;
};

// Lists only the words that must not start at 0; CreateObject has cleared the others. Most of
// these rows have a lower bound above 0, so a cleared word would lie outside the range the panel
// accepts. A button's wait of 100 is 2 seconds, at 50 to the second.
std::vector<WordDefault> Defaults(int type) {
  switch (type) {
    case SOBJ_BUTTON:
      return {{10, 100}};
    case SOBJ_DOOR:
      return {{10, 100}, {6, 1}};
    case SOBJ_TRIGGER:
      return {{6, 2}, {8, 2}, {10, 10}};
    case SOBJ_AREA_PUSH:
      return {{6, 2}, {8, 2}, {10, 10}, {20, 30}};
    case SOBJ_AREA_PAIN:
      return {{20, 2}, {16, 2}, {18, 10}, {8, 10}, {6, 50}};
    case SOBJ_AREA_TRICKARENA_END:
    case SOBJ_AREA_TELEPORT:
      return {{20, 2}, {16, 2}};
    case SOBJ_DOORTRIGGER:
      // Word 10 has no row for this type, so the panel neither shows nor changes it.
      return {{10, 5}, {6, 1}};
    case SOBJ_AREA_WATERILLUSION:
      return {{20, 1}, {16, 1}};
    default:
      return {};
  }
}

// Guards the kLongNames[type - 1] lookups, since type 0 would index before the table.
bool KnownType(int type) { return type >= 1 && type <= kObjectTypeCount; }

// With nothing edited the slot is -1, which UsedObject turns into null.
TSpecialObject* EditedObject(EditorState& s) { return UsedObject(s, s.EdSelectedObject); }

}  // namespace

std::string ObjectClassName(int type) {
  if (!KnownType(type)) return "";
  return type == SOBJ_AREA_TRICKARENA_END ? "area_ta_end" : kLongNames[type - 1];
}

std::string ObjectChoiceName(int type) {
  if (!KnownType(type)) return "";
  return std::string(kLongNames[type - 1]) + (type == SOBJ_DOORTRIGGER ? " (only shootable)" : "");
}

std::string ObjectHeading(int type, int slot) {
  std::string name = ObjectClassName(type);
  // The lambda takes unsigned char because toupper is undefined for negative char values.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  return name + " | #" + std::to_string(slot);
}

// The order matters beyond display: SetObjectProperty takes an index into this list, so row 0 is
// pos_x, row 1 is pos_y and the type's own rows start at 2.
std::vector<ObjectProperty> ObjectProperties(int type) {
  if (!KnownType(type)) return {};
  std::vector<ObjectProperty> rows{kPosX, kPosY};
  for (const ObjectProperty& p : TypeRows(type)) rows.push_back(p);
  return rows;
}

// Read from the state at each call, so the limit follows a resized map: a width of 20 allows
// positions 0 to 19.
int PropertyHigh(const EditorState& s, const ObjectProperty& p) {
  switch (p.bound) {
    case PropertyBound::kMapWidth:
      return s.EdMapWidth - 1;
    case PropertyBound::kMapHeight:
      return s.EdMapHeight - 1;
    case PropertyBound::kFixed:
      break;
  }
  return p.hi;
}

std::string PropertyPrompt(const EditorState& s, const ObjectProperty& p) {
  if (p.bound != PropertyBound::kFixed) return "value(0-" + std::to_string(PropertyHigh(s, p)) + ").";
  return p.prompt;
}

uint16_t PropertyValue(const TSpecialObject& o, const ObjectProperty& p) { return o.Word(p.offset); }

// The pointer leads into the state's own slot, so writing through it edits the map directly.
TSpecialObject* UsedObject(EditorState& s, int slot) {
  if (slot < 0 || slot >= kSpecialObjectSlots) return nullptr;
  TSpecialObject& o = s.EdSpecialObjects[static_cast<size_t>(slot)];
  return o.active == 1 ? &o : nullptr;
}

// Compares only the object's own position, so an area is found at its pos_x and pos_y and not on
// the other cells it covers.
int ObjectOnCell(const EditorState& s, int x, int y) {
  for (int slot = 0; slot < kSpecialObjectSlots; ++slot) {
    const TSpecialObject& o = s.EdSpecialObjects[static_cast<size_t>(slot)];
    if (o.active == 1 && o.x == x && o.y == y) return slot;
  }
  return -1;
}

int UsedObjectCount(const EditorState& s) {
  return static_cast<int>(std::count_if(s.EdSpecialObjects.begin(), s.EdSpecialObjects.end(),
                                        [](const TSpecialObject& o) { return o.active == 1; }));
}

// The editing check comes first, so that message wins when the table is full as well.
std::string NewObjectRefusal(const EditorState& s) {
  if (s.EdSelectedObject != -1) return "finish editing current object";
  if (UsedObjectCount(s) >= kMaxFileObjects)
    return "a map holds at most " + std::to_string(kMaxFileObjects) +
           " special objects; delete one before creating another";
  return {};
}

CreatedObject CreateObject(EditorState& s, int type) {
  CreatedObject out;
  if (!KnownType(type) || !NewObjectRefusal(s).empty()) return out;
  // The count behind the refusal covers all slots, so fewer than kMaxFileObjects in use means that
  // at least one slot below that limit is free.
  for (int slot = 0; slot < kMaxFileObjects; ++slot) {
    TSpecialObject& o = s.EdSpecialObjects[static_cast<size_t>(slot)];
    if (o.active == 1) continue;
    // A freed slot still holds its former words, because deleting clears only the active field;
    // without this reset they would show up in the new object.
    o = TSpecialObject{};
    o.active = 1;
    o.objtype = static_cast<uint8_t>(type);
    for (const WordDefault& d : Defaults(type)) o.Word(d.offset) = d.value;
    // Affects only the wording of the message; both forms mean position 0, 0.
    const bool colon = type == SOBJ_TELEPORT || type == SOBJ_BUTTON;
    out.slot = slot;
    out.message = std::string(kLongNames[type - 1]) + (colon ? " created at 0:0. with #" : " created at x0y0. with #") +
                  std::to_string(slot);
    return out;
  }
  return out;
}

// The rows are looked up by the object's own type, so the same row number can reach different
// words in different objects.
std::string SetObjectProperty(EditorState& s, int row, const std::string& text) {
  TSpecialObject* o = EditedObject(s);
  if (o == nullptr) return "no special object selected.";
  const std::vector<ObjectProperty> rows = ObjectProperties(o->objtype);
  if (row < 0 || row >= static_cast<int>(rows.size())) return {};
  const ObjectProperty& p = rows[static_cast<size_t>(row)];
  // For a pushspeed row of 10 to 70, "80" comes back as out of range and the word keeps its value.
  const TypedValue v = ReadTypedValue(text, p.lo, PropertyHigh(s, p));
  if (!v.ok) return v.message;
  // No row allows a value below 0 or above 65535, so the cast to a 16-bit word loses nothing.
  o->Word(p.offset) = static_cast<uint16_t>(v.value);
  return {};
}

std::string DeleteObjectQuestion(int slot) { return "delete object #" + std::to_string(slot) + " ?"; }

// Only the active field is cleared, and the slot becomes available to CreateObject. Editing ends
// even if the slot was not in use; otherwise NewObjectRefusal would go on refusing new objects.
void DeleteEditedObject(EditorState& s) {
  if (TSpecialObject* o = EditedObject(s)) o->active = 0;
  s.EdSelectedObject = -1;
}

}  // namespace vrl::editor
