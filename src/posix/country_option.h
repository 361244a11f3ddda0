// What `pelko replay` adds to a replayed session: the country tables (--country NAME, with
// --country-file PATH or the country.lst of the build's dist folder) and the records the session
// sends in answer, printed as they go.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "datastream/record_sender.h"
#include "intl/country_tables.h"
#include "posix/command_line.h"
#include "posix/headless_ui.h"
#include "screen/presentation_space.h"

namespace pelko::posix {

// Every record as a line "sent HEX", upper-case bytes without spaces.
class PrintingSender : public datastream::RecordSender {
 public:
  explicit PrintingSender(std::ostream& out) : out_(out) {}
  void send_record(std::span<const std::uint8_t> record) override;
  void send_record_with_time(std::span<const std::uint8_t> record) override {
    send_record(record);
  }

 private:
  std::ostream& out_;
};

// The country.lst that --country reads when --country-file does not name one.
std::string default_country_file();

// --country NAME and --country-file PATH: loads the code page tables of the named screen code
// page entry into the screen. Without either option nothing changes and tables keeps the
// built-in US tables. False with a message when the file cannot be read or has no such entry.
bool apply_country_options(const Arguments& args, screen::Screen& screen,
                           intl::CountryTables& tables, HeadlessUi& ui, std::string& error);

}  // namespace pelko::posix
