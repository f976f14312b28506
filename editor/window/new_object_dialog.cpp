/*
 * A modal choice of one object type by radio button or digit key. Ask returns the type, counted
 * from 1, or 0 when cancelled; the buttons outlive the call, so the last choice is offered again.
 */
#include "editor/window/new_object_dialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vrl::editor {

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
  setWindowTitle("new special object");
  auto* layout = new QVBoxLayout(this);
  for (int type = 1; type <= kObjectTypeCount; ++type) {
    auto* choice = new QRadioButton(QString::fromStdString(ObjectChoiceName(type)), this);
    choice->setObjectName(QString("newtype%1").arg(type));
    // Types count from 1 and the array from 0: type 1 is choices_[0].
    choices_[static_cast<size_t>(type - 1)] = choice;
    layout->addWidget(choice);
  }
  choices_[0]->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TForm3::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    // 1..9 are the first nine types, 0 the tenth.
    const int type = key == Qt::Key_0 ? kObjectTypeCount : key - Qt::Key_0;
    // A digit only selects; the dialog stays open until it is confirmed.
    Choice(type)->setFocus();
    Choice(type)->setChecked(true);
    return;
  }
  QDialog::keyPressEvent(e);
}

int TForm3::Ask() {
  // Puts the focus on the marked choice, so the arrow keys start from there.
  for (QRadioButton* c : choices_)
    if (c->isChecked()) c->setFocus();
  if (exec() != QDialog::Accepted) return 0;
  for (int type = 1; type <= kObjectTypeCount; ++type)
    if (Choice(type)->isChecked()) return type;
  return 0;
}

}  // namespace vrl::editor
