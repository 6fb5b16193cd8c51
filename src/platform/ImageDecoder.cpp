/*
 * Decode chooses a decoder by the leading bytes, and either one gives back packed pixels or
 * nullopt. Both read the header first, let Allocate hold its claimed size against maxPixels, and
 * only then decode to 3-byte RGB that is packed into the image. The PNG path learns of failure
 * from return values. The JPEG path leaves libjpeg by longjmp, so its work is split between a
 * function that sets the jump and a caller that owns the objects and cleans up.
 */
#include "platform/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <png.h>

namespace platform {
namespace {

bool Allocate(DecodedImage& image, std::uint64_t width, std::uint64_t height,
              std::uint64_t maxPixels) {
  // Dividing avoids a product that could wrap, and the zero test must come first to keep the
  // division defined. With maxPixels 16777216 and height 4096 the widest picture allowed is 4096,
  // so 5000 is refused.
  if (width == 0 || height == 0 || width > maxPixels / height) return false;
  try {
    image.pixels.assign(std::size_t(width * height), 0xFFFFFF);
  } catch (const std::bad_alloc&) {
    return false;
  }
  image.width = int(width);
  image.height = int(height);
  return true;
}

std::optional<DecodedImage> DecodePng(const unsigned char* bytes, std::size_t size,
                                      std::uint64_t maxPixels) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes, size)) return std::nullopt;
  DecodedImage image;
  if (!Allocate(image, png.width, png.height, maxPixels)) {
    // The begun read holds libpng state that must be freed on each early exit;
    // png_image_finish_read frees it itself, whether it succeeds or fails.
    png_image_free(&png);
    return std::nullopt;
  }
  // Set after the header is read, because that call stores the file's own format here. libpng then
  // converts whatever the file holds to 3 bytes a pixel.
  png.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb;
  try {
    rgb.resize(image.pixels.size() * 3);
  } catch (const std::bad_alloc&) {
    png_image_free(&png);
    return std::nullopt;
  }
  // Transparency is laid on white, as a page's paper.
  png_color white{255, 255, 255};
  // A row stride of 0 means rows without padding, which the 3 * k indexing below relies on.
  if (!png_image_finish_read(&png, &white, rgb.data(), 0, nullptr)) return std::nullopt;
  for (std::size_t k = 0; k < image.pixels.size(); ++k)
    image.pixels[k] = std::uint32_t(rgb[3 * k]) << 16 | std::uint32_t(rgb[3 * k + 1]) << 8 |
                      rgb[3 * k + 2];
  return image;
}

// The manager must stay the first member: OnJpegError casts libjpeg's pointer to it back to the
// whole struct.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg's error_exit must not return, and the default one ends the process.
void OnJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void QuietJpegMessage(j_common_ptr) {}

// Kept apart from the setjmp frame, so that no object with a destructor lives across it.
bool ReadJpeg(jpeg_decompress_struct& info, JpegError& error, const unsigned char* bytes,
              std::size_t size, std::uint64_t maxPixels, DecodedImage& image,
              std::vector<unsigned char>& row) {
  if (setjmp(error.jump)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  if (!Allocate(image, info.image_width, info.image_height, maxPixels)) return false;
  // Must stand between reading the header, which sets a default, and starting the decompression,
  // which uses it.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_components != 3 || info.output_width != unsigned(image.width)) return false;
  row.resize(std::size_t(image.width) * 3);
  while (info.output_scanline < info.output_height) {
    // Taken before the read, which advances output_scanline.
    const int y = int(info.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) return false;
    std::uint32_t* out = image.pixels.data() + std::size_t(y) * image.width;
    for (int x = 0; x < image.width; ++x)
      out[x] = std::uint32_t(row[3 * x]) << 16 | std::uint32_t(row[3 * x + 1]) << 8 | row[3 * x + 2];
  }
  jpeg_finish_decompress(&info);
  // A truncated or damaged stream is only warned of, its rest filled in: it is not whole.
  return error.manager.num_warnings == 0;
}

std::optional<DecodedImage> DecodeJpeg(const unsigned char* bytes, std::size_t size,
                                       std::uint64_t maxPixels) {
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  error.manager.output_message = QuietJpegMessage;
  DecodedImage image;
  std::vector<unsigned char> row;
  bool ok = false;
  try {
    ok = ReadJpeg(info, error, bytes, size, maxPixels, image, row);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  // Reached on success, error and exception alike; the zeroed struct makes it harmless even when
  // creation failed.
  jpeg_destroy_decompress(&info);
  if (!ok) return std::nullopt;
  return image;
}

}  // namespace

bool ImageDecoder::IsPng(const unsigned char* bytes, std::size_t size) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The size is tested first, so short input is never read past its end.
  return size >= 8 && std::memcmp(bytes, kSignature, 8) == 0;
}

bool ImageDecoder::IsJpeg(const unsigned char* bytes, std::size_t size) {
  return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::optional<DecodedImage> ImageDecoder::Decode(const unsigned char* bytes, std::size_t size,
                                                 std::uint64_t maxPixels) {
  if (bytes == nullptr) return std::nullopt;
  if (IsPng(bytes, size)) return DecodePng(bytes, size, maxPixels);
  if (IsJpeg(bytes, size)) return DecodeJpeg(bytes, size, maxPixels);
  return std::nullopt;
}

}  // namespace platform
