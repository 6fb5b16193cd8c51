#pragma once
// A stored value read whole, whatever its size: paths and records of any length.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"

namespace platform {

struct RegValue {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

// Nullopt when the value is absent or cannot be read.
std::optional<RegValue> QueryWholeValue(const RegKey& key, std::u16string_view name);
// The text of a REG_SZ value; nullopt when absent or of another type.
std::optional<std::u16string> QueryWholeString(const RegKey& key, std::u16string_view name);

}  // namespace platform
