#pragma once
// The place the reader last chose and the top line it gave. Relayouts show the line holding the
// place again, so that a new size or font never walks the page.
namespace views {

class ReadingPlace {
 public:
  // The place is text index `index`, shown at top line `line`.
  void Anchor(int index, int line) {
    m_index = index;
    m_line = line;
    m_lineOnly = false;
  }
  // Only the line number is known: a record laid out before the page had a size.
  void AnchorLineOnly(int line) {
    m_index = -1;
    m_line = line;
    m_lineOnly = true;
  }
  void Forget() { *this = ReadingPlace(); }

  // At top line `top` only the line number is known.
  bool LineOnlyAt(int top) const { return m_lineOnly && top == m_line; }
  // The text index top line `top`, whose first character is `topStart`, stands for: the place
  // while that line is still the top one, else its first character; -1 when only the line
  // number is known.
  int IndexAt(int top, int topStart) const {
    if (top == m_line) {
      if (m_lineOnly) return -1;
      if (m_index >= 0) return m_index;
    }
    return topStart;
  }

 private:
  int m_index = -1;
  int m_line = -1;
  bool m_lineOnly = false;
};

}  // namespace views
