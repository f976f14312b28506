/*
 * Shows a list of text lines in a read-only box, joined by line breaks and without wrapping, so
 * one finding stays on one row.
 */
#include "editor/window/map_errors_dialog.h"

#include <QVBoxLayout>

namespace vrl::editor {

TForm6::TForm6(QWidget* parent) : QDialog(parent), results_(new QPlainTextEdit(this)) {
  setWindowTitle("Finding map errors - results");
  results_->setReadOnly(true);
  results_->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(results_);
  resize(480, 300);
}

void TForm6::ShowLines(const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& line : lines) {
    if (!text.isEmpty()) text += '\n';
    text += QString::fromStdString(line);
  }
  results_->setPlainText(text);
  // show() does not block, so the map can be edited beside the list; raise() brings up a dialog
  // already open but covered.
  show();
  raise();
}

}  // namespace vrl::editor
