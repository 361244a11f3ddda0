// Expansion of the user's text templates (window title, status line, print headers): macro
// variables named after "&", then the time codes of the local time. The macro engine owns the
// variables, so the session provides the real expander; the display only asks for the result.
#pragma once

#include <string>
#include <string_view>

namespace pelko::display {

class TemplateExpander {
 public:
  virtual ~TemplateExpander() = default;
  // Called on every status-line redraw, from the session thread; must not redraw anything.
  virtual std::string expand(std::string_view text) = 0;
};

// Leaves the template as it is written: for sessions without a macro engine and for tests.
class LiteralTemplateExpander : public TemplateExpander {
 public:
  std::string expand(std::string_view text) override { return std::string(text); }
};

}  // namespace pelko::display
