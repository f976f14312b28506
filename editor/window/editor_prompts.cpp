/*
 * Builds the set of callbacks through which the panels ask the user something, each backed by a
 * modal Qt dialog. The two pickers first collect the occupied slots of the editor state into rows
 * and hand back a slot number; the other callbacks turn a cancelled dialog into false, an empty
 * string or nullopt. The colour conversions at the end are pure functions.
 */
#include "editor/window/editor_prompts.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "editor/special_objects.h"
#include "editor/window/new_object_dialog.h"
#include "editor/window/row_pick_dialog.h"

namespace vrl::editor {

namespace {

constexpr char kBitmaps[] = "Bitmaps (*.bmp)";

// Inactive slots are skipped, so a row's position differs from its slot; each row therefore
// carries its slot. The value for no choice is -1, because slot 0 is a valid object.
int PickObject(QWidget* parent, const EditorState& s) {
  std::vector<RowPickDialog::Row> rows;
  for (int slot = 0; slot < kSpecialObjectSlots; ++slot) {
    const TSpecialObject& o = s.EdSpecialObjects[static_cast<size_t>(slot)];
    if (o.active != 1) continue;
    rows.push_back({slot,
                    {QString::fromStdString(ObjectClassName(o.objtype)), QString::number(slot), QString::number(o.x),
                     QString::number(o.y)}});
  }
  RowPickDialog dialog(parent, "select special objects", {"classname", "#", "pos_x", "pos_y"}, rows);
  return dialog.Pick(-1);
}

// Location slots start at 1, which leaves 0 free to mean no choice.
int PickLocation(QWidget* parent, const EditorState& s) {
  std::vector<RowPickDialog::Row> rows;
  for (int slot = 1; slot <= kMaxMapLocations; ++slot) {
    const TMapLocation& l = s.EdLocations[static_cast<size_t>(slot)];
    if (l.used == 0) continue;
    rows.push_back(
        {slot,
         {QString::number(slot), QString::number(l.x), QString::number(l.y), QString::fromStdString(l.name.Str())}});
  }
  RowPickDialog dialog(parent, "Location select", {"#", "pos_x", "pos_y", "text"}, rows);
  return dialog.Pick(0);
}

}  // namespace

// The callbacks keep the raw `parent` pointer, so it must outlive the returned struct.
EditorPrompts DialogPrompts(QWidget* parent, std::function<void(const QString&)> show_message) {
  EditorPrompts p;
  p.message = std::move(show_message);
  p.question = [parent](const QString& text) {
    return QMessageBox::question(parent, "Tessarc", text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
  };
  p.input = [parent](const QString& title, const QString& prompt, const QString& start) -> std::optional<QString> {
    // `ok` tells a cancelled box from an empty text that was accepted.
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, start, &ok);
    if (!ok) return std::nullopt;
    return text;
  };
  p.new_object_type = [parent] {
    TForm3 dialog(parent);
    return dialog.Ask();
  };
  p.select_object = [parent](const EditorState& s) { return PickObject(parent, s); };
  p.select_location = [parent](const EditorState& s) { return PickLocation(parent, s); };
  p.open_bmp = [parent](const QString& caption) {
    return QFileDialog::getOpenFileName(parent, caption, QString(), kBitmaps, nullptr,
                                        QFileDialog::DontUseNativeDialog);
  };
  // Uses a dialog object because the static save function takes no default suffix; with it,
  // "tiles" becomes "tiles.bmp".
  p.save_bmp = [parent](const QString& caption) {
    QFileDialog dialog(parent, caption, QString(), kBitmaps);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("bmp");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
  };
  p.color = [parent](const QColor& start) -> std::optional<QColor> {
    const QColor c = QColorDialog::getColor(start, parent);
    if (!c.isValid()) return std::nullopt;
    return c;
  };
  return p;
}

// Red is the lowest byte: 0x00FF8040 gives red 64, green 128, blue 255. The top byte is ignored.
QColor ColorOfWindowsValue(int32_t value) { return QColor(value & 0xFF, value >> 8 & 0xFF, value >> 16 & 0xFF); }

int32_t WindowsValueOfColor(const QColor& c) { return c.red() | c.green() << 8 | c.blue() << 16; }

}  // namespace vrl::editor
