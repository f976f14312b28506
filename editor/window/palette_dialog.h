// The "Custom Brick Palette" dialog (Tpalette): loads a BMP as the map's
// palette, clears or exports it, and sets its see-through colour.
#pragma once
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>

#include "editor/editor_state.h"
#include "editor/window/editor_prompts.h"

namespace vrl::editor {

class Tpalette : public QDialog {
 public:
  Tpalette(QWidget* parent, EditorState& state, EditorPrompts& prompts);

  // FormShow: the label, the picture and the buttons for the state.
  void Refresh();
  void LoadClick();
  void ClearClick();
  void ExportClick();
  void TransparentClick(bool checked);
  void ColorClick();

  QLabel* Caption() const { return caption_; }
  QLabel* Picture() const { return picture_; }
  QCheckBox* Transparent() const { return transparent_; }

  // Called after the palette or its transparency changed (the window
  // remakes the view's tiles); returns the picture to show.
  std::function<QImage()> OnPaletteChanged;

 private:
  EditorState& s_;
  EditorPrompts& prompts_;
  QLabel* caption_;
  QLabel* picture_;
  QPushButton* load_;
  QPushButton* clear_;
  QPushButton* export_;
  QCheckBox* transparent_;
  QPushButton* color_;
  QColor shown_color_;
};

}  // namespace vrl::editor
