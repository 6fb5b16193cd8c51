#pragma once
// How the Qt host is set up; free of Qt headers so that main() can fill it in.

namespace qthost {

struct QtHostOptions {
  // The view's client size before the window is laid out, in device pixels.
  int viewWidth = 480;
  int viewHeight = 640;
  // The screen width the reader is told; 0 means the primary screen's, in device pixels.
  int screenWidth = 0;
};

}  // namespace qthost
