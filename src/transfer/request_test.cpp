#include "transfer/request.h"

#include <gtest/gtest.h>

namespace pelko::transfer {
namespace {

TransferRequest request(Direction d, std::string host, DataType type, HostSystem system,
                        bool append = false, std::string parameters = {}) {
  TransferRequest r;
  r.direction = d;
  r.host_file = std::move(host);
  r.data_type = type;
  r.host_system = system;
  r.append = append;
  r.parameters = std::move(parameters);
  return r;
}

TEST(BuildCommand, TsoAndCmsForms) {
  struct Case {
    TransferRequest r;
    std::string_view hli;
    char dollar;
    std::string_view command;
  };
  TransferRequest member = request(Direction::Upload, "user.pds", DataType::Binary, HostSystem::Tso);
  member.member = "mem1";
  TransferRequest quoted_member = member;
  quoted_member.host_file = "'sys1.pds'";
  TransferRequest other = request(Direction::Download, "x", DataType::Binary, HostSystem::Tso);
  other.program = "myxfer";
  for (const auto& c : {
           Case{request(Direction::Download, "user.data", DataType::Text, HostSystem::Tso), "",
                '$', "IND$FILE GET USER.DATA ASCII CRLF "},
           Case{request(Direction::Download, "user.data", DataType::Text, HostSystem::Tso, false,
                        "lrecl(80)"),
                "", '$', "IND$FILE GET USER.DATA ASCII CRLF LRECL(80)"},
           Case{request(Direction::Download, "profile exec a", DataType::Text, HostSystem::Cms),
                "", '$', "IND$FILE GET PROFILE EXEC A ( ASCII CRLF  )"},
           Case{request(Direction::Download, "data", DataType::Text, HostSystem::Tso), "USER",
                '$', "IND$FILE GET 'DATA' ASCII CRLF "},
           Case{request(Direction::Upload, "bin.data", DataType::Binary, HostSystem::Tso, true), "",
                '$', "IND$FILE PUT BIN.DATA APPEND "},
           Case{request(Direction::Upload, "'a.b'", DataType::Binary, HostSystem::Cics), "", '$',
                "IND$FILE PUT A.B (  )"},
           // The host's 0x5B shows as another PC character in some code pages.
           Case{request(Direction::Download, "a", DataType::Binary, HostSystem::Tso), "", '\xA3',
                "IND\xA3" "FILE GET A "},
           Case{member, "", '$', "IND$FILE PUT USER.PDS(MEM1) "},
           Case{member, "USER", '$', "IND$FILE PUT 'USER.PDS(MEM1)' "},
           Case{quoted_member, "", '$', "IND$FILE PUT 'SYS1.PDS(MEM1)' "},
           Case{other, "", '$', "MYXFER GET X "},
       }) {
    EXPECT_EQ(build_command(c.r, c.hli, c.dollar), c.command);
  }
}

TEST(AllocationParameters, FormsAndRefusals) {
  std::string error;
  EXPECT_EQ(allocation_parameters({"v", "80", "6160", "10,5"}, HostSystem::Tso, error),
            "RECFM(V) LRECL(80) BLKSIZE(6160) SPACE(10,5) TRACKS");
  EXPECT_EQ(allocation_parameters({"F", "80", "", ""}, HostSystem::Cms, error), "RECFM F LRECL 80");
  for (const Allocation& bad : {Allocation{"X", "", "", ""}, Allocation{"", "8) DELETE(", "", ""},
                                Allocation{"", "", "1 2", ""}, Allocation{"", "", "", "1,,2"}}) {
    error.clear();
    EXPECT_FALSE(allocation_parameters(bad, HostSystem::Tso, error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(allocation_parameters({"", "", "800", ""}, HostSystem::Cms, error));
}

TEST(Wildcards, MatchAndNameSegments) {
  struct Case {
    std::string_view name, pattern;
    std::optional<std::string> segment;
  };
  for (const auto& c : {
           Case{"report.txt", "*.txt", "report"},
           Case{"my_file.txt", "*.txt", "my#file"},
           Case{"a.b.txt", "*.txt", std::nullopt},
           Case{"REPORT.TXT", "*.txt", "REPORT"},
           Case{"USER.DATA.TEXT", "user.*.text", "DATA"},
           Case{"USER.DATA.TEXT", "user.*", "DATA"},
           Case{"USER.A1", "USER.A?", "A1"},
           Case{"USER.A.", "USER.A?", std::nullopt},
           Case{"abc", "abc", "abc"},
           Case{"abc", "abd", std::nullopt},
           Case{"abc", "ab", std::nullopt},
       }) {
    EXPECT_EQ(match_wildcard(c.name, c.pattern), c.segment) << c.name << " " << c.pattern;
  }
  EXPECT_EQ(target_name("user.*.text", "report"), "user.report.text");
  EXPECT_EQ(split_directory("C:\\dir\\*.txt").directory, "C:\\dir\\");
  EXPECT_EQ(split_directory("C:\\dir\\*.txt").pattern, "*.txt");
}

TEST(MultipleTransfer, PlanAndGeneratedMacro) {
  TransferRequest up = request(Direction::Upload, "user.*.text", DataType::Text, HostSystem::Tso);
  up.pc_file = "*.txt";
  const MultiplePlan plan =
      plan_multiple_transfer(up, "C:\\work\\", {"report.txt", "a.b.txt", "my_file.txt", "x.doc"});
  ASSERT_FALSE(plan.error);
  ASSERT_EQ(plan.transfers.size(), 2u);
  std::string error;
  EXPECT_EQ(multiple_transfer_macro(plan.transfers, error),
            "SendFile(\"C:\\work\\report.txt\",\"user.report.text\",\"TEXT\",\"REPLACE\",\"TSO\")\r\n"
            "SendFile(\"C:\\work\\my_file.txt\",\"user.my#file.text\",\"TEXT\",\"REPLACE\",\"TSO\")"
            "\r\n");

  // Host names come from the screen: a quote in one cannot end the literal, and a control
  // character cannot end the statement.
  TransferRequest down = request(Direction::Download, "*", DataType::Binary, HostSystem::Cms, true);
  down.pc_file = "d:\\in\\*.bin";
  const MultiplePlan listed = plan_multiple_transfer(down, "", {"A\"B", "C"});
  ASSERT_EQ(listed.transfers.size(), 2u);
  const auto text = multiple_transfer_macro(listed.transfers, error);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->substr(0, text->find('\r')),
            "ReceiveFile(\"A\"\"B\",\"d:\\in\\A#B.bin\",\"BINARY\",\"APPEND\",\"CMS\")");
  MacroTransfer evil = listed.transfers[1];
  evil.host_file = "X\")\r\nWinExec(\"calc";
  EXPECT_FALSE(multiple_transfer_macro({evil}, error));
  EXPECT_FALSE(error.empty());

  // The dialogs' refusals.
  TransferRequest no_star = up;
  no_star.host_file = "user.text";
  EXPECT_EQ(plan_multiple_transfer(no_star, "", {"a.txt"}).error->text,
            kWildcardErrorUpload.text);
  EXPECT_EQ(plan_multiple_transfer(up, "", {}).error->caption, kNoPcFiles.caption);
  EXPECT_EQ(plan_multiple_transfer(up, "", {"a.doc"}).error->text, kNoPcMatch);
  EXPECT_EQ(plan_multiple_transfer(down, "", {}).error->caption, kNoHostFiles.caption);
  // Members of one data set.
  TransferRequest members = down;
  members.host_file = "user.pds(*)";
  const MultiplePlan m = plan_multiple_transfer(members, "", {"MEM1", "MEM2"});
  ASSERT_EQ(m.transfers.size(), 2u);
  EXPECT_EQ(m.transfers[0].host_file, "user.pds(MEM1)");
  EXPECT_EQ(m.transfers[0].pc_file, "MEM1.bin");
}

TEST(MacroOptions, WordsOfSendFileAndReceiveFile) {
  TransferRequest r;
  for (auto w : {"binary", "APPEND", "Cms"}) EXPECT_TRUE(apply_transfer_option(r, w)) << w;
  EXPECT_EQ(r.data_type, DataType::Binary);
  EXPECT_TRUE(r.append);
  EXPECT_EQ(r.host_system, HostSystem::Cms);
  for (auto w : {"text", "replace", "cics"}) EXPECT_TRUE(apply_transfer_option(r, w)) << w;
  EXPECT_EQ(r.data_type, DataType::Text);
  EXPECT_FALSE(r.append);
  EXPECT_EQ(r.host_system, HostSystem::Cics);
  EXPECT_FALSE(apply_transfer_option(r, "ASCII"));
}

TEST(ListMacros, EachIsShipped) {
  for (auto name : {kTsoListMacro, kCmsListMacro, kMemberListMacro}) {
    EXPECT_NE(list_macro_text(name).find("XferAddStg("), std::string_view::npos) << name;
  }
  EXPECT_TRUE(list_macro_text("other.mac").empty());
}

}  // namespace
}  // namespace pelko::transfer
