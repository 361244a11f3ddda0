// The presentation space: the terminal screen as six parallel byte planes indexed by buffer
// address, with the changed-position map, the geometry and its two modes, the buffer and cursor
// addresses, the attribute registers of a host write and the undo snapshot. `Screen` puts it
// together with the session's mode flags, status code, options and code page: the part of the
// session record that host writes, reads and typing share.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "intl/code_page.h"
#include "platform/ui.h"
#include "screen/geometry.h"
#include "screen/status.h"
#include "screen/terminal_types.h"

namespace pelko::screen {

using Plane = std::array<std::uint8_t, kMaxPositions>;

// Bits of a field attribute as the host sends it. The attribute plane stores the byte with
// kPresent added, so that every attribute position is non-zero.
namespace attr {
inline constexpr std::uint8_t kPresent = 0x80;
inline constexpr std::uint8_t kProtected = 0x20;
inline constexpr std::uint8_t kNumeric = 0x10;
inline constexpr std::uint8_t kDisplayMask = 0x0C;
inline constexpr std::uint8_t kIntensified = 0x08;
inline constexpr std::uint8_t kNonDisplay = 0x0C;
inline constexpr std::uint8_t kModified = 0x01;
// Protected and numeric together: the cursor skips such a field when typing reaches it.
inline constexpr std::uint8_t kSkip = kProtected | kNumeric;

constexpr bool is_protected(std::uint8_t a) { return (a & kProtected) != 0; }
constexpr bool is_non_display(std::uint8_t a) { return (a & kDisplayMask) == kNonDisplay; }
constexpr bool is_intensified(std::uint8_t a) { return (a & kIntensified) != 0; }
}  // namespace attr

// Highlight plane values: the low three bits of the host's highlight code.
namespace highlight {
inline constexpr std::uint8_t kBlink = 1;
inline constexpr std::uint8_t kReverse = 2;
inline constexpr std::uint8_t kUnderscore = 4;
// A position that Find marked: the terminal's own, shown reversed and never told to the host.
inline constexpr std::uint8_t kFindMark = 0x80;
// The highlight as the host set it, for replies and for macros that read the screen.
constexpr std::uint8_t host_value(std::uint8_t plane_value) {
  return static_cast<std::uint8_t>(plane_value & ~kFindMark);
}
}  // namespace highlight

// Character set plane value of a position written by Graphic Escape.
inline constexpr std::uint8_t kGraphicEscapeSet = 0xF1;

enum class ScreenMode : std::uint8_t { None = 0xFF, Default = 1, Alternate = 2 };

struct Planes {
  Plane character{};        // PC characters; 0 is a null, an attribute position holds a blank
  Plane field_attribute{};  // 0 or host attribute | 0x80
  Plane colour{};           // 0 or background index × 16 + foreground index
  Plane highlight{};        // 0 or highlight::k*
  Plane charset{};          // 0, kGraphicEscapeSet or the host's character set value
  Plane host_byte{};        // the host byte as received; kept through erases
};

struct AttributeRegisters {
  std::uint8_t colour = 0;
  std::uint8_t highlight = 0;
  std::uint8_t charset = 0;
};

struct UndoSnapshot {
  Planes planes;
  int cursor = 0;
  bool available = false;
};

struct PresentationSpace {
  Planes planes;
  Plane changed{};  // 1 = repaint this position
  Geometry geometry;
  ScreenMode mode = ScreenMode::None;

  int buffer_address = 0;
  int cursor = 0;
  AttributeRegisters registers;
  AttributeRegisters last_extended;  // values of the last extended attribute list, for diagnostics
  std::uint8_t current_field_attribute = 0;
  bool formatted = false;
  int unprotected_field_count = 0;

  UndoSnapshot undo;

  int size() const { return geometry.size(); }
  bool is_attribute(int address) const {
    return planes.field_attribute[static_cast<std::size_t>(address)] != 0;
  }
  std::uint8_t attribute_at(int address) const {
    return planes.field_attribute[static_cast<std::size_t>(address)];
  }
  RowColumn cursor_row_column() const { return geometry.to_row_column(cursor); }

  // Counts the unprotected attributes and whether the screen is formatted. Run after every host
  // write and after editing.
  void recount_fields();
  void take_undo_snapshot();
};

// The values a screen takes from the session profile and the program settings. The owner of the
// profile refreshes them after a change.
struct ScreenOptions {
  Geometry default_size{24, 80};
  TerminalModel model = TerminalModel::Mod2;
  // Colour items: 0..15 the extended colours, 16..19 the four field types, 20 the default colour,
  // 21 the status bar, 22 and 23 the rulers, 24 the screen border.
  std::array<std::uint8_t, 25> colour_items{};
};

// Colour items for the four kinds of field.
inline constexpr int kColourUnprotectedNormal = 16;

struct SessionModes {
  bool line_mode = false;
  bool tn3270e = false;
  bool sscp_lu = false;
  bool no_translation = false;
  std::uint8_t last_data_type = 0;
};

inline constexpr std::uint8_t kNoAid = 0x60;

class Screen {
 public:
  explicit Screen(platform::Ui& ui);

  PresentationSpace ps;
  SessionModes modes;
  ScreenOptions options;
  TerminalTypeTable terminal_types;
  intl::ScreenCodePage code_page = intl::builtin_us_screen_code_page();

  std::uint8_t aid = kNoAid;
  std::uint8_t wcc = 0;
  std::string terminal_type;  // the name sent during negotiation
  std::string lu_name;        // assigned by a TN3270E server

  platform::Ui& ui() { return *ui_; }

  Status status() const { return status_; }
  Status previous_status() const { return previous_status_; }
  // Every change is followed by a redraw of the status line. Entering an operator-error code
  // remembers the code it interrupted, which Reset puts back.
  void set_status(Status status);

  std::uint8_t host_to_pc(std::uint8_t host) const {
    return modes.no_translation ? host : code_page.host_to_pc[host];
  }
  std::uint8_t pc_to_host(std::uint8_t pc) const {
    return modes.no_translation ? pc : code_page.pc_to_host[pc];
  }

  Geometry default_size() const;
  // The size of a terminal model; the User model's size is taken from the options.
  Geometry terminal_model_size(TerminalModel model) const;
  Geometry alternate_size() const { return terminal_model_size(options.model); }

  // The colour byte a field attribute gives its field: the item for unprotected or protected,
  // normal or intensified (non-display counts as intensified).
  std::uint8_t field_colour(std::uint8_t attribute) const;
  std::uint8_t colour_item(int item) const {
    return options.colour_items[static_cast<std::size_t>(item) % options.colour_items.size()];
  }

  // Who changed the positions that the map marks.
  enum class ChangeSource : std::uint8_t { Host, Typing };
  // Hands the rows that the changed-position map marks to the window for repainting and clears
  // the map. In SSCP-LU mode a repaint after typing keeps it: the map then marks exactly the
  // characters typed since the last host record, which is what the SSCP-LU read sends.
  void repaint_changed(ChangeSource source);

  enum class Keep { Nothing, Contents };
  // Clears the screen (unless keep is Contents) over the larger of the old and the new size,
  // switches to the default or alternate size when mode asks for another one, and repaints.
  void erase_and_set_mode(ScreenMode mode, Keep keep = Keep::Nothing);

  // Insert mode belongs to the keyboard; erasing switches it off.
  bool insert_mode = false;

  // Counts the host's records and the erases: a copy of the planes taken under an older count
  // belongs to a screen that is gone.
  std::uint32_t generation = 0;

 private:
  platform::Ui* ui_;
  Status status_ = Status::NotConnected;
  Status previous_status_ = Status::NotConnected;
};

}  // namespace pelko::screen
