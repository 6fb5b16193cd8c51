#pragma once
// An X server's screen as a user sees it, for the window figures: the pixels of a part of the
// root window read back through shared memory, the windows on it, and keys pressed through the
// XTest extension as a keyboard presses them. The same for every program measured.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

class XScreen {
 public:
  explicit XScreen(const std::string& display) {
    m_display = XOpenDisplay(display.c_str());
    if (!m_display) return;
    m_root = DefaultRootWindow(m_display);
    // XTest is loaded at run time: only its library is needed, not its headers.
    m_xtest = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (m_xtest) m_fakeKey = reinterpret_cast<FakeKey>(dlsym(m_xtest, "XTestFakeKeyEvent"));
    Watch({0, 0, ScreenWidth(), ScreenHeight()});
  }
  ~XScreen() {
    DropImage();
    if (m_display) XCloseDisplay(m_display);
    if (m_xtest) dlclose(m_xtest);
  }
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  bool Ok() const { return m_display && m_image; }
  bool CanPressKeys() const { return m_display && m_fakeKey; }
  int ScreenWidth() const { return m_display ? DisplayWidth(m_display, 0) : 0; }
  int ScreenHeight() const { return m_display ? DisplayHeight(m_display, 0) : 0; }

  // The part of the screen that Digest reads.
  bool Watch(const ScreenRect& rect) {
    DropImage();
    if (!m_display || rect.width <= 0 || rect.height <= 0) return false;
    m_rect = rect;
    m_image = XShmCreateImage(m_display, DefaultVisual(m_display, 0), 24, ZPixmap, nullptr, &m_shm,
                              unsigned(rect.width), unsigned(rect.height));
    if (!m_image) return false;
    m_shm.shmid =
        shmget(IPC_PRIVATE, std::size_t(m_image->bytes_per_line) * rect.height, IPC_CREAT | 0600);
    m_shm.shmaddr = m_image->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
    m_shm.readOnly = False;
    shmctl(m_shm.shmid, IPC_RMID, nullptr);  // gone once both sides detach
    if (m_shm.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(m_display, &m_shm)) {
      XDestroyImage(m_image);
      m_image = nullptr;
      return false;
    }
    XSync(m_display, False);
    return true;
  }

  // A digest of the watched pixels as they are now; 0 when they cannot be read.
  std::uint64_t Digest() {
    if (!Ok() || !XShmGetImage(m_display, m_root, m_image, m_rect.x, m_rect.y, AllPlanes)) return 0;
    const std::size_t words = std::size_t(m_image->bytes_per_line) * m_rect.height / 8;
    const auto* p = reinterpret_cast<const std::uint64_t*>(m_image->data);
    // Four lanes, so that the multiplies do not wait on each other.
    std::uint64_t h[4] = {1, 2, 3, 4};
    std::size_t i = 0;
    for (; i + 4 <= words; i += 4)
      for (int k = 0; k < 4; ++k) h[k] = (h[k] ^ p[i + std::size_t(k)]) * 0x100000001B3ull;
    for (; i < words; ++i) h[0] = (h[0] ^ p[i]) * 0x100000001B3ull;
    return h[0] ^ (h[1] * 3) ^ (h[2] * 5) ^ (h[3] * 7);
  }

  // The largest mapped window on the root: a program's main window on a server without a
  // window manager.
  std::optional<std::pair<Window, ScreenRect>> LargestWindow() {
    if (!m_display) return std::nullopt;
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_display, m_root, &rootReturn, &parent, &children, &count))
      return std::nullopt;
    std::optional<std::pair<Window, ScreenRect>> best;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a{};
      if (!XGetWindowAttributes(m_display, children[i], &a) || a.map_state != IsViewable) continue;
      if (a.width <= 1 || a.height <= 1) continue;
      const ScreenRect r{a.x, a.y, a.width, a.height};
      if (!best ||
          std::int64_t(r.width) * r.height > std::int64_t(best->second.width) * best->second.height)
        best = {children[i], r};
    }
    if (children) XFree(children);
    return best;
  }

  // Gives `window` the keyboard and puts the pointer over it.
  void Focus(Window window, const ScreenRect& rect) {
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    XWarpPointer(m_display, None, m_root, 0, 0, 0, 0, rect.x + rect.width / 2,
                 rect.y + rect.height / 2);
    XSync(m_display, False);
  }

  // Presses and releases the key as a keyboard does.
  bool PressKey(KeySym key) {
    if (!CanPressKeys()) return false;
    const KeyCode code = XKeysymToKeycode(m_display, key);
    if (code == 0) return false;
    m_fakeKey(m_display, code, True, 0);
    m_fakeKey(m_display, code, False, 0);
    XFlush(m_display);
    return true;
  }

 private:
  using FakeKey = int (*)(Display*, unsigned, Bool, unsigned long);

  void DropImage() {
    if (!m_image) return;
    XShmDetach(m_display, &m_shm);
    XSync(m_display, False);
    XDestroyImage(m_image);  // an XShm image leaves its shared pixels alone
    shmdt(m_shm.shmaddr);
    m_image = nullptr;
  }

  Display* m_display = nullptr;
  Window m_root = 0;
  XImage* m_image = nullptr;
  XShmSegmentInfo m_shm{};
  ScreenRect m_rect;
  void* m_xtest = nullptr;
  FakeKey m_fakeKey = nullptr;
};

// Reads the watched pixels from `t0` on until they have changed from `from` and then stayed the
// same for `quiet`: the seconds from t0 to the first reading that showed what they settled on,
// taken when that reading was asked for (the server copies the pixels as it takes the request;
// the copy and the digest come after). Nothing when they have not settled by `timeout`.
inline std::optional<double> AwaitSettled(XScreen& screen, std::chrono::steady_clock::time_point t0,
                                          std::uint64_t from, double quiet, double timeout) {
  using Clock = std::chrono::steady_clock;
  std::uint64_t last = from;
  std::optional<double> changed;
  for (;;) {
    const double asked = std::chrono::duration<double>(Clock::now() - t0).count();
    const std::uint64_t digest = screen.Digest();
    if (digest != 0 && digest != last) {
      last = digest;
      changed = asked;
    }
    if (changed && asked - *changed >= quiet) return changed;
    if (asked > timeout) return std::nullopt;
  }
}

}  // namespace bench
