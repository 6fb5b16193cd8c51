#include "host/qt/PageWidget.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host/qt/DisplayFlush.h"
#include "host/qt/KeyMap.h"
#include "host/qt/MainWindow.h"
#include "host/qt/QtHost.h"
#include "platform/FrameWnd.h"
#include "resources/CommandTable.h"

namespace qthost {
namespace {

constexpr int kNotch = 120;        // Qt's angle delta of one wheel notch
constexpr int kMaxWheelSteps = 3;  // a storm turns at most this many pages before it is drawn

// For the start-up benchmark: with TANZAKU_MARK_FIRST_PAINT set, the first paint of the page
// prints one line on standard output, which the benchmark times from the program's start.
void MarkFirstPaint() {
  static bool marked = false;
  if (marked) return;
  marked = true;
  if (std::getenv("TANZAKU_MARK_FIRST_PAINT")) {
    std::fputs("first paint\n", stdout);
    std::fflush(stdout);
  }
}

}  // namespace

PageWidget::PageWidget(QtHost& host, QWidget* parent) : QWidget(parent), m_host(host) {
  setObjectName(QStringLiteral("page"));
  setFocusPolicy(Qt::StrongFocus);
  // Every pixel comes from the framebuffer; Qt need not clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize PageWidget::sizeHint() const {
  if (!m_wanted.isValid()) return QWidget::sizeHint();
  const qreal dpr = devicePixelRatioF();
  return QSize(int(std::ceil(m_wanted.width() / dpr)), int(std::ceil(m_wanted.height() / dpr)));
}

QSize PageWidget::DeviceSize(QSize logical) const {
  const qreal dpr = devicePixelRatioF();
  return QSize(std::max(1, int(std::lround(logical.width() * dpr))),
               std::max(1, int(std::lround(logical.height() * dpr))));
}

void PageWidget::LayOutView() {
  m_bLaidOut = true;
  const QSize deviceSize = DeviceSize(size());
  // The frame made the view at the size asked for: when the window got that size, the page is
  // laid out and drawn for it already.
  const CView* view = m_host.View();
  if (m_host.Frame() && view && view->LaidOutFor(deviceSize.width(), deviceSize.height())) {
    NoteSent(deviceSize);
    update();
    return;
  }
  SendSize(deviceSize);
}

void PageWidget::NoteSent(QSize deviceSize) {
  m_sent = deviceSize;
  m_dRatioSent = devicePixelRatioF();
  m_bDarkPaletteSent = m_host.IsDarkPalette();
}

void PageWidget::SendSize(QSize deviceSize) {
  CFrameWnd* frame = m_host.Frame();
  if (!frame) return;
  NoteSent(deviceSize);
  {
    QtHost::EventScope scope(m_host, QGuiApplication::keyboardModifiers());
    frame->LayOut(deviceSize.width(), deviceSize.height());
  }
  update();
}

void PageWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!m_bLaidOut) return;
  const QSize deviceSize = DeviceSize(event->size());
  if (deviceSize != m_sent) SendSize(deviceSize);
}

bool PageWidget::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // The page's sizes follow the ratio, so a new ratio lays it out again even at the same size.
  if (event->type() == QEvent::ScreenChangeInternal && m_bLaidOut &&
      (DeviceSize(size()) != m_sent || devicePixelRatioF() != m_dRatioSent))
    SendSize(DeviceSize(size()));
  // The desktop turned light or dark: a page that follows it is made again at the same size.
  const bool paletteEvent =
      event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange;
  if (paletteEvent && m_bLaidOut && m_host.IsDarkPalette() != m_bDarkPaletteSent) SendSize(m_sent);
  return handled;
}

void PageWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const CView* view = m_host.View();
  const int w = view ? view->ClientWidth() : 0;
  const int h = view ? view->ClientHeight() : 0;
  const qreal dpr = devicePixelRatioF();
  if (w > 0 && h > 0) {
    // The framebuffer is laid out as Qt's opaque 32-bit RGB: Qt reads it where it is, and the
    // painter's clip (the region asked for) keeps the copy to what is shown again.
    const platform::FrameImage& frame = view->Framebuffer();
    QImage image(reinterpret_cast<const uchar*>(frame.Pixels()), w, h,
                 qsizetype(w) * qsizetype(sizeof(std::uint32_t)), QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    painter.drawImage(QPointF(0, 0), image);
  }
  // Beyond the framebuffer (a size the view has not taken yet) the page is blank.
  const QRegion rest = event->region() - QRect(QPoint(0, 0), QSizeF(w / dpr, h / dpr).toSize());
  for (const QRect& r : rest) painter.fillRect(r, Qt::white);
  if (w > 0 && h > 0) MarkFirstPaint();
}

void PageWidget::ShowFramebuffer() {
  repaint();
  // Qt sends what it painted when its event loop next waits; the view goes on working first.
  FlushToDisplay();
}

void PageWidget::keyPressEvent(QKeyEvent* event) {
  const UINT vk = VirtualKeyOf(event->key());
  CFrameWnd* frame = m_host.Frame();
  CView* view = m_host.View();
  if (vk == 0 || !frame || !view) {
    QWidget::keyPressEvent(event);
    return;
  }
  const Qt::KeyboardModifiers mods = event->modifiers();
  QtHost::EventScope scope(m_host, mods);
  frame->DeliverKeyDown(vk, {mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::ControlModifier),
                             mods.testFlag(Qt::AltModifier)});
}

namespace {

platform::CPoint DevicePoint(const QMouseEvent& event, qreal dpr) {
  const QPointF p = event.position() * dpr;
  return platform::CPoint{int(std::floor(p.x())), int(std::floor(p.y()))};
}

}  // namespace

void PageWidget::mousePressEvent(QMouseEvent* event) {
  CFrameWnd* frame = m_host.Frame();
  if (event->button() != Qt::LeftButton || !frame || !frame->GetActiveView() || !m_bLaidOut) {
    QWidget::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  QtHost::EventScope scope(m_host, event->modifiers());
  frame->DeliverLButtonDown(DevicePoint(*event, devicePixelRatioF()));
}

void PageWidget::mouseReleaseEvent(QMouseEvent* event) {
  CFrameWnd* frame = m_host.Frame();
  if (event->button() != Qt::LeftButton || !frame || !frame->GetActiveView() || !m_bLaidOut) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  QtHost::EventScope scope(m_host, event->modifiers());
  frame->DeliverLButtonUp(DevicePoint(*event, devicePixelRatioF()));
}

void PageWidget::wheelEvent(QWheelEvent* event) {
  CFrameWnd* frame = m_host.Frame();
  if (!frame || !frame->IsWindowEnabled() || !m_bLaidOut) {
    QWidget::wheelEvent(event);
    return;
  }
  event->accept();
  const QPoint angle = event->angleDelta();
  const bool lines = event->modifiers().testFlag(Qt::ShiftModifier);
  if (lines != m_bWheelLines) {
    m_bWheelLines = lines;
    m_nWheelDelta = 0;
    m_nWheelSteps = 0;
  }
  // Some systems turn Shift+wheel into a sideways wheel.
  m_nWheelDelta += angle.y() != 0 ? angle.y() : angle.x();
  m_nWheelDelta = std::clamp(m_nWheelDelta, -kMaxWheelSteps * kNotch, kMaxWheelSteps * kNotch);
  const int notches = m_nWheelDelta / kNotch;
  if (notches == 0) return;
  m_nWheelDelta -= notches * kNotch;
  // Turning the wheel towards oneself (a negative delta) reads on.
  m_nWheelSteps = std::clamp(m_nWheelSteps - notches, -kMaxWheelSteps, kMaxWheelSteps);
  if (m_bWheelPosted) return;
  m_bWheelPosted = true;
  QTimer::singleShot(0, this, &PageWidget::RunWheelSteps);
}

void PageWidget::RunWheelSteps() {
  m_bWheelPosted = false;
  const int steps = std::exchange(m_nWheelSteps, 0);
  const UINT forward = m_bWheelLines ? resources::ID_LINE_FORWARD : resources::ID_PAGE_FORWARD;
  const UINT back = m_bWheelLines ? resources::ID_LINE_BACK : resources::ID_PAGE_BACK;
  for (int i = 0; i < std::abs(steps); ++i) m_host.RunCommand(steps > 0 ? forward : back);
}

void PageWidget::contextMenuEvent(QContextMenuEvent* event) {
  MainWindow* window = m_host.Window();
  CFrameWnd* frame = m_host.Frame();
  if (!window || !frame || !frame->IsWindowEnabled()) return;
  window->PageMenu()->popup(event->globalPos());
}

}  // namespace qthost
