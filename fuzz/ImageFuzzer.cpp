// Picture bytes of any kind, as a zipped book's archive may hold them, decoded under a pixel cap
// picked from the input: a picture comes back whole, its pixels as many as its size says and no
// more than the cap, or not at all.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "platform/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes in(data, size);
  // The usual cap, or a small one so that headers just over it are met often.
  const int choice = in.Pick(4);
  const std::uint64_t cap = choice == 0 ? platform::ImageDecoder::kMaxPixels
                                        : std::uint64_t(1) << (4 * choice);
  const std::string_view rest = in.Rest();
  const auto* bytes = reinterpret_cast<const unsigned char*>(rest.data());
  const std::optional<platform::DecodedImage> image =
      platform::ImageDecoder::Decode(bytes, rest.size(), cap);
  if (!image) return 0;
  const bool known = platform::ImageDecoder::IsPng(bytes, rest.size()) ||
                     platform::ImageDecoder::IsJpeg(bytes, rest.size());
  const std::uint64_t pixels = std::uint64_t(image->width) * std::uint64_t(image->height);
  if (!known || image->width <= 0 || image->height <= 0 || pixels > cap ||
      image->pixels.size() != pixels)
    std::abort();
  for (const std::uint32_t p : image->pixels)
    if (p > 0xFFFFFF) std::abort();
  return 0;
}
