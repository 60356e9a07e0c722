// The power-off's answer told as the program ends: one line on stderr and exit status 1
// for a refusal, silence and 0 for an accepted request.
#include "app/shutdown_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fake/fake_shutdown.h"

namespace {

// Runs app::ShutdownReport over a fake power-off, once for each row of a table of answers. The
// report owns the fake and writes to the stream it was given. Its caller gets the raw answer back,
// while the stream, the OnRefused callback and the exit status tell the same outcome in readable
// form.
struct Row {
  const char* what;
  platform::ShutdownResult answer;
  std::string line;  // what stderr shows, empty for nothing
};

TEST(ShutdownReport, TellsARefusalOnOneLineAndInTheExitStatus) {
  const Row rows[] = {
      {"accepted", {}, ""},
      {"refused by polkit",
       {-13, "logind: Access denied (org.freedesktop.DBus.Error.AccessDenied)"},
       "quorvane: the computer was not powered off: logind: Access denied "
       "(org.freedesktop.DBus.Error.AccessDenied)\n"},
      {"a reason that would break the line",
       {-5, "two\nlines\x1b[31m"},
       "quorvane: the computer was not powered off: two\\x0alines\\x1b[31m\n"},
      {"no reason", {-5, ""}, "quorvane: the computer was not powered off: no reason given\n"},
      {"a very long reason",
       {-5, std::string(1000, 'x')},
       "quorvane: the computer was not powered off: " + std::string(300, 'x') + "...\n"},
  };
  for (const Row& row : rows) {
    auto fake = std::make_unique<platform::fake::FakeShutdown>();
    fake->result = row.answer;
    // Taken before the move, after which the report owns the fake; the reference stays good
    // because moving a unique_ptr leaves the object where it is.
    platform::fake::FakeShutdown& inner = *fake;
    std::ostringstream err;
    app::ShutdownReport report(std::move(fake), err);
    std::vector<std::string> told;
    report.OnRefused = [&](const std::string& reason) { told.push_back(reason); };
    // The status is 0 until a request has been refused, also in the rows whose answer is a
    // refusal.
    EXPECT_EQ(report.ExitStatus(), 0) << row.what;

    const platform::ShutdownResult result = report.RequestShutdown();

    EXPECT_EQ(inner.Calls(), 1) << row.what;
    EXPECT_EQ(result.error, row.answer.error) << row.what;
    EXPECT_EQ(result.reason, row.answer.reason) << row.what;
    EXPECT_EQ(err.str(), row.line) << row.what;
    EXPECT_EQ(report.ExitStatus(), row.answer.accepted() ? 0 : 1) << row.what;
    // The notification gets the reason exactly as the line shows it.
    const std::string prefix = "quorvane: the computer was not powered off: ";
    // Cuts off the prefix and, with the - 1, the final newline. An empty reason therefore reaches
    // the callback as "no reason given", although result.reason stays empty.
    EXPECT_EQ(told, row.answer.accepted() ? std::vector<std::string>{}
                                          : std::vector<std::string>{row.line.substr(
                                                prefix.size(), row.line.size() - prefix.size() - 1)})
        << row.what;
  }
}

}  // namespace
