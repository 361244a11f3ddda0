#include "macro/program.h"

namespace pelko::macro {
namespace {

ScanKind control_kind(Keyword k) {
  switch (k) {
    case Keyword::If:
      return ScanKind::If;
    case Keyword::Else:
      return ScanKind::Else;
    case Keyword::EndIf:
      return ScanKind::EndIf;
    case Keyword::While:
      return ScanKind::While;
    case Keyword::EndWhile:
      return ScanKind::EndWhile;
    case Keyword::Select:
      return ScanKind::Select;
    case Keyword::Case:
      return ScanKind::Case;
    case Keyword::Default:
      return ScanKind::Default;
    case Keyword::EndSelect:
      return ScanKind::EndSelect;
    case Keyword::For:
      return ScanKind::For;
    case Keyword::Next:
      return ScanKind::Next;
    case Keyword::Break:
      return ScanKind::Break;
    case Keyword::Continue:
      return ScanKind::Continue;
    case Keyword::Goto:
      return ScanKind::Goto;
    case Keyword::Call:
      return ScanKind::Call;
    case Keyword::Return:
      return ScanKind::Return;
    default:
      return ScanKind::None;
  }
}

}  // namespace

Program::Program(std::string name, std::string_view text, const CharClasses& classes)
    : name_(std::move(name)), classes_(classes) {
  if (text.size() > kMaxMacroBytes) text = text.substr(0, kMaxMacroBytes);
  // A last byte that is already the end mark is replaced by the ending.
  if (!text.empty() && text.back() == kEndMark) text.remove_suffix(1);
  text_.reserve(text.size() + text.size() / 16 + 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      text_ += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      // Files written on systems whose lines end with LF alone.
      text_ += "\r\n";
    } else {
      text_ += c;
    }
  }
  text_ += "\r\n";
  text_ += kEndMark;
  split_statements();
}

std::string Program::short_name() const {
  const auto slash = name_.find_last_of("/\\");
  std::string base = slash == std::string::npos ? name_ : name_.substr(slash + 1);
  if (const auto dot = base.find('.'); dot != std::string::npos) base.resize(dot);
  return base;
}

void Program::split_statements() {
  const std::string_view t = text_;
  std::uint32_t at = 0;
  std::uint32_t line = 1;
  while (t[at] != kEndMark) {
    Statement s;
    s.start = at;
    s.line = line;
    bool quoted = false;
    std::uint32_t i = at;
    while (t[i] != kCarriageReturn && t[i] != kEndMark) {
      if (t[i] == '"') quoted = !quoted;
      if (t[i] == ';' && !quoted) break;
      ++i;
    }
    s.end = i;
    const std::uint32_t first = skip_blanks(t, at);
    s.blank = !statement_continues(t, first) || t[first] == '*';
    statements_.push_back(s);
    if (t[i] == kEndMark) break;
    if (t[i] == kCarriageReturn) {
      ++line;
      at = i + 2;
    } else {
      at = skip_blanks(t, i + 1);
      if (t[at] == kCarriageReturn) {
        ++line;
        at += 2;
      }
    }
  }
  entry_of_statement_.assign(statements_.size(), 0);
}

std::uint32_t Program::read_tokens(std::uint32_t at) {
  const auto first = static_cast<std::uint32_t>(tokens_.size());
  for (;;) {
    LexedToken l = next_token(text_, at, classes_);
    Token t;
    t.kind = l.kind;
    t.error = l.error;
    t.start = l.start;
    t.end = l.end;
    t.number = l.number;
    t.text_at = static_cast<std::uint32_t>(token_text_.size());
    t.text_length = static_cast<std::uint16_t>(l.text.size());
    token_text_ += l.text;
    if (t.kind == TokenKind::Word) t.keyword = keyword_of(l.text);
    if (t.kind == TokenKind::Operator) t.op = operator_of(l.text);
    tokens_.push_back(t);
    if (t.kind == TokenKind::End || t.error != MacroError::None) break;
    at = l.end;
  }
  return first;
}

std::uint32_t Program::tokens(std::uint32_t statement) {
  Statement& s = statements_[statement];
  if (s.tokens == Statement::kNotRead) s.tokens = read_tokens(s.start);
  return s.tokens;
}

std::uint32_t Program::tokens_after_label(std::uint32_t statement, std::uint32_t after_colon) {
  Statement& s = statements_[statement];
  if (s.label_tokens == Statement::kNotRead) s.label_tokens = read_tokens(after_colon);
  return s.label_tokens;
}

bool Program::find_label_colon(std::uint32_t statement, std::uint32_t& after_colon) {
  Statement& s = statements_[statement];
  if (s.label == 0) {
    const Token& first = tokens_[tokens(statement)];
    const bool label =
        first.kind == TokenKind::Word && first.error == MacroError::None && text_[first.end] == ':';
    s.label = label ? 2 : 1;
    s.after_colon = first.end + 1;
  }
  after_colon = s.after_colon;
  return s.label == 2;
}

std::string Program::statement_text(std::uint32_t statement) const {
  const Statement& s = statements_[statement];
  std::string_view t = std::string_view(text_).substr(s.start, s.end - s.start);
  if (t.size() > 100) t = t.substr(0, 100);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return std::string(t);
}

MacroError Program::link(ScanEntry& e, std::vector<std::uint16_t>& open, int& level) {
  const auto self = static_cast<std::uint16_t>(scan_.size() - 1);
  const auto open_is = [&](ScanKind k) {
    return level > 0 && scan_[open[static_cast<std::size_t>(level)]].kind == k;
  };
  const auto opener = [&]() -> ScanEntry& { return scan_[open[static_cast<std::size_t>(level)]]; };
  e.level = static_cast<std::uint8_t>(level);
  switch (e.kind) {
    case ScanKind::If:
    case ScanKind::While:
    case ScanKind::Select:
    case ScanKind::For:
      // Nesting deeper than the level byte can count would link blocks wrongly.
      if (level >= kMaxNestingLevel) return MacroError::ScanAreaOverflow;
      ++level;
      e.level = static_cast<std::uint8_t>(level);
      open[static_cast<std::size_t>(level)] = self;
      return MacroError::None;
    case ScanKind::Else:
      if (!open_is(ScanKind::If)) return MacroError::ElseWithoutIf;
      opener().link1 = self;
      return MacroError::None;
    case ScanKind::EndIf: {
      if (!open_is(ScanKind::If)) return MacroError::EndIfWithoutIf;
      const std::uint16_t start = open[static_cast<std::size_t>(level)];
      opener().link2 = self;
      for (std::uint16_t i = start + 1; i < self; ++i) {
        if (scan_[i].kind == ScanKind::Else && scan_[i].level == level) scan_[i].link2 = self;
      }
      --level;
      return MacroError::None;
    }
    case ScanKind::EndWhile:
      if (!open_is(ScanKind::While)) return MacroError::EndWhileWithoutWhile;
      opener().link2 = self;
      e.link1 = open[static_cast<std::size_t>(level)];
      --level;
      return MacroError::None;
    case ScanKind::Case:
    case ScanKind::Default:
      if (!open_is(ScanKind::Select)) {
        return e.kind == ScanKind::Case ? MacroError::CaseWithoutSelect
                                        : MacroError::DefaultWithoutSelect;
      }
      e.link1 = open[static_cast<std::size_t>(level)];
      return MacroError::None;
    case ScanKind::EndSelect: {
      if (!open_is(ScanKind::Select)) return MacroError::EndSelectWithoutSelect;
      const std::uint16_t start = open[static_cast<std::size_t>(level)];
      for (std::uint16_t i = start; i < self; ++i) {
        ScanEntry& m = scan_[i];
        if (m.level == level && (m.kind == ScanKind::Select || m.kind == ScanKind::Case ||
                                 m.kind == ScanKind::Default)) {
          m.link2 = self;
        }
      }
      e.link1 = start;
      --level;
      return MacroError::None;
    }
    case ScanKind::Next:
      if (!open_is(ScanKind::For)) return MacroError::NextWithoutFor;
      opener().link2 = self;
      e.link1 = open[static_cast<std::size_t>(level)];
      --level;
      return MacroError::None;
    case ScanKind::Break:
    case ScanKind::Continue:
      // The innermost block that is still open, whatever closed blocks lie between.
      for (int l = level; l > 0; --l) {
        const ScanKind k = scan_[open[static_cast<std::size_t>(l)]].kind;
        if (k == ScanKind::For || k == ScanKind::While ||
            (k == ScanKind::Select && e.kind == ScanKind::Break)) {
          e.link1 = open[static_cast<std::size_t>(l)];
          return MacroError::None;
        }
      }
      return e.kind == ScanKind::Break ? MacroError::BreakOutsideBlock
                                       : MacroError::ContinueOutsideBlock;
    default:
      return MacroError::None;
  }
}

MacroError Program::prescan(FailurePlace& place) {
  scan_.assign(1, ScanEntry{});
  entry_of_statement_.assign(statements_.size(), 0);
  std::vector<std::uint16_t> open(kMaxNestingLevel + 1, 0);
  int level = 0;
  std::uint16_t last_subroutine = 0;
  const auto fail = [&](MacroError e, std::uint32_t statement, std::int64_t token_start) {
    place = {e, statement, token_start};
    return e;
  };
  for (std::uint32_t s = 0; s < statements_.size(); ++s) {
    if (statements_[s].blank) continue;
    const Token& first = tokens_[tokens(s)];
    if (first.kind != TokenKind::Word || first.error != MacroError::None) continue;
    ScanEntry e;
    e.statement = s;
    std::uint32_t after_colon = 0;
    if (label_colon(s, after_colon)) {
      const Token& next = tokens_[tokens_after_label(s, after_colon)];
      const bool subroutine =
          next.kind == TokenKind::Word && next.error == MacroError::None &&
          std::string_view(token_text_).substr(next.text_at, next.text_length) == "SUBROUTINE";
      e.kind = subroutine ? ScanKind::Subroutine : ScanKind::Label;
      e.label.assign(token_text(tokens_[tokens(s)]));
    } else {
      e.kind = control_kind(first.keyword);
      if (e.kind == ScanKind::None) continue;
    }
    const std::int64_t word_start = tokens_[tokens(s)].start;
    if (scan_.size() > kMaxScanEntries) return fail(MacroError::ScanAreaOverflow, s, word_start);
    scan_.push_back(std::move(e));
    const auto self = static_cast<std::uint16_t>(scan_.size() - 1);
    entry_of_statement_[s] = self;
    ScanEntry& added = scan_.back();
    if (added.kind == ScanKind::Return) {
      if (last_subroutine == 0) {
        return fail(MacroError::ReturnOutsideSubroutine, s, word_start);
      }
      added.link2 = last_subroutine;
    } else if (added.kind == ScanKind::Subroutine) {
      last_subroutine = self;
    }
    if (const MacroError err = link(added, open, level); err != MacroError::None) {
      return fail(err, s, word_start);
    }
  }
  // Goto and Call name their labels; one that names none is reported when it runs.
  for (std::uint16_t i = 1; i < scan_.size(); ++i) {
    ScanEntry& e = scan_[i];
    if (e.kind != ScanKind::Goto && e.kind != ScanKind::Call) continue;
    const std::uint32_t first = tokens(e.statement);
    const Token& keyword = tokens_[first];
    const Token& target = tokens_[first + 1];
    if (target.error != MacroError::None || target.kind != TokenKind::Word) {
      const std::int64_t at = target.kind == TokenKind::End && target.error == MacroError::None
                                  ? keyword.start
                                  : target.start;
      return fail(MacroError::GotoWithoutLabel, e.statement, at);
    }
    const std::string_view name = token_text(target);
    for (std::uint16_t j = 1; j < scan_.size(); ++j) {
      const ScanEntry& l = scan_[j];
      if ((l.kind != ScanKind::Label && l.kind != ScanKind::Subroutine) || l.label != name) {
        continue;
      }
      if (e.kind == ScanKind::Goto && l.kind == ScanKind::Subroutine) {
        return fail(MacroError::GotoToSubroutine, e.statement, target.start);
      }
      if (e.kind == ScanKind::Call && l.kind == ScanKind::Label) {
        return fail(MacroError::CallWithoutSubroutine, e.statement, target.start);
      }
      e.link2 = j;
      break;
    }
  }
  pointer = 0;
  jumped = false;
  return MacroError::None;
}

}  // namespace pelko::macro
