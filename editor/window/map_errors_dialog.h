// The "Finding map errors - results" dialog (TForm6): the map check's lines
// in a read-only text box.
#pragma once
#include <QDialog>
#include <QPlainTextEdit>
#include <string>
#include <vector>

namespace vrl::editor {

class TForm6 : public QDialog {
 public:
  explicit TForm6(QWidget* parent);
  // Shows the dialog with these lines, replacing what it held.
  void ShowLines(const std::vector<std::string>& lines);
  QPlainTextEdit* Results() const { return results_; }

 private:
  QPlainTextEdit* results_;
};

}  // namespace vrl::editor
