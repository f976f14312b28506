// The "new special object" dialog (TForm3): one radio button per type,
// "teleport" checked at first; keys 1..9 and 0 move to the ten buttons in
// order, Enter is OK and Escape cancels.
#pragma once
#include <QDialog>
#include <QRadioButton>
#include <array>

#include "editor/special_objects.h"

namespace vrl::editor {

class TForm3 : public QDialog {
 public:
  explicit TForm3(QWidget* parent);
  // The type chosen (1..10), 0 when cancelled.
  int Ask();
  QRadioButton* Choice(int type) const { return choices_[static_cast<size_t>(type - 1)]; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  std::array<QRadioButton*, kObjectTypeCount> choices_{};
};

}  // namespace vrl::editor
