// The session's own screen output: printing and saving the screen through the portable print
// subsystem, on whatever printers the front end has. The frame answers with it unless a front
// end gives another ScreenOutput.
#pragma once

#include <filesystem>
#include <optional>

#include "app/subsystems.h"
#include "print/printing.h"

namespace pelko::app {

class CoreScreenOutput final : public ScreenOutput {
 public:
  CoreScreenOutput(screen::Screen& screen, platform::Printers& printers,
                   display::TemplateExpander& expander)
      : printing_(screen, printers, expander) {}

  print::Printing& printing() { return printing_; }

  // The save file's name is taken from the working directory, which pelko32.exe makes the
  // program directory.
  void save_screen_to_disk(std::uint8_t oper_code) override {
    printing_.save_screen_to_disk(oper_code, {});
  }
  // PrintPCFile prints the file the host's PC print data goes into.
  void set_pc_print_file(std::filesystem::path file) { pc_print_file_ = std::move(file); }
  void print_pc_file() override { printing_.print_file(pc_print_file_); }
  void print_host_file(const std::filesystem::path& file) override { printing_.print_file(file); }
  void print_screen(bool ask, std::optional<screen::CellRect> selection) override {
    printing_.print_screen(ask, selection);
  }
  void key_pressed() override { printing_.key_pressed(); }

 private:
  print::Printing printing_;
  std::filesystem::path pc_print_file_{"pko$prnt.txt"};
};

}  // namespace pelko::app
