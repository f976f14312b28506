/*
 * Builds the panel from top to bottom in one vertical layout, so the order of the Add calls is the
 * order on screen. AddList must come before AddButton, SetEditing and the row methods, because it
 * creates the list and the button area they use. Activated and chosen rows leave through OnEditRow
 * and OnRowChosen, which are looked up at each signal and so may be set after the list is built.
 */
#include "editor/window/property_panel.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace vrl::editor {

PropertyPanel::PropertyPanel(QWidget* parent, const QString& title) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  auto* heading = new QLabel(title, this);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  layout->addWidget(heading);
}

QLabel* PropertyPanel::AddLabel(const QString& text, const QString& name) {
  auto* label = new QLabel(text, this);
  label->setObjectName(name);
  label->setWordWrap(true);  // the longest object headings take two lines
  layout()->addWidget(label);
  return label;
}

void PropertyPanel::AddList(const QString& name) {
  list_ = new QTreeWidget(this);
  list_->setObjectName(name);
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({"property", "value"});
  // Both columns as wide as their texts, so the list scrolls sideways only
  // for a long value, which it shows whole. The mode is the header's own:
  // a list emptied and filled again keeps it.
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list_->header()->setStretchLastSection(false);
  // However low the window, the list keeps room for its head and three rows.
  const int row = list_->fontMetrics().height() + 4;
  // With a font 16 pixels high a row counts as 20, so three take 60, plus the header and the frame
  // at top and bottom.
  list_->setMinimumHeight(list_->header()->sizeHint().height() + 3 * row + 2 * list_->frameWidth());
  layout()->addWidget(list_);
  buttons_area_ = new QWidget(this);
  // Given the area as its parent, the grid becomes that area's layout; the cast in AddButton
  // relies on its being a QGridLayout.
  new QGridLayout(buttons_area_);
  buttons_area_->layout()->setContentsMargins(0, 0, 0, 0);
  layout()->addWidget(buttons_area_);
  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // Emptying the list leaves no current item, which arrives here as null.
    if (item == nullptr) return;
    if (OnRowChosen) OnRowChosen(list_->indexOfTopLevelItem(item));
  });
  connect(list_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    if (OnEditRow) OnEditRow(list_->indexOfTopLevelItem(item));
  });
}

QPushButton* PropertyPanel::AddButton(const QString& text, const QString& name, bool while_editing,
                                      std::function<void()> click) {
  auto* b = new QPushButton(text, buttons_area_);
  b->setObjectName(name);
  // Without focus on click, pressing a button leaves the keyboard where it was.
  b->setFocusPolicy(Qt::NoFocus);
  const int n = static_cast<int>(buttons_.size());
  // Fills two columns row by row: the third button has n = 2 and lands in row 1, column 0.
  static_cast<QGridLayout*>(buttons_area_->layout())->addWidget(b, n / 2, n % 2);
  connect(b, &QPushButton::clicked, this, std::move(click));
  buttons_.push_back({b, while_editing});
  return b;
}

// A button is enabled when its flag equals the panel's state, so the two groups are never enabled
// together. The list is disabled while idle, which keeps its rows from being activated by the
// user.
void PropertyPanel::SetEditing(bool editing) {
  for (const PanelButton& b : buttons_) b.button->setEnabled(b.while_editing == editing);
  list_->setEnabled(editing);
}

// Each item adds itself to the end of the list, which owns it, so an item's index equals its place
// in rows; the edit callback depends on that.
void PropertyPanel::ShowRows(const std::vector<std::pair<std::string, std::string>>& rows) {
  ClearRows();
  for (const auto& [name, value] : rows)
    new QTreeWidgetItem(list_, {QString::fromStdString(name), QString::fromStdString(value)});
}

// A row outside the list gives a null item and is ignored. Column 1 is the value.
void PropertyPanel::SetRowValue(int row, const QString& text) {
  if (QTreeWidgetItem* item = list_->topLevelItem(row)) item->setText(1, text);
}

void PropertyPanel::ClearRows() { list_->clear(); }

QPushButton* PropertyPanel::Button(const QString& name) const {
  for (const PanelButton& b : buttons_)
    if (b.button->objectName() == name) return b.button;
  return nullptr;
}

}  // namespace vrl::editor
