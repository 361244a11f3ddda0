// The controls of a control-table dialog as plain values, for tests: every event a test sends
// is one a window would send, and what the dialog's rules set can be read back.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/session_dialog.h"

namespace pelko::dialogs::testing {

// The controls as plain values; every event a test sends is one a window would.
class MapView : public SessionDialogView {
 public:
  void set_text(std::int16_t id, std::string_view t) override { texts[id] = std::string(t); }
  std::string text(std::int16_t id) override { return texts[id]; }
  void set_checked(std::int16_t id, bool c) override { checks[id] = c; }
  bool checked(std::int16_t id) override { return checks[id]; }
  void enable(std::int16_t id, bool e) override { enabled[id] = e; }
  void focus(std::int16_t id) override { focused = id; }
  void select_all_text(std::int16_t) override {}
  void limit_text(std::int16_t id, int n) override { limits[id] = n; }
  void set_items(std::int16_t id, const std::vector<std::string>& i) override { items[id] = i; }
  void add_item(std::int16_t id, std::string_view i) override { items[id].emplace_back(i); }
  void remove_item(std::int16_t id, int at) override { items[id].erase(items[id].begin() + at); }
  void select_item(std::int16_t id, int at) override { selected[id] = at; }
  int selected_item(std::int16_t id) override { return selected[id]; }
  std::optional<std::string> ask_alias(std::string_view ip) override {
    alias_asked = std::string(ip);
    return alias_answer;
  }
  void open_help() override {}
  void end(bool accepted) override { result = accepted; }

  std::map<int, std::string> texts;
  std::map<int, bool> checks, enabled;
  std::map<int, int> limits, selected;
  std::map<int, std::vector<std::string>> items;
  int focused = 0;
  std::optional<std::string> alias_answer;
  std::string alias_asked;
  std::optional<bool> result;
};

}  // namespace pelko::dialogs::testing
