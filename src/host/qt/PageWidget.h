#pragma once
// The view's client area on screen. Painting only copies the view's framebuffer, 1:1 in device
// pixels; keys, stylus presses and sizes go to the framework's windows in device pixels.
#include <QSize>
#include <QWidget>

namespace qthost {

class QtHost;

class PageWidget final : public QWidget {
  Q_OBJECT

 public:
  PageWidget(QtHost& host, QWidget* parent);

  // The size the window is first laid out for, in device pixels.
  void SetWantedSize(QSize deviceSize) { m_wanted = deviceSize; }
  QSize sizeHint() const override;

  // Gives the view this widget's size: the first call is the laid-out size the view gets when
  // the frame is shown (passed over when the view is laid out for it already); after it every
  // resize that changes the size does the same.
  void LayOutView();
  // A logical size in device pixels, never below 1 x 1: a view is never sized to nothing.
  QSize DeviceSize(QSize logical) const;
  // Paints the framebuffer now and hands it to the display server, not when the event loop
  // next runs: a forward page turn shows its page before it goes on to render the page after it.
  void ShowFramebuffer();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // A notch steps a page forward (down) or back (up), a line with Shift. A storm of events is
  // gathered and run once the queue is empty, at most a few steps at a time.
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Moved to a screen of another pixel density: the same logical size is another device size,
  // and the page's fonts and spacing are made at the new ratio.
  // A palette that turns light or dark lays the page out again too, for the page's colours.
  bool event(QEvent* event) override;
  // Tab is a key like any other here, not focus movement.
  bool focusNextPrevChild(bool) override { return false; }

 private:
  void SendSize(QSize deviceSize);
  // What a size sent to the view was made for, to tell when to send it again.
  void NoteSent(QSize deviceSize);
  void RunWheelSteps();

  QtHost& m_host;
  QSize m_wanted;
  QSize m_sent;
  qreal m_dRatioSent = 1.0;  // the device pixel ratio at the last size sent
  bool m_bLaidOut = false;
  bool m_bDarkPaletteSent = false;  // the palette's darkness at the last size sent
  int m_nWheelDelta = 0;            // eighths of a degree not yet making a notch
  int m_nWheelSteps = 0;            // notches waiting, forward positive, held to a few
  bool m_bWheelLines = false;       // the waiting notches step lines
  bool m_bWheelPosted = false;
};

}  // namespace qthost
