/*
 * A widget that owns the frame image and turns mouse events into callbacks: the frame routine
 * paints into Buffer(), and paintEvent copies the image to the screen.
 */
#include "editor/window/map_view.h"

#include <QMouseEvent>
#include <QPainter>

namespace vrl::editor {

TDXDraw::TDXDraw(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage& TDXDraw::Buffer() {
  const QSize want(std::max(1, width()), std::max(1, height()));
  // A new image has undefined contents, so after a size change the caller must paint all of it.
  if (buffer_.size() != want) buffer_ = QImage(want, QImage::Format_RGB32);
  return buffer_;
}

void TDXDraw::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (buffer_.isNull()) p.fillRect(rect(), Qt::black);
  else p.drawImage(0, 0, buffer_);
}

void TDXDraw::mouseMoveEvent(QMouseEvent* e) {
  if (OnMove) OnMove(e->position().toPoint());
}

void TDXDraw::mousePressEvent(QMouseEvent* e) {
  // The position goes first, so the button's handler already finds the pointer updated.
  if (OnMove) OnMove(e->position().toPoint());
  if (OnButton) OnButton(e->button(), true, e->position().toPoint());
}

void TDXDraw::mouseReleaseEvent(QMouseEvent* e) {
  if (OnButton) OnButton(e->button(), false, e->position().toPoint());
}

}  // namespace vrl::editor
