// The "Map properties" dialog (TForm5): size, background, internal name and
// author, filled with the map's values each time it opens; "OK" stores them.
#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <functional>

#include "editor/map_properties.h"

namespace vrl::editor {

class TForm5 : public QDialog {
 public:
  explicit TForm5(QWidget* parent);
  // Shows the dialog over its window with these values; it stays open
  // until "OK" or the window's close button.
  void OpenWith(const MapProperties& values);
  // The values as the fields hold them.
  MapProperties Values() const;
  // Called with the values when "OK" is pressed, before the dialog closes.
  std::function<void(const MapProperties&)> OnOk;

  QSpinBox* SizeX() const { return size_x_; }
  QSpinBox* SizeY() const { return size_y_; }
  QSpinBox* Background() const { return background_; }
  QLineEdit* MapName() const { return name_; }
  QLineEdit* MapAuthor() const { return author_; }
  QPushButton* OkButton() const { return ok_; }

 private:
  QSpinBox* size_x_;
  QSpinBox* size_y_;
  QSpinBox* background_;
  QLineEdit* name_;
  QLineEdit* author_;
  QPushButton* ok_;
};

}  // namespace vrl::editor
