/*
 * Ties the tab's buttons and property rows to the special object functions, with EdSelectedObject
 * in the shared state naming the slot being edited, or -1 for none. A chosen object goes through
 * ShowObjectProperties, which stores its slot, fills the rows and turns editing on. EditRow hands
 * each typed value straight to SetObjectProperty, so Apply has nothing left to write and only ends
 * editing. Both Apply and Delete end in Finish, which returns the panel to idle.
 */
#include "editor/window/objects_panel.h"

#include "editor/property_input.h"
#include "editor/special_objects.h"

namespace vrl::editor {

namespace {

constexpr char kNotSelected[] = "not selected";
constexpr char kNoObject[] = "no special object selected.";

}  // namespace

// The list has to be added before the buttons, which go into an area AddList makes, and SetEditing
// comes last because it only reaches buttons already added.
ObjectsPanel::ObjectsPanel(QWidget* parent, EditorState& state, EditorPrompts& prompts)
    : PropertyPanel(parent, "SPECIAL OBJECTS"), s_(state), prompts_(prompts) {
  name_label_ = AddLabel(kNotSelected, "objname");
  property_label_ = AddLabel("", "objproperty");
  AddList("ListView1");
  AddButton("New obj", "newobj", false, [this] { SpeedButton4Click(); });
  AddButton("Delete", "delobj", true, [this] { SpeedButton2Click(); });
  AddButton("Select", "selobj", false, [this] { SpeedButton3Click(); });
  AddButton("Apply", "applyobj", true, [this] { SpeedButton1Click(); });
  OnEditRow = [this](int row) { EditRow(row); };
  OnRowChosen = [this](int row) {
    if (QTreeWidgetItem* item = List()->topLevelItem(row)) property_label_->setText(item->text(0));
  };
  SetEditing(false);
}

// A refusal is reported before the type is asked for. The new object is not put into editing here.
void ObjectsPanel::SpeedButton4Click() {
  if (const std::string refusal = NewObjectRefusal(s_); !refusal.empty()) {
    prompts_.message(QString::fromStdString(refusal));
    return;
  }
  const int type = prompts_.new_object_type();
  if (type == 0) return;
  const CreatedObject created = CreateObject(s_, type);
  if (created.slot >= 0) prompts_.message(QString::fromStdString(created.message));
}

// The selection is cleared before the prompt opens, so a pick that yields no used object leaves
// nothing selected.
void ObjectsPanel::SpeedButton3Click() {
  s_.EdShowSpecialObjects = 1;
  s_.EdSelectedObject = -1;
  const int slot = prompts_.select_object(s_);
  if (UsedObject(s_, slot) != nullptr) ShowObjectProperties(slot);
}

void ObjectsPanel::SpeedButton1Click() {
  if (s_.EdSelectedObject == -1) {
    prompts_.message(kNoObject);
    return;
  }
  Finish();
}

void ObjectsPanel::SpeedButton2Click() {
  const int slot = s_.EdSelectedObject;
  if (slot == -1) {
    prompts_.message(kNoObject);
    return;
  }
  if (!prompts_.question(QString::fromStdString(DeleteObjectQuestion(slot)))) return;
  // DeleteEditedObject is given no slot, only the state, so it has to run before Finish sets
  // EdSelectedObject back to -1.
  DeleteEditedObject(s_);
  Finish();
}

void ObjectsPanel::Finish() {
  s_.EdSelectedObject = -1;
  ClearRows();
  name_label_->setText(kNotSelected);
  property_label_->clear();
  SetEditing(false);
}

void ObjectsPanel::ShowObjectProperties(int slot) {
  // Runs before the slot is stored: a Finish reached from this callback would otherwise wipe the
  // new selection.
  if (OnStartEditing) OnStartEditing();
  s_.EdSelectedObject = slot;
  Refresh();
  SetEditing(true);
}

// With no valid slot the old rows stay as they are; emptying them is the work of Finish.
void ObjectsPanel::Refresh() {
  const int slot = s_.EdSelectedObject;
  if (slot < 0 || slot >= kSpecialObjectSlots) return;
  const TSpecialObject& o = s_.EdSpecialObjects[static_cast<size_t>(slot)];
  name_label_->setText(QString::fromStdString(ObjectHeading(o.objtype, slot)));
  std::vector<std::pair<std::string, std::string>> rows;
  for (const ObjectProperty& p : ObjectProperties(o.objtype))
    rows.emplace_back(p.name, std::to_string(PropertyValue(o, p)));
  ShowRows(rows);
}

// The row number is an index into ObjectProperties for the object's type, the same list in the
// same order that Refresh shows, so the two must stay in step.
void ObjectsPanel::EditRow(int row) {
  const int slot = s_.EdSelectedObject;
  if (slot < 0 || slot >= kSpecialObjectSlots || row < 0) return;
  const std::vector<ObjectProperty> rows = ObjectProperties(s_.EdSpecialObjects[static_cast<size_t>(slot)].objtype);
  if (row >= static_cast<int>(rows.size())) return;
  const ObjectProperty& p = rows[static_cast<size_t>(row)];
  if (p.explanation != nullptr) prompts_.message(p.explanation);
  const std::optional<QString> text = prompts_.input(QString::fromStdString(PropertyBoxTitle(p.name)),
                                                     QString::fromStdString(PropertyPrompt(s_, p)), QString());
  if (!text) return;
  const std::string refusal = SetObjectProperty(s_, row, text->toStdString());
  if (!refusal.empty()) {
    prompts_.message(QString::fromStdString(refusal));
    return;
  }
  // Shows the text as typed; the next Refresh replaces it with the stored number.
  SetRowValue(row, *text);
}

}  // namespace vrl::editor
