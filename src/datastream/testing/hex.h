// Bytes written as hex in a test ("88 00 0D 81 80"), through the same parser as record files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datastream/hex_records.h"

namespace pelko::datastream::testing {

inline std::vector<std::uint8_t> hex(std::string_view text) {
  std::vector<std::uint8_t> out;
  std::string reason;
  EXPECT_TRUE(parse_hex_line(text, out, reason)) << reason << ": " << text;
  return out;
}

}  // namespace pelko::datastream::testing
