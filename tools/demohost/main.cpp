// demohost: the TN3270/TN3270E demonstration host. One process, one poll() loop, any number of
// sessions; listens on 127.0.0.1 unless another address is asked for.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "session.h"
#include "tls_server.h"

namespace {

// Set by the signal handler and read by the main loop. This type is one a handler may write, and
// volatile makes the loop read it anew each time. A signal that comes just before poll() is
// noticed when the wait of at most 100 ms ends.
volatile sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

const char kUsage[] =
    "usage: demohost [options]\n"
    "  --port N            TCP port (default 3270; 0 picks a free port)\n"
    "  --listen ADDR       listen address (default 127.0.0.1)\n"
    "  --port-file FILE    write the port in use to FILE once listening\n"
    "  --files DIR         directory of the host's data sets (default ./demohost-files)\n"
    "  --start logon|ready where a new session begins (default logon)\n"
    "  --log FILE          log connections and errors to FILE (default stderr)\n"
    "  --lus N             size of the TN3270E LU pool LU0001..LUnnnn (default 64)\n"
    "  --idle-timeout S    drop a session after S seconds without input, freeing its LU\n"
    "                      (default 1800; 0 never)\n"
    "  --output-limit N    drop a session whose unsent output passes N bytes (K or M\n"
    "                      suffix allowed; default 4M)\n"
    "  --no-tn3270e        offer plain TN3270 only\n"
    "  --nvt               begin every session in NVT line mode with a login prompt\n"
    "  --sscp              TN3270E: show an SSCP-LU screen before the BIND\n"
    "  --cut               IND$FILE in CUT mode even when the terminal offers DFT\n"
    "  --script FILE       scripted mode: play the hex records of FILE (one per line)\n"
    "  --script-per-aid    play one scripted record per inbound record instead of all\n"
    "  --inbound-log FILE  append every inbound record to FILE in hex\n"
    "  --bench FILE        benchmark mode: sessions start at READY and every BENCH command\n"
    "                      and IND$FILE appends its timing to FILE\n"
    "  --tls-cert FILE     serve TLS with this PEM certificate (chain) ...\n"
    "  --tls-key FILE      ... and this PEM key: from the first byte, unless --starttls\n"
    "  --starttls          ask for TLS by telnet START_TLS and negotiate 3270 inside it\n";

// Every line is flushed, so the log is complete up to the last event even if the process dies.
// localtime uses a shared buffer, which is no trouble in a program with one thread. Sessions get
// this object by reference.
struct Logger {
  std::FILE* f = stderr;
  void operator()(const std::string& text) const {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    std::fprintf(f, "%s %s\n", stamp, text.c_str());
    std::fflush(f);
  }
};

// One client. Output passes through two buffers: the session's own, in plain form, and then
// pending, which holds exactly the bytes for the wire and so is already encrypted on a TLS
// connection. Nothing may be changed or reordered in pending once it is there.
struct Connection {
  int fd = -1;
  std::unique_ptr<demohost::Session> session;
  demohost::Bytes pending;  // output the socket has not taken yet
  std::chrono::steady_clock::time_point last_input;
  // TLS, from the first byte or after START_TLS. A fresh START_TLS link has seen no byte yet:
  // the client's own FOLLOWS may still come before its hello.
  std::unique_ptr<demohost::TlsLink> tls;
  bool tls_fresh = false;
};

// A count with an optional K or M suffix ("4M"); -1 when it is not one or passes max.
long long parse_size(const std::string& v, long long max) {
  char* end = nullptr;
  const long long n = std::strtoll(v.c_str(), &end, 10);
  // An unmoved end pointer means that there was no number at all; a bare "M" is refused here.
  if (end == v.c_str() || n < 0) return -1;
  long long unit = 1;
  if (*end == 'K' || *end == 'k') {
    unit = 1024;
    ++end;
  } else if (*end == 'M' || *end == 'm') {
    unit = 1024 * 1024;
    ++end;
  }
  // The limit is divided instead of multiplying n, so the test itself cannot overflow. With a
  // maximum of 1 << 30, "1024M" passes as 1024 <= 1024 and "1025M" does not; a number too long for
  // strtoll becomes its largest value and fails too.
  return *end == '\0' && n <= max / unit ? n * unit : -1;
}

// Out of descriptors (or of kernel memory) accept() leaves the connection queued and the listening
// socket readable, so polling it again at once would spin; it is left alone this long instead.
constexpr auto kAcceptPause = std::chrono::milliseconds(500);
// One read of small records can multiply into many screens; feeding it to the session in slices
// lets the output limit catch a client before a single read has built megabytes.
constexpr std::size_t kInputSlice = 1024;

}  // namespace

// Options are read first, then certificates, logs, script and data sets are opened, and the port
// comes last, so a bad setup ends before a client can connect. Then a single loop serves all
// sessions, with lambdas that share main's locals by reference. Wrong usage exits with 2, a file
// or socket that cannot be used with 1.
int main(int argc, char** argv) {
  using namespace demohost;
  int port = 3270;
  std::string listen_addr = "127.0.0.1";
  std::string files = "demohost-files";
  std::string log_file, port_file, script_file, inbound_file, bench_file, tls_cert, tls_key;
  int lus = 64;
  long long idle_seconds = 1800;
  std::size_t output_limit = 4 << 20;
  SessionConfig config;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument and moves i past it, so it must be called exactly once for an option
    // with a value. Without a next argument it ends the program.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "demohost: %s needs a value\n%s", a.c_str(), kUsage);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--port") {
      const std::string v = value();
      char* end = nullptr;
      const long p = std::strtol(v.c_str(), &end, 10);
      if (*end != '\0' || p < 0 || p > 65535) {
        std::fprintf(stderr, "demohost: invalid port %s\n", v.c_str());
        return 2;
      }
      port = static_cast<int>(p);
    } else if (a == "--listen") {
      listen_addr = value();
    } else if (a == "--port-file") {
      port_file = value();
    } else if (a == "--files") {
      files = value();
    } else if (a == "--start") {
      const std::string v = value();
      if (v == "logon") {
        config.start = StartAt::Logon;
      } else if (v == "ready") {
        config.start = StartAt::Ready;
      } else {
        std::fprintf(stderr, "demohost: --start takes logon or ready\n");
        return 2;
      }
    } else if (a == "--log") {
      log_file = value();
    } else if (a == "--lus") {
      // Text that does not start with a number gives 0, which the range check refuses. The upper
      // bound follows from the four digits in an LU name.
      lus = std::atoi(value().c_str());
      if (lus < 1 || lus > 9999) {
        std::fprintf(stderr, "demohost: --lus takes 1 to 9999\n");
        return 2;
      }
    } else if (a == "--idle-timeout") {
      const std::string v = value();
      char* end = nullptr;
      idle_seconds = std::strtoll(v.c_str(), &end, 10);
      // The empty string needs its own test: strtoll stops at once there, and the end pointer
      // would look like that of a complete number.
      if (v.empty() || *end != '\0' || idle_seconds < 0 || idle_seconds > 10000000) {
        std::fprintf(stderr, "demohost: --idle-timeout takes seconds (0 to 10000000)\n");
        return 2;
      }
    } else if (a == "--output-limit") {
      const long long n = parse_size(value(), 1LL << 30);
      // parse_size reports an error as -1, so this one comparison covers both bad text and a limit
      // of 0.
      if (n < 1) {
        std::fprintf(stderr, "demohost: --output-limit takes 1 to 1024M bytes\n");
        return 2;
      }
      output_limit = static_cast<std::size_t>(n);
    } else if (a == "--no-tn3270e") {
      config.allow_tn3270e = false;
    } else if (a == "--nvt") {
      config.nvt_login = true;
    } else if (a == "--sscp") {
      config.sscp_first = true;
    } else if (a == "--cut") {
      config.force_cut = true;
    } else if (a == "--script") {
      script_file = value();
    } else if (a == "--script-per-aid") {
      config.script_per_aid = true;
    } else if (a == "--inbound-log") {
      inbound_file = value();
    } else if (a == "--bench") {
      bench_file = value();
    } else if (a == "--tls-cert") {
      tls_cert = value();
    } else if (a == "--tls-key") {
      tls_key = value();
    } else if (a == "--starttls") {
      config.start_tls = true;
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "demohost: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }

  // A certificate without its key, or the reverse, is refused, and so is --starttls without both.
  if (tls_cert.empty() != tls_key.empty() || (config.start_tls && tls_cert.empty())) {
    std::fprintf(stderr, "demohost: TLS needs both --tls-cert and --tls-key\n");
    return 2;
  }
  TlsServer tls_server;
  // True when TLS begins with the first byte: the link is then made at accept. With --starttls it
  // is made later, once the session has agreed on it.
  const bool implicit_tls = !tls_cert.empty() && !config.start_tls;
  if (!tls_cert.empty()) {
    std::string error;
    if (!tls_server.load(tls_cert, tls_key, error)) {
      std::fprintf(stderr, "demohost: %s\n", error.c_str());
      return 1;
    }
  }

  Logger logger;
  if (!log_file.empty()) {
    logger.f = std::fopen(log_file.c_str(), "a");
    if (logger.f == nullptr) {
      std::fprintf(stderr, "demohost: cannot open log %s: %s\n", log_file.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  std::FILE* inbound = nullptr;
  if (!inbound_file.empty()) {
    inbound = std::fopen(inbound_file.c_str(), "a");
    if (inbound == nullptr) {
      std::fprintf(stderr, "demohost: cannot open %s: %s\n", inbound_file.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  std::FILE* bench = nullptr;
  if (!bench_file.empty()) {
    bench = std::fopen(bench_file.c_str(), "a");
    if (bench == nullptr) {
      std::fprintf(stderr, "demohost: cannot open %s: %s\n", bench_file.c_str(),
                   std::strerror(errno));
      return 1;
    }
    // Set after all options are read, so benchmark mode wins over --start wherever the two stand
    // on the command line.
    config.start = StartAt::Ready;
    config.bench_log = [bench](const std::string& line) {
      std::fprintf(bench, "%s\n", line.c_str());
      std::fflush(bench);
    };
  }
  if (!script_file.empty()) {
    std::ifstream in(script_file);
    if (!in) {
      std::fprintf(stderr, "demohost: cannot read script %s\n", script_file.c_str());
      return 1;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      // Blank lines and lines that begin with # are skipped, but n has counted them, so an error
      // names the line as an editor shows it.
      const auto first = line.find_first_not_of(" \t\r");
      if (first == std::string::npos || line[first] == '#') continue;
      auto rec = from_hex(line);
      // A record without bytes is refused like a malformed one, since there would be nothing to
      // play.
      if (!rec || rec->empty()) {
        std::fprintf(stderr, "demohost: %s line %d is not a hex record\n", script_file.c_str(),
                     n);
        return 1;
      }
      config.script.push_back(std::move(*rec));
    }
    if (config.script.empty()) {
      std::fprintf(stderr, "demohost: script %s holds no records\n", script_file.c_str());
      return 1;
    }
  }
  std::error_code ec;
  // The result of the creation is not looked at, because the next test decides: a directory that
  // was already there is as good as a new one.
  std::filesystem::create_directories(files, ec);
  if (!std::filesystem::is_directory(files, ec)) {
    std::fprintf(stderr, "demohost: %s is not a directory\n", files.c_str());
    return 1;
  }
  DataSets datasets(files);
  datasets.seed_samples();

  const int lfd = socket(AF_INET, SOCK_STREAM, 0);
  if (lfd < 0) {
    std::perror("demohost: socket");
    return 1;
  }
  int one = 1;
  // Lets a restarted host bind its port while connections of the previous run are still in
  // TIME_WAIT.
  setsockopt(lfd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (inet_pton(AF_INET, listen_addr.c_str(), &addr.sin_addr) != 1) {
    std::fprintf(stderr, "demohost: invalid listen address %s\n", listen_addr.c_str());
    return 2;
  }
  if (bind(lfd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(lfd, 1024) != 0) {
    std::fprintf(stderr, "demohost: cannot listen on %s:%d: %s\n", listen_addr.c_str(), port,
                 std::strerror(errno));
    return 1;
  }
  socklen_t alen = sizeof addr;
  // With --port 0 the system chose the port, so the real number is read back before it is logged
  // or written to a file.
  getsockname(lfd, reinterpret_cast<sockaddr*>(&addr), &alen);
  port = ntohs(addr.sin_port);
  // The accept loop below runs until there is nothing left to take. On a blocking socket its last
  // call would stop the whole host.
  fcntl(lfd, F_SETFL, O_NONBLOCK);
  if (!port_file.empty()) {
    // The port is written to a temporary file that is then renamed, so a program waiting for the
    // file never reads half a number. The stream is a temporary object, closed at the end of its
    // statement and so before the rename. As the socket already listens, a reader can connect at
    // once.
    const std::string tmp = port_file + ".tmp";
    std::ofstream(tmp) << port << "\n";
    std::filesystem::rename(tmp, port_file, ec);
  }

  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // send() is told not to raise SIGPIPE; this covers other writes, such as a log on stderr whose
  // reader has gone.
  signal(SIGPIPE, SIG_IGN);
  logger("listening on " + listen_addr + ":" + std::to_string(port) + ", data sets in " + files);

  std::set<std::string> lus_in_use;
  // Hands out an LU name and reserves it in the same step; close_conn gives it back. A requested
  // name is compared in upper case. On refusal the result is empty and reason says why: a name
  // outside the pool or one in use.
  auto assign = [&](const std::string& requested, RejectReason& reason) -> std::string {
    auto valid = [&](const std::string& n) {
      if (n.size() != 6 || n.compare(0, 2, "LU") != 0) return false;
      for (std::size_t k = 2; k < 6; ++k) {
        if (n[k] < '0' || n[k] > '9') return false;
      }
      const int v = std::atoi(n.c_str() + 2);
      // With --lus 64, LU0064 is valid while LU0000 and LU0065 are not.
      return v >= 1 && v <= lus;
    };
    if (!requested.empty()) {
      std::string u = requested;
      for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (!valid(u)) {
        reason = RejectReason::InvDeviceName;
        return {};
      }
      if (lus_in_use.count(u) != 0) {
        reason = RejectReason::DeviceInUse;
        return {};
      }
      lus_in_use.insert(u);
      return u;
    }
    for (int k = 1; k <= lus; ++k) {
      char name[16];
      std::snprintf(name, sizeof name, "LU%04d", k);
      // insert tells whether the name was new, so looking for a free LU and taking it are one
      // operation. The lowest free number wins.
      if (lus_in_use.insert(name).second) return name;
    }
    reason = RejectReason::DeviceInUse;
    return {};
  };

  // Keyed by descriptor. A map keeps references to its elements valid while others are added or
  // removed, which the references held across calls in the loop below depend on.
  std::map<int, Connection> conns;
  int next_id = 1;
  auto inbound_log = [&](const std::string& hex) {
    if (inbound != nullptr) {
      std::fprintf(inbound, "%s\n", hex.c_str());
      std::fflush(inbound);
    }
  };
  // Releases the LU, closes the socket and destroys the session. Any reference to the connection
  // is dead afterwards, so callers leave it alone at once. An unknown descriptor is ignored.
  auto close_conn = [&](int fd, const char* why) {
    auto it = conns.find(fd);
    if (it == conns.end()) return;
    const std::string lu = it->second.session->lu_name();
    if (!lu.empty()) lus_in_use.erase(lu);
    logger("session " + std::to_string(it->second.session->id()) + ": closed (" + why + ")");
    ::close(fd);
    conns.erase(it);
  };
  // A client that does not read would make the host queue its output without end.
  const std::string overflow = "unsent output over " + std::to_string(output_limit) + " bytes";
  // Counts both buffers, since output that the session has built but not yet handed over takes
  // memory as well.
  auto unsent = [](Connection& c) { return c.pending.size() + c.session->output().size(); };
  // The session's output onto the wire, encrypted when the connection is.
  auto put = [](Connection& c, Bytes& out) {
    if (c.tls) {
      c.tls->send(out, c.pending);
    } else {
      c.pending.insert(c.pending.end(), out.begin(), out.end());
    }
    out.clear();
  };
  // Bytes from the client through TLS; false (and why) when the session must end.
  auto from_tls = [&](Connection& c, const std::uint8_t* data, std::size_t n, Bytes& plain,
                      std::string& why) {
    if (c.tls_fresh) {
      static constexpr std::uint8_t kFollows[] = {tel::IAC, tel::SB, tel::START_TLS,
                                                  tel::TLS_FOLLOWS, tel::IAC, tel::SE};
      // The client's FOLLOWS is telnet, not TLS. It has to be cut off here, because the TLS link
      // would take it for a broken hello.
      if (n >= sizeof kFollows && std::equal(kFollows, kFollows + sizeof kFollows, data)) {
        data += sizeof kFollows;
        n -= sizeof kFollows;
      }
      // Nothing is left to decrypt, but the link stays fresh: FOLLOWS may still arrive with the
      // next read. This also covers a read that ended exactly at the START_TLS agreement.
      if (n == 0) return true;
      c.tls_fresh = false;
    }
    // The link gets both buffers: plain receives decrypted data for the session, and pending lets
    // what TLS itself has to say go to the socket without passing through the session.
    if (!c.tls->feed(data, n, plain, c.pending, why)) return false;
    if (c.tls->take_established()) {
      c.session->log("TLS " + c.tls->describe());
      // Just a session that asked for START_TLS is told, as it waits to negotiate 3270 inside the
      // link. With TLS from the first byte it knows nothing of the encryption.
      if (config.start_tls) c.session->tls_established();
    }
    return true;
  };
  // In benchmark mode the host must not be what a client's round trip waits for: for a short
  // while after a send it polls without sleeping, as the client's answer (the next key, the
  // next transfer block) is often only microseconds away and a wake-up from poll() costs more.
  constexpr auto kAnswerSpin = std::chrono::microseconds(200);
  // Set by flush after each successful send and cleared in each pass of the loop, so that a pass
  // without a send does not spin.
  std::optional<std::chrono::steady_clock::time_point> answer_due;
  // Sends what the socket takes. Returns why the connection must be dropped, or nullptr.
  auto flush = [&](Connection& c) -> const char* {
    auto& out = c.session->output();
    // New output goes behind what is already pending, which keeps the order of bytes.
    if (!out.empty()) put(c, out);
    for (;;) {
      while (!c.pending.empty()) {
        const ssize_t n = ::send(c.fd, c.pending.data(), c.pending.size(), MSG_NOSIGNAL);
        if (n > 0) {
          // The socket may take just part of the data; the rest moves to the front and is tried
          // again at once.
          c.pending.erase(c.pending.begin(), c.pending.begin() + n);
          answer_due = std::chrono::steady_clock::now() + kAnswerSpin;
          continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
          // The socket is full. The remainder waits for POLLOUT, unless it is over the limit.
          // Measuring at this point means that a large screen which the socket accepts does not
          // count against the client.
          return c.pending.size() > output_limit ? overflow.c_str() : nullptr;
        }
        if (n < 0 && errno == EINTR) continue;
        return "send failed";
      }
      // Everything went out: a streaming session may produce its next batch.
      if (!c.session->wants_output()) return nullptr;
      // A streaming session is asked for more just when the socket has taken everything, so it
      // produces at the client's pace and does not pile up output.
      c.session->pump();
      put(c, out);
    }
  };

  // Plain bytes of one read to the session, in slices, so that the output limit catches a
  // client before one read has built megabytes; a START_TLS agreement switches the rest to TLS.
  // Returns why the connection must be dropped, or nullptr; a TLS failure sets `tls_why`.
  auto deliver = [&](Connection& c, const std::uint8_t* data, std::size_t n,
                     std::string& tls_why) -> const char* {
    // Holds the decrypted rest of the read once data has been switched to point into it, so it has
    // to live as long as the loop.
    Bytes plain;
    std::size_t at = 0;
    while (at < n && tls_why.empty()) {
      const std::size_t slice = std::min(kInputSlice, n - at);
      // The session may take less than the slice. It stops behind a START_TLS agreement, because
      // the bytes that follow are not telnet and must not be parsed as such.
      const std::size_t taken = c.session->receive(data + at, slice);
      at += taken;
      if (c.session->take_tls_follows()) {
        // Our FOLLOWS goes out in the clear; everything after it is TLS.
        auto& out = c.session->output();
        // Copied straight to pending before the link exists; once c.tls is set, the put lambda
        // would encrypt these bytes.
        c.pending.insert(c.pending.end(), out.begin(), out.end());
        out.clear();
        c.tls = tls_server.link();
        c.tls_fresh = true;
        // The bytes behind the agreement go through TLS now. On failure the result is nullptr and
        // the reason is in tls_why, which the caller tests first.
        if (!from_tls(c, data + at, n - at, plain, tls_why)) return nullptr;
        // From here the loop reads the decrypted bytes from their start, sliced and checked like
        // any others.
        data = plain.data();
        n = plain.size();
        at = 0;
        continue;
      }
      // The session took no more: it refused the client, and the rest of the read is moot.
      if (taken < slice) return nullptr;
      // Within the limit, sending is left to the flush at the end of the pass. Above it the output
      // is tried now, and the client is dropped if too much remains.
      if (unsent(c) > output_limit) {
        if (const char* why = flush(c)) return why;
      }
    }
    return nullptr;
  };

  std::vector<pollfd> fds;
  // One buffer serves all connections, because each read is dealt with completely before the next.
  std::vector<std::uint8_t> buf(65536);
  const auto idle_timeout = std::chrono::seconds(idle_seconds);
  const std::string idle_reason = "idle for " + std::to_string(idle_seconds) + " s";
  auto last_tick = std::chrono::steady_clock::now();
  auto accept_paused_until = last_tick;
  bool accept_failing = false;
  while (g_stop == 0) {
    fds.clear();
    // A negative descriptor is one poll() skips.
    const bool accepting = std::chrono::steady_clock::now() >= accept_paused_until;
    // The listener keeps index 0 even when it is paused, so the connections start at 1 in every
    // case.
    fds.push_back({accepting ? lfd : -1, POLLIN, 0});
    for (auto& [fd, c] : conns) {
      // POLLOUT is asked for just while something is pending. An idle socket is nearly always
      // writable and would otherwise make every poll() return at once.
      const short ev = static_cast<short>(POLLIN | (c.pending.empty() ? 0 : POLLOUT));
      fds.push_back({fd, ev, 0});
    }
    int r = 0;
    // Polls without sleeping until something happens or the short wait is over. If nothing came, r
    // is still 0 and the ordinary poll below takes over.
    if (answer_due && bench != nullptr) {
      while ((r = poll(fds.data(), fds.size(), 0)) == 0 &&
             std::chrono::steady_clock::now() < *answer_due) {
      }
    }
    answer_due.reset();
    // The wait is limited to 100 ms so that timers and the stop flag are served when no client
    // sends anything.
    if (r == 0) r = poll(fds.data(), fds.size(), 100);
    if (r < 0) {
      // A signal interrupted the wait; going back to the top tests the stop flag.
      if (errno == EINTR) continue;
      logger(std::string("poll failed: ") + std::strerror(errno));
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if ((fds[0].revents & POLLIN) != 0) {
      for (;;) {
        sockaddr_in peer{};
        socklen_t plen = sizeof peer;
        const int cfd = accept(lfd, reinterpret_cast<sockaddr*>(&peer), &plen);
        if (cfd < 0) {
          if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // Logged at the first failure and not again until an accept succeeds, or a shortage
            // would fill the log twice a second.
            if (!accept_failing) {
              logger(std::string("accept failed: ") + std::strerror(errno) +
                     "; trying again every " + std::to_string(kAcceptPause.count()) + " ms");
            }
            accept_failing = true;
            accept_paused_until = now + kAcceptPause;
          }
          break;
        }
        if (accept_failing) {
          accept_failing = false;
          logger("accepting connections again");
        }
        fcntl(cfd, F_SETFL, O_NONBLOCK);
        // Turns off the delay for small packets: the data goes back and forth in short records,
        // and each would otherwise risk waiting for an acknowledgement.
        setsockopt(cfd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char ip[INET_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
        Connection c;
        c.fd = cfd;
        c.last_input = now;
        const int id = next_id++;
        // Without --inbound-log no record is turned into hex at all: that alone was most of
        // the host's time in a transfer.
        std::function<void(const std::string&)> inbound_hex;
        if (inbound != nullptr) inbound_hex = inbound_log;
        c.session = std::make_unique<Session>(id, config, datasets, assign, std::ref(logger),
                                              inbound_hex);
        logger("session " + std::to_string(id) + ": connection from " + ip + ":" +
               std::to_string(ntohs(peer.sin_port)));
        if (implicit_tls) c.tls = tls_server.link();
        // The connection is moved into the map before the session starts, since close_conn looks
        // it up there if the first flush fails. The local c is empty from here on.
        auto& placed = conns.emplace(cfd, std::move(c)).first->second;
        placed.session->start();
        if (const char* why = flush(placed)) close_conn(cfd, why);
      }
    }
    for (std::size_t k = 1; k < fds.size(); ++k) {
      const int fd = fds[k].fd;
      auto it = conns.find(fd);
      // A connection that was dropped is no longer in the map. Accepting is over before this loop
      // closes anything, so a freed descriptor number cannot already belong to a new client in the
      // same pass.
      if (it == conns.end()) continue;
      Connection& c = it->second;
      // POLLHUP and POLLERR are reported even though they were not asked for. They lead to recv()
      // as well, which returns the end of the stream or the error that becomes the reason for
      // closing.
      if ((fds[k].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
        if (n == 0) {
          close_conn(fd, "client closed");
          continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
          close_conn(fd, std::strerror(errno));
          continue;
        }
        const char* why = nullptr;
        if (n > 0) {
          // Any bytes restart the idle time, a TLS handshake included. Output does not, so a
          // client that reads but never sends is dropped in the end.
          c.last_input = now;
          const auto got = static_cast<std::size_t>(n);
          std::string tls_why;
          if (c.tls) {
            Bytes data;
            if (from_tls(c, buf.data(), got, data, tls_why)) {
              why = deliver(c, data.data(), data.size(), tls_why);
            }
          } else {
            why = deliver(c, buf.data(), got, tls_why);
          }
          if (!tls_why.empty()) {
            // The reason is in a local string, so the connection has to be closed before that goes
            // out of scope.
            close_conn(fd, tls_why.c_str());
            continue;
          }
        }
        if (why != nullptr) {
          close_conn(fd, why);
          continue;
        }
      }
      // Done for every connection in each pass, whether it had input, became writable or neither.
      if (const char* why = flush(c)) {
        close_conn(fd, why);
        continue;
      }
      // A session that wants to end stays open until its last bytes are out, so the client still
      // gets the final screen or message.
      if (c.session->closing() && c.pending.empty()) close_conn(fd, "host ended the session");
    }
    // The timers run here and not after a silent poll(), so steady traffic from one client cannot
    // hold up the ticks of the others.
    if (now - last_tick > std::chrono::milliseconds(100)) {
      last_tick = now;
      // Closing erases from the map, which would break the loop over it, so the descriptors are
      // collected first. The reasons are literals or strings that outlive the loop, and storing
      // bare pointers is enough.
      std::vector<std::pair<int, const char*>> done;
      for (auto& [fd, c] : conns) {
        if (idle_seconds > 0 && now - c.last_input >= idle_timeout) {
          done.emplace_back(fd, idle_reason.c_str());
          continue;
        }
        c.session->tick(now);
        if (const char* why = flush(c)) {
          done.emplace_back(fd, why);
        } else if (c.session->closing() && c.pending.empty()) {
          done.emplace_back(fd, "host ended the session");
        }
      }
      for (const auto& [fd, why] : done) close_conn(fd, why);
    }
  }
  logger("shutting down, " + std::to_string(conns.size()) + " session(s) open");
  while (!conns.empty()) close_conn(conns.begin()->first, "shutdown");
  ::close(lfd);
  // The files are closed after the sessions are gone, because the session callbacks write to them.
  if (inbound != nullptr) std::fclose(inbound);
  if (bench != nullptr) std::fclose(bench);
  return 0;
}
