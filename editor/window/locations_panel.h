// The "LOC" tab: creating, choosing, editing and deleting locations ("New
// loc", Apply, "Select", "Delete", the property list and its box).
#pragma once
#include <functional>

#include "editor/editor_state.h"
#include "editor/window/editor_prompts.h"
#include "editor/window/property_panel.h"

namespace vrl::editor {

class LocationsPanel : public PropertyPanel {
 public:
  LocationsPanel(QWidget* parent, EditorState& state, EditorPrompts& prompts);

  void SpeedButton16Click();  // "New loc"
  void SpeedButton13Click();  // Apply
  void SpeedButton14Click();  // "Select"
  void SpeedButton15Click();  // "Delete"
  void EditRow(int row);
  // Puts a location into editing (ShowLocationProperties).
  void ShowLocationProperties(int slot);
  // Ends editing (ResetLocationPanel).
  void ResetLocationPanel();
  void Refresh();

  // Called before a location is put into editing (the window ends an
  // object edit and shows this tab).
  std::function<void()> OnStartEditing;

 private:
  EditorState& s_;
  EditorPrompts& prompts_;
};

}  // namespace vrl::editor
