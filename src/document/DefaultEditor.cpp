/*
 * Chooses an editor template by looking for each known program in the PATH folders, in table
 * order, and stops at the first one found.
 */
#include "document/DefaultEditor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

bool IsOnSearchPath(std::string_view program, std::string_view searchPath) {
  if (program.empty() || program.find('/') != std::string_view::npos) return false;
  std::size_t start = 0;
  // The <= lets the empty entry after a final colon be seen: for "/bin:" start reaches 5, the
  // length, and "." is tried; then start is 6 and the loop ends.
  while (start <= searchPath.size()) {
    std::size_t end = searchPath.find(':', start);
    if (end == std::string_view::npos) end = searchPath.size();
    // An empty entry is the working folder, as the C library's search takes it.
    const std::string_view folder = end > start ? searchPath.substr(start, end - start) : ".";
    std::string candidate;
    candidate.reserve(folder.size() + 1 + program.size());
    candidate.append(folder).append(1, '/').append(program);
    struct stat info {};
    // The regular-file test is needed because access also grants X_OK on a folder that may be
    // entered.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

std::u16string DefaultEditorCommandFor(std::string_view searchPath) {
  for (const KnownEditor& editor : kKnownEditors) {
    if (IsOnSearchPath(editor.program, searchPath)) return std::u16string(editor.strTemplate);
  }
  return std::u16string(kFallbackEditorCommand);
}

std::u16string DefaultEditorCommand() {
  const char* path = std::getenv("PATH");
  // Without PATH, posix_spawnp searches the C library's default folders.
  return DefaultEditorCommandFor(path ? path : "/bin:/usr/bin");
}
