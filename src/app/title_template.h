// Expansion of the user's templates (window title, status line, print headers): "&name" takes
// the value of a macro variable, "&&" is one "&", and the time codes of the local time are then
// filled in. The session frame answers the names from the macro variable store
// (macro_variables.h), so that templates and macros read the same variables.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "display/template_expander.h"
#include "macro/time_format.h"

namespace pelko::app {

inline constexpr std::size_t kExpandedTemplateLimit = 240;

struct VariableValue {
  bool numeric = false;
  long long number = 0;
  std::string text;
};

class TemplateVariables {
 public:
  virtual ~TemplateVariables() = default;
  // The variable of that name (any case), or nothing when there is none.
  virtual std::optional<VariableValue> lookup(std::string_view name) = 0;
};

// The variables step alone.
std::string substitute_variables(std::string_view text, TemplateVariables& variables);
// The time step alone: the C time formatter's codes. Codes it does not know are shown as written
// instead of being handed to a formatter that may reject them. TimeDate formats the same way.
using macro::format_time_codes;
// Both steps and the length limit.
std::string expand_template(std::string_view text, TemplateVariables& variables,
                            const std::tm& local_time);


// The display's expander, for the status line, on the same rules.
class SessionTemplateExpander final : public display::TemplateExpander {
 public:
  using LocalTime = std::tm (*)();
  SessionTemplateExpander(TemplateVariables& variables, LocalTime local_time)
      : variables_(variables), local_time_(local_time) {}
  std::string expand(std::string_view text) override {
    return expand_template(text, variables_, local_time_());
  }

 private:
  TemplateVariables& variables_;
  LocalTime local_time_;
};

}  // namespace pelko::app
