// The script commands are one table; --help is made from it, and the manual and the README,
// which are written by hand, are held to it here.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "host/headless/ScriptRunner.h"
#include "resources/CommandTable.h"

namespace {

using headless::ScriptRunner;

std::vector<std::string> Lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The lines after the heading `heading` up to the next heading of the same kind.
std::vector<std::string> Section(const std::string& path, const std::string& heading,
                                 const std::string& nextHeading) {
  const std::vector<std::string> lines = Lines(testsupport::ReadBytes(path));
  auto start = std::find(lines.begin(), lines.end(), heading);
  EXPECT_NE(start, lines.end()) << heading << " in " << path;
  if (start == lines.end()) return {};
  auto end = std::find_if(start + 1, lines.end(),
                          [&](const std::string& l) { return l.rfind(nextHeading, 0) == 0; });
  return {start + 1, end};
}

// What a troff line shows: a request such as `.BI size " W H"` runs its arguments together;
// quotes and font changes are dropped.
std::string TroffText(const std::string& line) {
  const bool request = !line.empty() && line[0] == '.';
  std::string text;
  bool quoted = false;
  for (std::size_t i = request ? line.find(' ') : 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' && request) {
      quoted = !quoted;
    } else if (c == ' ' && request && !quoted) {
      // between two arguments
    } else if (c == '\\' && i + 1 < line.size()) {
      const char escape = line[++i];
      if (escape == 'f') {
        ++i;  // \fB \fI \fR \fP
      } else if (escape == '(') {
        text += line.substr(i + 1, 2) == "dq" ? "\"" : "?";
        i += 2;
      } else {
        text += escape == 'e' ? '\\' : escape;  // \- and \e
      }
    } else {
      text += c;
    }
  }
  return text;
}

const std::string kManual = TANZAKU_SOURCE_DIR "/docs/tanzaku.1";
const std::string kReadme = TANZAKU_SOURCE_DIR "/README.md";

// Each item of the manual's SCRIPTS section: its tag as shown, and the lines of its body.
std::vector<std::pair<std::string, std::vector<std::string>>> ManualItems() {
  std::vector<std::pair<std::string, std::vector<std::string>>> items;
  const std::vector<std::string> lines = Section(kManual, ".SH SCRIPTS", ".SH ");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != ".TP" || i + 1 == lines.size()) continue;
    items.emplace_back(TroffText(lines[++i]), std::vector<std::string>{});
    while (i + 1 < lines.size() && lines[i + 1] != ".TP" && lines[i + 1] != ".PP")
      items.back().second.push_back(lines[++i]);
  }
  return items;
}

// Each row of the README's table of script commands: the synopsis, and the rest of the row.
std::vector<std::pair<std::string, std::string>> ReadmeRows() {
  std::vector<std::pair<std::string, std::string>> rows;
  const std::regex row(R"(^\| `([^`]*)` \|(.*)$)");
  for (const std::string& line : Section(kReadme, "### Scripts", "#")) {
    std::smatch match;
    if (!std::regex_match(line, match, row)) continue;
    rows.emplace_back(std::regex_replace(match[1].str(), std::regex(R"(\\\|)"), "|"), match[2]);
  }
  return rows;
}

std::vector<std::string> TableSynopses() {
  std::vector<std::string> synopses;
  for (const ScriptRunner::Command& command : ScriptRunner::Commands())
    synopses.push_back(command.Synopsis());
  return synopses;
}

std::set<std::string> CommandTableNames() {
  std::set<std::string> names;
  for (const resources::CommandInfo& command : resources::Commands())
    if (!command.name.empty()) names.emplace(command.name);
  return names;
}

// A second row of the same name would never run.
TEST(ScriptCommandTable, EachNameIsOneWordAndOnce) {
  std::set<std::string_view> seen;
  for (const ScriptRunner::Command& command : ScriptRunner::Commands()) {
    EXPECT_TRUE(seen.insert(command.name).second) << command.name;
    EXPECT_EQ(Words(std::string(command.name)), std::vector{std::string(command.name)});
    EXPECT_FALSE(command.help.empty()) << command.name;
    EXPECT_NE(command.run, nullptr) << command.name;
  }
}

// Each synopsis starts a line, its help in the column of the options' help beside or below it.
TEST(ScriptCommandTable, HelpListsEveryCommandWithinItsWidth) {
  constexpr std::size_t kColumn = 22;
  for (const std::size_t width : {80u, 40u}) {
    const std::vector<std::string> lines = Lines(ScriptRunner::CommandsHelp(width));
    std::size_t k = 0;
    for (const ScriptRunner::Command& command : ScriptRunner::Commands()) {
      ASSERT_LT(k, lines.size()) << command.name;
      const std::string head = "  " + command.Synopsis();
      ASSERT_EQ(lines[k].substr(0, head.size()), head) << width;
      std::string help = lines[k].substr(head.size());
      if (!help.empty()) {
        EXPECT_EQ(lines[k].find_first_not_of(' ', head.size()), kColumn);
      }
      for (++k; k < lines.size() && lines[k].starts_with(std::string(kColumn, ' ')); ++k) {
        EXPECT_NE(lines[k][kColumn], ' ') << lines[k];
        help += " " + lines[k].substr(kColumn);
      }
      EXPECT_EQ(Words(help), Words(std::string(command.help))) << width;
    }
    EXPECT_EQ(k, lines.size());
    for (const std::string& line : lines) EXPECT_LE(line.size(), width) << line;
  }
}

TEST(ScriptCommandTable, TheManualAndTheReadmeListTheTableCommands) {
  std::vector<std::string> manual;
  for (const auto& [tag, body] : ManualItems()) manual.push_back(tag);
  EXPECT_EQ(manual, TableSynopses()) << kManual;
  std::vector<std::string> readme;
  for (const auto& [synopsis, rest] : ReadmeRows()) readme.push_back(synopsis);
  EXPECT_EQ(readme, TableSynopses()) << kReadme;
}

// The names `command` takes come from the command table; both documents list each of them.
TEST(ScriptCommandTable, TheManualAndTheReadmeNameEveryCommandOfTheMenus) {
  std::set<std::string> manual;
  for (const auto& [tag, body] : ManualItems()) {
    if (!tag.starts_with("command ")) continue;
    for (const std::string& line : body) {
      if (!line.starts_with(".BR ")) continue;
      const std::string text = TroffText(line);
      const std::regex name("[a-z]+");
      for (auto it = std::sregex_iterator(text.begin(), text.end(), name);
           it != std::sregex_iterator(); ++it)
        manual.insert(it->str());
    }
  }
  EXPECT_EQ(manual, CommandTableNames()) << kManual;
  std::set<std::string> readme;
  for (const auto& [synopsis, rest] : ReadmeRows()) {
    if (!synopsis.starts_with("command ")) continue;
    const std::size_t end = rest.rfind('`');
    const std::size_t start = end == std::string::npos ? end : rest.rfind('`', end - 1);
    ASSERT_NE(start, std::string::npos) << rest;
    for (const std::string& word : Words(rest.substr(start + 1, end - start - 1)))
      readme.insert(word);
  }
  EXPECT_EQ(readme, CommandTableNames()) << kReadme;
}

}  // namespace
