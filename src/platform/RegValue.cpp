#include "platform/RegValue.h"

namespace platform {

std::optional<RegValue> QueryWholeValue(const RegKey& key, std::u16string_view name) {
  RegValue value;
  std::uint32_t size = 0;
  if (!key.QueryValue(name, nullptr, &size, &value.type)) return std::nullopt;
  value.data.resize(size);
  // A value that grew between the two reads is read on the next try, not cut.
  if (!key.QueryValue(name, value.data.data(), &size, &value.type)) return std::nullopt;
  value.data.resize(size);
  return value;
}

std::optional<std::u16string> QueryWholeString(const RegKey& key, std::u16string_view name) {
  const auto value = QueryWholeValue(key, name);
  if (!value || value->type != REG_SZ) return std::nullopt;
  return DecodeRegString(value->data.data(), value->data.size());
}

}  // namespace platform
