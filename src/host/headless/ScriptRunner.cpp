#include "host/headless/ScriptRunner.h"

#include <sstream>

#include "document/MakimonoDoc.h"
#include "layout/MakimonoViewBase.h"
#include "platform/FrameImage.h"
#include "platform/PngWriter.h"
#include "platform/Utf.h"
#include "platform/WindowSurface.h"

namespace headless {
namespace {

constexpr int kMaxSide = 16384;

bool ParseSide(const std::string& text, int* value) {
  std::size_t used = 0;
  try {
    *value = std::stoi(text, &used);
  } catch (...) {
    return false;
  }
  return used == text.size() && *value > 0 && *value <= kMaxSide;
}

}  // namespace

ScriptRunner::ScriptRunner(HeadlessHost& host, CMakimonoDoc& doc, CMakimonoViewBase& view,
                           std::ostream& out, std::ostream& err)
    : m_host(host), m_doc(doc), m_view(view), m_out(out), m_err(err) {}

int ScriptRunner::Run(std::istream& script) {
  std::string line;
  for (int number = 1; !m_bQuit && std::getline(script, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const std::size_t end = line.find_first_of(" \t", start);
    const std::string command = line.substr(start, end == std::string::npos ? end : end - start);
    std::string rest;
    if (end != std::string::npos) {
      const std::size_t restStart = line.find_first_not_of(" \t", end);
      if (restStart != std::string::npos) rest = line.substr(restStart);
    }
    std::string error;
    if (!Execute(command, rest, &error)) {
      m_err << "script:" << number << ": " << error << "\n";
      return 2;
    }
  }
  return 0;
}

bool ScriptRunner::Execute(const std::string& command, const std::string& rest, std::string* error) {
  if (command == "size") {
    std::istringstream words(rest);
    std::string w, h, extra;
    int cx = 0, cy = 0;
    if (!(words >> w >> h) || (words >> extra) || !ParseSide(w, &cx) || !ParseSide(h, &cy)) {
      *error = "size needs a width and a height from 1 to 16384";
      return false;
    }
    m_view.SetClientSize(cx, cy);
    return true;
  }
  if (command == "open") {
    if (!rest.empty()) m_doc.LoadDocument(platform::Utf8ToUtf16(rest));
    return true;
  }
  if (command == "bar") {
    m_out << "position: " << platform::Utf16ToUtf8(m_host.CommandBarText()) << "\n"
          << "title: " << platform::Utf16ToUtf8(m_host.WindowTitle()) << "\n";
    return true;
  }
  if (command == "messages") {
    for (const auto& message : m_host.TakeMessages())
      m_out << platform::Utf16ToUtf8(message.caption) << "\t" << platform::Utf16ToUtf8(message.text) << "\n";
    return true;
  }
  if (command == "shot") {
    if (rest.empty()) {
      *error = "shot needs a file name";
      return false;
    }
    return Shot(m_view, rest, error);
  }
  if (command == "quit") {
    m_bQuit = true;
    return true;
  }
  *error = "unknown command: " + command;
  return false;
}

bool ScriptRunner::Shot(CMakimonoViewBase& view, const std::string& path, std::string* error) {
  platform::FrameImage image;
  if (!image.Create(view.m_cxClient, view.m_cyClient)) {
    *error = "the view has no client area to write";
    return false;
  }
  platform::WindowSurface surface(image);
  view.OnDraw(&surface);
  return platform::PngWriter::Write(path, image, error);
}

}  // namespace headless
