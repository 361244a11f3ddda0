// `pelko transfer get|put HOST[:PORT] PCFILE HOSTFILE`: connects, types the --send keys (a logon,
// the way to a READY prompt), then moves one file with the host's IND$FILE program, as the
// transfer dialogs of pelko32.exe do, and ends. The exit status says whether the host confirmed
// the transfer: 0 confirmed; 1 the host or the PC refused it (its message is printed); 2 usage;
// 3 the connection failed or closed; 5 the timeout ended it. A download replaces PCFILE only when
// the host confirms; otherwise PCFILE is as it was.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "config/session_profile.h"
#include "net/trace.h"
#include "posix/command_session.h"
#include "posix/commands.h"
#include "posix/headless_ui.h"
#include "posix/native_session.h"
#include "posix/session_driver.h"
#include "posix/transfer_driver.h"
#include "transfer/file_transfer.h"

namespace pelko::posix {
namespace {

constexpr char kUsage[] =
    "usage: pelko transfer get|put HOST[:PORT] PCFILE HOSTFILE [--text|--binary] [--cms|--cics]\n"
    "                      [--append] [--block-size N] [--cut] [--recfm F|V|U] [--lrecl N]\n"
    "                      [--blksize N] [--space P[,S]] [--parameters TEXT] [--program NAME]\n"
    "                      [--session FILE] [--tn3270e [--lu NAME]] [--trace FILE]\n"
    "                      [--timeout SECONDS] [--send KEYS ...]\n"
    "get moves HOSTFILE to PCFILE, put moves PCFILE to HOSTFILE. --text (the default) converts\n"
    "between the PC's and the host's characters and line ends; --binary keeps every byte.\n"
    "--cut asks the host for its screen mode instead of structured fields. --send types KEYS\n"
    "first (as pelko connect does), for example to log on: the transfer command is typed where\n"
    "the cursor then is.\n"
    "Exit status: 0 the host confirmed the transfer; 1 the host or the PC refused it; 2 usage;\n"
    "3 connection error or closed; 5 the timeout ended it.\n";

}  // namespace

// Every check of the arguments comes before the connection, so a usage error never reaches the
// host. After that the order matters: open the session, overlay the profile, apply it, start the
// trace, connect, prepare, transfer. Each stage that fails returns its own exit status at once.
int transfer_command(const std::vector<std::string>& argv) {
  Arguments args;
  std::string error;
  // A copy of the shared profile options, extended with this command's own. Entries marked false
  // are plain switches; the others take a value.
  std::vector<OptionSpec> options = kProfileOptions;
  options.insert(options.end(),
                 {{"text", false}, {"binary", false}, {"cms", false}, {"cics", false},
                  {"append", false}, {"block-size"}, {"cut", false}, {"recfm"}, {"lrecl"},
                  {"blksize"}, {"space"}, {"parameters"}, {"program"}, {"tn3270e", false},
                  {"lu"}, {"trace"}, {"timeout"}, {"send"}});
  // The count is tested before positional[0] is read, so an empty command line is refused without
  // touching a missing element. The four are get or put, HOST, PCFILE and HOSTFILE.
  if (!parse_arguments(argv, options, args, error) || args.positional.size() != 4 ||
      (args.positional[0] != "get" && args.positional[0] != "put")) {
    std::cerr << "pelko transfer: "
              << (error.empty() ? "expected get or put, HOST, PCFILE and HOSTFILE" : error) << '\n'
              << kUsage;
    return kExitUsage;
  }
  if (args.option("text") && args.option("binary")) {
    std::cerr << "pelko transfer: --text and --binary exclude each other\n";
    return kExitUsage;
  }
  if (args.option("cms") && args.option("cics")) {
    std::cerr << "pelko transfer: --cms and --cics exclude each other\n";
    return kExitUsage;
  }
  const bool upload = args.positional[0] == "put";
  int block_size = 2500;
  if (const auto b = args.option("block-size")) {
    char* end = nullptr;
    const long v = std::strtol(b->c_str(), &end, 10);
    // An argument without digits leaves end at its start, and 2500x leaves it at the x; both are
    // refused. A number too large for long comes back as the largest long and fails the range
    // test.
    if (end == b->c_str() || *end != 0 || v < 200 || v > 32000) {
      std::cerr << "pelko transfer: --block-size must be a number from 200 to 32000\n";
      return kExitUsage;
    }
    block_size = static_cast<int>(v);
  }
  DriveOptions drive;
  // The default goes in before the options are parsed, so it stands when no --timeout is given.
  drive.timeout_seconds = 60;
  if (!parse_drive_options(args, drive, error)) {
    std::cerr << "pelko transfer: " << error << '\n' << kUsage;
    return kExitUsage;
  }

  transfer::TransferRequest request;
  request.direction = upload ? transfer::Direction::Upload : transfer::Direction::Download;
  request.pc_file = args.positional[2];
  request.host_file = args.positional[3];
  request.data_type = args.option("binary") ? transfer::DataType::Binary : transfer::DataType::Text;
  request.append = args.option("append").has_value();
  request.host_system = args.option("cms")    ? transfer::HostSystem::Cms
                        : args.option("cics") ? transfer::HostSystem::Cics
                                              : transfer::HostSystem::Tso;
  if (const auto p = args.option("program")) request.program = *p;
  // An option that was not given is passed as an empty string.
  transfer::Allocation allocation{args.option("recfm").value_or(""),
                                  args.option("lrecl").value_or(""),
                                  args.option("blksize").value_or(""),
                                  args.option("space").value_or("")};
  const auto allocated = transfer::allocation_parameters(allocation, request.host_system, error);
  if (!allocated) {
    std::cerr << "pelko transfer: " << error << '\n';
    return kExitUsage;
  }
  request.parameters = *allocated;
  if (const auto p = args.option("parameters")) {
    // The user's own text follows the allocation parameters, with a space only when there are
    // some: NEW alone stays NEW.
    request.parameters += (request.parameters.empty() ? "" : " ") + *p;
  }

  // Declared before the session that is given it, so it is destroyed after it.
  HeadlessUi ui;
  NativeSession native(ui, default_program_directory());
  app::SessionFrame& frame = native.frame();
  // Comes before the profile changes below, so that the command line's values replace those of the
  // opened session.
  if (const int status = open_command_session(args, frame, ui, error); status != kExitOk) {
    std::cerr << "pelko transfer: " << error << '\n';
    return status;
  }
  config::SessionProfile& profile = frame.profile();
  config::set_text(profile.host_name, args.positional[1]);
  if (args.option("tn3270e")) {
    profile.tn3270e_requested = 1;
    // Within --tn3270e, leaving out --lu empties the LU name instead of keeping the profile's.
    config::set_text(profile.lu_name, args.option("lu").value_or(""));
  }
  // The limit of 32000 checked above keeps this within 16 bits.
  profile.transfer_block_size = static_cast<std::int16_t>(block_size);
  profile.dft_mode = args.option("cut") ? 0 : 1;
  // The profile counts this timeout in tick cycles. Rounding up keeps a fraction from shortening
  // the wait: 2.25 cycles become 3. The clamp gives at least 1 and at most 32767, the largest
  // value the field's type holds.
  profile.connect_timeout = static_cast<std::int16_t>(std::clamp(
      static_cast<int>(std::ceil(drive.timeout_seconds * 1000 / EventLoop::kTickCycle.count())),
      1, 0x7FFF));
  // Must follow all the profile changes above and precede the connection, which is to use them.
  frame.apply_profile();

  app::Session& session = frame.session();
  if (const auto trace = args.option("trace")) {
    // Started before connecting so that the trace can take in the negotiation. A trace that cannot
    // start is only reported; the transfer goes on without it.
    session.trace = net::Trace(*trace);
    if (!session.trace.start()) std::cerr << "pelko transfer: " << session.trace.refusal() << '\n';
  }
  session.connection.connect_session(net::ConnectReason::Interactive);
  if (const int status = prepare_session(session, native.socket(), native.loop(), drive, error);
      status != kExitOk) {
    // The messages collected by the user interface come first, then the error that ended the
    // preparation.
    print_messages(ui.messages, std::cerr);
    std::cerr << "pelko transfer: " << error << '\n';
    return status;
  }

  TransferBounds bounds;
  // The clock starts here, after connecting and the --send keys, so the transfer gets the full
  // timeout however long those took. Multiplying before the cast keeps fractions: 1.5 seconds give
  // 1500 ms.
  bounds.deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long>(drive.timeout_seconds * 1000));
  const DrivenTransfer driven = drive_transfer(frame, native, request, bounds);
  if (driven.end != DrivenTransfer::End::Ended) {
    // A screen answer's reason already ends with a line end, so one is added only where it is
    // lacking. The empty test must come first, as back() needs a character.
    std::cerr << "pelko transfer: " << driven.reason
              << (!driven.reason.empty() && driven.reason.back() == '\n' ? "" : "\n");
    // A transfer that never started and a host that answered with a screen both count as refusals;
    // only the timeout has its own status.
    return driven.end == DrivenTransfer::End::TimedOut ? kExitStillLocked : kExitFailure;
  }
  const transfer::FileTransfer& transfer = frame.transfer();
  // End::Ended says only that the transfer stopped running, not that it worked, so the outcome
  // decides. Success goes to standard output and everything else to standard error.
  if (transfer.outcome() == transfer::Outcome::Confirmed) {
    std::cout << transfer.final_text() << '\n';
    return kExitOk;
  }
  std::cerr << "pelko transfer: " << transfer.final_text() << '\n';
  // A connection lost during the transfer also arrives here as an ended transfer, and is told
  // apart from a refusal by the host or the PC.
  return transfer.connection_lost() ? kExitConnection : kExitFailure;
}

}  // namespace pelko::posix
