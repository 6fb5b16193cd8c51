/*
 * Measures notes set as two half-size lines within a body line, and takes them out of a drawn
 * line. SplitNote keeps running sums of character widths, from which the room of the longer half
 * follows. TakeNotes feeds it each note's characters, puts blanks of that room in the line and
 * returns the halves as separate parts. It then moves the line's readings to match, using
 * positions recorded as the line was read.
 */
#include "layout/SplitNote.h"

#include <algorithm>
#include <string_view>

#include "layout/CharClass.h"

namespace aozora {

namespace {

// Widths are summed as whole thousandths, so scaled sizes add up without floating point.
constexpr int kThousand = 1000;

// The room of halves summing to sums[half] and sums.back() + more (thousandths of the note's
// half-width units): the longer half in the body's half-width units, rounded up.
int RoomOf(const std::vector<int>& sums, std::size_t half, int more) {
  // With sums 0, 2000, 4000, 6000, half 2 and nothing more, the halves are 4000 and 2000; the
  // longer gives (4000 + 1999) / 2000 = 2 body units. A half index past the sums means the first
  // half reaches to the end, the added character included.
  const int total = sums.back() + more;
  const int first = half < sums.size() ? sums[half] : total;
  return (std::max(first, total - first) + 2 * kThousand - 1) / (2 * kThousand);
}

}  // namespace

int SplitNote::Thousandths(const int width, const int steps) {
  return width * (steps == 0 ? kThousand : StepSize(kThousand, steps));
}

// Returns how much the room grows, which is 0 when the character fits beside the longer half.
int SplitNote::Add(const int width, const int steps) {
  const int before = Room();
  m_sums.push_back(m_sums.back() + Thousandths(width, steps));
  return Room() - before;
}

int SplitNote::Peek(const int width, const int steps) const {
  // The split as it would be with one more character: a break stays where it was set, otherwise
  // the first half takes the odd one, so 3 characters plus one split at 2.
  const std::size_t half = m_break >= 0 ? std::size_t(m_break) : std::size_t(Count() + 2) / 2;
  return RoomOf(m_sums, half, Thousandths(width, steps)) - Room();
}

bool HoldsLineBreak(const char16_t* text, const int from, const int to) {
  constexpr std::u16string_view kBreak = u"［＃改行］";
  // The length test also stops a negative range from turning into a huge unsigned length.
  return to - from >= int(kBreak.size()) &&
         std::u16string_view(text + from, to - from).find(kBreak) != std::u16string_view::npos;
}

int SplitNote::Room() const { return RoomOf(m_sums, static_cast<std::size_t>(FirstHalf()), 0); }

namespace {

// The returned pointer serves as the note's identity: TakeNotes compares it to tell two adjoining
// notes apart.
const Styled* NoteHolding(const std::vector<Styled>& styled, int i) {
  for (const Styled& s : styled)
    if (s.style == kSplitNote && i >= s.begin && i < s.end) return &s;
  return nullptr;
}

// The N段階大きな/小さな文字 steps text[i] is in.
int StepsAt(const std::vector<Styled>& styled, int i) {
  // Nested size ranges add up.
  int steps = 0;
  for (const Styled& s : styled)
    if (IsSize(s.style) && i >= s.begin && i < s.end) steps += s.steps;
  return steps;
}

// Where a part stood in the line as it was read, in half-width units, and the room it takes.
struct Taken {
  int at;
  int width;
  int room;
};

}  // namespace

// A line without notes is returned untouched. Source indices count from `begin`, while the styled
// ranges count from the start of `text`.
std::vector<NotePart> TakeNotes(DrawnLine& line, const char16_t* text, const int begin,
                                const std::vector<Styled>& styled) {
  std::vector<NotePart> parts;
  if (std::none_of(styled.begin(), styled.end(),
                   [](const Styled& s) { return s.style == kSplitNote; }))
    return parts;
  DrawnLine out;
  std::vector<Taken> taken;
  std::vector<int> unitNow(line.body.size() + 1);  // where each unit as read now stands
  int units = 0;  // half-width units of the line as read, before unit k
  int moved = 0;  // what the rooms so far add to that
  for (std::size_t k = 0; k < line.body.size();) {
    const Styled* note = NoteHolding(styled, begin + line.bodySource[k]);
    if (!note) {
      unitNow[k] = static_cast<int>(out.body.size());
      out.body.push_back(line.body[k]);
      out.bodySource.push_back(line.bodySource[k]);
      units += charclass::Width(line.body[k]);
      ++k;
      continue;
    }
    SplitNote split;
    std::vector<std::u16string> characters;
    std::vector<int> characterSteps;
    int width = 0;
    for (; k < line.body.size() && NoteHolding(styled, begin + line.bodySource[k]) == note; ++k) {
      unitNow[k] = static_cast<int>(out.body.size());
      const int w = charclass::Width(line.body[k]);
      // The break mark is not a drawn character, so it is looked for in the text between two
      // neighbouring drawn units.
      if (k > 0 && HoldsLineBreak(text, begin + line.bodySource[k - 1] + 1,
                                  begin + line.bodySource[k]))
        split.Break();
      // A unit of no width joins the character before it, so the split cannot part them; at the
      // note's start it has to open one.
      if (w > 0 || characters.empty()) {
        characterSteps.push_back(StepsAt(styled, begin + line.bodySource[k]));
        split.Add(w, characterSteps.back());
        characters.emplace_back();
      }
      characters.back() += line.body[k];
      width += w;
    }
    NotePart part;
    // The position in the new line: units as read, corrected by what earlier notes gained or lost.
    part.at = units + moved;
    part.room = split.Room();
    const bool sized = std::any_of(characterSteps.begin(), characterSteps.end(),
                                   [](int steps) { return steps != 0; });
    for (int c = 0; c < split.Count(); ++c) {
      const int half = c < split.FirstHalf() ? 0 : 1;
      part.halves[half] += characters[c];
      // Steps are stored per code unit, not per character, to run parallel to the half's string.
      if (sized)
        part.steps[half].insert(part.steps[half].end(), characters[c].size(),
                                static_cast<signed char>(characterSteps[c]));
    }
    // A room of 5 becomes two full-width blanks and one half-width space.
    const std::u16string blanks =
        std::u16string(part.room / 2, u'\u3000') + std::u16string(part.room % 2, u' ');
    out.body += blanks;
    // Adding `begin` to this source gives -1, which no character of the text has.
    out.bodySource.insert(out.bodySource.end(), blanks.size(), -1 - begin);
    taken.push_back({units, width, part.room});
    units += width;
    moved += part.room - width;
    parts.push_back(std::move(part));
  }
  // One entry past the end, so that a base ending with the line can be mapped too.
  unitNow[line.body.size()] = static_cast<int>(out.body.size());
  for (DrawnLine::Reading& r : line.readings) {
    int shift = 0;
    int shiftBegin = 0;
    bool inside = false;
    for (const Taken& t : taken) {
      // A reading whose base ends inside a note is dropped, as its base is no longer in the line.
      if (r.baseEnd > t.at && r.baseEnd <= t.at + t.width) inside = true;
      if (r.baseEnd > t.at + t.width) shift += t.room - t.width;
      // Begin and end shift separately, because a note may lie between them. A note read at 4 with
      // width 12 and room 3 moves a base at 16 to 20 by -9, to 7 to 11.
      if (r.baseBegin >= t.at + t.width) shiftBegin += t.room - t.width;
    }
    if (inside) continue;
    r.baseEnd += shift;
    r.baseBegin += shiftBegin;
    const auto now = [&](int unit) {
      return unitNow[std::clamp(unit, 0, static_cast<int>(unitNow.size()) - 1)];
    };
    r.baseFirstUnit = now(r.baseFirstUnit);
    r.baseEndUnit = now(r.baseEndUnit);
    out.readings.push_back(std::move(r));
  }
  line = std::move(out);
  return parts;
}

}  // namespace aozora
