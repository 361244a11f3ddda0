/*
 * Checks how a host list is read from, changed in and written back to five parallel
 * comma-separated keys of one INI section. Most cases build a settings text in memory, load it
 * into records and compare them, with a recording user interface catching the messages. The save
 * cases go on to read the written keys, or load them again, so reading and writing are held to the
 * same format. The rest drive adding and aliasing directly on a list, where the return value, the
 * records and the message count must agree.
 */
#include "config/host_list.h"

#include <gtest/gtest.h>

#include "config/ini_file.h"
#include "platform/testing/recording_ui.h"

namespace pelko::config {
namespace {

using platform::testing::RecordingUi;

// The default is a text no test stores, so a key that was never written differs from one written
// with an empty value.
std::string key_of(MemoryIniStore& ini, std::string_view key) {
  return ini.get_string(kHostListSection, key, "<missing>");
}

TEST(HostListLoad, ParallelListsFillTheRecordsInOrder) {
  // The lists differ in length on purpose: Portnums has one element for three hosts, so the second
  // and third records fall back to 23, and TN3270E has two, so the third falls back to on.
  MemoryIniStore ini(
      "[Pelko]\nHostnames=prod,test,lab\nIPnames=10.0.0.1,,lab.local,\nPortnums=992\n"
      "TN3270E=0,1\nLunames=LU01,,LU03\n");
  RecordingUi ui;
  const HostList list = HostList::load(ini, ui);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], (HostRecord{"prod", "10.0.0.1", 992, false, "LU01"}));
  // An empty IP name keeps the host name; a missing port is 23 and a missing TN3270E on.
  EXPECT_EQ(list[1], (HostRecord{"test", "test", 23, true, ""}));
  EXPECT_EQ(list[2], (HostRecord{"lab", "lab.local", 23, true, "LU03"}));
  EXPECT_TRUE(ui.messages.empty());
}

TEST(HostListLoad, PortsOutsideTheTcpRangeAreTheTelnetPort) {
  struct Case {
    const char* element;
    std::uint16_t port;
  } cases[] = {{"992", 992}, {"0", 23},   {"65535", 65535}, {"65536", 23}, {"70000", 23},
               {"-5", 23},   {"abc", 23}, {" 1023 ", 1023}, {"", 23},      {"1", 1}};
  for (const Case& c : cases) {
    // The comma after the element keeps the blanks of " 1023 " inside the value; at the end of the
    // line the store would strip them before the list saw them. Cut to 16 bits, 70000 would become
    // 4464, so expecting 23 also rules out a wrapped number.
    MemoryIniStore ini(std::string("[Pelko]\nHostnames=a\nPortnums=") + c.element + ",\n");
    RecordingUi ui;
    const HostList list = HostList::load(ini, ui);
    ASSERT_EQ(list.size(), 1u) << c.element;
    EXPECT_EQ(list[0].port, c.port) << c.element;
  }
}

TEST(HostListLoad, EmptyNamesAndThePlaceholderAreSkippedWithTheirElements) {
  // The names are a, an empty one, the placeholder and b, against ports 1 to 4. A skipped name
  // still uses up its port, so b gets 4 and not 2.
  MemoryIniStore ini(std::string("[Pelko]\nHostnames=a,,") + std::string(kPlaceholderHost) +
                     ",b\nPortnums=1,2,3,4\n");
  RecordingUi ui;
  const HostList list = HostList::load(ini, ui);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].host_name, "a");
  EXPECT_EQ(list[1].host_name, "b");
  EXPECT_EQ(list[1].port, 4);
}

TEST(HostListLoad, MoreThanTheMaximumIsReportedAndTheRestIgnored) {
  std::string names;
  // This makes h0 to h304, five too many. The last one kept is h299, the 300th, and the surplus
  // gives one message in all, not one for each name.
  for (int i = 0; i < 305; ++i) names += "h" + std::to_string(i) + ",";
  MemoryIniStore ini("[Pelko]\nHostnames=" + names + "\n");
  RecordingUi ui;
  const HostList list = HostList::load(ini, ui);
  EXPECT_EQ(list.size(), kMaxHosts);
  EXPECT_EQ(list.hosts().back().host_name, "h299");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Maximum number of hostnames was reached (300)");
  EXPECT_EQ(ui.messages[0].caption, "Error loading host names");
}

TEST(HostListLoad, EachListIsReadWithItsCharacterLimit) {
  // The limit falls inside the second name: it ends there, and what follows is not read.
  const std::string long_name(kHostListReadLimit - 2, 'b');
  // "a," takes two characters and the b's fill the rest of the limit exactly, so "c,d," lies
  // beyond it. The second name is then cut again, to the host name maximum.
  MemoryIniStore ini("[Pelko]\nHostnames=a," + long_name + "c,d,\n");
  RecordingUi ui;
  const HostList list = HostList::load(ini, ui);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].host_name, "a");
  EXPECT_EQ(list[1].host_name, std::string(kMaxHostNameLength, 'b'));
}

TEST(HostListLoad, NamesCutAtABlankReadBackAsTheyWereWritten) {
  // Each name is cut just after a blank: the cut ends there, without the blank.
  const std::string host = std::string(kMaxHostNameLength - 1, 'h') + " x";
  const std::string ip = std::string(kMaxHostNameLength - 1, 'i') + " y";
  // Each host text is one character over the maximum, and its last kept character is the blank.
  // "LU00001 Z" has nine characters; cut to eight it ends in a blank, which leaves "LU00001".
  MemoryIniStore ini("[Pelko]\nHostnames=" + host + "\nIPnames=" + ip + "\nLunames=LU00001 Z\n");
  RecordingUi ui;
  const HostList list = HostList::load(ini, ui);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].host_name, std::string(kMaxHostNameLength - 1, 'h'));
  EXPECT_EQ(list[0].ip_name, std::string(kMaxHostNameLength - 1, 'i'));
  EXPECT_EQ(list[0].lu_name, "LU00001");
  ASSERT_TRUE(list.save(ini));
  EXPECT_EQ(HostList::load(ini, ui).hosts(), list.hosts());
}

TEST(HostListSave, RoundTripDropsDeletedHostsFromAllFiveLists) {
  MemoryIniStore ini(
      "[Pelko]\nHostnames=a,b,c\nIPnames=a,bee,c\nPortnums=1,2,3\nTN3270E=1,0,1\n"
      "Lunames=L1,L2,L3\n");
  RecordingUi ui;
  HostList list = HostList::load(ini, ui);
  list.remove(1);
  ASSERT_TRUE(list.save(ini));
  // A comma follows each element, the last one too, and removing the middle host takes the second
  // element out of every list, so the remaining ones still line up.
  EXPECT_EQ(key_of(ini, "Hostnames"), "a,c,");
  EXPECT_EQ(key_of(ini, "IPnames"), "a,c,");
  EXPECT_EQ(key_of(ini, "Portnums"), "1,3,");
  EXPECT_EQ(key_of(ini, "TN3270E"), "1,1,");
  EXPECT_EQ(key_of(ini, "Lunames"), "L1,L3,");
  EXPECT_EQ(HostList::load(ini, ui).hosts(), list.hosts());
}

TEST(HostListAdd, TypedNamesAreTrimmedAndKeptOnce) {
  HostList list;
  RecordingUi ui;
  // Starts at a value that no add to an empty list would report, so the 0 below must have been
  // written by the call.
  std::size_t at = 99;
  EXPECT_EQ(list.add("  mvs1  ", ui, &at), HostList::Added::Yes);
  EXPECT_EQ(at, 0u);
  EXPECT_EQ(list[0], (HostRecord{"mvs1", "mvs1", 23, true, ""}));
  EXPECT_EQ(list.add("mvs1", ui, &at), HostList::Added::Ignored);
  EXPECT_EQ(at, 0u);
  EXPECT_EQ(list.add("   ", ui), HostList::Added::Ignored);
  EXPECT_EQ(list.add(kPlaceholderHost, ui), HostList::Added::Ignored);
  // The TLS form of a host text is the connection's business: the list keeps it as typed.
  EXPECT_EQ(list.add("L:secure.example:992", ui), HostList::Added::Yes);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_TRUE(ui.messages.empty());
}

TEST(HostListAdd, CommasAndAFullListAreRefusedWithTheirMessages) {
  HostList list;
  RecordingUi ui;
  EXPECT_EQ(list.add("a,b", ui), HostList::Added::Refused);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, "Host name not added");
  EXPECT_TRUE(list.empty());
  // The refused "a,b" took no place, so all 300 names fit, and the count of two messages below
  // shows that none of these adds reported anything.
  for (std::size_t i = 0; i < kMaxHosts; ++i) list.add("h" + std::to_string(i), ui);
  EXPECT_EQ(list.add("one-more", ui), HostList::Added::Full);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text, "Maximum number of host names has been reached (300)");
  EXPECT_EQ(ui.messages[1].caption, "Host name not added");
  EXPECT_EQ(list.size(), kMaxHosts);
}

TEST(HostListAlias, CommaRefusedEmptyGoesBackToTheHostName) {
  HostList list({HostRecord::named("prod")});
  RecordingUi ui;
  EXPECT_TRUE(list.set_alias(0, " 10.1.1.1 ", ui));
  EXPECT_EQ(list[0].ip_name, "10.1.1.1");
  EXPECT_FALSE(list.set_alias(0, "10.1.1.1,evil", ui));
  EXPECT_EQ(list[0].ip_name, "10.1.1.1");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_TRUE(list.set_alias(0, "", ui));
  EXPECT_EQ(list[0].ip_name, "prod");
  // The list holds one record, so index 5 is out of range and the call returns false.
  EXPECT_FALSE(list.set_alias(5, "x", ui));
}

TEST(HostListSave, ThePlaceholderIsNeverWritten) {
  // The placeholder goes in through the constructor because add ignores it and load skips it; only
  // save is left to drop it.
  HostList list({HostRecord::named("a"), HostRecord::named(kPlaceholderHost)});
  MemoryIniStore ini;
  ASSERT_TRUE(list.save(ini));
  EXPECT_EQ(key_of(ini, "Hostnames"), "a,");
  // A single comma is one empty LU name, that of "a"; a second comma would mean the placeholder
  // had left an element behind.
  EXPECT_EQ(key_of(ini, "Lunames"), ",");
}

}  // namespace
}  // namespace pelko::config
