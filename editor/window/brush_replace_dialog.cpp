/*
 * Asks for two brush codes in a modal dialog and hands them back; it changes no cells itself. Both
 * boxes are limited to 0..kMaxBrush, the range BrushReplace accepts.
 */
#include "editor/window/brush_replace_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "editor/editor_state.h"

namespace vrl::editor {

namespace {

QSpinBox* BrushBox(QWidget* parent, int value) {
  auto* box = new QSpinBox(parent);
  box->setRange(0, kMaxBrush);
  box->setValue(value);
  // Reaches the spin box's inner text field; three characters are enough for the largest code,
  // 254.
  box->findChild<QLineEdit*>()->setMaxLength(3);
  return box;
}

}  // namespace

TForm2_::TForm2_(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Brush replace");
  auto* form = new QFormLayout(this);
  from_ = BrushBox(this, 0);
  to_ = BrushBox(this, BRICK_WALL_FIRST);
  form->addRow("Replace brush:", from_);
  form->addRow("to brush:", to_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The boxes live as long as the dialog, so their values carry over between calls. On Cancel, from
// and to are not written.
bool TForm2_::Ask(const int* preset, int& from, int& to) {
  if (preset != nullptr) from_->setValue(*preset);
  from_->setFocus();
  from_->selectAll();
  if (exec() != QDialog::Accepted) return false;
  from = from_->value();
  to = to_->value();
  return true;
}

}  // namespace vrl::editor
