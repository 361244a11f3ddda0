/*
 * Tests the control-table engine without a window system, by putting recording classes in place of
 * ControlWindows and ControlPainter. The recorders turn each call into a line of text, so one
 * comparison of the log checks which calls were made, with what numbers and in what order. The
 * window recorder also hands out predictable handles, which the tests then use for lookups in both
 * directions. Tables are built with control(), and slots left over are default records of kind
 * End, which close the table.
 */
#include "dialogs/control_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelko::dialogs {
namespace {

using K = ControlKind;

// Windows numbered from 100 in the order made; every call in one log.
class RecordingWindows : public ControlWindows {
 public:
  // The rectangle logged is the one placement_of worked out, not the one in the record.
  WindowHandle create(const ControlRecord& r, const Placement& at) override {
    log.push_back("create " + std::to_string(r.id) + " " + std::string(window_class_of(r.kind)) +
                  " " + std::to_string(at.x) + "," + std::to_string(at.y) + " " +
                  std::to_string(at.width) + "x" + std::to_string(at.height));
    return next++;
  }
  void destroy(WindowHandle w) override { log.push_back("destroy " + std::to_string(w)); }
  TextSize text_size(std::string_view text) override {
    // Six pixels for each character and a fixed height of 13 make the expected sizes easy to work
    // out by hand.
    return {static_cast<int>(text.size()) * 6, 13};
  }
  std::vector<std::string> log;
  WindowHandle next = 100;
};

// Logs the painter calls with their coordinates. The rectangle of a text in its own font and the
// colour of a shape are not logged, so these tests do not check them.
class RecordingPainter : public ControlPainter {
 public:
  void text(std::string_view t, int x, int y) override {
    log.push_back("text " + std::string(t) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void text_in_own_font(const ControlRecord& r, const Rect&) override {
    log.push_back("font-text " + std::string(r.label()));
  }
  void sunken_frame(const Rect& r) override { log.push_back("sunken " + rect(r)); }
  void etched_frame(const Rect& r) override { log.push_back("etched " + rect(r)); }
  void group_title(std::string_view t, int x, int y) override {
    log.push_back("title " + std::string(t) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void shape(Shape s, const Rect& r, const ShapeStyle& style) override {
    // The pen width is logged for outlines only, as a filled shape is described by its colour and
    // whether it has a black outline.
    log.push_back(std::string(s == Shape::Rectangle ? "rect " : "ellipse ") + rect(r) +
                  (style.outline_only ? " outline " + std::to_string(style.pen_width) : " filled") +
                  (style.black_outline ? " black" : ""));
  }
  void icon(std::string_view name, int x, int y) override {
    log.push_back("icon " + std::string(name) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  static std::string rect(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
  }
  std::vector<std::string> log;
};

TEST(ControlTable, ATableThatStartsWithTheEndRecordMakesAndPaintsNothing) {
  // The button after the End record is complete, so only the End record in front of it can keep it
  // from being made.
  std::array<ControlRecord, 2> table = {
      {control(K::End, 0, "", 0, 0), control(K::PushButton, 5, "After the end", 1, 1, 10, 10)}};
  RecordingWindows windows;
  RecordingPainter painter;
  create_controls(table, windows);
  paint_controls(table, painter);
  destroy_controls(table, windows);
  EXPECT_TRUE(windows.log.empty());
  EXPECT_TRUE(painter.log.empty());
  // The lookups stop at End as well, so id 5 is unknown here.
  EXPECT_EQ(find_window(table, 5), 0u);
}

TEST(ControlTable, WindowsArePlacedByKindAndFoundBothWays) {
  // Five records in six slots; the last slot stays a default record and ends the table. The check
  // box and the combo box leave the placement to the engine's rules, while the radio button gives
  // its own width.
  std::array<ControlRecord, 6> table = {{
      control(K::CheckBox, 10, "Show Tool Tips ", 10, 20, 0, 0, 0, 0, 3),
      control(K::ComboBox, 11, "", 10, 50, 100, 80),
      control(K::StaticText, 0, "Label", 4, 5),
      control(K::DefaultPushButton, 12, "Ok", 200, 10, 70, 22),
      control(K::RadioButton, 13, "Wide", 10, 90, 60, 20),
  }};
  RecordingWindows windows;
  create_controls(table, windows);
  EXPECT_EQ(windows.log, (std::vector<std::string>{
                             // "Show Tool Tips " is 15 characters of 6 pixels: 90 + 18.
                             "create 10 button 10,20 108x17",
                             "create 11 combobox 9,50 102x80",
                             "create 12 button 200,10 70x22",
                             // A width given is kept.
                             "create 13 button 10,90 60x20",
                         }));
  // The check box took handle 100 and the combo box 101. The label takes none, so the buttons
  // after it have 102 and 103.
  EXPECT_EQ(find_window(table, 11), 101u);
  EXPECT_EQ(find_record(table, 12)->label(), "Ok");
  const auto found = find_id(table, 100);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, 10);
  EXPECT_EQ(found->group, 3);
  // Ids and windows no record has, and the records without a window, give nothing.
  EXPECT_EQ(find_window(table, 99), 0u);
  // The label in the table does have id 0, and still it must not be found.
  EXPECT_EQ(find_record(table, 0), nullptr);
  // The label's window field is 0 too, so this would match it if 0 were not refused first.
  EXPECT_FALSE(find_id(table, 0));
  EXPECT_FALSE(find_id(table, 555));

  destroy_controls(table, windows);
  // Windows go in table order, so the radio button's 103 is the last of the four.
  EXPECT_EQ(windows.log.back(), "destroy 103");
  // The record is still in the table, but its handle was cleared.
  EXPECT_EQ(find_window(table, 11), 0u);
  EXPECT_FALSE(find_id(table, 100));
}

TEST(ControlTable, PaintingDrawsTheRecordsThatAreNotWindowsInTableOrder) {
  // The record stores just the address of the name, so the array has to live as long as the table
  // is used.
  static const char kFace[] = "Arial";
  // Nine records in ten slots, again closed by a default End record. The two list boxes differ in
  // the id and in the no-frame style, so that one sunken frame must be missing from the log.
  std::array<ControlRecord, 10> table = {{
      control(K::StaticText, 0, "Plain", 4, 5),
      control(K::GroupFrame, 0, "Group", 10, 20, 100, 50),
      control(K::Edit, 1, "", 20, 30, 50, 20),
      control(K::ListBox, 2, "", 20, 60, 50, 40),
      control(K::ListBox, 3, "", 20, 60, 50, 40, kListBoxNoFrame),
      control(K::Rectangle, 0, "", 0, 0, 37, 37, kShapeOutlineOnly | 0),
      control(K::Ellipse, 0, "", 5, 5, 10, 10, kShapeBlackOutline | kShapeEtchedFrame, 0xFF),
      control(K::Icon, 0, "pelko03", 130, 30, 32, 32),
      control(K::StaticText, 0x18, "Big", 0, 0, 80, 20, 0x0010'0008,
              reinterpret_cast<std::uintptr_t>(kFace)),
  }};
  RecordingPainter painter;
  paint_controls(table, painter);
  // The edit field at 20,30 with size 50x20 covers 20,30,70,50, and its frame lies 3 pixels
  // outside, at 17,27,73,53. The rectangle's pen width of 0 is raised to 1. The ellipse covers
  // 5,5,15,15, and its etched frame lies 2 pixels outside, at 3,3,17,17. The group title is at 10
  // + 4 and 20 - 7.
  EXPECT_EQ(painter.log, (std::vector<std::string>{
                             "text Plain 4,5",
                             "etched 10,20,110,70",
                             "title Group 14,13",
                             "sunken 17,27,73,53",
                             "sunken 17,57,73,103",
                             "rect 0,0,37,37 outline 1",
                             "ellipse 5,5,15,15 filled black",
                             "etched 3,3,17,17",
                             "icon pelko03 130,30",
                             "font-text Big",
                         }));
}

TEST(ControlTable, RecordsKeepPointerSizedHandlesAndTheirText) {
  static_assert(sizeof(WindowHandle) == sizeof(void*));
  // Of the 60 characters 39 are kept, and the last byte of the array stays NUL.
  ControlRecord r = control(K::PushButton, 1, std::string(60, 'x'), 0, 0);
  EXPECT_EQ(r.label().size(), kControlTextSize - 1);
  // All bits set: a handle stored in a narrower field would lose its upper bits and fail the
  // comparison below.
  r.window = static_cast<WindowHandle>(~std::uintptr_t{0});
  // The table has no End record, so this also covers a search that runs to the end of the span.
  std::array<ControlRecord, 1> table = {r};
  EXPECT_EQ(find_window(table, 1), static_cast<WindowHandle>(~std::uintptr_t{0}));
}

}  // namespace
}  // namespace pelko::dialogs
