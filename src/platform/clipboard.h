// The system clipboard as the core sees it: text only, in UTF-8, so that text copied in other
// programs arrives whole whatever their code page. Windows keeps CF_UNICODETEXT and CF_TEXT on
// it; the native front end keeps the text within the process.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelko::platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // The clipboard's text; nothing when it holds no text or cannot be opened.
  virtual std::optional<std::string> text() = 0;
  // Replaces the clipboard's contents with this text; false when the clipboard refused.
  virtual bool set_text(std::string_view utf8) = 0;
  // Empties the clipboard.
  virtual void clear() = 0;
};

// A clipboard that lives as long as the process: for front ends without a system clipboard, and
// the base of test fakes.
class ProcessClipboard : public Clipboard {
 public:
  std::optional<std::string> text() override { return text_; }
  bool set_text(std::string_view utf8) override {
    text_ = std::string(utf8);
    return true;
  }
  void clear() override { text_.reset(); }

 private:
  std::optional<std::string> text_;
};

}  // namespace pelko::platform
