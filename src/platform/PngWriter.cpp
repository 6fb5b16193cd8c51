#include "platform/PngWriter.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/Dib4.h"
#include "platform/FrameImage.h"

namespace platform {

namespace {

bool Fail(std::string* error, const std::string& path, const std::string& reason) {
  if (error != nullptr) *error = path + ": " + reason;
  return false;
}

// `rgb` holds width x height pixels of 3 bytes, top row first.
bool WriteRgb(const std::string& path, int width, int height, const std::vector<png_byte>& rgb,
              std::string* error) {
  if (width < 1 || height < 1) return Fail(error, path, "an empty image cannot be written");
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return Fail(error, path, std::strerror(errno));
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  const bool written =
      png_image_write_to_stdio(&image, file, 0, rgb.data(), 3 * width, nullptr) != 0;
  const std::string pngMessage = image.message;
  png_image_free(&image);
  const bool flushed = std::fflush(file) == 0;
  const int flushErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !flushed || !closed) {
    std::remove(temporary.c_str());
    return Fail(error, path, !written ? pngMessage : std::strerror(flushErrno));
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    std::remove(temporary.c_str());
    return Fail(error, path, reason);
  }
  return true;
}

// The image as 8-bit RGB rows, top row first; `rgbAt(x, y)` gives a pixel as 0x00RRGGBB.
template <class RgbAt>
bool WriteConverted(const std::string& path, int width, int height, RgbAt rgbAt,
                    std::string* error) {
  std::vector<png_byte> rgb;
  try {
    rgb.resize(std::size_t(width) * std::size_t(height) * 3);
  } catch (const std::bad_alloc&) {
    return Fail(error, path, "out of memory");
  }
  png_byte* out = rgb.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = rgbAt(x, y);
      *out++ = png_byte(pixel >> 16);
      *out++ = png_byte(pixel >> 8);
      *out++ = png_byte(pixel);
    }
  }
  return WriteRgb(path, width, height, rgb, error);
}

}  // namespace

bool PngWriter::Write(const std::string& path, const FrameImage& image, std::string* error) {
  return WriteConverted(
      path, image.Width(), image.Height(), [&](int x, int y) { return image.Row(y)[x]; }, error);
}

bool PngWriter::Write(const std::string& path, const Dib4& image, std::string* error) {
  return WriteConverted(
      path, image.Width(), image.Height(),
      [&](int x, int y) {
        const std::uint8_t b = image.RowBits(y)[x >> 1];
        const RGBQUAD& q = image.ColorTable()[(x & 1) ? (b & 0x0F) : (b >> 4)];
        return (std::uint32_t(q.rgbRed) << 16) | (std::uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
      },
      error);
}

}  // namespace platform
