// The special objects of the map being edited: their names, the property
// rows the object panel lists with each row's word, range and prompt,
// creating an object with its type's defaults, editing one property from
// typed text, and deleting. The panel and its dialogs call these; the
// state is the editor's.
#pragma once
#include <string>
#include <vector>

#include "editor/editor_state.h"

namespace vrl::editor {

constexpr int kObjectTypeCount = 10;  // types 1..10

// The type's name in the selection list and in the view's labels
// ("teleport", "button", ... "area_waterillusion"); empty for no type.
std::string ObjectClassName(int type);
// The type's entry in the "new special object" dialog.
std::string ObjectChoiceName(int type);
// The panel's heading of an object: "TELEPORT | #" and the slot.
std::string ObjectHeading(int type, int slot);

// Where a property's upper bound comes from.
enum class PropertyBound { kFixed, kMapWidth, kMapHeight };

struct ObjectProperty {
  const char* name;
  int offset;  // 2 pos_x, 4 pos_y, 6..20 the type words
  int lo, hi;  // hi when bound is kFixed
  PropertyBound bound;
  const char* prompt;       // fixed prompt; the position rows build theirs
  const char* explanation;  // shown before the box, or nullptr
};

// The rows of a type in the panel's order; none for an unknown type.
std::vector<ObjectProperty> ObjectProperties(int type);
int PropertyHigh(const EditorState& s, const ObjectProperty& p);
std::string PropertyPrompt(const EditorState& s, const ObjectProperty& p);
uint16_t PropertyValue(const TSpecialObject& o, const ObjectProperty& p);

// The object in `slot` when the slot is in range and in use, else null.
TSpecialObject* UsedObject(EditorState& s, int slot);
// The lowest used object standing exactly on a cell, or -1.
int ObjectOnCell(const EditorState& s, int x, int y);
int UsedObjectCount(const EditorState& s);

// Why "New obj" cannot create now ("finish editing current object" while
// one is edited; a full table), or empty. The file format carries 255
// objects, so the last of the 256 slots is never filled here.
std::string NewObjectRefusal(const EditorState& s);

struct CreatedObject {
  int slot = -1;  // -1 when nothing was created
  std::string message;
};
// Creates an object of `type` (1..10) in the first free slot, at 0, 0,
// with every word cleared and then the type's defaults set. Nothing is put
// into editing.
CreatedObject CreateObject(EditorState& s, int type);

// Sets row `row` of the edited object from typed text; an empty result
// when stored, else the message that refuses the text (the object is then
// unchanged).
std::string SetObjectProperty(EditorState& s, int row, const std::string& text);

// The question asked before deleting the edited object.
std::string DeleteObjectQuestion(int slot);
// Frees the edited object's slot and ends editing.
void DeleteEditedObject(EditorState& s);

}  // namespace vrl::editor
