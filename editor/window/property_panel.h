// The frame of the object and location tabs: a title, the list of
// property rows (columns "property" and "value") and the tab's buttons,
// some enabled while nothing is edited and the others while something is.
// A double click or Enter on a row asks to edit it.
#pragma once
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vrl::editor {

class PropertyPanel : public QWidget {
 public:
  PropertyPanel(QWidget* parent, const QString& title);
  // A label under the title (the object tab's name and property labels).
  QLabel* AddLabel(const QString& text, const QString& name);
  // Adds the list, then the buttons below it.
  void AddList(const QString& name);
  QPushButton* AddButton(const QString& text, const QString& name, bool while_editing, std::function<void()> click);

  // Buttons and list for the idle or the editing state.
  void SetEditing(bool editing);
  void ShowRows(const std::vector<std::pair<std::string, std::string>>& rows);
  void SetRowValue(int row, const QString& text);
  // The list emptied (and nothing chosen).
  void ClearRows();

  QTreeWidget* List() const { return list_; }
  QPushButton* Button(const QString& name) const;

  // Called with the row to edit (double click, Enter) and with a row that
  // was clicked.
  std::function<void(int)> OnEditRow;
  std::function<void(int)> OnRowChosen;

 private:
  struct PanelButton {
    QPushButton* button;
    bool while_editing;
  };
  QWidget* buttons_area_ = nullptr;
  QTreeWidget* list_ = nullptr;
  std::vector<PanelButton> buttons_;
};

}  // namespace vrl::editor
