// The line layout of every document type over decoded text: counting and filling agree, and
// the line starts run forward inside the text.
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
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
  const std::u16string text = platform::DecodeCp932(in.Rest()) + u"\n\n";
  const int length = int(text.size()) - 1;
  const int count = linelayout::RunPass(text.c_str(), length, rules, nullptr);
  std::vector<int> starts(std::size_t(count) + 1);
  if (linelayout::RunPass(text.c_str(), length, rules, starts.data()) != count) std::abort();
  for (int i = 0; i < count; ++i)
    if (starts[i] < 0 || starts[i] > length || (i > 0 && starts[i] < starts[i - 1])) std::abort();
  return 0;
}
