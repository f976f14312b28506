// The "Brush replace" dialog (TForm2_): every cell of one code gets another.
#pragma once
#include <QDialog>
#include <QSpinBox>

namespace vrl::editor {

class TForm2_ : public QDialog {
 public:
  explicit TForm2_(QWidget* parent);
  // Opens the dialog, "Replace brush:" preset to *preset when given (else as
  // it was left); true on OK with the two codes in from and to.
  bool Ask(const int* preset, int& from, int& to);

  QSpinBox* ReplaceBrush() const { return from_; }
  QSpinBox* ToBrush() const { return to_; }

 private:
  QSpinBox* from_;
  QSpinBox* to_;
};

}  // namespace vrl::editor
