// The editor window at the size it opens with, 640 x 480: every button and
// label of the "Field position" group and of the object and location tabs
// is shown whole (as wide as its text, as high as the style draws it, not
// cut off by the panel or the window), whatever the brush label or the
// object heading says, and the property list shows rows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "common/map_file.h"
#include "editor/brush.h"
#include "editor/special_objects.h"
#include "editor/window/main_window.h"

namespace {

using vrl::editor::TForm1;

std::string Name(const QWidget* w) {
  QString text;
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
  else if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
  return (w->metaObject()->className() + QString(" \"") + text + "\"").toStdString();
}

// Where `w` does not show whole: cut off by a widget it lies in, or
// smaller than its text.
std::vector<std::string> Faults(const QWidget* w) {
  std::vector<std::string> faults;
  for (const QWidget* up = w->parentWidget(); up != nullptr; up = up->parentWidget()) {
    const QRect in_up(w->mapTo(up, QPoint(0, 0)), w->size());
    if (!up->rect().contains(in_up)) faults.push_back("cut off by " + std::string(up->metaObject()->className()));
    if (up->isWindow()) break;
  }
  const QFontMetrics fm = w->fontMetrics();
  if (const auto* b = qobject_cast<const QAbstractButton*>(w); b != nullptr && !b->text().isEmpty()) {
    if (b->width() < fm.horizontalAdvance(b->text()) + 6)
      faults.push_back("narrower than its text: " + std::to_string(b->width()));
    if (b->height() < b->sizeHint().height()) faults.push_back("squashed to " + std::to_string(b->height()));
  } else if (const auto* l = qobject_cast<const QLabel*>(w); l != nullptr && !l->text().isEmpty()) {
    if (l->wordWrap()) {
      if (l->height() < l->heightForWidth(l->width())) faults.push_back("too low for its lines");
      for (const QString& word : l->text().split(' '))
        if (fm.horizontalAdvance(word) > l->contentsRect().width()) faults.push_back("a word wider than it");
    } else {
      if (l->contentsRect().width() < fm.horizontalAdvance(l->text()))
        faults.push_back("narrower than its text: " + std::to_string(l->width()));
      if (l->contentsRect().height() < fm.height()) faults.push_back("lower than its text");
    }
  }
  return faults;
}

// Every shown button and label inside `root`.
void ExpectReadable(const QWidget* root) {
  std::vector<const QWidget*> controls;
  for (const QWidget* w : root->findChildren<QWidget*>())
    if (w->isVisible() &&
        (qobject_cast<const QAbstractButton*>(w) != nullptr || qobject_cast<const QLabel*>(w) != nullptr))
      controls.push_back(w);
  EXPECT_FALSE(controls.empty());
  for (const QWidget* w : controls)
    for (const std::string& fault : Faults(w)) ADD_FAILURE() << Name(w) << ": " << fault;
}

class EditorLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TForm1>(std::string(VRL_BINARY_DIR) + "/basevrl");
    form_->ShowMessage = [](const QString&) {};
    form_->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    form_->quit_without_question = true;
    form_.reset();
  }
  std::unique_ptr<TForm1> form_;
};

TEST_F(EditorLayout, TheRightHandPanelsAreReadableAtTheOpeningSize) {
  ASSERT_EQ(form_->size(), QSize(640, 480));
  auto* group = form_->findChild<QGroupBox*>();
  ASSERT_NE(group, nullptr);
  auto* tabs = form_->PageControl1();
  EXPECT_LE(group->geometry().bottom(), tabs->geometry().top()) << "the group and the tabs overlap";

  // The brush label with every name it shows.
  for (int code = 0; code <= 254; ++code) {
    SCOPED_TRACE(code);
    form_->BrushLabel()->setText(QString::fromStdString(vrl::editor::ShowBrushName(code)));
    for (const std::string& fault : Faults(form_->BrushLabel())) ADD_FAILURE() << fault;
  }
  ExpectReadable(group);

  // The object tab idle, then editing each type (the longest headings and
  // the most rows).
  ExpectReadable(form_->Objects());
  auto& s = form_->State();
  for (int type = 1; type <= vrl::editor::kObjectTypeCount; ++type) {
    SCOPED_TRACE(type);
    auto& o = s.EdSpecialObjects[255];
    o.active = 1;
    o.objtype = static_cast<uint8_t>(type);
    form_->Objects()->ShowObjectProperties(255);
    QApplication::processEvents();
    ExpectReadable(form_->Objects());
    QTreeWidget* list = form_->Objects()->List();
    const int row = list->visualItemRect(list->topLevelItem(0)).height();
    EXPECT_GE(list->viewport()->height(), 3 * row) << "fewer than three rows of properties shown";
    form_->Objects()->Finish();
  }

  // The location tab, idle and editing.
  tabs->setCurrentWidget(form_->Locations());
  QApplication::processEvents();
  ExpectReadable(form_->Locations());
  form_->Locations()->SpeedButton16Click();
  QApplication::processEvents();
  ExpectReadable(form_->Locations());
  QTreeWidget* list = form_->Locations()->List();
  EXPECT_GE(list->viewport()->height(), 3 * list->visualItemRect(list->topLevelItem(0)).height());

  // The logo has no room under the tabs at this size; in a larger window it
  // stands below them.
  const QLabel* logo = nullptr;
  for (const QLabel* l : form_->centralWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    if (!l->pixmap().isNull()) logo = l;
  ASSERT_NE(logo, nullptr);
  EXPECT_FALSE(logo->isVisible());
  form_->resize(1024, 768);
  QApplication::processEvents();
  EXPECT_TRUE(logo->isVisible());
  EXPECT_LT(tabs->geometry().bottom(), logo->geometry().top());
  EXPECT_LE(logo->geometry().bottom(), form_->centralWidget()->height());
  ExpectReadable(form_->Locations());
}

}  // namespace
