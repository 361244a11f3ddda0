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
  // PrintPCFile prints the file the host's PC print data goes into: the session's own (its name
  // carries the session letter), or when the host has printed nothing in this session the
  // program folder's pko$prnt.txt, which a user or another program may have left there.
  void set_pc_print_files(std::filesystem::path own, std::filesystem::path shared) {
    own_pc_print_file_ = std::move(own);
    shared_pc_print_file_ = std::move(shared);
  }
  void print_pc_file() override {
    std::error_code error;
    printing_.print_file(std::filesystem::exists(own_pc_print_file_, error) ? own_pc_print_file_
                                                                            : shared_pc_print_file_);
  }
  void print_host_file(const std::filesystem::path& file) override { printing_.print_file(file); }
  void print_screen(bool ask, std::optional<screen::CellRect> selection) override {
    printing_.print_screen(ask, selection);
  }
  void key_pressed() override { printing_.key_pressed(); }

 private:
  print::Printing printing_;
  std::filesystem::path own_pc_print_file_{"pko$prnt.txt"};
  std::filesystem::path shared_pc_print_file_{"pko$prnt.txt"};
};

}  // namespace pelko::app
