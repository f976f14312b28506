// A dialog that lists rows and lets the mapper pick one: "select special
// objects" (TForm4) and "Location select" (Tloc_sel). "Select" or a double
// click closes with the clicked row, Enter with the row under the list's
// focus, "Cancel" with none.
#pragma once
#include <QDialog>
#include <QStringList>
#include <QTreeWidget>
#include <vector>

namespace vrl::editor {

class RowPickDialog : public QDialog {
 public:
  struct Row {
    int id;
    QStringList cells;
  };
  RowPickDialog(QWidget* parent, const QString& title, const QStringList& columns, const std::vector<Row>& rows);
  // The id of the row chosen, or `none`.
  int Pick(int none);
  QTreeWidget* List() const { return list_; }

 private:
  QTreeWidget* list_;
};

}  // namespace vrl::editor
