// The user interface of the command-line program: nothing is drawn, message boxes are collected
// so that the command can print them, and every question gets its default answer.
#pragma once

#include <string>
#include <vector>

#include "platform/ui.h"

namespace pelko::posix {

struct ShownMessage {
  std::string caption;
  std::string text;
};

class HeadlessUi : public platform::NullUi {
 public:
  platform::MessageAnswer message_box(std::string_view text, std::string_view caption,
                                      platform::MessageIcon icon,
                                      platform::MessageButtons buttons) override {
    messages.push_back({std::string(caption), std::string(text)});
    return NullUi::message_box(text, caption, icon, buttons);
  }
  std::vector<ShownMessage> messages;
};

}  // namespace pelko::posix
