// The "OBJ" tab: creating, choosing, editing and deleting special objects
// ("New obj", "Select", Apply, "Delete", the property list and its box).
#pragma once
#include <functional>

#include "editor/editor_state.h"
#include "editor/window/editor_prompts.h"
#include "editor/window/property_panel.h"

namespace vrl::editor {

class ObjectsPanel : public PropertyPanel {
 public:
  ObjectsPanel(QWidget* parent, EditorState& state, EditorPrompts& prompts);

  void SpeedButton4Click();  // "New obj"
  void SpeedButton3Click();  // "Select"
  void SpeedButton1Click();  // Apply
  void SpeedButton2Click();  // "Delete"
  // Edits the value of a row (double click or Enter).
  void EditRow(int row);
  // Puts an object into editing and fills the list.
  void ShowObjectProperties(int slot);
  // Ends editing without a message (tab switch, a map opened).
  void Finish();
  // The list again from the state (after F5 moved the object).
  void Refresh();

  QLabel* NameLabel() const { return name_label_; }
  QLabel* PropertyLabel() const { return property_label_; }

  // Called before an object is put into editing (the window ends a
  // location edit and shows this tab).
  std::function<void()> OnStartEditing;

 private:
  EditorState& s_;
  EditorPrompts& prompts_;
  QLabel* name_label_;
  QLabel* property_label_;
};

}  // namespace vrl::editor
