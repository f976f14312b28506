/*
 * Lets the user create, pick, edit and delete map locations, with EdSelectedLocation in the shared
 * state naming the one being edited and 0 meaning none. New and Select lead to
 * ShowLocationProperties, which fills the list; a row edit is stored at once, so Apply merely ends
 * the editing.
 */
#include "editor/window/locations_panel.h"

#include "editor/locations.h"
#include "editor/property_input.h"

namespace vrl::editor {

// The state and prompts are held by reference and must outlive the panel.
LocationsPanel::LocationsPanel(QWidget* parent, EditorState& state, EditorPrompts& prompts)
    : PropertyPanel(parent, "LOCATIONS"), s_(state), prompts_(prompts) {
  AddList("ListView2");
  AddButton("New loc", "newloc", false, [this] { SpeedButton16Click(); });
  AddButton("Apply", "applyloc", true, [this] { SpeedButton13Click(); });
  AddButton("Select", "selloc", false, [this] { SpeedButton14Click(); });
  AddButton("Delete", "delloc", true, [this] { SpeedButton15Click(); });
  OnEditRow = [this](int row) { EditRow(row); };
  SetEditing(false);
}

void LocationsPanel::SpeedButton16Click() {
  const int slot = CreateLocation(s_);
  // Slot 0 means that nothing was created, and a running edit goes on.
  if (slot != 0) ShowLocationProperties(slot);
}

void LocationsPanel::SpeedButton13Click() { ResetLocationPanel(); }

void LocationsPanel::SpeedButton14Click() {
  const int slot = prompts_.select_location(s_);
  // Without a used slot from the picker, the current edit ends too.
  if (UsedLocation(s_, slot) != nullptr) ShowLocationProperties(slot);
  else ResetLocationPanel();
}

void LocationsPanel::SpeedButton15Click() {
  const int slot = s_.EdSelectedLocation;
  if (slot == 0) return;
  if (!prompts_.question(QString::fromStdString(DeleteLocationQuestion(s_, slot)))) return;
  // Takes its slot from the state, so it must run before the reset sets EdSelectedLocation to 0.
  DeleteEditedLocation(s_);
  ResetLocationPanel();
}

void LocationsPanel::ShowLocationProperties(int slot) {
  // Runs before the slot is stored, so a handler that resets the selection cannot undo it.
  if (OnStartEditing) OnStartEditing();
  s_.EdSelectedLocation = slot;
  Refresh();
  SetEditing(true);
}

void LocationsPanel::ResetLocationPanel() {
  ClearRows();
  SetEditing(false);
  s_.EdSelectedLocation = 0;
}

// Rereads the selected slot, which must be set first; an invalid one leaves the rows as they are.
void LocationsPanel::Refresh() {
  const int slot = s_.EdSelectedLocation;
  if (slot < 1 || slot > kMaxMapLocations) return;
  const TMapLocation& l = s_.EdLocations[static_cast<size_t>(slot)];
  std::vector<std::pair<std::string, std::string>> rows;
  for (int row = 0; row < kLocationRows; ++row) rows.emplace_back(LocationRowName(row), LocationRowValue(l, row));
  ShowRows(rows);
}

void LocationsPanel::EditRow(int row) {
  const int slot = s_.EdSelectedLocation;
  if (slot < 1 || slot > kMaxMapLocations || row < 0 || row >= kLocationRows) return;
  const TMapLocation& l = s_.EdLocations[static_cast<size_t>(slot)];
  const std::optional<QString> text = prompts_.input(QString::fromStdString(PropertyBoxTitle(LocationRowName(row))),
                                                     QString::fromStdString(LocationRowPrompt(s_, row)),
                                                     QString::fromStdString(LocationRowStart(l, row)));
  if (!text) return;
  const std::string refusal = SetLocationRow(s_, row, text->toStdString());
  // A refusal is shown to the user and the row keeps its old text.
  if (!refusal.empty()) {
    prompts_.message(QString::fromStdString(refusal));
    return;
  }
  // The name is read back through the reference, showing it as stored; other rows show the typed
  // text.
  SetRowValue(row, row == 2 ? QString::fromStdString(l.name.Str()) : *text);
}

}  // namespace vrl::editor
