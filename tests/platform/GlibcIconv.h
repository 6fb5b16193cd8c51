#pragma once
// glibc's iconv to UTF-16, the reference the converters are checked against.
#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

class GlibcIconv {
 public:
  explicit GlibcIconv(const char* fromCode) : m_cd(iconv_open("UTF-16LE", fromCode)) {}
  ~GlibcIconv() {
    if (IsOpen()) iconv_close(m_cd);
  }
  GlibcIconv(const GlibcIconv&) = delete;
  GlibcIconv& operator=(const GlibcIconv&) = delete;

  bool IsOpen() const { return m_cd != iconv_t(-1); }

  // The whole of `bytes` converted, or nullopt when glibc rejects any of it.
  std::optional<std::u16string> ToUtf16(std::string_view bytes) const {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    if (iconv(m_cd, &in, &inLeft, &outPtr, &outLeft) == std::size_t(-1) || inLeft != 0)
      return std::nullopt;
    std::u16string text((out.size() - outLeft) / 2, u'\0');
    for (std::size_t k = 0; k < text.size(); ++k)
      text[k] = char16_t(static_cast<unsigned char>(out[2 * k]) |
                         (static_cast<unsigned char>(out[2 * k + 1]) << 8));
    return text;
  }

 private:
  iconv_t m_cd;
};

}  // namespace testsupport
