/*
 * A form that is filled from a MapProperties value, edited, and read back into a new one. OpenWith
 * returns at once, so the result travels through the OnOk callback and not through a return value;
 * closing the dialog in another way calls nothing.
 */
#include "editor/window/map_properties_dialog.h"

#include <QGridLayout>
#include <QLabel>

namespace vrl::editor {

namespace {

// A spin box pulls values set from code into its range too: with the 20-250 noted for Size_x, a
// width of 300 would show as 250.
QSpinBox* NumberBox(QWidget* parent, int lo, int hi) {
  auto* box = new QSpinBox(parent);
  box->setRange(lo, hi);
  return box;
}

QLineEdit* TextBox(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(kMaxMapNameLength);
  return edit;
}

}  // namespace

TForm5::TForm5(QWidget* parent)
    : QDialog(parent),
      size_x_(NumberBox(this, kMinMapWidth, kMapMaxSide)),
      size_y_(NumberBox(this, kMinMapHeight, kMapMaxSide)),
      background_(NumberBox(this, 0, 255)),
      name_(TextBox(this)),
      author_(TextBox(this)),
      ok_(new QPushButton("OK", this)) {
  setWindowTitle("Map properties");
  auto* grid = new QGridLayout(this);
  const struct {
    const char* label;
    QWidget* field;
    const char* note;
  } rows[] = {
      {"Size_x", size_x_, "20-250"},
      {"Size_y", size_y_, "30-250"},
      {"Map background", background_, "0=bg user defined"},
      {"Internal map name", name_, ""},
      {"Map author", author_, ""},
  };
  int row = 0;
  for (const auto& r : rows) {
    grid->addWidget(new QLabel(r.label, this), row, 0);
    grid->addWidget(r.field, row, 1);
    if (r.note[0] != '\0') grid->addWidget(new QLabel(r.note, this), row, 2);
    ++row;
  }
  // After the five fields row is 5: the note spans the three columns there, and the increment puts
  // the OK button in row 6.
  grid->addWidget(new QLabel("NOTE: 20x30 - standart hotseat map (for 640x480)", this), row++, 0, 1, 3);
  grid->addWidget(ok_, row, 2);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (OnOk) OnOk(Values());
    accept();
  });
}

void TForm5::OpenWith(const MapProperties& values) {
  size_x_->setValue(values.width);
  size_y_->setValue(values.height);
  background_->setValue(values.background);
  name_->setText(QString::fromStdString(values.name));
  author_->setText(QString::fromStdString(values.author));
  open();
  size_x_->setFocus();
}

MapProperties TForm5::Values() const {
  return MapProperties{size_x_->value(), size_y_->value(), background_->value(), name_->text().toStdString(),
                       author_->text().toStdString()};
}

}  // namespace vrl::editor
