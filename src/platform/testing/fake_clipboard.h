// A clipboard for tests: holds what the core put there, answers what the test puts there, and
// counts the calls.
#pragma once

#include <optional>
#include <string>

#include "platform/clipboard.h"

namespace pelko::platform::testing {

class FakeClipboard final : public Clipboard {
 public:
  std::optional<std::string> text() override {
    ++reads;
    return contents;
  }
  bool set_text(std::string_view utf8) override {
    ++writes;
    if (refuse) return false;
    contents = std::string(utf8);
    return true;
  }
  void clear() override {
    ++clears;
    contents.reset();
  }

  std::optional<std::string> contents;
  bool refuse = false;
  int reads = 0;
  int writes = 0;
  int clears = 0;
};

}  // namespace pelko::platform::testing
