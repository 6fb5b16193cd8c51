/*
 * Searches a template's controls in order, and passes by-id template lookups to one installed
 * function pointer; until the application installs it, FindDialogTemplate returns null for every
 * id.
 */
#include "platform/DialogTemplate.h"

namespace platform {
namespace {

DialogTemplateFinder g_finder = nullptr;

}  // namespace

const ControlTemplate* DialogTemplate::FindControl(UINT controlId) const {
  if (controlId == IDC_STATIC) return nullptr;
  for (const auto& control : controls) {
    if (control.id == controlId) return &control;
  }
  return nullptr;
}

void SetDialogTemplateFinder(DialogTemplateFinder finder) { g_finder = finder; }

const DialogTemplate* FindDialogTemplate(UINT id) { return g_finder ? g_finder(id) : nullptr; }

}  // namespace platform
