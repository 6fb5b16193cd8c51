#pragma once
// Writes images as 8-bit RGB PNG files (libpng), for tests, the headless host's shots and page
// export. The file is written beside its final name and renamed into place, so a failed write
// never leaves a truncated PNG where an older file was.
#include <string>

namespace platform {

class Dib4;
class FrameImage;

class PngWriter {
 public:
  // `path` is the OS path (bytes). On failure returns false and, when `error` is given, sets it
  // to one line naming the file and the reason.
  static bool Write(const std::string& path, const FrameImage& image, std::string* error = nullptr);
  // A 4-bit image through its colour table, top row first.
  static bool Write(const std::string& path, const Dib4& image, std::string* error = nullptr);
};

}  // namespace platform
