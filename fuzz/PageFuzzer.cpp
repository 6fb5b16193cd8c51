// A book drawn in either view and any of the six layouts, then a run of steps and resizes.
#include <memory>

#include "FuzzSupport.h"
#include "document/MakimonoDoc.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoView.h"

namespace {

template <class View>
void Read(fuzz::Bytes& in) {
  auto& env = fuzz::Environment::Get();
  CMakimonoDoc doc;  // outlives its view
  View view;
  doc.AddView(&view);
  view.OnCreate();
  const int cx = 40 + 8 * in.Pick(40), cy = 40 + 8 * in.Pick(40);
  view.SetClientSize(cx, cy);
  view.SetClientSize(cx, cy);  // the anti-aliased view ignores its first
  const int steps = in.Pick(24);
  std::uint8_t plan[24] = {};
  for (int i = 0; i < steps; ++i) plan[i] = std::uint8_t(in.Pick(256));
  std::uint8_t look[10] = {};
  for (auto& b : look) b = std::uint8_t(in.Pick(256));
  doc.LoadDocument(env.WriteFile("book.txt", in.Rest()));
  // The settings as the property sheet leaves them, over what the load read from the store.
  fuzz::Bytes settings(look, sizeof look);
  DocSettings chosen = view.DipSettings();
  chosen.m_nFontSize = 6 + settings.Pick(19);
  chosen.m_nRubySize = 5 + settings.Pick(8);
  chosen.m_bBold = settings.Pick(2);
  chosen.m_nLayout = settings.Pick(6);
  chosen.m_nDocType = settings.Pick(4);
  chosen.m_bShowRuby = settings.Pick(2);
  chosen.m_nLineSpacing = settings.Pick(25);
  chosen.m_nRubyGap = settings.Pick(4);
  chosen.m_nKinsokuArea = settings.Pick(4);
  view.SetDipSettings(chosen);
  view.Relayout();
  view.UpdateWindow();
  for (int i = 0; i < steps; ++i) {
    switch (plan[i] % 6) {
      case 0: view.LineForward(); break;
      case 1: view.LineBack(); break;
      case 2: view.PageForward(); break;
      case 3: view.PageBack(); break;
      case 4: view.SetClientSize(40 + plan[i], 40 + (plan[i] ^ 0x5A)); break;
      default: view.JumpToLine(plan[i] * 3); break;
    }
    view.UpdateWindow();
  }
  env.Host().TakeMessages();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Environment::Get().FreshStore();
  fuzz::Bytes in(data, size);
  if (in.Pick(2)) {
    Read<CMakimonoView>(in);
  } else {
    Read<CMakimonoLegacyView>(in);
  }
  return 0;
}
