#include "editor/window/row_pick_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vrl::editor {

namespace {

// A list that chooses the row under its focus whenever a key acts on it
// (Enter passes on to the dialog's default button afterwards). A list gives
// its first row the focus when it gets the keyboard, without choosing it,
// and Home or End in a list of one row leave the focus where it is: without
// this, Enter there would close the dialog with no row.
class KeyPickList : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    QTreeWidget::keyPressEvent(e);
    if (QTreeWidgetItem* item = currentItem(); item != nullptr && !item->isSelected()) item->setSelected(true);
  }
};

}  // namespace

RowPickDialog::RowPickDialog(QWidget* parent, const QString& title, const QStringList& columns,
                             const std::vector<Row>& rows)
    : QDialog(parent), list_(new KeyPickList(this)) {
  setWindowTitle(title);
  list_->setObjectName("picklist");
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels(columns);
  for (const Row& r : rows) {
    auto* item = new QTreeWidgetItem(list_, r.cells);
    item->setData(0, Qt::UserRole, r.id);
  }
  auto* select = new QPushButton("Select", this);
  select->setObjectName("pickselect");
  select->setDefault(true);  // Enter on the list selects
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("pickcancel");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(select);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(select, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  resize(360, 300);
}

int RowPickDialog::Pick(int none) {
  list_->setFocus();
  if (exec() != QDialog::Accepted) return none;
  const QTreeWidgetItem* item = list_->currentItem();
  return item != nullptr && item->isSelected() ? item->data(0, Qt::UserRole).toInt() : none;
}

}  // namespace vrl::editor
