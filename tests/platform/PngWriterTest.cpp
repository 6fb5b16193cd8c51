// PNG files written and read back with libpng.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "DrawingTestSupport.h"
#include "TestSupport.h"
#include "platform/Dib4.h"
#include "platform/PngWriter.h"
#include "platform/WindowSurface.h"

using namespace platform;
using drawingtest::MakeFont;
using drawingtest::WhiteImage;

namespace {

// The colour type and bit depth come from the raw header, so they may be filled in even when ok is
// false. The pixels in rgb are three bytes each, top row first, with no padding between rows.
struct ReadBack {
  bool ok = false;
  int width = 0;
  int height = 0;
  png_byte colorType = 0;
  png_byte bitDepth = 0;
  std::vector<png_byte> rgb;
};

ReadBack ReadPng(const std::filesystem::path& path) {
  ReadBack out;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return out;
  // The header, to see what was stored rather than what libpng converts it to.
  png_byte header[33];
  if (std::fread(header, 1, sizeof header, file) == sizeof header) {
    // The 8 byte signature and the IHDR chunk's length, type, width and height take 24 bytes, so
    // the bit depth is byte 24 and the colour type byte 25.
    out.bitDepth = header[24];
    out.colorType = header[25];
  }
  std::fclose(file);
  png_image image;
  // libpng's simplified API needs a zeroed structure with its version set before reading begins;
  // otherwise the call is refused.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  // This has to follow the begin call, which fills in the file's own format, and come before
  // PNG_IMAGE_SIZE, which depends on it. A 7 x 5 image then needs 105 bytes.
  image.format = PNG_FORMAT_RGB;
  out.width = int(image.width);
  out.height = int(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 lets libpng use the tightly packed width, which the tests' index arithmetic
  // relies on.
  out.ok = png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return out;
}

}  // namespace

TEST(PngWriter, FrameImageRoundTripsAsEightBitRgb) {
  testsupport::TempDir dir;
  FrameImage image = WhiteImage(7, 5);
  // The largest values are 180 for red and 200 for green, so nothing wraps in the byte casts and
  // every pixel has its own colour.
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x)
      image.SetPixel(x, y, RGB(std::uint8_t(x * 30), std::uint8_t(y * 50), 200));
  }
  const auto path = dir.File("shot.png");
  std::string error;
  ASSERT_TRUE(PngWriter::Write(path.string(), image, &error)) << error;
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
  const ReadBack back = ReadPng(path);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 5);
  EXPECT_EQ(back.colorType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(back.bitDepth, 8);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      // Pixel (2, 1) starts at byte (1 * 7 + 2) * 3 = 27.
      const png_byte* p = &back.rgb[std::size_t(y * 7 + x) * 3];
      EXPECT_EQ(RGB(p[0], p[1], p[2]), image.GetPixel(x, y)) << x << "," << y;
    }
  }
}

TEST(PngWriter, FourBitImageIsWrittenThroughItsColourTableTopRowFirst) {
  testsupport::TempDir dir;
  const COLORREF colors[] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  Dib4 image;
  ASSERT_TRUE(image.Create(5, 3, colors));
  for (int y = 0; y < 3; ++y) {
    // The index stays within the four colours given to Create; pixel (3, 1) gets 5 % 4 = 1, which
    // must read back as red.
    for (int x = 0; x < 5; ++x) image.SetPixel(x, y, (x + 2 * y) % 4);
  }
  const auto path = dir.File("dib.png");
  ASSERT_TRUE(PngWriter::Write(path.string(), image));
  const ReadBack back = ReadPng(path);
  ASSERT_TRUE(back.ok);
  ASSERT_EQ(back.width, 5);
  ASSERT_EQ(back.height, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const png_byte* p = &back.rgb[std::size_t(y * 5 + x) * 3];
      EXPECT_EQ(RGB(p[0], p[1], p[2]), colors[(x + 2 * y) % 4]);
    }
  }
}

TEST(PngWriter, FailuresAreReportedAndLeaveAnExistingFileAlone) {
  testsupport::TempDir dir;
  const FrameImage image = WhiteImage(3, 3);
  std::string error;
  const std::string missingFolder = dir.File("no/such/folder/x.png").string();
  EXPECT_FALSE(PngWriter::Write(missingFolder, image, &error));
  // The message has to name the path that could not be written.
  EXPECT_NE(error.find(missingFolder), std::string::npos);

  const auto existing = dir.File("old.png");
  testsupport::WriteBytes(existing, "keep me");
  // A default-constructed image must be refused without disturbing the old contents.
  EXPECT_FALSE(PngWriter::Write(existing.string(), FrameImage(), &error));
  EXPECT_EQ(testsupport::ReadBytes(existing), "keep me");

  // A folder in the way of the final name: the rename fails and nothing is left behind.
  const auto folder = dir.File("taken.png");
  std::filesystem::create_directory(folder);
  EXPECT_FALSE(PngWriter::Write(folder.string(), image, &error));
  EXPECT_FALSE(std::filesystem::exists(folder.string() + ".tmp"));
}

TEST(PngWriter, DrawnJapaneseTextIsWritten) {
  testsupport::TempDir dir;
  FrameImage image = WhiteImage(200, 60);
  WindowSurface dc(image);
  dc.SetBkMode(TRANSPARENT);
  dc.SelectObject(MakeFont(24));
  dc.TextOut(4, 4, u"吾輩は猫である");
  const auto path = dir.File("text.png");
  ASSERT_TRUE(PngWriter::Write(path.string(), image));
  const ReadBack back = ReadPng(path);
  ASSERT_TRUE(back.ok);
  std::size_t dark = 0;
  // Only the red byte of each pixel is tested, which is enough for black text on white.
  for (std::size_t i = 0; i < back.rgb.size(); i += 3) dark += back.rgb[i] == 0;
  EXPECT_EQ(dark, drawingtest::InkOf(image).size());
  // Without this, a blank image would pass the comparison above with zero on both sides.
  EXPECT_GT(dark, 200u);
}
