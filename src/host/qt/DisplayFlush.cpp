#include "host/qt/DisplayFlush.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>
#include <xcb/xcb.h>

namespace qthost {

void FlushToDisplay() {
  // Only the xcb platform speaks to an X server through xcb (the offscreen one may offer the X11
  // interface without a connection); under Wayland Qt commits a painted buffer itself.
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) xcb_flush(connection);
}

}  // namespace qthost
