// A printer for tests: a surface of a size and orientation the test chooses that keeps every
// document, page and text call, and a printer choice that answers as the test says.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/printer.h"

namespace pelko::platform::testing {

struct PrintedText {
  int x = 0;
  int y = 0;
  PrintFont font;  // the device's own font has an empty face
  std::string text;
};

struct PrintedPage {
  std::vector<PrintedText> texts;
};

struct PrintedDocument {
  std::string name;
  std::vector<PrintedPage> pages;
  bool ended = false;
};

// What the fake surfaces printed, shared by the surfaces the fake hands out.
struct PrintLog {
  std::vector<PrintedDocument> documents;
  // Order of the surface calls, for the tests that care: "start_document", "start_page",
  // "end_page", "end_document", "released".
  std::vector<std::string> calls;
};

class RecordingSurface final : public PrintSurface {
 public:
  RecordingSurface(PrintLog& log, int width, int height, PageOrientation orientation)
      : log_(log), width_(width), height_(height), orientation_(orientation) {}
  ~RecordingSurface() override { log_.calls.emplace_back("released"); }

  int width() const override { return width_; }
  int height() const override { return height_; }
  PageOrientation orientation() const override { return orientation_; }
  bool start_document(std::string_view name) override {
    log_.calls.emplace_back("start_document");
    if (refuse_document) return false;
    log_.documents.push_back({std::string(name), {}, false});
    return true;
  }
  bool start_page() override {
    log_.calls.emplace_back("start_page");
    if (log_.documents.empty()) return false;
    log_.documents.back().pages.emplace_back();
    return true;
  }
  void end_page() override { log_.calls.emplace_back("end_page"); }
  void end_document() override {
    log_.calls.emplace_back("end_document");
    if (!log_.documents.empty()) log_.documents.back().ended = true;
  }
  void select_font(const PrintFont& font) override { font_ = font; }
  void select_device_font() override { font_ = {}; }
  int character_height() override {
    return font_.face.empty() ? device_character_height
                              : (font_.height < 0 ? -font_.height : font_.height);
  }
  void text(int x, int y, std::string_view text) override {
    if (log_.documents.empty() || log_.documents.back().pages.empty()) return;
    log_.documents.back().pages.back().texts.push_back({x, y, font_, std::string(text)});
  }

  int device_character_height = 50;
  bool refuse_document = false;

 private:
  PrintLog& log_;
  int width_;
  int height_;
  PageOrientation orientation_;
  PrintFont font_;
};

class RecordingPrinters final : public Printers {
 public:
  PrinterChoice choose(const PrinterRequest& request) override {
    requests.push_back(request);
    if (during_choice) during_choice();
    PrinterChoice c;
    c.outcome = outcome;
    c.reason = reason;
    if (outcome == PrinterChoice::Outcome::Chosen) {
      // The orientation asked for becomes the printout's, as a printer's settings make it.
      PageOrientation o = orientation;
      if (request.orientation == 1) o = PageOrientation::Portrait;
      if (request.orientation == 2) o = PageOrientation::Landscape;
      int w = width;
      int h = height;
      if (o != orientation) std::swap(w, h);
      auto surface = std::make_unique<RecordingSurface>(log, w, h, o);
      surface->refuse_document = refuse_document;
      c.surface = std::move(surface);
    }
    return c;
  }
  std::vector<std::string> printer_names() override { return names; }
  bool page_setup(PageSetupValues& values) override {
    shown_setup = values;
    if (!setup_answer) return false;
    values = *setup_answer;
    return true;
  }

  // The answer to choose(); a chosen printer's page in its own orientation.
  PrinterChoice::Outcome outcome = PrinterChoice::Outcome::Chosen;
  std::string reason;
  int width = 2400;
  int height = 3300;
  PageOrientation orientation = PageOrientation::Portrait;
  bool refuse_document = false;
  // Runs inside choose(), as the print dialog's message loop would run other events.
  std::function<void()> during_choice;
  std::vector<std::string> names;
  std::optional<PageSetupValues> setup_answer;  // nullopt: the dialog is cancelled

  std::vector<PrinterRequest> requests;
  std::optional<PageSetupValues> shown_setup;
  PrintLog log;
};

}  // namespace pelko::platform::testing
