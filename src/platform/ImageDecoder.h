#pragma once
// Pictures from bytes in memory: PNG through libpng, JPEG through libjpeg. Whatever the bytes
// are, a picture comes back whole or not at all: a broken or truncated file, one of another kind,
// or one whose header claims more than kMaxPixels gives nullopt, before any large allocation.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows from the top; transparency on white
};

class ImageDecoder {
 public:
  // Past this a picture is refused: a page shows far fewer pixels, and a header that claims
  // more is hostile or broken.
  static constexpr std::uint64_t kMaxPixels = std::uint64_t(4096) * 4096;

  static bool IsPng(const unsigned char* bytes, std::size_t size);
  static bool IsJpeg(const unsigned char* bytes, std::size_t size);
  // The picture in `bytes`, by its signature; nullopt for anything it cannot decode whole.
  static std::optional<DecodedImage> Decode(const unsigned char* bytes, std::size_t size,
                                            std::uint64_t maxPixels = kMaxPixels);
};

}  // namespace platform
