#pragma once
// The main frame's editor launch: the editor template, the document's path and the page's first
// source line become an argument vector, and the editor is started on it, without a shell and
// without waiting for it.
#include <string>
#include <string_view>
#include <vector>

struct EditorCommandLine {
  std::u16string strProgram;              // a path, or a name looked up in PATH
  std::vector<std::u16string> arguments;  // what follows the program in its argv
};

// Splits the template into the program and its arguments, then puts the document's path at the
// first "%f" and the decimal line number at the first "%l" of the template. Substituted text is
// never scanned again, so quotes, blanks or a "%l" in the path reach the editor as they are.
//
// The program: from the start of the template up to the first blank; a double quote opens a
// quoted stretch (blanks included) that the next double quote closes, and that closing quote
// ends the program. An unclosed quote makes the whole rest the program.
// The arguments: the rest, split at runs of blanks (space, tab). Double quotes anywhere in an
// argument are dropped and the blanks between them kept; an unclosed quote runs to the end. There
// are no escapes: a backslash is an ordinary character. An argument that comes out empty is
// dropped unless it was written with quotes, so "%f" without a document passes nothing and "%f"
// in quotes passes an empty argument.
EditorCommandLine BuildEditorCommandLine(std::u16string_view strTemplate,
                                         std::u16string_view strFilePath, long long nLine);

// The editor-launch command. `strEditorCommand` is the frame's template, used when the stored
// "EditorCommand" cannot be read (when neither is there, the editor found on PATH); `strFilePath`
// is the document's path (empty without one); `nTopTextLine` is the page view's GetTopTextLine().
// Shows the message boxes itself and returns the template for the frame to keep: m_strEditorCommand
// = LaunchEditor(m_strEditorCommand, ...).
std::u16string LaunchEditor(const std::u16string& strEditorCommand,
                            const std::u16string& strFilePath, int nTopTextLine);
