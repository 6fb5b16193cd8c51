// The line layout of every document type over decoded text: counting and filling agree, a
// table that grows agrees with both, types 0 to 2 give the same table in wide steps as a
// character at a time, and the line starts run forward inside the text.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "layout/AozoraLayout.h"
#include "layout/LineLayout.h"
#include "platform/Cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes in(data, size);
  linelayout::Rules rules;
  rules.nDocType = in.Pick(4);
  rules.nCharsPerLine = in.Pick(64) - 2;  // a few below zero, as a tiny page gives
  rules.nKinsokuArea = in.Pick(4);
  // Type 3's direction and heading sizes, as a page of body size 6 to 24 gives them.
  rules.bVertical = in.Pick(2) != 0;
  rules.nFontSize = 6 + in.Pick(19);
  rules.nHeadingSize[0] = rules.nFontSize + in.Pick(rules.nFontSize / 2 + 1);
  rules.nHeadingSize[1] = rules.nFontSize + in.Pick(rules.nFontSize / 4 + 1);
  rules.bAutoTateChuYoko = in.Pick(2) != 0;
  const std::u16string text = platform::DecodeCp932(in.Rest()) + u"\n\n";
  const int length = int(text.size()) - 1;
  const int count = linelayout::RunPass(text.c_str(), length, rules, nullptr);
  std::vector<int> starts(std::size_t(count) + 1);
  aozora::LineData lineData;
  if (linelayout::RunPass(text.c_str(), length, rules, starts.data(), &lineData) != count)
    std::abort();
  if (rules.nDocType == 3 && lineData.lines.size() != std::size_t(count)) std::abort();
  linelayout::LineStarts grown;
  if (linelayout::RunPass(text.c_str(), length, rules, grown) != count) std::abort();
  if (!std::equal(starts.begin(), starts.end(), grown.Data())) std::abort();
  linelayout::LineStarts single;
  if (linelayout::RunPassByCharacter(text.c_str(), length, rules, single) != count) std::abort();
  if (!std::equal(starts.begin(), starts.end(), single.Data())) std::abort();
  for (int i = 0; i < count; ++i)
    if (starts[i] < 0 || starts[i] > length || (i > 0 && starts[i] < starts[i - 1])) std::abort();
  return 0;
}
