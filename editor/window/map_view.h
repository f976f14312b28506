// The map view (DXDraw): shows the frame the editor's frame routine drew
// into its buffer, and reports the pointer and the mouse buttons.
#pragma once
#include <QImage>
#include <QWidget>
#include <functional>

namespace vrl::editor {

class TDXDraw : public QWidget {
 public:
  explicit TDXDraw(QWidget* parent);

  // The frame being drawn: the view's size, kept between frames.
  QImage& Buffer();
  const QImage& Frame() const { return buffer_; }

  std::function<void(QPoint)> OnMove;
  std::function<void(Qt::MouseButton, bool down, QPoint)> OnButton;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QImage buffer_;
};

}  // namespace vrl::editor
