#include "tests/monitor/rig.h"

namespace monitor_test {
namespace {

TEST_F(MonitorTest, Smoke) {
  EXPECT_EQ(rig->Running(), "2");
}

}  // namespace
}  // namespace monitor_test
