/*
 * Passes message boxes to the installed host, or to a fallback that prints them, and keeps the
 * name AfxMessageBox uses as caption.
 */
#include "platform/Host.h"

#include <cstdio>

#include "platform/Utf.h"

namespace platform {
namespace {

class StderrHost final : public Host {
 public:
  int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned) override {
    std::fprintf(stderr, "%s: %s\n", Utf16ToUtf8(caption).c_str(), Utf16ToUtf8(text).c_str());
    // Nobody can press a button here, so the box counts as confirmed.
    return IDOK;
  }
};

Host* g_host = nullptr;
std::u16string g_appName;

}  // namespace

Host& CurrentHost() {
  static StderrHost fallback;
  return g_host ? *g_host : fallback;
}

// The pointer is borrowed, so the host must outlive its use; null restores the fallback.
void SetHost(Host* host) { g_host = host; }

const std::u16string& AppName() { return g_appName; }
void SetAppName(std::u16string name) { g_appName = std::move(name); }

int AfxMessageBox(std::u16string_view text, unsigned type) {
  return CurrentHost().MessageBox(text, AppName(), type);
}

int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned type) {
  return CurrentHost().MessageBox(text, caption, type);
}

}  // namespace platform
