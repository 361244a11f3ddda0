// Runs a macro text to its end on a store of its own, for tests: what MessageBox showed, the
// exit code, the variables left behind, or the error report.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macro/interpreter.h"
#include "macro/program.h"
#include "macro/variables.h"

namespace pelko::macro::testing {

// Stands in for the user and the clock: message_box notes its arguments and returns `answer` at
// once, so no test waits for a click, and local_time gives a fixed `time`, so results don't change
// from run to run.
class RecordingServices : public MacroServices {
 public:
  struct Shown {
    std::string text;
    std::string title;
    unsigned style = 0;
  };
  int message_box(std::string_view text, std::string_view title, unsigned style) override {
    shown.push_back({std::string(text), std::string(title), style});
    return answer;
  }
  std::tm local_time() override { return time; }
  std::vector<Shown> shown;
  int answer = 1;
  // All zero until a test sets it, which means year 1900 and day 0 of the month; set it before
  // checking a formatted date.
  std::tm time{};
};

struct RunResult {
  Interpreter::Outcome outcome = Interpreter::Outcome::Ended;
  MacroError error = MacroError::None;
  int line = 0;
  int column = 0;
  std::int32_t exit_code = 0;
  ErrorReport report;
};

// Nothing here empties `services.shown`, so the boxes of several runs add up in one runner.
class MacroRunner {
 public:
  MacroRunner() = default;
  RunResult run(std::string_view text, std::uint64_t budget = 1'000'000) {
    Program program("test.mac", text, CharClasses());
    RunResult r;
    FailurePlace place;
    // A failed pre-scan returns before the interpreter is touched, so `exit_code` stays 0.
    if (program.prescan(place) != MacroError::None) {
      r.outcome = Interpreter::Outcome::Failed;
      return fill(r, program, place);
    }
    interpreter.set_exit_code(0);
    r.outcome = interpreter.run(program, budget);
    r.exit_code = interpreter.exit_code();
    // The report has to be built here, while the local `program` it reads still exists.
    if (r.outcome == Interpreter::Outcome::Failed) fill(r, program, interpreter.failure());
    return r;
  }
  // A variable's value after the run, if it exists.
  std::optional<Value> variable(std::string_view name) {
    const Lookup l = store.lookup(name);
    if (l.error != MacroError::None) return std::nullopt;
    return store.read(l.index);
  }
  std::string text_of(std::string_view name) {
    const auto v = variable(name);
    return v && v->type == ValueType::Text ? std::string(v->view()) : "<not text>";
  }
  std::int32_t number_of(std::string_view name) {
    const auto v = variable(name);
    // The fallback lies outside the language's range of +-99,999,999, so it can't be mistaken for
    // a stored number.
    return v && v->type == ValueType::Number ? v->number : -123456789;
  }

  SystemValues system;
  // Members are built in this order: the store takes a reference to `system`, and the interpreter
  // is given the store and the services.
  VariableStore store{system};
  RecordingServices services;
  Interpreter interpreter{store, services};

 private:
  static RunResult& fill(RunResult& r, const Program& program, const FailurePlace& place) {
    r.error = place.error;
    r.report = build_error_report(program, place);
    r.line = r.report.line;
    r.column = r.report.column;
    return r;
  }
};

}  // namespace pelko::macro::testing
