// A transfer request as the user states it (in a transfer dialog, a macro or on the `pelko
// transfer` command line), and the IND$FILE command typed at the terminal for it. Also the
// pieces of a multiple transfer: wildcard matching, name segments and the generated macro that
// moves the matching files one after the other, and the list macros that fill the host file list.
//
// Everything here is pure text work; nothing touches a file or the session.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelko::transfer {

enum class Direction : std::uint8_t { None = 0, Upload = 1, Download = 2 };
enum class DataType : std::uint8_t { Text = 0, Binary = 1 };
enum class HostSystem : std::uint8_t { Tso = 0, Cms = 1, Cics = 2 };

inline constexpr std::string_view kDefaultProgram = "ind$file";

// Texts joined in order. (GCC 12 warns falsely on `"text" + std::string` at -O3 for Windows.)
inline std::string concat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const auto p : parts) out += p;
  return out;
}
inline constexpr std::size_t kHostFileLimit = 54;
inline constexpr std::size_t kPcFileLimit = 128;
inline constexpr std::size_t kHighLevelQualifierLimit = 44;

struct TransferRequest {
  Direction direction = Direction::Download;
  std::string host_file;  // as typed; enclosing single quotes mean fully qualified
  std::string member;     // optional member name of a partitioned data set
  std::string pc_file;
  DataType data_type = DataType::Text;
  bool append = false;
  HostSystem host_system = HostSystem::Tso;
  std::string program{kDefaultProgram};
  std::string parameters;  // the direction's additional parameters
};

// The host file name as the command carries it: a name typed in single quotes loses them; with
// a high-level qualifier set the name is fully qualified ('NAME'); a member goes in parentheses.
std::string host_file_name(std::string_view typed, std::string_view member,
                           std::string_view high_level_qualifier);

// The whole command in upper case: program (ind$file with the host's own dollar sign in it),
// PUT or GET, the host file name, for CMS and CICS " (", for text " ASCII CRLF", for an upload
// with append " APPEND", a blank and the additional parameters, for CMS and CICS " )".
// `host_dollar` is the PC character that the session's code page sends as the host's 0x5B.
std::string build_command(const TransferRequest& request, std::string_view high_level_qualifier,
                          char host_dollar);

// Allocation parameters for a new host data set, in the form of the host system: TSO
// "RECFM(V) LRECL(80) BLKSIZE(6160) SPACE(10,5) TRACKS", CMS "RECFM V LRECL 80" (CMS has no
// block size or space). Each value must be plain (a letter of F, V, U for the record format,
// digits elsewhere, "P[,S]" for space); a value that is not gives the reason in `error`.
struct Allocation {
  std::string record_format;  // F, V or U (empty: the host's default)
  std::string lrecl;
  std::string blksize;
  std::string space;  // primary[,secondary], in tracks
};
std::optional<std::string> allocation_parameters(const Allocation& allocation, HostSystem system,
                                                 std::string& error);

// SendFile and ReceiveFile: one option word (case ignored) into the request: TEXT or BINARY,
// REPLACE or APPEND, TSO, CMS or CICS. False for any other word (the macro's error 7).
bool apply_transfer_option(TransferRequest& request, std::string_view word);

// The character classes of names: letters and digits of the macro language (ASCII only).
bool is_name_character(char c);
// Every character that is neither a letter, a digit nor a point becomes '#' ("_" too).
std::string host_safe_name(std::string_view name);

// Wildcard matching of one name against a pattern with '*' and '?' (see the .cpp for the walk).
// The result, when the name matches, is the name segment where the last wildcard matched, made
// host-safe; nothing when it does not match.
std::optional<std::string> match_wildcard(std::string_view name, std::string_view pattern);

// The target name for a matched source: the target pattern's '*' replaced by the segment.
std::string target_name(std::string_view target_pattern, std::string_view segment);

// A pattern "C:\dir\*.txt" split into its directory (with the backslash) and its file pattern.
struct SplitPattern {
  std::string directory;
  std::string pattern;
};
SplitPattern split_directory(std::string_view pattern);

// One transfer of a multiple transfer, as the generated macro states it.
struct MacroTransfer {
  Direction direction = Direction::Upload;
  std::string pc_directory;
  std::string pc_file;
  std::string host_file;
  DataType data_type = DataType::Text;
  bool append = false;
  HostSystem host_system = HostSystem::Tso;
};

// A text as a macro string literal: double quotes doubled inside. Control characters cannot be
// written in a literal (a line end would end the statement): such a text gives nothing.
std::optional<std::string> macro_string_literal(std::string_view text);

// "pko$xfer.mac": one SendFile or ReceiveFile statement per transfer, each line ended by CR LF.
// A name that cannot be quoted safely (a control character) is refused with its reason.
std::optional<std::string> multiple_transfer_macro(const std::vector<MacroTransfer>& transfers,
                                                   std::string& error);

inline constexpr std::string_view kMultipleTransferMacro = "pko$xfer.mac";
inline constexpr std::string_view kCmsListMacro = "pko$list.mac";
inline constexpr std::string_view kTsoListMacro = "pko$lstc.mac";
inline constexpr std::string_view kMemberListMacro = "pko$lstd.mac";

// The list macros shipped beside the program: the host file list of TSO (LISTCAT) and of CMS
// (LISTFILE), and the members of the data set named by XFERDSN (LISTDS ... MEMBERS). Each reads
// the names from the screen and adds them with XferAddStg.
std::string_view list_macro_text(std::string_view name);

// The texts the wildcard checks of the dialogs show (caption, text).
struct DialogMessage {
  std::string_view caption;
  std::string_view text;
};
inline constexpr DialogMessage kWildcardErrorUpload{
    "Wildcard character error",
    "For multiple file transfers, both the source and\ntarget filenames must contain an asterisk."};
inline constexpr DialogMessage kWildcardErrorDownload{
    "Wildcard character error",
    "For multiple file transfers, both the source and\ntarget filenames must contain the wildcard "
    "character '*'"};
inline constexpr DialogMessage kNoPcFiles{
    "No files in PC list",
    "For multiple uploads, you need to select a\nsource directory that contains some files."};
inline constexpr DialogMessage kNoHostFiles{
    "No files in host list",
    "For multiple downloads, you need to click the List button\nto create a list of host dataset "
    "or member names."};
inline constexpr std::string_view kSourceSpecificationError = "Source file specification error";
inline constexpr std::string_view kNoPcMatch = "No files match the specified source file pattern";
inline constexpr std::string_view kNoHostMatch =
    "No datasets or members in the source list\nmatched the source file specification.";

// A multiple transfer planned from a source pattern, a target pattern and the names to choose
// from (PC files for an upload, listed host names for a download): the transfers, or the message
// to show when nothing can be transferred.
struct MultiplePlan {
  std::vector<MacroTransfer> transfers;
  std::optional<DialogMessage> error;
};
MultiplePlan plan_multiple_transfer(const TransferRequest& request, std::string_view pc_directory,
                                    const std::vector<std::string>& names);

}  // namespace pelko::transfer
