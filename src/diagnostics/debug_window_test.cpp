/*
 * Drives the debug window model through a recording view, and once without a view. The recording
 * view logs the calls that change the window, and its made flag answers exists, by which the model
 * decides between creating a window and adding to one. The expected log therefore checks both the
 * calls and their order.
 */
#include "diagnostics/debug_window.h"

#include <gtest/gtest.h>

namespace pelko::diagnostics {
namespace {

class RecordingView final : public DebugWindowView {
 public:
  bool exists() const override { return made; }
  void create(const WindowRect& where, const std::vector<std::string>& lines) override {
    made = true;
    log.push_back("create " + std::to_string(where.left) + "," + std::to_string(where.height) +
                  " with " + std::to_string(lines.size()));
  }
  void add_line(std::string_view line) override { log.push_back("add " + std::string(line)); }
  void clear() override { log.emplace_back("clear"); }
  void restore() override { log.emplace_back("restore"); }
  void hide() override { log.emplace_back("hide"); }
  void close() override {
    // From here exists answers false, so a later Add or Show would create the window again.
    made = false;
    log.emplace_back("close");
  }
  bool made = false;
  std::vector<std::string> log;
};

TEST(DebugWindowModel, OperationsOpenTheWindowOnlyWhenTheyShould) {
  RecordingView view;
  DebugWindow window(&view);
  // The log shows the left edge and the height of this rectangle, 20 and 320.
  window.set_place({20, 30, 250, 320});
  // Close, Clear and Hide without a window do nothing.
  for (const auto a : {DebugWindowAction::Close, DebugWindowAction::Clear, DebugWindowAction::Hide}) {
    window.operate(a);
  }
  EXPECT_TRUE(view.log.empty());
  window.operate(DebugWindowAction::Add, "first");  // opens the window, with its line
  window.operate(DebugWindowAction::Add, "second");
  window.operate(DebugWindowAction::Show);
  window.operate(DebugWindowAction::Hide);
  // "first" arrives through create, counted as its one line, and so has no add entry. Show finds
  // the window there and restores it instead of creating a second.
  EXPECT_EQ(view.log, (std::vector<std::string>{"create 20,320 with 1", "add second", "restore",
                                                "hide"}));
  EXPECT_EQ(window.text(), "first\r\nsecond\r\n");
  window.operate(DebugWindowAction::Clear);
  EXPECT_EQ(window.text(), "");
  window.operate(DebugWindowAction::Add, "third");
  window.operate(DebugWindowAction::Close);
  // Close drops the stored lines together with the window.
  EXPECT_TRUE(window.lines().empty());
  EXPECT_EQ(view.log.back(), "close");
}

TEST(DebugWindowModel, KeepsOnlyRectanglesTallerThanAHundred) {
  DebugWindow window;
  // The limit itself is refused: a height of 100 leaves the default place, 101 replaces it.
  EXPECT_FALSE(window.moved({0, 0, 300, 100}));
  EXPECT_EQ(window.place(), (WindowRect{10, 10, 200, 300}));
  EXPECT_TRUE(window.moved({5, 6, 300, 101}));
  EXPECT_EQ(window.place(), (WindowRect{5, 6, 300, 101}));
  // Without a view the lines are kept all the same, and Copy of none is empty.
  EXPECT_EQ(window.text(), "");
  window.operate(DebugWindowAction::Add, "headless");
  EXPECT_EQ(window.lines(), std::vector<std::string>{"headless"});
}

}  // namespace
}  // namespace pelko::diagnostics
