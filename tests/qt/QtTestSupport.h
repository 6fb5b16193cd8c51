#pragma once
// The Qt host under test: one QApplication for the run (offscreen unless a platform is named),
// pixel comparison of a widget with a framebuffer, and answers to modal windows.
#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "platform/FrameImage.h"

namespace qttest {

QApplication& Application();

// The widget as it paints itself, in device pixels.
QImage Grab(QWidget& widget);

// Empty when the image shows exactly the framebuffer, else where they first differ.
std::string Difference(const QImage& image, const platform::FrameImage& framebuffer);

// Runs `answer` on the next modal window to show up (a message box, the file dialog), from the
// event loop that window runs; the answer must close it.
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QWidget&)> answer);
  ~ModalAnswer();
  bool Answered() const { return m_bAnswered; }

 private:
  QTimer m_timer;
  bool m_bAnswered = false;
};

// Once `ms` have passed, ends the topmost modal window a tick, and with none left calls
// `last` (which should end the message loop): a run that a fault leaves open fails on Fired()
// instead of hanging. Give it seconds: under a loaded sanitizer build a message box can take
// two to show.
class ModalWatchdog {
 public:
  ModalWatchdog(int ms, std::function<void()> last);
  ~ModalWatchdog();
  bool Fired() const { return m_bFired; }

 private:
  QTimer m_timer;
  bool m_bFired = false;
};

// Lets queued events and due timers run for about `ms` milliseconds.
void Pump(int ms = 0);

}  // namespace qttest
