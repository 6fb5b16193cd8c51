#pragma once
// A fresh settings store for each test, and raw values put into it as another program, or a
// damaged file, would leave them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "TestSupport.h"
#include "platform/Registry.h"

namespace testsupport {

class StoreFixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::Registry::Open(dir.File("registry.sqlite3").string()));
  }
  void TearDown() override { platform::Registry::Close(); }

  void StoreRaw(std::u16string_view key, std::u16string_view name, std::uint32_t type,
                const std::vector<std::uint8_t>& data) {
    auto handle = platform::RegKey::CreateOrOpen(key);
    ASSERT_TRUE(handle);
    ASSERT_TRUE(handle->SetValue(name, type, data.data(), std::uint32_t(data.size())));
  }

  TempDir dir;
};

}  // namespace testsupport
