/*
 * Turns the text of a scripted dialog answer into a verb and a list of steps, then plays those
 * steps on an open dialog. Parsing checks only the form of the text and never sees a dialog;
 * whether a value suits a control is decided when its step is applied, from the control's kind,
 * style, entries and range at that moment. Steps run in order and stop at the first failure, with
 * the earlier ones already done. Failures write to the caller's error string, which must not be
 * null.
 */
#include "host/headless/DialogAnswer.h"

#include <algorithm>
#include <charconv>

#include "platform/Dialog.h"
#include "platform/PropertySheet.h"
#include "platform/Utf.h"

namespace headless {
namespace {

using platform::ControlKind;
using platform::ControlState;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Plain decimal, optional minus, no blanks.
bool ParseNumber(std::string_view text, int* value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  // The whole text must be used up: "12x" fails because ptr stops at the x, though *value already
  // holds 12. A number too large for int fails through ec.
  return ec == std::errc() && ptr == end && text[0] != '+';
}

bool IsDigits(std::string_view text) {
  // Empty text is not a number, so "page=" and a missing control id, as in "=1", are refused by
  // the parser.
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Reads the value after '=' starting at `at`; leaves `at` after it.
bool ReadValue(std::string_view text, std::size_t& at, const std::string& key, std::string* value,
               bool* quoted, std::string* error) {
  value->clear();
  *quoted = at < text.size() && text[at] == '"';
  // An unquoted value runs to the next blank, and quotes or backslashes inside it are ordinary
  // characters. It may be empty, as in "12=".
  if (!*quoted) {
    while (at < text.size() && !IsBlank(text[at])) *value += text[at++];
    return true;
  }
  ++at;
  while (true) {
    if (at >= text.size()) {
      *error = "unterminated quote in the value of " + key;
      return false;
    }
    const char c = text[at++];
    if (c == '"') break;
    if (c == '\\') {
      // The end is tested before the character is read, so a backslash as the last character is
      // reported as a bad escape. "a\"b" in quotes gives a"b.
      if (at >= text.size() || (text[at] != '"' && text[at] != '\\')) {
        *error = "unknown escape in the value of " + key + " (only \\\" and \\\\)";
        return false;
      }
      *value += text[at++];
      continue;
    }
    *value += c;
  }
  // Without this, 5="a"6=1 would pass as two steps run together; here the 6 after the closing
  // quote is an error.
  if (at < text.size() && !IsBlank(text[at])) {
    *error = "a blank must follow the closing quote of " + key + "'s value";
    return false;
  }
  return true;
}

std::string Describe(const ControlState& control) {
  return std::string(platform::UseOf(control.kind).name) + " " + std::to_string(control.id);
}

std::string Quote(const CDialog& dialog) {
  return "\"" + platform::Utf16ToUtf8(dialog.GetCaption()) + "\"";
}

bool Act(CDialog& target, const ControlState& control, const platform::UserInput& input,
         std::string* error) {
  // Input that passed the checks in this file can still be refused by the dialog, and that fails
  // the step too.
  if (target.UserAct(control.id, input)) return true;
  *error = Describe(control) + " refused what a user did to it";
  return false;
}

// The script's value read as what a value does to the control's kind.
std::optional<platform::UserInput> ReadInput(const ControlState& control, const std::string& value,
                                             std::string* error) {
  using platform::UserAction;
  // The control's kind decides both the action and how the text is read. The input starts with
  // empty text and value 0, and a successful case fills one of the two.
  const platform::ControlUse& use = platform::UseOf(control.kind);
  platform::UserInput input{use.value, {}, 0};
  switch (use.value) {
    case UserAction::Type:
      // Empty text is allowed even in a number edit. A minus sign is not a digit, so "-5" is
      // refused there.
      if ((control.style & platform::EditNumber) && !value.empty() && !IsDigits(value)) {
        *error = Describe(control) + " takes digits only, not '" + value + "'";
        return std::nullopt;
      }
      input.text = platform::Utf8ToUtf16(value);
      return input;
    case UserAction::Check:
      if (value != "0" && value != "1") {
        *error = Describe(control) + " takes 0 or 1, not '" + value + "'";
        return std::nullopt;
      }
      input.value = value == "1" ? 1 : 0;
      return input;
    case UserAction::Choose:
      // Entries count from zero: with 3 entries, 0 to 2 pass and 3 or -1 fail. An empty list takes
      // no index.
      if (!ParseNumber(value, &input.value) || input.value < 0 ||
          input.value >= int(control.items.size())) {
        *error = Describe(control) + " has " + std::to_string(control.items.size()) +
                 " entries; no entry '" + value + "'";
        return std::nullopt;
      }
      return input;
    case UserAction::Move: {
      // The limits may be held in either order, so they are sorted first: lower 100 and upper 0
      // still accept 0 to 100.
      const int low = std::min(control.lower, control.upper),
                high = std::max(control.lower, control.upper);
      if (!ParseNumber(value, &input.value) || input.value < low || input.value > high) {
        *error = Describe(control) + " takes a position from " + std::to_string(low) + " to " +
                 std::to_string(high) + ", not '" + value + "'";
        return std::nullopt;
      }
      return input;
    }
    default:
      *error = Describe(control) + " takes no value";
      if (use.press != UserAction::None)
        *error += "; " + std::to_string(control.id) + "=press presses it";
      return std::nullopt;
  }
}

bool SetControl(CDialog& target, const ControlState& control, const std::string& value,
                std::string* error) {
  const std::optional<platform::UserInput> input = ReadInput(control, value, error);
  // When the value cannot be read, ReadInput has set the error and Act is skipped, so the control
  // is not touched.
  return input && Act(target, control, *input, error);
}

bool PressControl(CDialog& target, const ControlState& control, std::string* error) {
  const platform::UserAction press = platform::UseOf(control.kind).press;
  if (press == platform::UserAction::None) {
    *error = Describe(control) + " cannot be pressed";
    return false;
  }
  return Act(target, control, {press, {}, 0}, error);
}

// Writes the step back in the script's form for an error, without the quotes and escapes its value
// may have had.
std::string Describe(const DialogAssignment& assignment) {
  switch (assignment.action) {
    case DialogAssignment::Action::Page: return "page=" + std::to_string(assignment.page);
    case DialogAssignment::Action::Press: return std::to_string(assignment.id) + "=press";
    case DialogAssignment::Action::Set: break;
  }
  return std::to_string(assignment.id) + "=" + assignment.value;
}

}  // namespace

std::optional<DialogAnswer> ParseDialogAnswer(std::string_view arguments, std::string* error) {
  std::size_t at = 0;
  // The position is shared with ReadValue, so each reader must leave it just after what it took.
  const auto skipBlanks = [&] {
    while (at < arguments.size() && IsBlank(arguments[at])) ++at;
  };
  skipBlanks();
  std::string verb;
  while (at < arguments.size() && !IsBlank(arguments[at])) verb += arguments[at++];
  DialogAnswer answer;
  if (verb == "ok" || verb == "cancel") {
    answer.ok = verb == "ok";
  } else {
    *error = verb.empty() ? "dialog needs ok or cancel"
                          : "dialog needs ok or cancel, not '" + verb + "'";
    return std::nullopt;
  }
  // Blanks are skipped before the end is tested, so trailing blanks finish the loop instead of
  // starting an empty key.
  for (skipBlanks(); at < arguments.size(); skipBlanks()) {
    std::string key;
    while (at < arguments.size() && arguments[at] != '=' && !IsBlank(arguments[at]))
      key += arguments[at++];
    // A blank also ends the key, so "5 =1" fails here with the key 5.
    if (at >= arguments.size() || arguments[at] != '=') {
      *error = "expected ID=VALUE, ID=press or page=N, not '" + key + "'";
      return std::nullopt;
    }
    ++at;
    std::string value;
    bool quoted = false;
    if (!ReadValue(arguments, at, key, &value, &quoted, error)) return std::nullopt;
    DialogAssignment assignment;
    if (key == "page") {
      // IsDigits comes first to shut out the minus sign that ParseNumber would accept. Whether the
      // page exists is tested in ApplyAnswer.
      if (quoted || !IsDigits(value) || !ParseNumber(value, &assignment.page)) {
        *error = "page needs a page number, not '" + value + "'";
        return std::nullopt;
      }
      assignment.action = DialogAssignment::Action::Page;
    } else {
      int id = 0;
      // The range is tested while the id is still an int, before the cast: 65535 passes and 65536
      // fails.
      if (!IsDigits(key) || !ParseNumber(key, &id) || id > 0xFFFF) {
        *error = "bad control id '" + key + "' (a number from 0 to 65535)";
        return std::nullopt;
      }
      assignment.id = UINT(id);
      // Quotes make the word plain text: 5=press presses control 5, while 5="press" keeps the
      // default action, Set, with the value press.
      if (!quoted && value == "press") {
        assignment.action = DialogAssignment::Action::Press;
      } else {
        assignment.value = std::move(value);
      }
    }
    answer.assignments.push_back(std::move(assignment));
  }
  return answer;
}

bool ApplyAnswer(CDialog& dialog, const DialogAnswer& answer, std::string* error) {
  // Null for a dialog without pages; the steps below use it to tell where controls are looked up.
  auto* sheet = dynamic_cast<CPropertySheet*>(&dialog);
  const auto& steps = answer.assignments;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const DialogAssignment& step = steps[i];
    // An earlier step may have ended the dialog, for example by pressing a button. If the last
    // step ends it, the loop is over and this is no error.
    if (dialog.HasEnded()) {
      *error = "the dialog " + Quote(dialog) + " closed before " + Describe(step);
      return false;
    }
    if (step.action == DialogAssignment::Action::Page) {
      if (!sheet) {
        *error =
            "page=" + std::to_string(step.page) + ": the dialog " + Quote(dialog) + " has no pages";
        return false;
      }
      if (step.page >= sheet->GetPageCount()) {
        *error = "the sheet " + Quote(dialog) + " has no page " + std::to_string(step.page);
        return false;
      }
      // A page that refuses to be left stays, with its message shown, as for a user.
      sheet->UserSelectPage(step.page);
      continue;
    }
    // Looked up afresh for each step, because the one before may have changed the page or the
    // controls. A sheet with no active page fails as a missing control.
    CDialog* target = sheet ? static_cast<CDialog*>(sheet->GetActivePage()) : &dialog;
    const ControlState* control = target ? target->FindControl(step.id) : nullptr;
    if (!control) {
      *error = "no control " + std::to_string(step.id) + " in " +
               (sheet ? "the page " : "the dialog ") +
               (target ? Quote(*target) : std::string("\"\""));
      return false;
    }
    // A user could not work such a control, so the step fails. One that is both hidden and
    // disabled is reported as hidden.
    if (!control->visible || !control->enabled) {
      *error = Describe(*control) + " is " + (control->visible ? "disabled" : "hidden");
      return false;
    }
    const bool done = step.action == DialogAssignment::Action::Press
                          ? PressControl(*target, *control, error)
                          : SetControl(*target, *control, step.value, error);
    if (!done) return false;
  }
  // The verb goes in as a button click, so the dialog may refuse OK and stay open. That still
  // returns true, and RunModal then looks for another answer.
  if (!dialog.HasEnded()) {
    dialog.OnCommand(UINT(answer.ok ? platform::IDOK : platform::IDCANCEL), platform::BN_CLICKED);
  }
  return true;
}

}  // namespace headless
