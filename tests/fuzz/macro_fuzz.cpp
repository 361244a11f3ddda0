// Random macro text through the lexer, the pre-scan and the interpreter, with a budget of
// statements so that endless loops end. Whatever the text, a failure must name a statement of
// the macro and give a report whose statement line holds at most 100 characters, and every
// variable must keep the limits of its type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "macro/interpreter.h"
#include "macro/program.h"
#include "macro/variables.h"

namespace {

class FuzzServices final : public pelko::macro::MacroServices {
 public:
  int message_box(std::string_view, std::string_view, unsigned style) override {
    return static_cast<int>(style % 8);
  }
  std::tm local_time() override { return {}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelko::macro;
  // The first byte chooses the character the code page makes a letter.
  const std::uint8_t dollar = size > 0 ? data[0] : '$';
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SystemValues system;
  VariableStore store(system);
  FuzzServices services;
  Interpreter interpreter(store, services);
  Program program("fuzz.mac", text.substr(size > 0 ? 1 : 0), CharClasses(dollar));
  FailurePlace place;
  bool failed = program.prescan(place) != MacroError::None;
  if (!failed) {
    failed = interpreter.run(program, 2000) == Interpreter::Outcome::Failed;
    place = interpreter.failure();
  }
  if (failed) {
    if (place.statement >= program.statement_count()) std::abort();
    if (error_number(place.error) < 1 || error_number(place.error) >= kErrorCount) std::abort();
    const ErrorReport report = build_error_report(program, place);
    if (report.line < 1 || report.column < 1) std::abort();
    if (program.statement_text(place.statement).size() > 100) std::abort();
  }
  for (std::size_t i = 0; i < store.record_count(); ++i) {
    const Value& v = store.read(static_cast<int>(i));
    if (v.length > kValueTextLimit) std::abort();
    if (v.type == ValueType::Number && !in_number_range(v.number) && i >= kSystemVariableCount) {
      std::abort();
    }
  }
  return 0;
}
