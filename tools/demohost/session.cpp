#include "session.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace demohost {

namespace {

// Changes ASCII letters alone, by their fixed distance of 32 ('a' is 97, 'A' is 65), so the result
// doesn't depend on the locale and the length stays the same. ready_command relies on that equal
// length.
std::string upper(std::string s) {
  for (auto& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

std::string trim(const std::string& s) {
  // The explicit count of 2 makes the NUL part of the search set; read as a C string, the literal
  // would end after the blank. Terminal fields can hold NULs where nothing was typed. For NUL,
  // blank, A, B, blank the result is "AB": b is 2, e is 3 and the length is 2.
  const auto b = s.find_first_not_of(" \0", 0, 2);
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \0", std::string::npos, 2);
  return s.substr(b, e - b + 1);
}

std::string pad(std::string s, std::size_t n) {
  // Cutting first keeps n - s.size() from wrapping below zero in the append, so the result has
  // exactly n characters.
  if (s.size() > n) s.resize(n);
  s.append(n - s.size(), ' ');
  return s;
}

// The width is a minimum: number(7, 3) gives "007", while number(1234, 3) keeps all four digits.
// The buffer limits the result to 15 characters.
std::string number(int v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  return buf;
}

// PF13 to PF24 act as a second set of PF1 to PF12, so is_pf(aid, 3) accepts both PF3 and PF15.
bool is_pf(std::uint8_t aid, int n) { return pf_number(aid) == n || pf_number(aid) == n + 12; }

}  // namespace

Session::Session(int id, const SessionConfig& config, const DataSets& datasets,
                 LuAssigner assign_lu, std::function<void(const std::string&)> log,
                 std::function<void(const std::string&)> inbound)
    : id_(id),
      config_(config),
      datasets_(datasets),
      log_(std::move(log)),
      inbound_log_(std::move(inbound)),
      telnet_({config.allow_tn3270e, config.nvt_login, std::move(assign_lu), config.start_tls},
              *this) {}

void Session::log(const std::string& text) { log_("session " + std::to_string(id_) + ": " + text); }

void Session::tls_established() {
  if (config_.nvt_login) telnet_.send_text("Pelko demo host\nlogin: ");
  telnet_.tls_established();
}

void Session::start() {
  // With START_TLS the login prompt waits for TLS.
  if (config_.nvt_login && !config_.start_tls) {
    telnet_.send_text("Pelko demo host\nlogin: ");
  }
  telnet_.start();
}

void Session::on_line(const std::string& line) {
  // NVT line mode: a login name, then the host moves the terminal to 3270 mode.
  const std::string name = trim(line);
  if (name.empty()) {
    telnet_.send_text("login: ");
    return;
  }
  user_ = upper(name.substr(0, 7));
  // The client's bytes as they came (a TLS client's hello, say) must not reach the log raw.
  std::string shown = user_;
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
  }
  log("line-mode login as " + shown);
  telnet_.send_text("Welcome, " + user_ + ". Switching to 3270 mode.\n");
  telnet_.begin_3270();
}

void Session::on_refused(const std::string& why) {
  log("refused: " + why);
  // Nothing is torn down here; closing_ just marks the session as finished, as it does for PF3 on
  // the logon panel and for LOGOFF on the SSCP screen.
  closing_ = true;
}

void Session::on_attention() {
  log("attention");
  // Without a painted panel there is nothing to interrupt. From any other panel, attention leads
  // to the READY prompt, and the message has to be printed first because show_ready paints what
  // ready_lines_ holds at that moment.
  if (panel_ == Panel::None) return;
  ready_print("IKJ56400A ATTENTION - ENTER A COMMAND");
  show_ready();
}

void Session::send(const Bytes& record) {
  // Until the SSCP logon succeeds, output belongs to the SSCP-LU data type and asks for no
  // response.
  if (sscp_) {
    telnet_.send_record(record, DataType::SscpLuData);
    return;
  }
  std::uint8_t flag = 0;
  // A response can be requested only under TN3270E with the RESPONSES function agreed, and it is
  // limited to records that begin by erasing the screen. Transfer structured fields and plain
  // writes go out with flag 0.
  if (telnet_.tn3270e() && telnet_.has_function(tel::F_RESPONSES) && !record.empty() &&
      (record[0] == ds::CMD_EW || record[0] == ds::CMD_EWA)) {
    flag = 0x02;  // ALWAYS-RESPONSE: the terminal must confirm every full screen
  }
  const auto seq = telnet_.send_record(record, DataType::Data3270, flag);
  // The sequence number comes from the send itself. on_record removes it when the terminal
  // answers, so whatever stays in the set is still unconfirmed.
  if (flag != 0) awaiting_response_.insert(seq);
}

void Session::on_3270_ready() {
  const int model = model_of(telnet_.terminal_type());
  // Both tables are indexed by the terminal model and have six entries, so model_of must return 0
  // to 5. Entries 0 and 1 fall back to 24x80; model 4 gives 43x80 and model 5 gives 27x132.
  static constexpr int kRows[] = {24, 24, 24, 32, 43, 27};
  static constexpr int kCols[] = {80, 80, 80, 80, 80, 132};
  caps_.rows = kRows[model];
  caps_.columns = kCols[model];
  log("3270 mode, terminal " + telnet_.terminal_type() +
      (telnet_.tn3270e() ? ", TN3270E LU " + telnet_.lu_name() : ", TN3270"));
  // The SSCP screen comes before any BIND or query. When LOGON is accepted, on_record clears
  // sscp_first and calls this method again, which then passes this point.
  if (telnet_.tn3270e() && config_.sscp_first) {
    show_sscp();
    return;
  }
  if (telnet_.tn3270e() && telnet_.has_function(tel::F_BIND_IMAGE)) {
    // A BIND for an LU type 2 session; the presentation space sizes at 21..24 and
    // their meaning (0x7E: default and alternate as given) at 25.
    Bytes bind{0x31, 0x01, 0x03, 0x03, 0xB1, 0x90, 0x30, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00,
               0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 24, 80,
               static_cast<std::uint8_t>(caps_.rows), static_cast<std::uint8_t>(caps_.columns),
               0x7E, 0x00};
    telnet_.send_record(bind, DataType::BindImage);
  }
  const std::string& type = telnet_.terminal_type();
  // These terminal types can answer a query about their real size and abilities. "IBM-3278-2-E" is
  // queried, while "IBM-3278-2" goes straight to after_query with the size from the tables.
  const bool extended = type == "IBM-DYNAMIC" || (type.size() > 2 && type.ends_with("-E"));
  if (extended) {
    waiting_query_ = true;
    // Some terminals may never answer, so tick ends the wait after three seconds. Until then
    // handle_3270 drops everything except a usable query reply.
    query_deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // The length 0x0005 counts itself and the three bytes after it, but not the leading command
    // byte.
    telnet_.send_record({ds::CMD_WSF, 0x00, 0x05, 0x01, 0xFF, 0x02});
  } else {
    after_query();
  }
}

void Session::tick(std::chrono::steady_clock::time_point now) {
  if (waiting_query_ && now > query_deadline_) {
    log("no query reply; using the terminal model's size");
    waiting_query_ = false;
    after_query();
  }
  if (transfer_query_ && now > transfer_query_deadline_) {
    log("no query reply to IND$FILE; CUT mode");
    caps_.dft = false;
    const TransferRequest req = *transfer_query_;
    transfer_query_.reset();
    begin_transfer(req);
  }
}

// Reached once per 3270 start: from the query reply, from the timeout, or directly for a terminal
// that isn't queried. The size must be fixed before anything is printed, because ready_print folds
// at cols_ - 1 and screen() builds for rows_ by cols_.
void Session::after_query() {
  rows_ = caps_.rows;
  cols_ = caps_.columns;
  // Any size other than 24x80 needs the alternate screen, so 32x80 makes screen() use Erase/Write
  // Alternate.
  alternate_ = !(rows_ == 24 && cols_ == 80);
  log("screen " + std::to_string(rows_) + "x" + std::to_string(cols_) +
      (caps_.color ? ", colour" : ", monochrome") +
      (caps_.dft ? ", DDM " + std::to_string(caps_.ddm_outbound) : ", no DFT"));
  // A script takes the place of the panels altogether: no panel is painted, and handle_3270 stops
  // short of handle_panel while the script is configured.
  if (!config_.script.empty()) {
    play_next_script();
    return;
  }
  if (config_.start == StartAt::Ready) {
    // Starting at READY skips the logon panel, so a user who didn't log in through line mode still
    // needs a name for the log and the menu title.
    if (user_.empty()) user_ = "DEMO";
    ready_print("READY");
    show_ready();
  } else {
    show_logon();
  }
}

// Sends one record per call when the script waits for keys, otherwise everything that is left.
// script_pos_ only moves forward, so calls after the last record send nothing. The records bypass
// send() and so never ask for a response.
void Session::play_next_script() {
  while (script_pos_ < config_.script.size()) {
    telnet_.send_record(config_.script[script_pos_++]);
    if (config_.script_per_aid) return;
  }
}

void Session::on_record(const Header& h, const Bytes& data) {
  // Logged before any filtering, so the inbound log also shows responses and records that are
  // ignored below.
  if (inbound_log_) inbound_log_(to_hex(data));
  if (telnet_.tn3270e()) {
    if (h.type == DataType::Response) {
      // Erasing doubles as the lookup: a count of 0 means the sequence number was not outstanding.
      // An expected response is positive only if its first data byte is zero; an empty one counts
      // as negative.
      if (awaiting_response_.erase(h.sequence) == 0) {
        log("response for sequence " + std::to_string(h.sequence) + " that was not asked for");
      } else if (data.empty() || data[0] != 0x00) {
        log("negative response for sequence " + std::to_string(h.sequence));
      }
      return;
    }
    if (h.type == DataType::SscpLuData) {
      // The SSCP-LU screen reads its input as a USS command table does: the whole input is the
      // command, so a terminal that sends the screen's own text back with the typed one is
      // refused, as a real host would refuse it.
      const std::string text = upper(trim(ascii(data)));
      log("SSCP-LU input '" + text + "'");
      // Without a blank, find returns npos and the whole text is the verb. "LOGON TSO" gives
      // "LOGON", and the operand is not used.
      const std::string verb = text.substr(0, text.find(' '));
      if (verb == "LOGOFF") {
        closing_ = true;
        return;
      }
      // A refused command leaves sscp_ set, so the user can try again on the same screen.
      if (verb != "LOGON") {
        log("SSCP-LU command refused");
        Bytes r = ebcdic("INVALID COMMAND SYNTAX");
        r.push_back(0x15);
        telnet_.send_record(r, DataType::SscpLuData);
        return;
      }
      // Both flags must change before the call. With sscp_ still set, send() would label the
      // panels as SSCP-LU data; with sscp_first still set, on_3270_ready would show the SSCP
      // screen again instead of starting the session.
      sscp_ = false;
      config_.sscp_first = false;
      on_3270_ready();
      return;
    }
    if (h.type != DataType::Data3270) {
      log("record of data type " + std::to_string(static_cast<int>(h.type)) + " ignored");
      return;
    }
  }
  handle_3270(data);
}

void Session::handle_3270(const Bytes& data) {
  if (data.empty()) return;
  if (waiting_query_) {
    if (data[0] == 0x88 && parse_query_replies(data, caps_)) {
      waiting_query_ = false;
      after_query();
    }
    return;
  }
  if (transfer_query_) {
    if (data[0] != 0x88) return;
    Capabilities now = caps_;
    now.dft = false;
    now.ddm_outbound = 0;
    if (parse_query_replies(data, now)) caps_ = now;
    const TransferRequest req = *transfer_query_;
    transfer_query_.reset();
    begin_transfer(req);
    return;
  }
  if (!config_.script.empty()) {
    if (config_.script_per_aid && data[0] != 0x88) play_next_script();
    return;
  }
  if (pending_acks_ > 0 && data.size() == 1 && data[0] == 0x6B) {
    --pending_acks_;
    return;
  }
  if (transfer_) {
    for (auto& r : transfer_->on_inbound(data)) send(r);
    if (transfer_->done()) {
      const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - transfer_start_)
                          .count();
      log("IND$FILE " + std::string(transfer_->request().get ? "GET " : "PUT ") +
          transfer_->request().dataset + ": " + transfer_->message() + " (" +
          std::to_string(transfer_->bytes()) + " bytes)");
      if (config_.bench_log) {
        config_.bench_log("session=" + std::to_string(id_) +
                          " terminal=" + telnet_.terminal_type() + " test=indfile-" +
                          (transfer_->request().get ? "get" : "put") +
                          (transfer_->mode() == Transfer::Mode::Dft ? "-dft" : "-cut") +
                          " block=" + std::to_string(transfer_->block()) + " ok=" +
                          (transfer_->ok() ? "1" : "0") +
                          " bytes=" + std::to_string(transfer_->bytes()) + " us=" +
                          std::to_string(us));
      }
      ready_print(transfer_->message());
      transfer_.reset();
      ready_print("READY");
      show_ready();
    }
    return;
  }
  if (data[0] == 0x88) return;  // unsolicited query replies
  const auto in = parse_inbound(data, rows_ * cols_);
  if (!in) {
    log("malformed inbound record " + to_hex(data));
    return;
  }
  handle_panel(*in);
}

// Every panel made from this builder starts with an erase, so it must be painted completely;
// nothing of the previous screen remains. alternate_ picks the command that suits the size the
// builder was given.
ScreenBuilder Session::screen(std::uint8_t wcc) {
  ScreenBuilder s(rows_, cols_);
  s.command(alternate_ ? ds::CMD_EWA : ds::CMD_EW, wcc);
  return s;
}

void Session::frame(ScreenBuilder& s, const std::string& title, const std::string& right) {
  s.sba(0, 0).sfe(ds::FA_PROTECT | ds::FA_INTENSE, ds::COLOR_TURQUOISE);
  // The attribute takes column 0 and the text fills cols_ - 2 cells, which leaves the last column
  // free.
  std::string line = pad(title, static_cast<std::size_t>(cols_ - 2));
  // The right-hand text overwrites the end of the title. On 80 columns the line has 78 characters,
  // so "Row 1 of 5" with its 10 starts at index 68. Text that isn't shorter than the line is left
  // out, which keeps the subtraction from wrapping.
  if (!right.empty() && right.size() < line.size()) {
    line.replace(line.size() - right.size(), right.size(), right);
  }
  s.text(line);
}

void Session::handle_panel(const Inbound& in) {
  // Clear and the PA keys send no field contents, so they are dealt with before the on_ methods
  // that look for typed text.
  if (in.aid == static_cast<std::uint8_t>(Aid::Clear)) {
    // Clear asks for a fresh copy of the panel.
    switch (panel_) {
      case Panel::Logon: show_logon(); return;
      case Panel::Menu: show_menu(); return;
      case Panel::DsList: show_dslist(); return;
      case Panel::Browse: show_browse(); return;
      case Panel::Edit: show_edit(); return;
      case Panel::Ready: ready_lines_.clear(); ready_print("READY"); show_ready(); return;
      // Panels without a case of their own, such as Test and BenchEnter, are left for the menu, so
      // Clear also ends a timing run without a result.
      default: show_menu(); return;
    }
  }
  if (in.aid == static_cast<std::uint8_t>(Aid::PA1) ||
      in.aid == static_cast<std::uint8_t>(Aid::PA2) ||
      in.aid == static_cast<std::uint8_t>(Aid::PA3)) {
    const char* key = in.aid == 0x6C ? "PA1" : in.aid == 0x6E ? "PA2" : "PA3";
    if (panel_ == Panel::Ready) {
      ready_print(std::string(key) + " - input ignored");
      show_ready();
    } else if (panel_ == Panel::Logon) {
      show_logon(std::string(key) + " pressed: enter your user id");
    } else {
      // Leaving the edit panel this way drops its changes: they exist only in records_, and
      // open_dataset reads the data set afresh the next time.
      show_menu(std::string(key) + " pressed: panel cancelled");
    }
    return;
  }
  switch (panel_) {
    case Panel::Logon: on_logon(in); break;
    case Panel::Menu: on_menu(in); break;
    case Panel::DsList: on_dslist(in); break;
    case Panel::Browse: on_browse(in); break;
    case Panel::Edit: on_edit(in); break;
    case Panel::Ready: on_ready(in); break;
    case Panel::Test:
    case Panel::Tpx:
      if (is_pf(in.aid, 3) || in.aid == static_cast<std::uint8_t>(Aid::Enter)) show_menu();
      break;
    case Panel::Bench:
      // Only the answer to the closing Read Modified ends the run; nothing else can arrive
      // while the keyboard is locked.
      bench_done("screens-" + std::to_string(rows_) + "x" + std::to_string(cols_), bench_count_,
                 bench_bytes_);
      break;
    case Panel::BenchEnter:
      if (in.aid != static_cast<std::uint8_t>(Aid::Enter)) {
        ready_print("BENCH ENTER cancelled");
        ready_print("READY");
        // The run stops without calling bench_done, so no figures are logged for it.
        show_ready();
      } else if (--bench_left_ <= 0) {
        bench_done("enter", bench_count_, bench_bytes_);
      } else {
        bench_enter_screen();
      }
      break;
    default: break;
  }
}

// ---- SSCP-LU screen ------------------------------------------------------------------------

void Session::show_sscp() {
  panel_ = Panel::Sscp;
  sscp_ = true;
  // Unformatted SSCP-LU data: 0x15 is a new line for the terminal.
  Bytes r = ebcdic("PELKO DEMO HOST - SSCP");
  r.push_back(0x15);
  const Bytes more = ebcdic("ENTER LOGON TO START A SESSION:");
  r.insert(r.end(), more.begin(), more.end());
  r.push_back(0x15);
  // Sent with its data type given directly, since this is plain text without a 3270 command or
  // orders.
  telnet_.send_record(r, DataType::SscpLuData);
}

// ---- logon -----------------------------------------------------------------------------------

void Session::show_logon(const std::string& message) {
  panel_ = Panel::Logon;
  auto s = screen();
  frame(s, "PELKO DEMO HOST ------------------ LOGON ------------------");
  s.sba(2, 2).sf(ds::FA_PROTECT).text("Welcome to the Pelko demonstration host.");
  s.sba(3, 2).sf(ds::FA_PROTECT).text("Any user id of 1 to 7 letters or digits and any password.");
  s.sba(6, 2).sf(ds::FA_PROTECT).text("Userid   ===>");
  // input() returns the address that on_logon later passes to field_at, so the painted layout and
  // the input handling can't drift apart.
  f_user_ = s.input(6, 16, 8, ds::FA_INTENSE, user_);
  s.sba(8, 2).sf(ds::FA_PROTECT).text("Password ===>");
  f_password_ = s.input(8, 16, 8, ds::FA_NONDISPLAY);
  s.sba(rows_ - 2, 0).sfe(ds::FA_PROTECT | ds::FA_INTENSE, ds::COLOR_RED).text(message);
  s.sba(rows_ - 1, 0).sf(ds::FA_PROTECT).text("Enter logon  PF3 exit  Clear refresh");
  // The cursor goes to the first field that still needs typing: the user id if none is known,
  // otherwise the password.
  s.sba_address(user_.empty() ? f_user_ : f_password_).ic();
  send(s.take());
}

void Session::on_logon(const Inbound& in) {
  if (is_pf(in.aid, 3)) {
    log("logon cancelled");
    closing_ = true;
    return;
  }
  if (in.aid != static_cast<std::uint8_t>(Aid::Enter)) {
    show_logon("IKJ56700A ENTER USERID -");
    return;
  }
  // A terminal returns only modified fields, so a prefilled user id left untouched is absent from
  // the input and user_ supplies it.
  std::string user = user_;
  if (const auto* f = in.field_at(f_user_)) user = upper(trim(f->text));
  std::string password;
  if (const auto* f = in.field_at(f_password_)) password = trim(f->text);
  // Accepts one to seven letters or digits, not starting with a digit: "ABC1" passes, "1ABC"
  // doesn't. The text is already in upper case, so lower-case letters need no test.
  const bool user_ok = !user.empty() && user.size() <= 7 &&
                       std::all_of(user.begin(), user.end(), [](char c) {
                         return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                       }) &&
                       !(user[0] >= '0' && user[0] <= '9');
  if (!user_ok) {
    // Clearing the stored id makes show_logon place the cursor in the user id field again.
    user_.clear();
    show_logon(user.empty() ? "IKJ56700A ENTER USERID -"
                            : "IKJ56420I Userid " + user + " not valid");
    return;
  }
  // Stored before the password test so that the repainted panel keeps the id and puts the cursor
  // in the password field. The password just has to be non-empty; its value isn't compared with
  // anything.
  user_ = user;
  if (password.empty()) {
    show_logon("IKJ56476I ENTER PASSWORD FOR " + user_);
    return;
  }
  log("logon " + user_);
  show_menu();
}

// ---- main menu -------------------------------------------------------------------------------

void Session::show_menu(const std::string& message) {
  panel_ = Panel::Menu;
  auto s = screen();
  frame(s, "PELKO DEMO PRIMARY OPTION MENU", user_);
  s.sba(1, 0).sf(ds::FA_PROTECT).text("Option ===>");
  f_command_ = s.input(1, 12, cols_ - 14, ds::FA_INTENSE);
  static const char* kItems[][2] = {
      {"1", "BROWSE   Browse a data set"},  {"2", "EDIT     Edit a data set"},
      {"3", "DSLIST   List the data sets"}, {"6", "COMMAND  TSO READY prompt"},
      {"T", "TEST     Every order and attribute"}, {"S", "SESSMGR  Session manager screen"},
      {"X", "EXIT     Log off"},
  };
  // The seven items fill rows 3 to 9, which leaves row at 10 and puts the data set name on row 11.
  // Adding an item moves that field down with it.
  int row = 3;
  for (const auto& item : kItems) {
    s.sba(row, 2).sfe(ds::FA_PROTECT | ds::FA_INTENSE, ds::COLOR_WHITE).text(item[0]);
    s.sf(ds::FA_PROTECT).text(item[1]);
    ++row;
  }
  s.sba(row + 1, 2).sf(ds::FA_PROTECT).text("Data set name ===>");
  // Filled with the data set opened last, so browsing or editing it again needs only the option.
  f_dsname_ = s.input(row + 1, 21, 44, 0, dataset_);
  s.sba(rows_ - 2, 0).sfe(ds::FA_PROTECT | ds::FA_INTENSE, ds::COLOR_RED).text(message);
  s.sba(rows_ - 1, 0).sf(ds::FA_PROTECT).text("Enter select  PF3 log off  PA1 cancel  Attn READY");
  s.sba_address(f_command_).ic();
  send(s.take());
}

// Changes nothing until the read has succeeded, so after a failure dataset_, records_ and top_
// still describe the data set opened before. On success the caller paints the panel.
bool Session::open_dataset(const std::string& raw) {
  const std::string name = DataSets::normalise(trim(raw));
  if (name.empty()) return false;
  const auto data = datasets_.read(name);
  if (!data) return false;
  dataset_ = name;
  records_.clear();
  for (const auto& r : split_records(*data)) {
    std::string line;
    // Records are held in PC characters while they are shown or edited; on_edit converts them back
    // when it saves.
    for (auto b : r) line += static_cast<char>(text_to_pc(b));
    records_.push_back(line);
  }
  top_ = 0;
  return true;
}

void Session::on_menu(const Inbound& in) {
  if (is_pf(in.aid, 3)) {
    log("logoff " + user_);
    // user_ is kept, so the logon panel comes back with the id filled in and the cursor on the
    // password.
    show_logon("Logged off");
    return;
  }
  if (in.aid != static_cast<std::uint8_t>(Aid::Enter)) {
    show_menu("PF keys: PF3 log off");
    return;
  }
  std::string option;
  if (const auto* f = in.field_at(f_command_)) option = upper(trim(f->text));
  // An untouched name field isn't sent and means the current data set. A field the user emptied
  // arrives blank and leads to the request for a name.
  std::string dsn = dataset_;
  if (const auto* f = in.field_at(f_dsname_)) dsn = trim(f->text);
  if (option == "1" || option == "2") {
    if (!open_dataset(dsn)) {
      show_menu(dsn.empty() ? "Enter a data set name" : "Data set " + upper(dsn) + " not found");
      return;
    }
    if (option == "1") {
      show_browse();
    } else {
      show_edit();
    }
  } else if (option == "3") {
    // top_ may still hold a browse or edit position, which would otherwise open the list somewhere
    // in the middle.
    top_ = 0;
    show_dslist();
  } else if (option == "6") {
    ready_print("READY");
    show_ready();
  } else if (option == "T") {
    show_test();
  } else if (option == "S") {
    show_tpx();
  } else if (option == "X") {
    log("logoff " + user_);
    show_logon("Logged off");
  } else if (option.empty()) {
    show_menu();
  } else {
    show_menu("Invalid option " + option);
  }
}

// ---- data set list ---------------------------------------------------------------------------

void Session::show_dslist(const std::string& message) {
  panel_ = Panel::DsList;
  dslist_ = datasets_.list();
  // Title, command line and heading take three rows at the top, message and key help two at the
  // bottom. On 24 rows that leaves 19 entries, on rows 3 to 21.
  const int page = rows_ - 5;
  // The list is fetched anew for each paint and may have become shorter. The inner max keeps the
  // upper bound at 0 for an empty list, as clamp needs a range that isn't reversed.
  top_ = std::clamp(top_, 0, std::max(0, static_cast<int>(dslist_.size()) - 1));
  auto s = screen();
  frame(s, "DSLIST - Data Sets in " + datasets_.directory(),
        "Row " + std::to_string(dslist_.empty() ? 0 : top_ + 1) + " of " +
            std::to_string(dslist_.size()));
  s.sba(1, 0).sf(ds::FA_PROTECT).text("Command ===>");
  f_command_ = s.input(1, 13, cols_ - 15, ds::FA_INTENSE);
  s.sba(2, 0).sfe(ds::FA_PROTECT, ds::COLOR_YELLOW)
      .text("Cmd  Data set name                                   Size");
  // f_lines_[i] belongs to the entry at top_ + i. on_dslist depends on this pairing, so the vector
  // is rebuilt with each paint.
  f_lines_.clear();
  for (int i = 0; i < page && top_ + i < static_cast<int>(dslist_.size()); ++i) {
    const auto& n = dslist_[static_cast<std::size_t>(top_ + i)];
    f_lines_.push_back(s.input(3 + i, 0, 2));
    const auto data = datasets_.read(n);
    s.sba(3 + i, 5).sf(ds::FA_PROTECT)
        .text(pad(n, 46) + std::to_string(data ? data->size() : 0));
  }
  s.sba(rows_ - 2, 0).sfe(ds::FA_PROTECT | ds::FA_INTENSE, ds::COLOR_RED).text(message);
  s.sba(rows_ - 1, 0).sf(ds::FA_PROTECT)
      .text("B browse  E edit  PF3 back  PF7 up  PF8 down");
  s.sba_address(f_command_).ic();
  send(s.take());
}

void Session::on_dslist(const Inbound& in) {
  const int page = rows_ - 5;
  if (is_pf(in.aid, 3)) {
    show_menu();
    return;
  }
  if (is_pf(in.aid, 7)) {
    top_ = std::max(0, top_ - page);
    show_dslist();
    return;
  }
  if (is_pf(in.aid, 8)) {
    // With 25 entries and a page of 19, the first PF8 moves top_ from 0 to 19 and shows "Bottom of
    // list"; a second one leaves it at 19, since 38 is past the end.
    if (top_ + page < static_cast<int>(dslist_.size())) top_ += page;
    show_dslist(top_ + page >= static_cast<int>(dslist_.size()) ? "Bottom of list" : "");
    return;
  }
  // The first line with a command decides the outcome and later ones are not looked at, because
  // every branch repaints the screen and ends the loop.
  for (std::size_t i = 0; i < f_lines_.size(); ++i) {
    const auto* f = in.field_at(f_lines_[i]);
    if (f == nullptr) continue;
    const std::string cmd = upper(trim(f->text));
    const std::size_t index = static_cast<std::size_t>(top_) + i;
    if (cmd.empty() || index >= dslist_.size()) continue;
    if ((cmd == "B" || cmd == "E") && open_dataset(dslist_[index])) {
      if (cmd == "B") {
        show_browse();
      } else {
        show_edit();
      }
      return;
    }
    show_dslist("Invalid line command " + cmd);
    return;
  }
  show_dslist();
}

// ---- browse and edit -------------------------------------------------------------------------

void Session::show_browse() {
  panel_ = Panel::Browse;
  auto s = screen();
  // Three rows above the data and a free last row leave 20 lines on a 24-row screen.
  const int page = rows_ - 4;
  frame(s, "BROWSE    " + dataset_, "Line " + number(top_, 8) + " Col 001 " + number(cols_, 3));
  s.sba(1, 0).sf(ds::FA_PROTECT).text("Command ===>");
  f_command_ = s.input(1, 13, cols_ - 15, ds::FA_INTENSE);
  s.sba(2, 0).sfe(ds::FA_PROTECT | ds::FA_INTENSE, ds::COLOR_WHITE);
  if (top_ == 0) {
    s.text(pad("", static_cast<std::size_t>((cols_ - 40) / 2)) +
           "********** Top of Data **********");
  }
  for (int i = 0; i < page; ++i) {
    const int n = top_ + i;
    // The index may go one past the records, to the place of the bottom marker. With three records
    // from the top, rows 3 to 5 hold data and row 6 the marker.
    if (n > static_cast<int>(records_.size())) break;
    s.sba(3 + i, 0).sfe(ds::FA_PROTECT, ds::COLOR_GREEN);
    if (n == static_cast<int>(records_.size())) {
      s.text("******** Bottom of Data ********");
    } else {
      // The field attribute uses the first cell, so one column fewer is left for data; a longer
      // text would run into the next row.
      s.text(records_[static_cast<std::size_t>(n)].substr(0, static_cast<std::size_t>(cols_ - 1)));
    }
  }
  s.sba_address(f_command_).ic();
  send(s.take());
}

void Session::on_browse(const Inbound& in) {
  const int page = rows_ - 4;
  if (is_pf(in.aid, 3)) {
    show_menu();
    return;
  }
  if (is_pf(in.aid, 7)) top_ = std::max(0, top_ - page);
  if (is_pf(in.aid, 8) && top_ + page <= static_cast<int>(records_.size())) top_ += page;
  show_browse();
}

void Session::show_edit(const std::string& message) {
  panel_ = Panel::Edit;
  auto s = screen();
  const int page = rows_ - 4;
  // The attribute, six digits and a second attribute take columns 0 to 7, which leaves 72 data
  // columns on an 80-column screen.
  const int width = cols_ - 8;
  frame(s, "EDIT       " + dataset_, "Columns 00001 " + number(width, 5));
  s.sba(1, 0).sf(ds::FA_PROTECT).text("Command ===>");
  f_command_ = s.input(1, 13, cols_ - 15, ds::FA_INTENSE);
  s.sba(2, 0).sfe(ds::FA_PROTECT | ds::FA_INTENSE, ds::COLOR_WHITE)
      .text(std::string_view("****** ***************************** Top of Data "
                             "******************************")
                .substr(0, static_cast<std::size_t>(cols_ - 1)));
  f_lines_.clear();
  for (int i = 0; i < page; ++i) {
    const int n = top_ + i;
    if (n >= static_cast<int>(records_.size())) break;
    // Line-number area, then the data columns as an input field.
    s.sba(3 + i, 0).sfe(ds::FA_PROTECT, ds::COLOR_TURQUOISE).text(number((n + 1) * 100, 6));
    // This attribute without the protect bit lands on column 7 and opens the record to typing from
    // column 8, the address kept in f_lines_ below.
    s.sfe(0, ds::COLOR_GREEN)
        .text(records_[static_cast<std::size_t>(n)].substr(0, static_cast<std::size_t>(width)));
    f_lines_.push_back(s.address(3 + i, 8));
  }
  // The last data row is rows_ - 2, so the message never covers a record.
  if (!message.empty()) {
    s.sba(rows_ - 1, 0).sfe(ds::FA_PROTECT | ds::FA_INTENSE, ds::COLOR_RED).text(message);
  }
  s.sba_address(f_command_).ic();
  send(s.take());
}

void Session::on_edit(const Inbound& in) {
  const int page = rows_ - 4;
  // Typed lines are taken over before the key is looked at, so paging or a failed save keeps them.
  // The loop must run before top_ changes, because field i stands for record top_ + i as it was
  // painted.
  for (std::size_t i = 0; i < f_lines_.size(); ++i) {
    if (const auto* f = in.field_at(f_lines_[i])) {
      // Only the end is trimmed, unlike in trim(): leading blanks are the record's indentation and
      // must survive.
      std::string t = f->text;
      while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
      records_[static_cast<std::size_t>(top_) + i] = t;
    }
  }
  std::string cmd;
  if (const auto* f = in.field_at(f_command_)) cmd = upper(trim(f->text));
  if (is_pf(in.aid, 3) || cmd == "SAVE" || cmd == "END") {
    Bytes data;
    for (const auto& r : records_) {
      for (char c : r) data.push_back(text_to_host(static_cast<std::uint8_t>(c)));
      // Each record is closed with a new line, the last one too; no records at all give an empty
      // data set.
      data.push_back(kHostNewLine);
    }
    // An empty string means success. After an error the panel stays open with records_ unchanged,
    // so the save can be repeated.
    const std::string err = datasets_.write(dataset_, data, false);
    if (!err.empty()) {
      show_edit("Save failed: " + err);
      return;
    }
    log("saved " + dataset_);
    if (cmd == "SAVE") {
      show_edit("Data set saved");
    } else {
      show_menu(dataset_ + " saved");
    }
    return;
  }
  // Cancelling needs no undo, since edits reach the data set only through the write above.
  if (cmd == "CANCEL" || cmd == "CAN") {
    show_menu("Edit cancelled");
    return;
  }
  if (is_pf(in.aid, 7)) top_ = std::max(0, top_ - page);
  // Strictly less, unlike in on_browse: the edit panel has no bottom marker, so a page must hold
  // at least one record.
  if (is_pf(in.aid, 8) && top_ + page < static_cast<int>(records_.size())) top_ += page;
  show_edit();
}

// ---- READY -----------------------------------------------------------------------------------

void Session::ready_print(const std::string& line) {
  // Folds long text at cols_ - 1, as the attribute takes one cell per row: 100 characters on 80
  // columns become lines of 79 and 21. The test for at == 0 lets an empty line through once, as a
  // blank row.
  for (std::size_t at = 0; at < line.size() || at == 0; at += static_cast<std::size_t>(cols_ - 1)) {
    ready_lines_.push_back(line.substr(at, static_cast<std::size_t>(cols_ - 1)));
    if (line.empty()) break;
  }
  // The oldest lines scroll off so that one row remains for the command field. On 24 rows at most
  // 23 lines are kept, and a long LISTCAT shows just its end.
  while (ready_lines_.size() > static_cast<std::size_t>(rows_ - 1)) {
    ready_lines_.erase(ready_lines_.begin());
  }
}

void Session::show_ready() {
  panel_ = Panel::Ready;
  auto s = screen();
  int row = 0;
  for (const auto& l : ready_lines_) {
    s.sba(row++, 0).sf(ds::FA_PROTECT).text(l);
  }
  // The command line below the output; the cursor waits in it.
  f_command_ = s.input(row, 0, cols_ - 2, 0);
  s.sba_address(f_command_).ic();
  send(s.take());
}

// Only Enter runs the command line. Other keys repaint the prompt, which discards what was typed,
// except PF3, which opens the menu.
void Session::on_ready(const Inbound& in) {
  if (in.aid != static_cast<std::uint8_t>(Aid::Enter)) {
    if (is_pf(in.aid, 3)) {
      show_menu();
      return;
    }
    show_ready();
    return;
  }
  std::string command;
  if (const auto* f = in.field_at(f_command_)) command = trim(f->text);
  ready_command(command);
}

void Session::begin_transfer(const TransferRequest& req) {
  const bool dft = caps_.dft && !config_.force_cut;
  int block = caps_.ddm_outbound > 0 ? caps_.ddm_outbound - 27 : 2048;
  block = std::clamp(block, 256, 32000);
  transfer_ = std::make_unique<Transfer>(req, datasets_,
                                         dft ? Transfer::Mode::Dft : Transfer::Mode::Cut, block);
  log("IND$FILE " + std::string(req.get ? "GET " : "PUT ") + req.dataset +
      (dft ? " DFT block " + std::to_string(block) : " CUT"));
  transfer_start_ = std::chrono::steady_clock::now();
  auto records = transfer_->start();
  if (transfer_->done()) {
    ready_print(transfer_->message());
    transfer_.reset();
    ready_print("READY");
    show_ready();
    return;
  }
  for (auto& r : records) send(r);
}

void Session::ready_command(const std::string& command) {
  ready_print(command);
  const std::string u = upper(command);
  const std::string verb = u.substr(0, u.find(' '));
  const std::string rest = command.size() > verb.size() ? trim(command.substr(verb.size())) : "";
  if (verb.empty()) {
    ready_print("READY");
    show_ready();
  } else if (verb == "IND$FILE") {
    const auto parsed = parse_indfile(command);
    if (const auto* err = std::get_if<std::string>(&parsed)) {
      ready_print(*err);
      ready_print("READY");
      show_ready();
      return;
    }
    const auto& req = std::get<TransferRequest>(parsed);
    const std::string& type = telnet_.terminal_type();
    const bool extended = type == "IBM-DYNAMIC" || (type.size() > 2 && type.ends_with("-E"));
    if (extended && !config_.force_cut) {
      transfer_query_ = req;
      transfer_query_deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      send({ds::CMD_WSF, 0x00, 0x05, 0x01, 0xFF, 0x02});
      return;
    }
    begin_transfer(req);
  } else if (verb == "LISTCAT" || verb == "LISTC" || verb == "LISTDS") {
    for (const auto& n : datasets_.list()) ready_print("  " + n);
    ready_print("READY");
    show_ready();
  } else if (verb == "TIME") {
    const std::time_t now = std::time(nullptr);
    char buf[64];
    std::strftime(buf, sizeof buf, "IKJ56650I TIME-%H:%M:%S DATE-%Y.%j", std::localtime(&now));
    ready_print(buf);
    ready_print("READY");
    show_ready();
  } else if (verb == "ISPF" || verb == "PDF") {
    show_menu();
  } else if (verb == "TEST") {
    show_test();
  } else if (verb == "SESSMGR") {
    show_tpx();
  } else if (verb == "PCPRINT" || verb == "PCEXEC") {
    host_action(verb == "PCEXEC" ? 0x98 : 0x00, rest);
    ready_print(verb == "PCEXEC" ? "Remote execution sent" : "PC print sent");
    ready_print("READY");
    show_ready();
  } else if (verb == "BENCH") {
    bench_command(upper(rest));
  } else if (verb == "LOGOFF") {
    log("logoff " + user_);
    ready_lines_.clear();
    show_logon("Logged off");
  } else if (verb == "HELP") {
    for (const char* l : {"IND$FILE GET|PUT name [ASCII] [CRLF] [APPEND]",
                          "IND$FILE GET|PUT fn ft fm ( ASCII CRLF", "LISTCAT  TIME  ISPF  TEST",
                          "SESSMGR  PCPRINT text  PCEXEC text  LOGOFF",
                          "BENCH SCREENS n  BENCH ENTER n"}) {
      ready_print(l);
    }
    ready_print("READY");
    show_ready();
  } else {
    ready_print("IKJ56500I COMMAND " + verb + " NOT FOUND");
    ready_print("READY");
    show_ready();
  }
}

void Session::host_action(std::uint8_t kind, const std::string& text) {
  const Bytes t = ebcdic(text);
  // The seven bytes are the length itself, two bytes of 0x0F and 0x1F, two zeros and the kind. The
  // command byte in front isn't counted, so "HELLO" gives a length of 12 in a record of 13 bytes.
  const std::size_t len = 7 + t.size();
  Bytes record;
  record.reserve(len + 1);
  for (std::uint8_t b : {ds::CMD_WSF, static_cast<std::uint8_t>(len >> 8),
                         static_cast<std::uint8_t>(len & 0xFF), std::uint8_t{0x0F},
                         std::uint8_t{0x1F}, std::uint8_t{0}, std::uint8_t{0}, kind}) {
    record.push_back(b);
  }
  for (auto b : t) record.push_back(b);
  // Each record sent here is answered by one acknowledgement, which handle_3270 subtracts again.
  ++pending_acks_;
  send(record);
}

void Session::bench_command(const std::string& args) {
  const auto blank = args.find(' ');
  const std::string what = args.substr(0, blank);
  // A missing or non-numeric count becomes 0 and falls into the usage message below. "SCREENS 100"
  // gives 100.
  const int n = blank == std::string::npos ? 0 : std::atoi(args.c_str() + blank + 1);
  if ((what != "SCREENS" && what != "ENTER") || n <= 0 || n > 1000000) {
    ready_print("BENCH SCREENS n | BENCH ENTER n   (n from 1 to 1000000)");
    ready_print("READY");
    show_ready();
    return;
  }
  // The count, the byte total and the start time must be in place before the first screen goes
  // out, since the screen builders and bench_done compute from them.
  bench_count_ = n;
  bench_bytes_ = 0;
  bench_start_ = std::chrono::steady_clock::now();
  if (what == "SCREENS") {
    bench_screens(n);
  } else {
    panel_ = Panel::BenchEnter;
    bench_left_ = n;
    bench_enter_screen();
  }
}

void Session::bench_done(const std::string& test, long long count, long long bytes) {
  // The clock is read before any logging or painting, so the time covers the run alone.
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - bench_start_)
                      .count();
  const std::string line = "test=" + test + " count=" + std::to_string(count) +
                           " bytes=" + std::to_string(bytes) + " us=" + std::to_string(us);
  log("bench " + line);
  if (config_.bench_log) {
    config_.bench_log("session=" + std::to_string(id_) + " terminal=" + telnet_.terminal_type() +
                      " " + line);
  }
  // Microseconds are shown as milliseconds with a three-digit fraction: 12045 becomes "12.045 ms".
  // Without the zero padding it would read "12.45".
  ready_print("BENCH " + test + " " + std::to_string(count) + " done in " +
              std::to_string(us / 1000) + "." + number(static_cast<int>(us % 1000), 3) + " ms");
  ready_print("READY");
  show_ready();
}

void Session::bench_enter_screen() {
  // A typical transaction answer: a few fields and the cursor back in the input field.
  auto s = screen();
  // bench_left_ still includes the screen being painted: with 3 of 3 left this is "1 of 3".
  frame(s, "BENCH ENTER", std::to_string(bench_count_ - bench_left_ + 1) + " of " +
                              std::to_string(bench_count_));
  s.sba(2, 0).sf(ds::FA_PROTECT).text("Press Enter");
  // The address is needed only to place the cursor. What is typed there is never read; the Enter
  // key alone counts.
  const int field = s.input(2, 12, 20, 0);
  s.sba_address(field).ic();
  Bytes r = s.take();
  bench_bytes_ += static_cast<long long>(r.size());
  // Bypasses send(), so no response is requested and none adds to the measured round trip.
  telnet_.send_record(r);
}

// bench_count_ must already equal count, because pump() numbers the screens from the difference
// between bench_count_ and bench_to_send_.
void Session::bench_screens(int count) {
  panel_ = Panel::Bench;
  bench_left_ = 1;
  bench_to_send_ = count;
  pump();
}

void Session::pump() {
  // At most 32 screens go out per call, and bench_to_send_ remembers the rest for the next one:
  // 100 screens take four calls, of 32, 32, 32 and 4.
  for (int batch = 0; batch < 32 && bench_to_send_ > 0; ++batch) {
    const int i = bench_count_ - bench_to_send_;
    // A full formatted screen: a field per line with a changing counter. The keyboard stays
    // locked until the last one.
    auto s = screen(bench_to_send_ == 1 ? ds::WCC_RESTORE : 0);
    for (int r = 0; r < rows_; ++r) {
      s.sba(r, 0).sf(r % 2 ? ds::FA_PROTECT : 0);
      s.text(pad("Screen " + std::to_string(i + 1) + " row " + std::to_string(r + 1),
                 static_cast<std::size_t>(cols_ - 1)));
    }
    const Bytes& b = s.bytes();
    bench_bytes_ += static_cast<long long>(b.size());
    telnet_.send_record(b);
    // The read must follow the last screen directly. Its answer is what handle_panel takes as the
    // end of the run, so the time includes the terminal's work on all the screens.
    if (--bench_to_send_ == 0) {
      // The terminal answers the read at once, after it has taken every screen before it.
      telnet_.send_record({ds::CMD_RM});
    }
  }
}

// ---- test screens ----------------------------------------------------------------------------

void Session::show_test() {
  panel_ = Panel::Test;
  auto s = screen();
  frame(s, "ORDERS AND ATTRIBUTES TEST SCREEN");
  static constexpr std::uint8_t kColors[] = {ds::COLOR_BLUE,  ds::COLOR_RED,       ds::COLOR_PINK,
                                             ds::COLOR_GREEN, ds::COLOR_TURQUOISE, ds::COLOR_YELLOW,
                                             ds::COLOR_WHITE};
  static constexpr const char* kColorNames[] = {"Blue", "Red", "Pink", "Green", "Turq", "Yellow",
                                                "White"};
  static constexpr std::uint8_t kHighlights[] = {ds::HL_NORMAL, ds::HL_BLINK, ds::HL_REVERSE,
                                                 ds::HL_UNDERSCORE};
  static constexpr const char* kHlNames[] = {"normal", "blink", "reverse", "underscore"};
  // Each colour cell is an attribute and eight characters. With the label that makes 11 + 7 * 9 =
  // 74 columns, which fits the narrowest screen of 80.
  for (int h = 0; h < 4; ++h) {
    s.sba(2 + h, 0).sf(ds::FA_PROTECT).text(pad(kHlNames[h], 10));
    for (int c = 0; c < 7; ++c) {
      s.sfe(ds::FA_PROTECT, kColors[c], kHighlights[h]).text(pad(kColorNames[c], 8));
    }
  }
  // SA inside one field: colour changes without new fields.
  s.sba(7, 0).sf(ds::FA_PROTECT).text("SA:       ");
  for (int c = 0; c < 7; ++c) s.sa(ds::XA_FOREGROUND, kColors[c]).text(kColorNames[c]).text(" ");
  // Resets the character attributes; otherwise the text after it would keep the last colour set by
  // SA.
  s.sa(0x00, 0x00);
  // GE: line-drawing characters of the alternate character set.
  s.sba(9, 0).sf(ds::FA_PROTECT).text("GE:       ");
  for (std::uint8_t g : std::initializer_list<std::uint8_t>{0xC5, 0xA2, 0xD5, 0x85, 0xC4, 0xA2,
                                                            0xD4, 0x85}) {
    s.ge(g);
  }
  // RA with a plain and a GE character.
  s.sba(10, 0).sf(ds::FA_PROTECT).text("RA:       ");
  // RA fills up to its stop address without writing there: the asterisks run from column 11 to 39,
  // and the GE character continues from 40 to 59.
  s.ra(s.address(10, 40), to_ebcdic('*'));
  s.ra(s.address(10, 60), 0xA2, true);
  // Numeric and protected skip fields, an unprotected field cleared by EUA, PT between fields.
  s.sba(12, 0).sf(ds::FA_PROTECT).text("Numeric:");
  const int numeric = s.input(12, 10, 6, ds::FA_NUMERIC, "123456");
  s.sba(12, 18).sf(ds::FA_PROTECT | ds::FA_NUMERIC).text("skip");
  s.sba(13, 0).sf(ds::FA_PROTECT).text("EUA:");
  s.input(13, 10, 20, 0, "THIS TEXT IS ERASED");
  // The text written just before is erased again, so a terminal that handles EUA shows an empty
  // field here.
  s.sba(13, 11).eua(s.address(13, 31));
  s.sba(14, 0).sf(ds::FA_PROTECT).text("PT:");
  s.input(14, 10, 10, 0);
  s.input(14, 22, 10, ds::FA_INTENSE);
  // Both fields must exist before this line, since PT looks for the next unprotected field.
  // Starting from column 0, the first tab reaches the field at column 10 and the second the one at
  // column 22.
  s.sba(14, 0).pt().text("TAB1").pt().text("TAB2");
  s.sba(16, 0).sf(ds::FA_PROTECT).text("Intensified:").sf(ds::FA_PROTECT | ds::FA_INTENSE)
      .text("BRIGHT").sf(ds::FA_PROTECT).text(" Hidden:").sf(ds::FA_PROTECT | ds::FA_NONDISPLAY)
      .text("SECRET").sf(ds::FA_PROTECT).text(".");
  s.sba(rows_ - 1, 0).sf(ds::FA_PROTECT).text("PF3 or Enter: back to the menu");
  s.sba_address(numeric).ic();
  send(s.take());
}

void Session::show_tpx() {
  panel_ = Panel::Tpx;
  // The session manager's signature: WCC 40, SBA 0, SF 6C, "NETSPY", and the session name
  // at offset 54 of the record.
  Bytes r{ds::CMD_EW, 0x40, ds::SBA, 0x40, 0x40, ds::SF, 0x6C};
  const Bytes sig = ebcdic("NETSPY");
  r.insert(r.end(), sig.begin(), sig.end());
  // Seven header bytes and the six of the signature make 13, so padding this text to 41 puts the
  // session name exactly at offset 54.
  const Bytes head = ebcdic(pad(" SESSION MANAGER   SELECT A SESSION  NAME:", 54 - 13));
  r.insert(r.end(), head.begin(), head.end());
  const Bytes name = ebcdic(pad("DEMOHOST", 16));
  r.insert(r.end(), name.begin(), name.end());
  // No command is set on this builder: its orders are appended to the record above, which already
  // starts with Erase/Write. That command selects the default size, hence 24x80 whatever the
  // terminal has.
  ScreenBuilder s(24, 80);
  s.sba(3, 0).sf(ds::FA_PROTECT).text("  1  TSO       Pelko demo host TSO");
  s.sba(4, 0).sf(ds::FA_PROTECT).text("  2  CICS      (not available)");
  s.sba(23, 0).sf(ds::FA_PROTECT).text("PF3 or Enter: back").sf(0).ic();
  r.insert(r.end(), s.bytes().begin(), s.bytes().end());
  send(r);
  // The signature's WCC leaves the keyboard locked; a second write restores it.
  telnet_.send_record({ds::CMD_W, 0xC2});
}

}  // namespace demohost
