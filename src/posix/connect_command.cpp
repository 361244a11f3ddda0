// `pelko connect HOST[:PORT]`: connects to a TN3270 or TN3270E host (over TLS from the first byte
// with --tls or an "L:" host; by START_TLS whenever the host asks for it), negotiates, waits until the
// host has restored the keyboard and then been quiet for the settle time (or the time is up),
// then prints the screen as `pelko replay` does. Exit status 0 when a screen arrived, 3 after a
// connection error (the message the session would have shown is printed), 4 when a TN3270E
// server rejected the device, 5 when the timeout ended with the keyboard still locked.
//
// With --send KEYS (as often as wanted) it then types and presses those keys through the
// keyboard path, waiting after every Action key until the host restores the keyboard; --stdin
// takes further KEYS lines from standard input for programs that drive a session. A key that
// meets a locked keyboard ends the run with status 1, a host that keeps it locked with 5.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "config/session_profile.h"
#include "net/host_address.h"
#include "net/secure_channel.h"
#include "net/trace.h"
#include "posix/command_session.h"
#include "posix/commands.h"
#include "posix/headless_ui.h"
#include "posix/native_session.h"
#include "posix/session_driver.h"

namespace pelko::posix {
namespace {

constexpr char kUsage[] =
    "usage: pelko connect HOST[:PORT] [--session FILE] [--model 2|3|4|5] [--user-size ROWSxCOLS]\n"
    "                     [--tn3270e [--lu NAME]] [--trace FILE] [--timeout SECONDS]\n"
    "                     [--tls] [--ca-file PEM] [--trust SHA256 ...]\n"
    "                     [--settle MS] [--send KEYS ...] [--stdin] [--print-each]\n"
    "KEYS: characters to type and {Name} for a key function ({Enter}, {PF3}, {Tab}, {Reset},\n"
    "{Clear}); {{ and }} type a brace.\n"
    "--tls (or HOST written L:HOST) connects by TLS, port 992 unless one is given. The host's\n"
    "certificate must chain to a trusted root (the system's, or those in the --ca-file PEM) and\n"
    "be for HOST; --trust accepts one certificate that does not, by the SHA-256 fingerprint that\n"
    "the refusal prints.\n"
    "A screen is complete when the keyboard is restored and the host has been quiet for MS\n"
    "milliseconds (default 5).\n"
    "Exit status: 0 done; 1 a key met a locked keyboard; 2 usage or bad KEYS; 3 connection\n"
    "error or closed; 4 device rejected; 5 the timeout ended with the keyboard still locked.\n";

}  // namespace

int connect_command(const std::vector<std::string>& argv) {
  Arguments args;
  std::string error;
  std::vector<OptionSpec> options = kProfileOptions;
  options.insert(options.end(), {{"tn3270e", false}, {"lu"}, {"trace"}, {"timeout"}, {"settle"},
                                 {"send"}, {"stdin", false}, {"print-each", false},
                                 {"tls", false}, {"ca-file"}, {"trust"}});
  if (!parse_arguments(argv, options, args, error) || args.positional.size() != 1) {
    std::cerr << "pelko connect: " << (error.empty() ? "expected one HOST" : error) << '\n'
              << kUsage;
    return kExitUsage;
  }
  if (args.option("lu") && !args.option("tn3270e")) {
    std::cerr << "pelko connect: --lu needs --tn3270e\n" << kUsage;
    return kExitUsage;
  }

  DriveOptions drive;
  if (!parse_drive_options(args, drive, error)) {
    std::cerr << "pelko connect: " << error << '\n' << kUsage;
    return kExitUsage;
  }

  HeadlessUi ui;
  NativeSession native(ui, default_program_directory());
  app::SessionFrame& frame = native.frame();
  if (const int status = open_command_session(args, frame, ui, error); status != kExitOk) {
    std::cerr << "pelko connect: " << error << '\n';
    return status;
  }
  // The command line's connection into the profile, which the connect takes into the session.
  config::SessionProfile& profile = frame.profile();
  std::string host = args.positional[0];
  if (args.option("tls") && !net::split_tls_prefix(host).tls) host = "L:" + host;
  if (host.size() > 64) {  // HOSTNAME holds 64 characters; a cut name would connect elsewhere
    std::cerr << "pelko connect: the host name is too long\n";
    return kExitUsage;
  }
  config::set_text(profile.host_name, host);
  config::set_text(profile.last_host_name, host);  // not the session file's own last host
  if (const auto ca = args.option("ca-file")) frame.set_tls_ca_file(*ca);
  for (auto [it, end] = args.options.equal_range("trust"); it != end; ++it) {
    const std::string fingerprint = net::normal_fingerprint(it->second);
    if (fingerprint.empty()) {
      std::cerr << "pelko connect: --trust takes a SHA-256 fingerprint of 64 hexadecimal digits\n";
      return kExitUsage;
    }
    frame.trust_for_this_run(fingerprint);
  }
  if (args.option("tn3270e")) {
    profile.tn3270e_requested = 1;
    config::set_text(profile.lu_name, args.option("lu").value_or(""));
  }
  // The countdown runs on the tick cycle; the whole wait is bounded by the timeout as well.
  profile.connect_timeout = static_cast<std::int16_t>(std::clamp(
      static_cast<int>(std::ceil(drive.timeout_seconds * 1000 / EventLoop::kTickCycle.count())),
      1, 0x7FFF));
  app::Session& session = frame.session();
  if (const auto trace = args.option("trace")) {
    session.trace = net::Trace(*trace);
    if (!session.trace.start()) std::cerr << "pelko connect: " << session.trace.refusal() << '\n';
  }
  session.connection.connect_session(net::ConnectReason::Interactive);
  const int status = drive_session(session, native.socket(), native.loop(), ui, drive, "connect");
  // The refusal asked whether to trust the certificate; here that is a run with --trust.
  constexpr std::string_view kFingerprintLine = "SHA-256 fingerprint of this certificate:\n";
  for (const ShownMessage& m : ui.messages) {
    const std::size_t at = m.text.find(kFingerprintLine);
    if (m.caption != net::kSecureErrorCaption || at == std::string::npos) continue;
    const std::string fingerprint =
        m.text.substr(at + kFingerprintLine.size(), m.text.find('\n', at + kFingerprintLine.size()) -
                                                        (at + kFingerprintLine.size()));
    std::cerr << "pelko connect: to trust this certificate, run again with --trust "
              << net::normal_fingerprint(fingerprint) << '\n';
  }
  return status;
}

}  // namespace pelko::posix
