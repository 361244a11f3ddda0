/*
 * Drives Printing with a printer and a user interface that record what they are asked, so each
 * test can compare exact text, position, font and message without any paper. A base fixture fills
 * a 24 x 80 screen with known fields; tests change options or the screen, call print_screen,
 * print_file or save_screen_to_disk, then read the recorded log or the written file. Expected
 * positions are integer arithmetic on the page area, so a change in rounding shows up as a
 * failure. State carries over between calls within one test (the held screen, the log, the
 * messages), so the order of calls matters.
 */
#include "print/printing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/testing/recording_printer.h"
#include "platform/testing/recording_ui.h"

namespace pelko::print {
namespace {

// A directory of the running test's own: ctest runs the cases of one program side by side.
inline std::filesystem::path own_temp_directory(std::string_view stem) {
  // The running test is known only while a test is current. The fixtures call this from a member
  // initialiser, which runs when googletest builds the fixture for its test. The random number
  // keeps two runs of the same test apart.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::filesystem::path(::testing::TempDir()) /
         (std::string(stem) + "_" + test->test_suite_name() + "_" + test->name() + "_" +
          std::to_string(std::random_device{}()));
}

using platform::PageOrientation;
using platform::PrinterChoice;
using platform::testing::PrintedPage;
using platform::testing::PrintedText;
using screen::Status;

// The starting layout of every mode but PC Print. Tests that need two-up or landscape change
// single values of the copy in the options by index, so this table stays as it is.
constexpr std::array<std::uint8_t, kLayoutValues> kMod2 = {0x00, 0x01, 0x00, 0x00, 0x06, 0x03, 0x04,
                                                           0x09, 0x08, 0x03, 0x0f, 0x64, 0x62, 0x61,
                                                           0x64, 0x3d, 0x5e, 0x64, 0x54};
constexpr std::array<std::uint8_t, kLayoutValues> kPcPrint = {
    0x00, 0x00, 0x00, 0x02, 0x06, 0x00, 0x04, 0x02, 0x0a, 0x02,
    0x01, 0x62, 0x62, 0x64, 0x64, 0x64, 0x5d, 0x64, 0x62};

// Stores a field the way the screen holds it: the attribute takes one cell, shown as a blank, and
// the text starts in the next. Nothing checks the range, so address + 1 + text.size() must stay
// within the planes.
void put_field(screen::Planes& pl, int address, std::uint8_t host_attribute,
               std::string_view text) {
  // The present bit marks the position as an attribute even when the host byte is 0x00, as for
  // ALICE; without it the plane would hold 0, which means no field starts here.
  pl.field_attribute[static_cast<std::size_t>(address)] = host_attribute | screen::attr::kPresent;
  pl.character[static_cast<std::size_t>(address)] = ' ';
  for (std::size_t i = 0; i < text.size(); ++i) {
    pl.character[static_cast<std::size_t>(address) + 1 + i] = static_cast<std::uint8_t>(text[i]);
  }
}

// The addresses are chosen so that each field begins right after the text of the one before:
// USERID fills 1 to 6, so TSO has its attribute at 7 and its text at 8 to 10.
class PrintingTest : public ::testing::Test {
 protected:
  PrintingTest() {
    // The loop fills every mode first and the PC Print entry is replaced after it; the other way
    // round, the loop would overwrite it.
    for (auto& layout : printing.options.layouts) layout.values = kMod2;
    printing.options.layouts[static_cast<std::size_t>(PrintMode::PcPrint)].values = kPcPrint;
    screen.ps.geometry = {24, 80};
    screen.set_status(Status::Unlocked);
    // Row 0: a logon line with a protected label, an intensified title and a password.
    put_field(screen.ps.planes, 0, 0x20, "USERID");
    put_field(screen.ps.planes, 7, 0x28, "TSO");
    put_field(screen.ps.planes, 11, 0x00, "ALICE");
    put_field(screen.ps.planes, 17, 0x0C, "SECRET");
    put_field(screen.ps.planes, 24, 0x20, "END");
    // Row 23 has no attribute of its own, so the END field at 24 still governs it and it prints in
    // the normal weight.
    write_text(80 * 23, "LAST ROW");
  }

  // Changes characters only. The attributes stay, so the new text takes the look of whatever field
  // already covers it.
  void write_text(int address, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      screen.ps.planes.character[static_cast<std::size_t>(address) + i] =
          static_cast<std::uint8_t>(text[i]);
    }
  }
  void set_two_up(PrintMode mode = PrintMode::Mod2) {
    printing.options.layouts[static_cast<std::size_t>(mode)].values[layout_byte::kTwoUp] = 1;
  }
  // Refers to the live log, not a copy: assigning a new log to the printers also changes what a
  // kept reference shows.
  const std::vector<platform::testing::PrintedDocument>& documents() {
    return printers.log.documents;
  }
  // The texts of a page at one height.
  static std::vector<PrintedText> at_y(const PrintedPage& page, int y) {
    std::vector<PrintedText> out;
    for (const auto& t : page.texts) {
      if (t.y == y) out.push_back(t);
    }
    return out;
  }
  // Joins runs in the order they were printed, so a row can be compared whole however it was split
  // by weight.
  static std::string joined(const std::vector<PrintedText>& texts) {
    std::string s;
    for (const auto& t : texts) s += t.text;
    return s;
  }

  // The order of these members matters: the screen takes ui, and printing takes references to the
  // screen, printers and expander. Members are built from the top down and destroyed from the
  // bottom up, so printing goes first.
  platform::testing::RecordingUi ui;
  screen::Screen screen{ui};
  platform::testing::RecordingPrinters printers;
  display::LiteralTemplateExpander expander;
  Printing printing{screen, printers, expander};
};

// Mod 2 portrait one-up on 2400 x 3300: the area is {0, 297, 2400, 1716}, so cells are 30 wide
// and 71 high, and the character is 64 of the 71.
TEST_F(PrintingTest, OneScreenPrintsOnAPageInRunsOfOneIntensity) {
  printing.print_screen(false);
  ASSERT_EQ(printers.requests.size(), 1u);
  EXPECT_FALSE(printers.requests[0].ask);
  EXPECT_EQ(printers.requests[0].name, "<default>");
  EXPECT_EQ(printers.requests[0].orientation, 1);
  ASSERT_EQ(documents().size(), 1u);
  EXPECT_EQ(documents()[0].name, "Pelko tn3270 Screen Print");
  EXPECT_TRUE(documents()[0].ended);
  ASSERT_EQ(documents()[0].pages.size(), 1u);
  const PrintedPage& page = documents()[0].pages[0];

  const auto row0 = at_y(page, 297);
  // Runs: the normal label, the intensified title (bold), the normal input field, the
  // non-display password (its own run, blanks), and the rest.
  ASSERT_EQ(row0.size(), 5u);
  const int starts[] = {0, 7, 11, 17, 24};
  // Each run begins with the blank of its attribute cell. The password gives seven blanks, one for
  // the attribute and six for the hidden letters; the last run is 4 + 52 cells, which fills the
  // row from column 24 to 80.
  const std::string texts[] = {" USERID", " TSO", " ALICE", std::string(7, ' '),
                               " END" + std::string(52, ' ')};
  const int weights[] = {400, 700, 400, 700, 400};
  for (std::size_t i = 0; i < row0.size(); ++i) {
    EXPECT_EQ(row0[i].x, starts[i] * 30) << i;
    EXPECT_EQ(row0[i].text, texts[i]) << i;
    // The font height is 71 * 100 / 110 = 64 after truncation, and it is negative because it gives
    // the character height without the leading.
    EXPECT_EQ(row0[i].font, (platform::PrintFont{"Courier New", -64, 30, weights[i]})) << i;
  }
  EXPECT_EQ(joined(at_y(page, 297 + 23 * 71)), "LAST ROW" + std::string(72, ' '));
  for (const auto& t : page.texts) EXPECT_EQ(t.text.find("SECRET"), std::string::npos);
  // Fixes the order of the calls as well as their number: the page is closed before the document,
  // and the printer is let go last.
  EXPECT_EQ(printers.log.calls, (std::vector<std::string>{"start_document", "start_page",
                                                          "end_page", "end_document", "released"}));
}

TEST_F(PrintingTest, PlainSettingsPrintEachRowAsOneLine) {
  for (const int setting : {1, 2}) {
    // Clears the log so that document 0 belongs to this setting and not to the one before.
    printers.log = {};
    printing.options.print_setting = static_cast<std::uint8_t>(setting);
    printing.print_screen(false);
    const PrintedPage& page = printers.log.documents.at(0).pages.at(0);
    ASSERT_EQ(page.texts.size(), 24u);
    // With plain settings a change of intensity no longer splits the row, but the password is
    // still blank: eight blanks stand between ALICE and END, for two attribute cells and six
    // letters.
    EXPECT_EQ(page.texts[0].text, " USERID TSO ALICE        END" + std::string(52, ' '));
    for (const auto& t : page.texts) {
      EXPECT_EQ(t.x, 0);
      EXPECT_EQ(t.font.weight, setting == 2 ? 700 : 400);
    }
  }
}

TEST_F(PrintingTest, TheStatusIsLockedWhilePrintingAndPutBackOnlyIfNothingChangedIt) {
  // Starts with a value the test does not expect, so a callback that is not run fails the check
  // below.
  Status during = Status::NotConnected;
  // Runs while the printer is being chosen, which is when a real print dialog would let host data
  // in.
  printers.during_choice = [&] { during = screen.status(); };
  printing.print_screen(true);
  EXPECT_EQ(during, Status::Locked);
  EXPECT_TRUE(printers.requests.at(0).ask);
  EXPECT_EQ(screen.status(), Status::Unlocked);

  // The host closes the connection while the print dialog is open: it stays closed.
  printers.during_choice = [&] { screen.set_status(Status::NotConnected); };
  printing.print_screen(true);
  EXPECT_EQ(screen.status(), Status::NotConnected);
  // A cancelled dialog prints nothing, says nothing, and restores the status.
  screen.set_status(Status::SysLock);
  // The previous callback would set the status to NotConnected again and hide whether SysLock is
  // put back. SysLock, rather than Unlocked, shows that the earlier status returns and not a fixed
  // one.
  printers.during_choice = nullptr;
  printers.outcome = PrinterChoice::Outcome::Cancelled;
  printers.log = {};
  printing.print_screen(true);
  EXPECT_TRUE(printers.log.documents.empty());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(screen.status(), Status::SysLock);
}

TEST_F(PrintingTest, PrinterFailuresSayWhyAndHoldNothing) {
  // With two-up on, a successful first press would hold the screen, so this makes the check that
  // nothing is held meaningful.
  set_two_up();
  struct Case {
    PrinterChoice::Outcome outcome;
    std::string name;
    std::string text;
  };
  const Case cases[] = {
      {PrinterChoice::Outcome::NotFound, "Laser 5", "Printer not found - Laser 5"},
      {PrinterChoice::Outcome::NoPrinter, "<default>", std::string(kNoPrinterText)},
  };
  for (const Case& c : cases) {
    ui.messages.clear();
    printers.outcome = c.outcome;
    printing.options.printer_name = c.name;
    printing.print_screen(false);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, c.text);
    EXPECT_EQ(ui.messages[0].caption, "Printer Error");
    EXPECT_FALSE(printing.holds_screen());
    EXPECT_EQ(screen.status(), Status::Unlocked);
  }
  EXPECT_TRUE(documents().empty());
}

TEST_F(PrintingTest, ASpoolerThatRefusesTheDocumentIsSaid) {
  printers.refuse_document = true;
  printing.print_screen(false);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "The screen could not be printed.");
  printers.refuse_document = false;
  // Here the printer choice itself fails, and the reason it gives is shown word for word; a
  // refused document gets a fixed text instead.
  printers.outcome = PrinterChoice::Outcome::Failed;
  printers.reason = "The print dialog failed (error 4107).";
  printing.print_screen(true);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text, "The print dialog failed (error 4107).");
  EXPECT_EQ(ui.messages[1].caption, "Printer Error");
  EXPECT_EQ(screen.status(), Status::Unlocked);
}

// Mod 2 portrait two-up: the area is {72, 99, 2256, 3201}; each half is 1600 high, so cells are
// 28 wide and 66 high, the second screen starting at 99 + 1600.
TEST_F(PrintingTest, TwoUpPairsAHeldScreenWithTheNextOne) {
  set_two_up();
  printing.print_screen(false);
  EXPECT_TRUE(documents().empty());
  EXPECT_TRUE(printing.holds_screen());
  // Without this the next print would count as Print Screen pressed twice in a row, and the held
  // screen would print alone.
  printing.key_pressed();  // PF8: the next screen
  // Changes the live screen after the first one was held. LAST ROW in the upper half then proves
  // that the held screen is a copy.
  write_text(80 * 23, "NEXT ROW");
  printing.print_screen(false);
  EXPECT_FALSE(printing.holds_screen());
  ASSERT_EQ(documents().size(), 1u);
  ASSERT_EQ(documents()[0].pages.size(), 1u);
  const PrintedPage& page = documents()[0].pages[0];
  EXPECT_EQ(joined(at_y(page, 99 + 23 * 66)), "LAST ROW" + std::string(72, ' '));
  // The last row of the second half is at 1699 + 23 * 66 = 3217, still above the bottom of the
  // area at 99 + 3201 = 3300.
  EXPECT_EQ(joined(at_y(page, 1699 + 23 * 66)), "NEXT ROW" + std::string(72, ' '));
  EXPECT_EQ(at_y(page, 1699).at(0).x, 72);
  EXPECT_EQ(at_y(page, 1699).at(0).font.height, -(66 * 100 / 110));
}

TEST_F(PrintingTest, PrintScreenTwiceInARowPrintsTheHeldScreenAlone) {
  set_two_up();
  printing.print_screen(false);
  write_text(80 * 23, "NEXT ROW");
  // No key_pressed call comes between the two prints, so the held screen goes out by itself and
  // NEXT ROW is not printed.
  printing.print_screen(false);
  ASSERT_EQ(documents().size(), 1u);
  ASSERT_EQ(documents()[0].pages.size(), 1u);
  const PrintedPage& page = documents()[0].pages[0];
  // One screen in the one-up area of the page: {0, 297, 2400, 1716}.
  EXPECT_EQ(page.texts.size(), 5u + 23u);
  EXPECT_EQ(joined(at_y(page, 297 + 23 * 71)), "LAST ROW" + std::string(72, ' '));
  EXPECT_FALSE(printing.holds_screen());
}

TEST_F(PrintingTest, LandscapeTwoUpPutsTheSecondScreenToTheRight) {
  set_two_up();
  printing.options.layouts[0].values[layout_byte::kOrientation] = 2;
  printing.print_screen(false);
  printing.key_pressed();
  printing.print_screen(false);
  // The press that only holds a screen chooses a printer too, so the press that prints is request
  // 1, not 0.
  EXPECT_EQ(printers.requests.at(1).orientation, 2);
  // Landscape 3300 x 2400, case 3: {132, 360, 3168, 1656}; halves 1584 wide, cells 19 x 69.
  const PrintedPage& page = documents().at(0).pages.at(0);
  EXPECT_EQ(at_y(page, 360).front().x, 132);
  const auto last_row = at_y(page, 360 + 23 * 69);
  // The halves lie side by side, so the last rows of both screens share the height 360 + 23 * 69 =
  // 1947 and only x tells them apart.
  ASSERT_EQ(last_row.size(), 2u);
  EXPECT_EQ(last_row[0].x, 132);
  EXPECT_EQ(last_row[1].x, 132 + 1584);
}

TEST_F(PrintingTest, AOneUpPrintFlushesAHeldScreenOnAPageOfItsOwn) {
  set_two_up();
  printing.print_screen(false);
  printing.key_pressed();
  // Two-up is turned off while a screen is held. The held screen must not be lost, so it gets one
  // page and the current screen another, both in one document.
  printing.options.layouts[0].values[layout_byte::kTwoUp] = 0;
  printing.print_screen(false);
  ASSERT_EQ(documents().size(), 1u);
  EXPECT_EQ(documents()[0].pages.size(), 2u);
  EXPECT_FALSE(printing.holds_screen());
}

TEST_F(PrintingTest, ASelectionPrintsOnlyItsCellsInTheNormalFont) {
  // Five rows of 20 columns, starting at row 0, column 5.
  printing.print_screen(false, screen::CellRect{0, 5, 5, 20});
  const PrintedPage& page = documents().at(0).pages.at(0);
  int rows = 0;
  std::string first;
  for (const auto& t : page.texts) {
    EXPECT_EQ(t.font.weight, 400);
    // Twenty cells of 30 end at 600, so the selection is moved to the left edge; kept at its own
    // column it would end at 25 * 30 = 750.
    EXPECT_LE(t.x + static_cast<int>(t.text.size()) * 30, 20 * 30);
    if (t.y == 297) first += t.text;
  }
  for (int i = 0; i < 5; ++i) rows += at_y(page, 297 + i * 71).empty() ? 0 : 1;
  EXPECT_EQ(rows, 5);
  EXPECT_TRUE(at_y(page, 297 + 5 * 71).empty());
  // Columns 5 to 24 cut USERID to ID and end at the attribute before END. The hidden password
  // stays blank in a selection too.
  EXPECT_EQ(first, "ID TSO ALICE        ");
}

TEST_F(PrintingTest, TheUserNameHeadsTheFirstHalf) {
  printing.options.user_name = "Printed for ALICE";
  set_two_up();
  printing.print_screen(false);
  printing.key_pressed();
  printing.print_screen(false);
  const PrintedPage& page = documents().at(0).pages.at(0);
  int names = 0;
  for (const auto& t : page.texts) {
    if (t.text == "Printed for ALICE") {
      ++names;
      EXPECT_EQ(t.x, 10);
      EXPECT_EQ(t.y, 10);
      EXPECT_TRUE(t.font.face.empty());  // the device's own font
    }
  }
  EXPECT_EQ(names, 1);
  // The top margin of 99 is less than twice the name's height of 50: the area loses 100, so
  // halves are 1550 high and cells 64.
  EXPECT_FALSE(at_y(page, 99 + 1550 + 23 * 64).empty());
}

TEST_F(PrintingTest, AScreenOfAnUnlayoutedSizePrintsWithTheMod2Layout) {
  printing.options.layouts[0].values[layout_byte::kOrientation] = 2;
  screen.ps.geometry = {30, 80};
  printing.print_screen(false);
  // Landscape was set only in the first layout, so a request for orientation 2 shows that the
  // 30-row screen used it.
  EXPECT_EQ(printers.requests.at(0).orientation, 2);
  EXPECT_EQ(documents().at(0).pages.size(), 1u);
}

class FilePrintTest : public PrintingTest {
 protected:
  // dir has its value before this body runs, because member initialisers come first.
  FilePrintTest() { std::filesystem::create_directories(dir); }
  ~FilePrintTest() override { std::filesystem::remove_all(dir); }
  std::filesystem::path write_file(const std::string& text) {
    const auto path = dir / "pko$prnt.txt";
    // Binary mode keeps the line ends exactly as the test wrote them. The unnamed stream is closed
    // at the end of the statement, so the text is on disk before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::vector<PrintedText> all_texts() {
    std::vector<PrintedText> out;
    for (const auto& page : documents().at(0).pages) {
      out.insert(out.end(), page.texts.begin(), page.texts.end());
    }
    return out;
  }
  std::filesystem::path dir = own_temp_directory("pelko_file_print");
};

// PC Print portrait one-up on 2400 x 3300: {48, 66, 2304, 3234}; 55 lines of 58.
TEST_F(FilePrintTest, ShortLinesAreLaidOutForEightyColumns) {
  // Mixes both line ends, an empty line and a last line without an end. The carriage return must
  // not reach the printer, while the tab and form feed do.
  printing.print_file(write_file(std::string(40, 'a') + "\r\nsecond\tline\f\n\nlast"));
  ASSERT_EQ(documents().size(), 1u);
  EXPECT_EQ(documents()[0].name, "Pelko tn3270 File Print");
  EXPECT_FALSE(printers.requests.at(0).ask);
  EXPECT_EQ(printers.requests.at(0).orientation, 0);
  const auto texts = all_texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, std::string(40, 'a'));
  // Lines shorter than 80 are still laid out for 80 columns, so the cell width is 2304 / 80 = 28.
  // The height is 58 * 100 / 110 = 52.
  EXPECT_EQ(texts[0].font, (platform::PrintFont{"Courier New", -(58 * 100 / 110), 2304 / 80, 400}));
  EXPECT_EQ(texts[1].text, "second\tline\f");  // controls go to the printer as they are
  EXPECT_EQ(texts[1].y, 66 + 58);
  EXPECT_EQ(texts[2].text, "last");
  EXPECT_EQ(texts[2].y, 66 + 3 * 58);  // the empty line took its place
  for (const auto& t : texts) EXPECT_EQ(t.x, 48);
}

TEST_F(FilePrintTest, ALongLineSetsUpTo132ColumnsAndPrintsInPieces) {
  std::string line;
  for (int i = 0; i < 300; ++i) line += static_cast<char>('0' + i % 10);
  printing.print_file(write_file("head\n" + line + "\ntail\n"));
  const auto texts = all_texts();
  ASSERT_EQ(texts.size(), 5u);
  // The 300 characters split into 132 + 132 + 36, and each piece takes a line of its own on the
  // page.
  EXPECT_EQ(texts[1].text, line.substr(0, 132));
  EXPECT_EQ(texts[2].text, line.substr(132, 132));
  EXPECT_EQ(texts[3].text, line.substr(264));
  EXPECT_EQ(texts[3].text.size(), 36u);
  EXPECT_EQ(texts[4].text, "tail");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(texts[static_cast<std::size_t>(i)].y, 66 + i * 58);
  // The first line has four characters but already uses the narrow width of 17, so the longest
  // line must be known before anything is printed.
  EXPECT_EQ(texts[0].font.width, 2304 / 132);
}

TEST_F(FilePrintTest, PagesHoldFiftyFiveLinesAndTwoUpPutsTwoPagesOnASheet) {
  std::string text;
  // 111 is two full pages of 55 and one line more, which tests the page break and a last page that
  // is nearly empty.
  for (int i = 1; i <= 111; ++i) text += "line " + std::to_string(i) + "\n";
  const auto path = write_file(text);
  printing.print_file(path);
  ASSERT_EQ(documents().at(0).pages.size(), 3u);
  EXPECT_EQ(documents()[0].pages[1].texts.front().text, "line 56");
  EXPECT_EQ(documents()[0].pages[1].texts.front().y, 66);
  EXPECT_EQ(documents()[0].pages[2].texts.size(), 1u);

  // The second print must be document 0 again for the checks below.
  printers.log = {};
  set_two_up(PrintMode::PcPrint);
  printing.print_file(path);
  // Two-up portrait, case 2 of PC Print: {96, 132, 2304 - 96 + 48..., ...}: the second half
  // starts half the area further down.
  const Area a = layout_area(printing.options.layouts[5], 2, 2400, 3300);
  const int half = a.height / 2;
  const int line_height = half / 55;
  ASSERT_EQ(documents().at(0).pages.size(), 2u);
  const auto& sheet = documents()[0].pages[0];
  // One sheet takes two pages of 55 lines, so index 55 is the first line of the second half.
  ASSERT_EQ(sheet.texts.size(), 110u);
  EXPECT_EQ(sheet.texts[55].text, "line 56");
  EXPECT_EQ(sheet.texts[55].y, a.top + half);
  EXPECT_EQ(sheet.texts[56].y, a.top + half + line_height);
  EXPECT_EQ(sheet.texts[55].x, a.left);
}

TEST_F(FilePrintTest, AMissingFileIsSaidAndNothingPrints) {
  const auto path = dir / "no such file.txt";
  printing.print_file(path);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Error opening file " + path.string() + " for printing");
  EXPECT_EQ(ui.messages[0].caption, "File Open Error");
  // The file is opened before a printer is chosen, so a missing file does not bring up a print
  // dialog or a printer error.
  EXPECT_TRUE(printers.requests.empty());
  // An empty file opens but has nothing to print.
  printing.print_file(write_file(""));
  EXPECT_TRUE(printers.requests.empty());
  EXPECT_EQ(ui.messages.size(), 1u);
}

class SaveScreenTest : public PrintingTest {
 protected:
  SaveScreenTest() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    screen.ps.geometry = {3, 12};
    // The base fixture has attributes at 7, 11, 17 and 24, which all lie within these 36 cells and
    // would break up the fields set below.
    screen.ps.planes = {};
    put_field(screen.ps.planes, 0, 0x20, "PW");
    put_field(screen.ps.planes, 3, 0x0C, "TOPSECRET");  // runs on into row 1
    put_field(screen.ps.planes, 14, 0x20, "OK");
  }
  ~SaveScreenTest() override { std::filesystem::remove_all(dir); }
  // Reads in binary so that line ends are compared byte for byte. A file that does not exist reads
  // as an empty string.
  std::string read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir = own_temp_directory("pelko_save_screen");
};

#ifdef _WIN32
constexpr std::string_view kEol = "\r\n";
#else
constexpr std::string_view kEol = "\n";
#endif

TEST_F(SaveScreenTest, SaveReplacesOrAppendsAndCaptureAddsTwoEmptyLines) {
  // The hidden text covers addresses 4 to 12, so its last letter falls on row 1, column 0, and
  // must be blank there as well. OK has its attribute at 14, which is row 1, column 2.
  const std::string screen_text = " PW         " + std::string(kEol) + "   OK       " +
                                  std::string(kEol) + std::string(12, ' ') + std::string(kEol);
  printing.options.save_file_name = "capture";  // no dot: ".txt" is added
  printing.save_screen_to_disk(0x14, dir);
  // Saving twice must leave one copy, since append is off.
  printing.save_screen_to_disk(0x14, dir);
  EXPECT_EQ(read("capture.txt"), screen_text);
  // Code 0x15 appends even with append off, and adds two line ends after the screen.
  printing.save_screen_to_disk(0x15, dir);
  EXPECT_EQ(read("capture.txt"), screen_text + screen_text + std::string(kEol) + std::string(kEol));
  printing.options.save_append = true;
  // With append on, 0x14 adds to the file but without the two empty lines, which belong to 0x15
  // alone.
  printing.save_screen_to_disk(0x14, dir);
  EXPECT_EQ(read("capture.txt"),
            screen_text + screen_text + std::string(kEol) + std::string(kEol) + screen_text);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SaveScreenTest, AFailedSaveWritesNothingAndSaysSoOnce) {
  printing.options.save_file_name = "missing/screen.txt";
  printing.save_screen_to_disk(0x15, dir);
  // A repeated failure is silent, so holding the capture key does not bring up one message after
  // another.
  printing.save_screen_to_disk(0x15, dir);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, "Pelko File Error");
  EXPECT_NE(ui.messages[0].text.find("The screen cannot be saved to "), std::string::npos);
  // Saving does not create the directory named in the file name; the failed save leaves nothing
  // behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  // Once a save works again, the next failure is said again.
  printing.options.save_file_name = "screen.txt";
  // A successful save clears the remembered failure, so the next failed one makes the second
  // message.
  printing.save_screen_to_disk(0x14, dir);
  printing.options.save_file_name = "missing/screen.txt";
  printing.save_screen_to_disk(0x15, dir);
  EXPECT_EQ(ui.messages.size(), 2u);
}

TEST(SaveScreenFileName, ADotlessNameGetsTxt) {
  EXPECT_EQ(save_screen_file_name("screen"), "screen.txt");
  EXPECT_EQ(save_screen_file_name("screen.log"), "screen.log");
  // Any dot counts, even one at the end with nothing after it.
  EXPECT_EQ(save_screen_file_name("screen."), "screen.");
}

}  // namespace
}  // namespace pelko::print
