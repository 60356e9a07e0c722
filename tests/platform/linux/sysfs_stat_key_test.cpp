// The sysfs byte counters against a directory laid out like /sys/class/net.
#include "platform/linux/sysfs_stat_key.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "platform/linux/counter_text.h"
#include "tests/platform/linux/bus_fixture.h"

namespace qtest {
namespace {

using platform::SysfsStatKey;

class FakeSysfs {
 public:
  std::string Dir(const std::string& iface) const {
    return root_.path() + "/sys/class/net/" + iface + "/statistics";
  }

  // Rewrites the counters in place, as the kernel's values change under open files.
  void Set(const std::string& iface, const std::string& tx, const std::string& rx) {
    std::string dir = Dir(iface);
    for (std::size_t at = root_.path().size() + 1; at != std::string::npos; at = dir.find('/', at + 1)) {
      ::mkdir(dir.substr(0, at).c_str(), 0755);
    }
    ::mkdir(dir.c_str(), 0755);
    std::ofstream(dir + "/tx_bytes", std::ios::trunc) << tx << "\n";
    std::ofstream(dir + "/rx_bytes", std::ios::trunc) << rx << "\n";
  }
  // Puts new files in place of the old ones, which stay readable through open descriptors.
  void Replace(const std::string& iface, const std::string& tx) {
    std::string path = Dir(iface) + "/tx_bytes";
    std::ofstream(path + ".new") << tx << "\n";
    std::rename((path + ".new").c_str(), path.c_str());
  }
  const std::string& root() const { return root_.path(); }

 private:
  ::qtest::TempDir root_{"quorvane-sysfs"};
};

struct Source {
  unsigned generation = 1;
  std::vector<std::string> interfaces;
  int lists = 0;
  SysfsStatKey::InterfaceSource Make() {
    return {[this] { return generation; },
            [this] {
              ++lists;
              return interfaces;
            }};
  }
};

// A registry-style read: the size first, then the value; -1 when either fails.
long long Read(SysfsStatKey& key, const char* name) {
  std::uint32_t size = 0;
  if (key.QueryValue(name, nullptr, &size) != platform::kStatSuccess || size != 8) return -1;
  std::uint8_t data[20] = {};
  if (key.QueryValue(name, data, &size) != platform::kStatSuccess) return -1;
  unsigned long long value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | data[i];
  return static_cast<long long>(value);
}

TEST(SysfsStatKey, OpensOnlyTheStatisticsKey) {
  Source source;
  SysfsStatKey key(source.Make());
  std::uint32_t size = 0;
  EXPECT_EQ(key.QueryValue(platform::kBytesXmit, nullptr, &size), platform::kStatInvalidHandle);
  EXPECT_NE(key.Open("PerfStats\\Other"), platform::kStatSuccess);
  EXPECT_EQ(key.Open(platform::kStatsKey), platform::kStatSuccess);
  key.Close();
  EXPECT_EQ(key.QueryValue(platform::kBytesXmit, nullptr, &size), platform::kStatInvalidHandle);
}

TEST(SysfsStatKey, SumsTheInterfacesAndFollowsTheirCounters) {
  FakeSysfs sys;
  sys.Set("ppp0", "100", "200");
  sys.Set("ppp1", "5", "7");
  Source source;
  source.interfaces = {"ppp0", "ppp1"};
  SysfsStatKey key(source.Make(), sys.root() + "/");
  ASSERT_EQ(key.Open(platform::kStatsKey), platform::kStatSuccess);
  EXPECT_EQ(Read(key, platform::kBytesXmit), 105);
  EXPECT_EQ(Read(key, platform::kBytesRecvd), 207);
  sys.Set("ppp0", "4294967396", "200");  // past 32 bits
  EXPECT_EQ(Read(key, platform::kBytesXmit), 4294967401);
  EXPECT_EQ(Read(key, platform::kBytesRecvd), 207);
  EXPECT_EQ(source.lists, 1);

  // A buffer too small gets nothing written and the size needed.
  std::uint8_t small[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  std::uint32_t size = sizeof small;
  EXPECT_EQ(key.QueryValue(platform::kBytesXmit, small, &size), platform::kStatMoreData);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(small[0], 0xAA);
  EXPECT_EQ(key.QueryValue("Dial-Up Adapter\\Other", nullptr, &size), platform::kStatFileNotFound);
}

TEST(SysfsStatKey, ReopensOnlyWhenTheGenerationChanges) {
  FakeSysfs sys;
  sys.Set("ppp0", "10", "20");
  sys.Set("ppp1", "1000", "2000");
  Source source;
  source.interfaces = {"ppp0"};
  SysfsStatKey key(source.Make(), sys.root());
  ASSERT_EQ(key.Open(platform::kStatsKey), platform::kStatSuccess);
  EXPECT_EQ(Read(key, platform::kBytesXmit), 10);

  // New files under the same names are not seen while the generation stands: the old
  // descriptors are still the ones read.
  sys.Replace("ppp0", "99");
  EXPECT_EQ(Read(key, platform::kBytesXmit), 10);
  EXPECT_EQ(source.lists, 1);
  source.generation = 2;
  EXPECT_EQ(Read(key, platform::kBytesXmit), 99);
  EXPECT_EQ(source.lists, 2);

  source.interfaces = {"ppp1"};
  source.generation = 3;
  EXPECT_EQ(Read(key, platform::kBytesXmit), 1000);
  EXPECT_EQ(Read(key, platform::kBytesRecvd), 2000);
  EXPECT_EQ(source.lists, 3);
}

TEST(SysfsStatKey, AFailedReadReopensTheFilesAtMostOnceASecond) {
  FakeSysfs sys;
  sys.Set("ppp0", "10", "20");
  Source source;
  source.interfaces = {"ppp0"};
  std::uint64_t now = 50'000;
  SysfsStatKey key(source.Make(), sys.root(), [&] { return now; });
  ASSERT_EQ(key.Open(platform::kStatsKey), platform::kStatSuccess);
  ASSERT_EQ(Read(key, platform::kBytesXmit), 10);

  // The open file stops giving a count, and a good one appears under its name: nothing
  // is read until a second after the failure, then the new file is.
  sys.Set("ppp0", "", "20");
  EXPECT_EQ(Read(key, platform::kBytesXmit), -1);
  EXPECT_EQ(Read(key, platform::kBytesRecvd), -1) << "both counters are stale together";
  sys.Replace("ppp0", "30");
  now += 999;
  EXPECT_EQ(Read(key, platform::kBytesXmit), -1);
  now += 1;
  EXPECT_EQ(Read(key, platform::kBytesXmit), 30);
  EXPECT_EQ(Read(key, platform::kBytesRecvd), 20);

  // Failing again with the file gone: the open a second later fails too, and the next try
  // comes a full second after that one, when the file is back.
  sys.Set("ppp0", "", "20");
  EXPECT_EQ(Read(key, platform::kBytesXmit), -1);
  ASSERT_EQ(std::remove((sys.Dir("ppp0") + "/tx_bytes").c_str()), 0);
  now += 1000;
  EXPECT_EQ(Read(key, platform::kBytesXmit), -1);
  sys.Replace("ppp0", "40");
  now += 999;
  EXPECT_EQ(Read(key, platform::kBytesXmit), -1);
  now += 1;
  EXPECT_EQ(Read(key, platform::kBytesXmit), 40);
  // The same generation throughout: the interface set was never asked for again.
  EXPECT_EQ(source.lists, 1);
}

TEST(SysfsStatKey, MissingOrUnreadableCountersAreNotFound) {
  FakeSysfs sys;
  sys.Set("ppp0", "10", "20");
  sys.Set("bad0", "garbage", "20");
  struct Case {
    const char* what;
    std::vector<std::string> interfaces;
  };
  const Case cases[] = {
      {"no interface", {}},
      {"one of two missing", {"ppp0", "ppp9"}},
      {"a name leaving the directory", {"../net/ppp0"}},
      {"a counter that is not a number", {"bad0"}},
  };
  Source source;
  SysfsStatKey key(source.Make(), sys.root());
  ASSERT_EQ(key.Open(platform::kStatsKey), platform::kStatSuccess);
  for (const auto& c : cases) {
    source.interfaces = c.interfaces;
    ++source.generation;
    std::uint8_t data[8];
    std::uint32_t size = sizeof data;
    EXPECT_EQ(key.QueryValue(platform::kBytesXmit, data, &size), platform::kStatFileNotFound) << c.what;
  }
  // The same key recovers with the next interface set.
  source.interfaces = {"ppp0"};
  ++source.generation;
  EXPECT_EQ(Read(key, platform::kBytesXmit), 10);
}

TEST(CounterText, TheLeadingNumberWhenItFitsIn64Bits) {
  const struct {
    const char* text;
    std::optional<std::uint64_t> value;
  } table[] = {
      {"0\n", 0},
      {"1234567\n", 1234567},
      {"18446744073709551615\n", UINT64_MAX},
      {"18446744073709551616\n", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"42 and more", 42},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"-1\n", std::nullopt},
      {" 7\n", std::nullopt},
  };
  for (const auto& c : table) EXPECT_EQ(platform::ParseCounterText(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace qtest
