/*
 * Asks for a host on a terminal by driving the session dialog without a window. The dialog works
 * on a view whose controls are map entries, so a typed answer is put into the host name field and
 * followed by the events a user would cause. The dialog judges the answer and reports through
 * end(), which stops the question loop. Messages raised on the way are copied from the shared list
 * to the output.
 */
#include "posix/terminal_dialogs.h"

#include <iostream>
#include <map>
#include <string>

#include "dialogs/session_dialog.h"

namespace pelko::posix {
namespace {

// The session dialog's controls as plain values: the terminal fills in what a user would type.
class TerminalView final : public dialogs::SessionDialogView {
 public:
  void set_text(std::int16_t id, std::string_view t) override { texts[id] = std::string(t); }
  std::string text(std::int16_t id) override { return texts[id]; }
  void set_checked(std::int16_t id, bool c) override { checks[id] = c; }
  bool checked(std::int16_t id) override { return checks[id]; }
  void enable(std::int16_t, bool) override {}
  void focus(std::int16_t) override {}
  void select_all_text(std::int16_t) override {}
  void limit_text(std::int16_t, int) override {}
  void set_items(std::int16_t id, const std::vector<std::string>& i) override { items[id] = i; }
  void add_item(std::int16_t id, std::string_view i) override { items[id].emplace_back(i); }
  void remove_item(std::int16_t id, int at) override {
    auto& list = items[id];
    if (at >= 0 && static_cast<std::size_t>(at) < list.size()) list.erase(list.begin() + at);
  }
  void select_item(std::int16_t id, int at) override { selected[id] = at; }
  // Uses find because [] would make a missing entry read as 0, the first item; -1 stands for no
  // selection.
  int selected_item(std::int16_t id) override {
    const auto it = selected.find(id);
    return it == selected.end() ? -1 : it->second;
  }
  std::optional<std::string> ask_alias(std::string_view) override { return std::nullopt; }
  void open_help() override {}
  void end(bool accepted) override { result = accepted; }

  std::map<int, std::string> texts;
  std::map<int, bool> checks;
  std::map<int, std::vector<std::string>> items;
  std::map<int, int> selected;
  // Empty while the dialog is open; connect() keeps asking until end() fills it.
  std::optional<bool> result;
};

}  // namespace

void TerminalDialogs::write_new_messages() {
  for (; messages_written_ < ui_.messages.size(); ++messages_written_) {
    const ShownMessage& m = ui_.messages[messages_written_];
    out_ << m.caption << ": " << m.text << '\n';
  }
}

bool TerminalDialogs::connect() {
  // Skips messages raised before the dialog: with two in the list, the third is the first one
  // written.
  messages_written_ = ui_.messages.size();
  using namespace dialogs::session_box;
  TerminalView view;
  dialogs::SessionDialog dialog(view, frame_.session_dialog_host(), ini_, ui_);
  dialog.open();
  write_new_messages();
  const config::HostList& hosts = dialog.hosts();
  out_ << "Session file " << view.texts[kSessionFile] << '\n';
  if (hosts.empty()) {
    out_ << "The host list is empty.\n";
  } else {
    out_ << "Hosts:\n";
    for (std::size_t i = 0; i < hosts.size(); ++i) {
      const config::HostRecord& h = hosts[i];
      out_ << "  " << (i + 1) << "  " << h.host_name;
      if (h.ip_name != h.host_name) out_ << " (" << h.ip_name << ')';
      if (h.port != config::kDefaultPort) out_ << " port " << h.port;
      out_ << '\n';
    }
  }
  while (!view.result) {
    out_ << (hosts.empty() ? "Host name" : "Host number or name")
         << " (an empty line cancels): " << std::flush;
    std::string line;
    // End of input and a blank line both return false without sending the dialog an event.
    if (!std::getline(in_, line)) return false;
    const std::string answer(config::trim_blanks(line));
    if (answer.empty()) return false;
    std::string name = answer;
    // Up to four digits count as a list number, so stoul cannot overflow: 2 picks hosts[1] and 0
    // is refused, while 12345 is taken as a host name.
    if (answer.find_first_not_of("0123456789") == std::string::npos && answer.size() <= 4) {
      const std::size_t n = std::stoul(answer);
      if (n < 1 || n > hosts.size()) {
        out_ << "There is no host " << answer << ".\n";
        continue;
      }
      name = hosts[n - 1].host_name;
    }
    view.texts[kHostName] = name;
    // The field is left before the button is clicked, as with a user. If the dialog does not call
    // end(), the question is repeated.
    dialog.event(kHostName, dialogs::ControlEvent::FocusLost);
    dialog.event(kAccept, dialogs::ControlEvent::Clicked);
    write_new_messages();
  }
  return *view.result;
}

}  // namespace pelko::posix
