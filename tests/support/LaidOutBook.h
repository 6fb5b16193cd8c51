#pragma once
// A text laid out as a load leaves it, in one notation, 20 cells a line, without a view: the
// line table, type 3's line data and the book the laid-out lines are made from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/AozoraLayout.h"
#include "layout/LaidLine.h"
#include "layout/LineLayout.h"
#include "layout/LineStarts.h"

namespace testsupport {

struct LaidOutBook {
  std::u16string buffer;
  std::vector<int> starts;
  aozora::LineData data;
  int docType;
  bool vertical;

  LaidOutBook(const std::u16string& text, int type, bool inColumns = false)
      : buffer(text + u"\n\n"), docType(type), vertical(inColumns) {
    const int length = static_cast<int>(text.size()) + 1;
    linelayout::Rules rules{docType, 20, 0};
    rules.bVertical = vertical;
    linelayout::LineStarts table;
    const int count = linelayout::RunPass(buffer.c_str(), length, rules, table, &data);
    starts.assign(table.Data(), table.Data() + count);
    starts.push_back(length - 1);
  }

  layout::BookLines Lines() const {
    return {buffer.c_str(), static_cast<int>(buffer.size()) - 1,
            starts.data(),  static_cast<int>(starts.size()) - 1,
            &data,          docType,
            vertical};
  }

  layout::LaidLine Line(int n) const {
    const auto line = layout::LayOutLine(Lines(), n);
    EXPECT_TRUE(line);
    return line.value_or(layout::LaidLine{});
  }
};

}  // namespace testsupport
