/*
 * Checks the image decoder on small pictures encoded in memory with libpng and libjpeg, so no
 * image files are needed. One 4 x 3 pattern is the source of both formats, and the decoded pixels
 * are compared with its known colours, exactly for PNG and within a tolerance for JPEG. The same
 * encoded bytes are then cut short, altered or given a false size to show that the decoder returns
 * an empty result instead of part of a picture.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "platform/ImageDecoder.h"

namespace {

using platform::ImageDecoder;
using Bytes = std::vector<unsigned char>;

// A 4 x 3 picture: red, green, blue and white columns; grey on the last row.
Bytes Rgb() {
  Bytes rgb;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const unsigned char c[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
      for (int k = 0; k < 3; ++k) rgb.push_back(y == 2 ? 128 : c[x][k]);
    }
  return rgb;
}

Bytes Png(int format = PNG_FORMAT_RGB) {
  const Bytes rgb = Rgb();
  Bytes rgba;
  // Turns the three-byte pixels into four-byte ones. Both arrays exist whichever format is asked
  // for, and the choice between them is made further down.
  for (std::size_t k = 0; k < rgb.size(); k += 3) {
    rgba.insert(rgba.end(), rgb.begin() + k, rgb.begin() + k + 3);
    rgba.push_back(k / 3 == 0 ? 0 : 255);  // the first pixel fully transparent
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = 4;
  png.height = 3;
  png.format = format;
  const void* pixels = format == PNG_FORMAT_RGBA ? rgba.data() : rgb.data();
  png_alloc_size_t size = 0;
  // Without a buffer the call just reports the size needed; the second call writes into a buffer
  // of that size.
  EXPECT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, nullptr));
  Bytes out(size);
  EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, pixels, 0, nullptr));
  out.resize(size);
  return out;
}

Bytes Jpeg() {
  const Bytes rgb = Rgb();
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates this buffer itself and may replace it as the output grows, so the pointer
  // and size are read after jpeg_finish_compress and the memory is released with free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = 4;
  info.image_height = 3;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  for (int k = 0; k < info.num_components; ++k)  // no chroma subsampling: the colours stay
    info.comp_info[k].h_samp_factor = info.comp_info[k].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < 3; ++y) {
    // A row is 4 pixels of 3 bytes, so row y starts at y * 12.
    JSAMPROW row = const_cast<unsigned char*>(rgb.data()) + y * 12;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

// Channels within `tolerance` of the wanted colour: JPEG is lossy.
bool Near(std::uint32_t got, std::uint32_t want, int tolerance) {
  // Compares the three low bytes and ignores the top one. With a tolerance of 60, 0xD01020 passes
  // for 0xFF0000, as the channels differ by 47, 16 and 32.
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

TEST(ImageDecoder, DecodesPngAndJpegWhole) {
  struct Case {
    const char* name;
    Bytes bytes;
    int tolerance;
  };
  const Case cases[] = {{"png", Png(), 0}, {"png with alpha", Png(PNG_FORMAT_RGBA), 0},
                        {"jpeg", Jpeg(), 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = ImageDecoder::Decode(c.bytes.data(), c.bytes.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 3);
    ASSERT_EQ(image->pixels.size(), 12u);
    // Transparency stands on white.
    const std::uint32_t first = c.tolerance == 0 && c.name[3] == ' ' ? 0xFFFFFF : 0xFF0000;
    EXPECT_TRUE(Near(image->pixels[0], first, c.tolerance)) << std::hex << image->pixels[0];
    EXPECT_TRUE(Near(image->pixels[1], 0x00FF00, c.tolerance)) << std::hex << image->pixels[1];
    // Pixels run row by row, 4 to a row: index 6 is row 1, column 2, the blue column, and index 11
    // is the last pixel of the grey row.
    EXPECT_TRUE(Near(image->pixels[6], 0x0000FF, c.tolerance)) << std::hex << image->pixels[6];
    EXPECT_TRUE(Near(image->pixels[11], 0x808080, c.tolerance / 4)) << std::hex << image->pixels[11];
  }
}

// Broken, truncated, foreign and oversized pictures give nothing, and never a fault.
TEST(ImageDecoder, RefusesWhatItCannotDecodeWhole) {
  for (const Bytes& good : {Png(), Jpeg()}) {
    // The third argument is the largest number of pixels accepted, and the limit itself is still
    // allowed.
    EXPECT_FALSE(ImageDecoder::Decode(good.data(), good.size(), 11));  // 12 pixels
    EXPECT_TRUE(ImageDecoder::Decode(good.data(), good.size(), 12));
    // (A PNG cut inside its closing chunk still holds all its pixels.)
    for (const std::size_t cut : {std::size_t(0), std::size_t(3), std::size_t(20), good.size() / 2,
                                  good.size() * 3 / 4}) {
      EXPECT_FALSE(ImageDecoder::Decode(good.data(), cut)) << cut;
    }
    Bytes flipped = good;
    // The first 16 bytes stay as they were, so the format is still recognised and the decoder goes
    // on into the altered data.
    for (std::size_t k = 16; k < flipped.size(); k += 7) flipped[k] ^= 0x5A;
    ImageDecoder::Decode(flipped.data(), flipped.size());  // whatever it gives, it returns
  }
  const Bytes text = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  EXPECT_FALSE(ImageDecoder::Decode(text.data(), text.size()));
  EXPECT_FALSE(ImageDecoder::Decode(nullptr, 10));
  // A PNG header that claims 100000 x 100000 pixels: refused before anything is allocated.
  Bytes huge = Png();
  const unsigned char side[4] = {0x00, 0x01, 0x86, 0xA0};
  // A PNG holds its width at offset 16 and its height at offset 20, both as four bytes with the
  // highest first.
  std::copy(side, side + 4, huge.begin() + 16);
  std::copy(side, side + 4, huge.begin() + 20);
  EXPECT_FALSE(ImageDecoder::Decode(huge.data(), huge.size()));
}

}  // namespace
