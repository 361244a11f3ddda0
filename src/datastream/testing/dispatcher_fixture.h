// A session on a recording UI with fakes for the collaborators that tests look at.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "datastream/record_dispatcher.h"
#include "datastream/testing/record_builder.h"
#include "platform/testing/recording_ui.h"

namespace pelko::datastream::testing {

// Notes each reply request as a tag in one shared list, so a test can check the order across the
// three kinds as well as their number.
class FakeReplies : public ReadReplySender {
 public:
  void send_read_buffer() override { sent.push_back("RB"); }
  void send_read_modified() override { sent.push_back("RM"); }
  void send_short_read() override { sent.push_back("short"); }
  std::vector<std::string> sent;
};

// Keys handed to dispatch_key are only recorded; they never enter the type-ahead queue, which the
// test fills itself.
class FakeKeyboard : public KeyboardHooks {
 public:
  void dispatch_key(keyboard::KeyWord key) override { dispatched.push_back(key); }
  bool screen_capture_on() override { return capture; }
  bool find_on_every_screen() override { return find; }
  std::optional<keyboard::KeyWord> take_type_ahead() override {
    // The empty result ends a caller's loop that drains the queue; front() must not be called on
    // an empty deque.
    if (queue.empty()) return std::nullopt;
    const auto k = queue.front();
    queue.pop_front();
    return k;
  }
  bool capture = false;
  bool find = false;
  std::deque<keyboard::KeyWord> queue;
  std::vector<keyboard::KeyWord> dispatched;
};

class FakeStructuredFields : public StructuredFieldProcessor {
 public:
  void process_structured_fields(Bytes r) override { records.emplace_back(r.begin(), r.end()); }
  std::vector<std::vector<std::uint8_t>> records;
};

class FakeCut : public CutTransferReceiver {
 public:
  void receive_end_frame(Bytes) override { ++end_frames; }
  // Counted before the answer, so refused records show up in offered too.
  bool accept_transfer_record(Bytes) override { ++offered; return accept; }
  int end_frames = 0;
  int offered = 0;
  bool accept = false;
};

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() {
    auto c = Collaborators::nulls();
    c.replies = &replies;
    c.keyboard = &keyboard;
    c.structured_fields = &structured;
    c.cut_transfer = &cut;
    d.collaborators() = c;
    // Gives each colour item its own non-zero value, 0x10 for item 0 up to 0x28 for item 24, so a
    // colour found in a plane tells which item it came from.
    for (int i = 0; i < 25; ++i) s.options.colour_items[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x10 + i);
    s.erase_and_set_mode(screen::ScreenMode::Default);
    s.set_status(screen::Status::Connected);
  }

  WriteResult send(const Record& r) { return d.receive_record(r); }
  // The bytes are copied into a vector that lives until receive_record returns.
  WriteResult send(std::initializer_list<std::uint8_t> bytes) {
    const std::vector<std::uint8_t> v(bytes);
    return d.receive_record(v);
  }
  std::uint8_t ch(int a) const { return s.ps.planes.character[static_cast<std::size_t>(a)]; }
  std::uint8_t fa(int a) const { return s.ps.planes.field_attribute[static_cast<std::size_t>(a)]; }
  std::uint8_t colour(int a) const { return s.ps.planes.colour[static_cast<std::size_t>(a)]; }
  std::uint8_t hl(int a) const { return s.ps.planes.highlight[static_cast<std::size_t>(a)]; }
  std::uint8_t cs(int a) const { return s.ps.planes.charset[static_cast<std::size_t>(a)]; }
  // Nulls read as '.', so a real full stop looks the same. The range from..from+n must lie within
  // the screen, as the planes are indexed unchecked.
  std::string text(int from, int n) const {
    std::string out;
    for (int a = from; a < from + n; ++a) out += static_cast<char>(ch(a) == 0 ? '.' : ch(a));
    return out;
  }

  // The screen takes the UI, and the dispatcher takes the screen and clock, so this order matters.
  // The fakes may follow because their addresses are installed in the constructor body, when they
  // exist.
  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  screen::Screen s{ui};
  RecordDispatcher d{s, clock};
  FakeReplies replies;
  FakeKeyboard keyboard;
  FakeStructuredFields structured;
  FakeCut cut;
};

}  // namespace pelko::datastream::testing
