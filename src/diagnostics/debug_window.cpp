/*
 * Keeps the lines of the debug window and passes operations on to the view, if there is one. The
 * lines change first and the view is called after, so a window being created is filled from the
 * stored list. Whether the window is there is the view's answer; open_ stands in for it only
 * without a view.
 */
#include "diagnostics/debug_window.h"

namespace pelko::diagnostics {

bool DebugWindow::open() const { return view_ != nullptr ? view_->exists() : open_; }

void DebugWindow::operate(DebugWindowAction action, std::string_view text) {
  switch (action) {
    case DebugWindowAction::Add:
      lines_.emplace_back(text);
      // The new line is already in lines_, so create shows it; calling add_line as well would show
      // it twice.
      if (!open()) {
        operate(DebugWindowAction::Show);
      } else if (view_ != nullptr) {
        view_->add_line(lines_.back());
      }
      break;
    case DebugWindowAction::Show:
      if (view_ == nullptr) {
        open_ = true;
      } else if (view_->exists()) {
        view_->restore();
      } else {
        view_->create(place_, lines_);
      }
      break;
    case DebugWindowAction::Close:
      if (!open()) return;
      lines_.clear();
      open_ = false;
      if (view_ != nullptr) view_->close();
      break;
    case DebugWindowAction::Clear:
      if (!open()) return;
      lines_.clear();
      if (view_ != nullptr) view_->clear();
      break;
    case DebugWindowAction::Hide:
      if (open() && view_ != nullptr) view_->hide();
      break;
  }
}

bool DebugWindow::moved(const WindowRect& where) {
  if (where.height <= kShortestKeptDebugWindow) return false;
  place_ = where;
  return true;
}

void DebugWindow::closed() {
  lines_.clear();
  open_ = false;
}

std::string DebugWindow::text() const {
  std::string out;
  for (const auto& line : lines_) out += line + "\r\n";
  return out;
}

}  // namespace pelko::diagnostics
