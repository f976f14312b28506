/*
 * Shows one of two sets of controls, depending on EdCustomPalette: loading while the default
 * palette is in use, and the picture, clearing, exporting and transparency once a custom one is.
 * The handlers that change something write to the shared state and end in Refresh, which also
 * tells the window through OnPaletteChanged. The constructor sets only the check box and the
 * colour, so Refresh must run before the dialog is shown. The picked colour lives in shown_color_
 * and reaches the state only while a custom palette is in use.
 */
#include "editor/window/palette_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "editor/custom_palette.h"

namespace vrl::editor {

namespace {

QPushButton* Button(QWidget* parent, const char* text, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

Tpalette::Tpalette(QWidget* parent, EditorState& state, EditorPrompts& prompts)
    : QDialog(parent),
      s_(state),
      prompts_(prompts),
      caption_(new QLabel(this)),
      picture_(new QLabel(this)),
      load_(Button(this, "Load palette", "loadpal")),
      clear_(Button(this, "Clear palette", "clearpal")),
      export_(Button(this, "Export palette", "exportpal")),
      transparent_(new QCheckBox("Transparent", this)),
      color_(Button(this, "Select Color", "palcolor")) {
  setWindowTitle("Custom Brick Palette");
  transparent_->setObjectName("paltransparent");
  auto* help = Button(this, "?", "palhelp");
  auto* close = Button(this, "Close", "palclose");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption_);
  layout->addWidget(picture_);
  auto* row = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(load_), static_cast<QWidget*>(clear_), static_cast<QWidget*>(export_)})
    row->addWidget(w);
  layout->addLayout(row);
  auto* options = new QHBoxLayout;
  options->addWidget(transparent_);
  options->addWidget(color_);
  layout->addLayout(options);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(help);
  bottom->addWidget(close);
  layout->addLayout(bottom);
  // FormCreate: the check box and the colour from the state.
  transparent_->setChecked(s_.EdTransparent != 0);
  shown_color_ = ColorOfWindowsValue(s_.EdTransColor);
  connect(load_, &QPushButton::clicked, this, [this] { LoadClick(); });
  connect(clear_, &QPushButton::clicked, this, [this] { ClearClick(); });
  connect(export_, &QPushButton::clicked, this, [this] { ExportClick(); });
  // Uses clicked, which setChecked does not emit, so unchecking the box in ClearClick does not
  // call TransparentClick.
  connect(transparent_, &QCheckBox::clicked, this, [this](bool on) { TransparentClick(on); });
  connect(color_, &QPushButton::clicked, this, [this] { ColorClick(); });
  connect(help, &QPushButton::clicked, this, [this] { prompts_.message(kPaletteHelp); });
  // Close has nothing to save, as each handler has already written its change to the state.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void Tpalette::Refresh() {
  const bool custom = s_.EdCustomPalette != 0;
  caption_->setText(custom ? "Current Brick Palette: CUSTOM" : "Current Brick Palette: DEFAULT");
  // Called for the default palette too, although its image is then unused, because the window must
  // also hear of a cleared palette.
  const QImage shown = OnPaletteChanged ? OnPaletteChanged() : QImage();
  picture_->setPixmap(custom ? QPixmap::fromImage(shown) : QPixmap());
  picture_->setVisible(custom);
  clear_->setVisible(custom);
  export_->setVisible(custom);
  transparent_->setVisible(custom);
  load_->setVisible(!custom);
  color_->setVisible(transparent_->isChecked());
  // The name has the form #rrggbb, so pure red gives "background-color: #ff0000".
  color_->setStyleSheet(QString("background-color: %1").arg(shown_color_.name()));
}

void Tpalette::LoadClick() {
  const QString path = prompts_.open_bmp("Load palette");
  if (path.isEmpty()) return;
  std::string message;
  if (!LoadPaletteFile(s_, path.toStdString(), message)) {
    prompts_.message(QString::fromStdString(message));
    return;
  }
  // Takes the flag from the box, since TransparentClick does not write it while no custom palette
  // is in use.
  s_.EdTransparent = transparent_->isChecked() ? 1 : 0;
  Refresh();
}

void Tpalette::ClearClick() {
  ClearPalette(s_);
  // The colour button's visibility follows this box and not EdCustomPalette, so the box must be
  // unchecked before Refresh for the button to disappear.
  transparent_->setChecked(false);
  Refresh();
}

void Tpalette::ExportClick() {
  const QString path = prompts_.save_bmp("Export Palette As...");
  if (path.isEmpty()) return;
  if (!ExportPalette(s_, path.toStdString())) prompts_.message(kPaletteExportFailed);
}

// Refresh runs even when the state is left alone, because the colour button has to appear or
// vanish with the box.
void Tpalette::TransparentClick(bool checked) {
  if (s_.EdCustomPalette != 0) s_.EdTransparent = checked ? 1 : 0;
  Refresh();
}

// A cancelled picker changes nothing. Without a custom palette the colour is only remembered for
// the button and as the picker's next starting colour.
void Tpalette::ColorClick() {
  const std::optional<QColor> picked = prompts_.color(shown_color_);
  if (!picked) return;
  shown_color_ = *picked;
  if (s_.EdCustomPalette != 0) {
    s_.EdTransColor = WindowsValueOfColor(*picked);
    s_.EdTransparent = transparent_->isChecked() ? 1 : 0;
  }
  Refresh();
}

}  // namespace vrl::editor
