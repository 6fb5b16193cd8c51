/*
 * Both Write overloads supply a function that gives one pixel, and WriteConverted uses it to build
 * a full RGB buffer. WriteRgb has Encode write that buffer to a temporary file beside the target,
 * then renames it into place, so a failed encoding leaves an existing file at the path untouched.
 * Failures come back as false, with the path and a reason in the caller's string if one was given.
 */
#include "platform/PngWriter.h"

#include <png.h>
#include <zlib.h>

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

// libpng reports errors by longjmp; the message is kept for the caller.
void OnPngError(png_structp png, png_const_charp message) {
  // This is the string Encode registered when it created the write struct. It is filled before the
  // jump, since control does not come back here.
  auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
  if (reason != nullptr) *reason = message;
  png_longjmp(png, 1);
}

// Pages are flat colour: no row filter and run-length deflate write them several times faster
// than the defaults, and the pixels are the same.
bool Encode(std::FILE* file, int width, int height, const std::vector<png_byte>& rgb,
            std::string& reason) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, OnPngError, nullptr);
  if (png == nullptr) {
    reason = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // From here on a libpng error lands in this branch, so the jump must be set before the calls
  // below. A null info skips setjmp, and the destroy call accepts it.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    if (info == nullptr) reason = "out of memory";
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // The filter and compression settings have to be in place before the first row is written.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_strategy(png, Z_RLE);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  // The cast makes the offset a size_t product rather than an int one; at width 100, row 2 starts
  // at byte 600.
  for (int y = 0; y < height; ++y) png_write_row(png, rgb.data() + std::size_t(y) * 3 * width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// `rgb` holds width x height pixels of 3 bytes, top row first.
bool WriteRgb(const std::string& path, int width, int height, const std::vector<png_byte>& rgb,
              std::string* error) {
  if (width < 1 || height < 1) return Fail(error, path, "an empty image cannot be written");
  // In the same folder as the target, so the rename does not cross file systems.
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return Fail(error, path, std::strerror(errno));
  std::string pngMessage;
  const bool written = Encode(file, width, height, rgb, pngMessage);
  // Buffered bytes may fail only when they reach the disk, for instance when it is full, so
  // encoding without error is not yet success.
  const bool flushed = std::fflush(file) == 0;
  // Kept now because fclose and remove may change errno.
  const int flushErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !flushed || !closed) {
    std::remove(temporary.c_str());
    return Fail(error, path, !written ? pngMessage : std::strerror(flushErrno));
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    // Copied before remove, which may overwrite errno.
    const std::string reason = std::strerror(errno);
    std::remove(temporary.c_str());
    return Fail(error, path, reason);
  }
  return true;
}

// The image as 8-bit RGB rows, top row first; `rgbAt(x, y)` gives a pixel as 0x..RRGGBB
// (the top byte is not read).
template <class RgbAt>
bool WriteConverted(const std::string& path, int width, int height, RgbAt rgbAt,
                    std::string* error) {
  std::vector<png_byte> rgb;
  try {
    // The whole picture is held at 3 bytes a pixel, and running out of memory is reported before
    // any file is opened.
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
        // Each byte holds two pixels, the left one in the high half. For x = 4 and x = 5 the byte
        // is number 2; if it is 0xA3, they take colour-table entries 10 and 3.
        const std::uint8_t b = image.RowBits(y)[x >> 1];
        const RGBQUAD& q = image.ColorTable()[(x & 1) ? (b & 0x0F) : (b >> 4)];
        return (std::uint32_t(q.rgbRed) << 16) | (std::uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
      },
      error);
}

}  // namespace platform
