#include "app/macro_variables.h"

#include <cstdio>

#include "screen/terminal_types.h"

namespace pelko::app {

int SessionSystemValues::cursor_row() { return session_.screen.ps.cursor_row_column().row; }
int SessionSystemValues::cursor_column() { return session_.screen.ps.cursor_row_column().column; }
int SessionSystemValues::screen_rows() { return session_.screen.ps.geometry.rows; }
int SessionSystemValues::screen_columns() { return session_.screen.ps.geometry.columns; }

void SessionSystemValues::move_cursor(int row, int column) {
  screen::PresentationSpace& ps = session_.screen.ps;
  const int address = row * ps.geometry.columns + column;
  ps.cursor = ps.geometry.contains(address) ? address : 0;
  session_.screen.ui().redraw_cursor();
  session_.screen.ui().redraw_status();
}

int SessionSystemValues::font_width() { return frame_.cell().width; }
int SessionSystemValues::font_height() { return frame_.cell().height; }
long SessionSystemValues::response_time_ms() {
  return static_cast<long>(session_.dispatcher.response.last_ms);
}
std::string SessionSystemValues::host_address() { return session_.connection.host_address(); }

int SessionSystemValues::terminal_model() {
  // The User model reports the largest model, whose alternate screen it replaces.
  const auto model = static_cast<int>(session_.screen.options.model);
  return model <= static_cast<int>(screen::TerminalModel::Mod5) ? model + 2 : 5;
}

std::string SessionSystemValues::session_name() {
  return std::string(config::text_of(profile_.session_name));
}
std::string SessionSystemValues::host_name() {
  return std::string(config::text_of(profile_.host_name));
}
int SessionSystemValues::port() { return profile_.port; }
char SessionSystemValues::session_letter() { return frame_.session_letter(); }
std::uint8_t SessionSystemValues::status() {
  return static_cast<std::uint8_t>(session_.screen.status());
}
std::string SessionSystemValues::local_name() { return session_.connection.local_host().name; }

std::array<std::uint8_t, 4> SessionSystemValues::local_address() {
  std::array<std::uint8_t, 4> out{};
  unsigned a = 0, b = 0, c = 0, d = 0;
  const std::string& text = session_.connection.local_host().address;
  if (std::sscanf(text.c_str(), "%3u.%3u.%3u.%3u", &a, &b, &c, &d) == 4 && a < 256 && b < 256 &&
      c < 256 && d < 256) {
    out = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
           static_cast<std::uint8_t>(d)};
  }
  return out;
}

std::string SessionSystemValues::ip_name() { return session_.connection.options.host; }
bool SessionSystemValues::tn3270e() { return session_.screen.modes.tn3270e; }
std::string SessionSystemValues::lu_name() { return session_.screen.lu_name; }

std::optional<VariableValue> StoreTemplateVariables::lookup(std::string_view name) {
  const macro::Lookup l = store_.lookup(name);
  if (l.error != macro::MacroError::None) return std::nullopt;
  const macro::Value& v = store_.read(l.index);
  VariableValue out;
  if (v.type == macro::ValueType::Number) {
    out.numeric = true;
    out.number = v.number;
  } else {
    out.text = std::string(v.view());
  }
  return out;
}

// The last record received, as debug screens keep it.
int SessionSystemValues::input_length() {
  return static_cast<int>(session_.connection.last_received_record().size());
}

std::string SessionSystemValues::tpx_swap() {
  return session_.host_actions.session_manager_name();
}

std::string SessionSystemValues::security() { return session_.connection.security().text(); }

std::uint8_t host_dollar_character(const screen::Screen& screen) {
  return screen.modes.no_translation ? 0x5B : screen.code_page.host_to_pc[0x5B];
}

}  // namespace pelko::app
