// The session's side of the macro variable store: the facts behind the system variables, read
// from the session, its profile and the frame's window on every read; and the store as the
// templates of the window title and the status line see it, so that titles, the status line and
// macros read one set of names.
#pragma once

#include <optional>
#include <string_view>

#include "app/session.h"
#include "app/title_template.h"
#include "config/session_profile.h"
#include "display/pixels.h"
#include "macro/variables.h"

namespace pelko::app {

// What only the frame knows: the session letter and the window's character cell.
class FrameFacts {
 public:
  virtual ~FrameFacts() = default;
  virtual char session_letter() const = 0;
  virtual display::CellSize cell() const = 0;
};

class SessionSystemValues final : public macro::SystemValues {
 public:
  SessionSystemValues(Session& session, const config::SessionProfile& profile,
                      const FrameFacts& frame)
      : session_(session), profile_(profile), frame_(frame) {}

  int cursor_row() override;
  int cursor_column() override;
  int screen_rows() override;
  int screen_columns() override;
  void move_cursor(int row, int column) override;
  int font_width() override;
  int font_height() override;
  long response_time_ms() override;
  std::string host_address() override;
  int terminal_model() override;
  std::string session_name() override;
  std::string host_name() override;
  int port() override;
  char session_letter() override;
  std::uint8_t status() override;
  std::string local_name() override;
  std::array<std::uint8_t, 4> local_address() override;
  std::string ip_name() override;
  bool tn3270e() override;
  std::string lu_name() override;
  int input_length() override;
  std::string tpx_swap() override;
  std::string security() override;

 private:
  Session& session_;
  const config::SessionProfile& profile_;
  const FrameFacts& frame_;
};

// The store for template expansion: any variable, system or user, by name.
class StoreTemplateVariables final : public TemplateVariables {
 public:
  explicit StoreTemplateVariables(macro::VariableStore& store) : store_(store) {}
  std::optional<VariableValue> lookup(std::string_view name) override;

 private:
  macro::VariableStore& store_;
};

// The character the screen code page shows for host code 0x5B, which the macro lexer counts
// as a letter ("[" itself when translation is off).
std::uint8_t host_dollar_character(const screen::Screen& screen);

}  // namespace pelko::app
