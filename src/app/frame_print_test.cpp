// Printing and saving the screen as the front ends reach them: keys through the frame's keyboard
// path, options from the session file through apply_profile, a recording printer underneath.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/menus.h"
#include "app/session_frame.h"
#include "app/testing/quiet_frame_host.h"
#include "config/session_profile.h"
#include "keyboard/key_functions.h"
#include "net/testing/connection_fixture.h"
#include "platform/testing/recording_printer.h"
#include "platform/testing/recording_ui.h"

namespace pelko::app {
namespace {

using net::testing::ByteVector;
using net::testing::framed;
using platform::testing::PrintedPage;

using QuietHost = testing::QuietFrameHost;

// "HELLO" as the host sends it in code page 037.
const ByteVector kHello = {0xC8, 0xC5, 0xD3, 0xD3, 0xD6};

std::string row_text(const PrintedPage& page, int y) {
  std::string s;
  for (const auto& t : page.texts) {
    if (t.y == y) s += t.text;
  }
  return s;
}

class FramePrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(frame.open_session_file(
        (std::filesystem::path(PELKO_DIST_DIR) / "standard.ses").string(), error))
        << error;
    config::SessionProfile& p = frame.profile();
    config::set_text(p.host_name, "10.0.0.1");
    frame.apply_profile();
    frame.session().connection.connect_session(net::ConnectReason::Interactive);
    frame.session().connection.connect_completed(0);
    feed(net::testing::plain_negotiation());
    host_writes(kHello);
  }
  void TearDown() override {
    std::filesystem::current_path(start_directory);
    std::filesystem::remove_all(dir);
  }
  void feed(const ByteVector& bytes) {
    socket.inbound.push_back(bytes);
    frame.session().connection.readable();
  }
  // An Erase/Write that restores the keyboard, with this text at the top left.
  void host_writes(const ByteVector& text) {
    ByteVector record = {0xF5, 0xC2};
    record.insert(record.end(), text.begin(), text.end());
    feed(framed(record));
  }
  void press(std::string_view name) {
    const auto key = keyboard::catalogue_find(name);
    ASSERT_TRUE(key.has_value()) << name;
    frame.keyboard().run(*key);
  }
  const std::vector<platform::testing::PrintedDocument>& documents() {
    return printers.log.documents;
  }
  std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The test's own: ctest runs the cases side by side.
  std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) /
      ("pelko_frame_print_" +
       std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
       std::to_string(std::random_device{}()));
  std::filesystem::path start_directory = std::filesystem::current_path();
  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  net::testing::FakeSocket socket;
  platform::NullIniStore ini;
  QuietHost host;
  platform::testing::RecordingPrinters printers;
  SessionFrame frame{{ui, clock, socket, ini, host, dir, nullptr, &printers}};
};

// The shipped Mod 2 layout, portrait one-up on 2400 x 3300: rows of 71 from 297.
TEST_F(FramePrintTest, PrintScreenPrintsTheScreenWithTheProfilesLayout) {
  screen::Status during = screen::Status::NotConnected;
  printers.during_choice = [&] { during = frame.session().screen.status(); };
  press("PrintScreen");
  EXPECT_EQ(during, screen::Status::Locked);
  EXPECT_EQ(frame.session().screen.status(), screen::Status::Unlocked);
  ASSERT_EQ(printers.requests.size(), 1u);
  EXPECT_FALSE(printers.requests[0].ask);
  EXPECT_EQ(printers.requests[0].name, "<default>");
  EXPECT_EQ(printers.requests[0].orientation, 1);
  ASSERT_EQ(documents().size(), 1u);
  const PrintedPage& page = documents()[0].pages.at(0);
  EXPECT_EQ(row_text(page, 297), "HELLO" + std::string(75, ' '));
  EXPECT_EQ(page.texts.at(0).font.face, "Courier New");

  press("PrintScreenAsk");
  EXPECT_TRUE(printers.requests.at(1).ask);
}

TEST_F(FramePrintTest, TwoUpFromTheProfilePairsScreensAcrossAKey) {
  frame.profile().print_layouts[0].values[2] = 1;
  config::set_text(frame.profile().user_name, "Operator");
  frame.apply_profile();  // which erases the screen, as every reconfiguring does
  host_writes(kHello);
  press("PrintScreen");
  EXPECT_TRUE(documents().empty());
  press("PF8");
  host_writes({0xE6, 0xD6, 0xD9, 0xD3, 0xC4});  // WORLD
  press("PrintScreen");
  ASSERT_EQ(documents().size(), 1u);
  ASSERT_EQ(documents()[0].pages.size(), 1u);
  const PrintedPage& page = documents()[0].pages[0];
  EXPECT_EQ(page.texts.at(0).text, "Operator");
  // Two-up portrait {72, 99, 2256, 3201}, less 100 for the name: halves of 1550, cells of 64.
  EXPECT_EQ(row_text(page, 99), "HELLO" + std::string(75, ' '));
  EXPECT_EQ(row_text(page, 99 + 1550), "WORLD" + std::string(75, ' '));

  // Print, Print: the first screen alone.
  printers.log = {};
  press("PrintScreen");
  press("PrintScreen");
  ASSERT_EQ(documents().size(), 1u);
  EXPECT_EQ(row_text(documents()[0].pages.at(0), 297), "WORLD" + std::string(75, ' '));
}

TEST_F(FramePrintTest, ALayoutThatCannotGiveAPageIsNotUsed) {
  // A damaged file: no width in the portrait one-up case.
  frame.profile().print_layouts[0].values[11] = 0;
  frame.apply_profile();
  host_writes(kHello);
  press("PrintScreen");
  EXPECT_EQ(row_text(documents().at(0).pages.at(0), 297), "HELLO" + std::string(75, ' '));

  // Page Setup refuses such values and keeps the profile as it was.
  platform::PageSetupValues answer;
  printers.setup_answer = std::nullopt;
  frame.set_options_page(kPrintPage);
  press("Options");
  ASSERT_TRUE(printers.shown_setup.has_value());
  EXPECT_EQ(printers.shown_setup->layouts.size(), 6u);
  EXPECT_EQ(printers.shown_setup->printer_name, "<default>");
  answer = *printers.shown_setup;
  answer.layouts[0].values[11] = 0x64;   // the damage mended
  answer.layouts[2].values[15 + 1] = 0;  // and a new one
  printers.setup_answer = answer;
  frame.set_options_page(kPrintPage);
  press("Options");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, "Page Setup");
  EXPECT_EQ(ui.messages[0].text.rfind("The Mod 4 layout cannot give a page", 0), 0u)
      << ui.messages[0].text;
  EXPECT_NE(frame.profile().print_layouts[2].values[16], 0);

  // Valid values take effect at once, and the screen stays as the host wrote it.
  answer = *printers.shown_setup;
  answer.layouts[0].values[11] = 0x64;
  answer.layouts[0].values[1] = 2;
  answer.printer_name = "Laser";
  printers.setup_answer = answer;
  frame.set_options_page(kPrintPage);
  press("Options");
  EXPECT_EQ(frame.profile().print_layouts[0].values[1], 2);
  EXPECT_EQ(config::text_of(frame.profile().printer_name), "Laser");
  EXPECT_EQ(frame.session().screen.ps.planes.character[0], 'H');
  printers.shown_setup.reset();
  press("Options");  // a key of its own: the notebook, not Page Setup
  EXPECT_FALSE(printers.shown_setup.has_value());
  printers.outcome = platform::PrinterChoice::Outcome::NotFound;
  press("PrintScreen");
  EXPECT_EQ(printers.requests.back().orientation, 2);
  EXPECT_EQ(ui.messages.back().text, "Printer not found - Laser");
  EXPECT_EQ(ui.messages.back().caption, "Printer Error");
}

TEST_F(FramePrintTest, SaveScreenToDiskAndCaptureWriteTheNamedFile) {
  std::filesystem::current_path(dir);
  config::set_text(frame.profile().save_screen_file, "shot");
  frame.apply_profile();
  host_writes(kHello);
  press("SaveScreenToDisk");
  const std::string text = read(dir / "shot.txt");
  ASSERT_EQ(text.substr(0, 5), "HELLO");
  const std::size_t screen_size = text.size();
  press("SaveScreenToDisk");
  EXPECT_EQ(read(dir / "shot.txt").size(), screen_size) << "replaced";

  press("ScreenCapture");  // saves at once, replacing
  EXPECT_EQ(read(dir / "shot.txt").size(), screen_size);
  host_writes(kHello);  // every keyboard restore appends the screen and two empty lines
  host_writes(kHello);
  const std::string captured = read(dir / "shot.txt");
#ifdef _WIN32
  const std::size_t blank_lines = 4;
#else
  const std::size_t blank_lines = 2;
#endif
  EXPECT_EQ(captured.size(), 3 * screen_size + 2 * blank_lines);
  press("ScreenCapture");
  host_writes(kHello);
  EXPECT_EQ(read(dir / "shot.txt"), captured) << "capture is off again";
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FramePrintTest, PrintPcFilePrintsTheProgramDirectorysFile) {
  press("PrintPCFile");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Error opening file " + (dir / "pko$prnt.txt").string() + " for printing");
  std::ofstream(dir / "pko$prnt.txt") << "PC PRINT LINE\n";
  press("PrintPCFile");
  ASSERT_EQ(documents().size(), 1u);
  EXPECT_EQ(documents()[0].name, "Pelko tn3270 File Print");
  EXPECT_EQ(documents()[0].pages.at(0).texts.at(0).text, "PC PRINT LINE");
}

// The selection subsystem's side: a selection shown on the first row, columns 1 to 3.
class ShownSelection final : public keyboard::SelectionHooks {
 public:
  bool mouse_drag_in_progress() override { return false; }
  void end_captured_selection_drag() override {}
  bool take_down_selection() override {
    ++taken_down;
    return true;
  }
  void stop_selection_flash() override {}
  void reset_paste_state() override {}
  void destroy_context_menu() override {}
  void run(keyboard::Edit, bool) override {}
  bool position_from_macro() override { return false; }
  void move_cursor_to_mouse() override {}
  bool find_on_every_screen() override { return false; }
  std::optional<screen::CellRect> shown_selection() override {
    return screen::CellRect{0, 1, 1, 3};
  }
  int taken_down = 0;
};

TEST_F(FramePrintTest, PrintScreenPrintsAShownSelectionAlone) {
  ShownSelection selection;
  frame.session().keys.hooks().selection = &selection;
  press("PrintScreen");
  const PrintedPage& page = documents().at(0).pages.at(0);
  ASSERT_EQ(page.texts.size(), 1u);
  EXPECT_EQ(page.texts[0].text, "ELL");
  EXPECT_EQ(page.texts[0].x, 0);
  EXPECT_EQ(selection.taken_down, 0) << "printing keeps the selection";
}

TEST_F(FramePrintTest, WithoutPrintersPrintingSaysSo) {
  SessionFrame bare{{ui, clock, socket, ini, host, dir}};
  std::string error;
  ASSERT_TRUE(bare.open_session_file(
      (std::filesystem::path(PELKO_DIST_DIR) / "standard.ses").string(), error));
  bare.apply_profile();
  bare.keyboard().run(*keyboard::catalogue_find("PrintScreen"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, print::kNoPrinterText);
  EXPECT_EQ(ui.messages[0].caption, "Printer Error");
}

}  // namespace
}  // namespace pelko::app
