// Thousands of scripted calls in virtual time, with drops, losses, clicks, countdowns,
// cancels and failing listings, checking the window's invariants after every event.
#include <random>
#include <set>

#include "monitor/minutes.h"
#include "tests/monitor/rig.h"

namespace monitor_test {
namespace {

using namespace platform;

// OFF LINE is the caption the rig starts with; the others are the texts the status table test
// expects for the known states.
const std::set<std::string> kStatusTexts = {
    "OFF LINE",    "OPEN PORT",      "PORT OPENED",    "CONNECTING",      "ALL CONNECTED", "AUTHENTICATING",
    "AUTH NOTIFY", "AUTH RETRY",     "AUTH CALL BACK", "CHANGE PASSWORD", "AUTH PROJECT",  "LINK SPEED",
    "AUTHA CHECK", "REAUTHENTICATE", "AUTHENTICATED",  "PREPARE FOR CB",  "MODEM RESET",   "WAIT FOR CB",
    "INTERACTIVE", "RETRY AUTH",     "CBSB CALLER",    "PASS EXPIRED",    "ON LINE",       "DISCONNECTING"};
// The phases as sets of running timers.
const std::set<std::string> kPhases = {"2", "3", "3 4", "1 3 4", "5"};

// Plays random calls against one rig after another. OneCall alternates between advancing time and
// a random user action, while Check runs through afterEvent whenever an outermost handler returns.
// The random choices all come from rng_, so a failing seed can be repeated with the same build.
class Soak {
 public:
  explicit Soak(unsigned seed) : rng_(seed) {}

  // The total can pass callsWanted, because it is tested between programs: with 1500 wanted, a
  // program that does not quit goes on to call 1600. A failure ends this loop and the inner ones.
  void Run(int callsWanted) {
    while (calls_ < callsWanted && !::testing::Test::HasFailure()) StartProgram();
  }
  int calls_ = 0, programs_ = 0, countdowns_ = 0, shutdowns_ = 0, boxes_ = 0, cancels_ = 0;

 private:
  // Gives 0 to n - 1, so n must be above 0. Chance(3) is true for 0, 1 and 2.
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }

  void StartProgram() {
    monitor::ResetState();
    // Built after ResetState, because the constructor already runs WindowCreated, which fills in
    // parts of that state.
    rig_ = std::make_unique<Rig>();
    ++programs_;
    cancelled_ = abandoned_ = false;
    computed_ = false;
    // Each length is 50 to 600 ms in steps of 50.
    for (const char* cue : {"Auth.wav", "AuthOk.wav", "Online.wav"})
      rig_->cues.SetLength(cue, 50 + 50 * static_cast<unsigned>(Pick(12)));
    rig_->afterEvent = [this] { Check(); };
    // Cancel can be hit by a click meant for the status line, so it is noted where it runs.
    rig_->BitBtn2.OnClick = [this, cancel = rig_->BitBtn2.OnClick] {
      // Set before cancel() runs: the bound handler goes through Rig::Run, which may call Check
      // before control comes back here.
      cancelled_ = true;
      ++cancels_;
      cancel();
    };
    rig_->whileBoxOpen = [this] {
      ++boxes_;
      // Letting time pass under an open box gives timers the chance to open a second one, which
      // Check would report.
      if (Chance(50)) rig_->Advance(static_cast<std::uint64_t>(Pick(3000)));
    };
    while (!rig_->host.QuitWasRequested() && calls_ < 1000000 && !::testing::Test::HasFailure()) {
      OneCall();
      // calls_ counts across programs, so the cut falls on multiples of 400: a program that starts
      // after call 130 gets at most 270 calls.
      if (programs_ > 0 && calls_ % 400 == 0) break;  // a fresh program now and then
    }
    // A quit without a shutdown request is not counted. Both totals are read before the reset
    // because the fakes go away with the rig.
    if (rig_->host.QuitWasRequested() && rig_->shutdown.Calls()) ++shutdowns_;
    countdowns_ += rig_->cues.Count("AutoHu.wav");
    rig_.reset();
  }

  // Each entry is the state for one tick of Timer3, and a repeated entry holds the state longer.
  // Four scripts in five follow the usual order; the rest draw from the pool, which includes
  // values the monitor does not know.
  std::vector<Step> Script() {
    static const std::int32_t kPool[] = {0,  1,  2,  3,  4,  5,    6,    7,    8,    9,    10,   11,   12, 13,
                                         14, 15, 16, 17, 18, 4096, 4097, 4098, 4099, 8192, 8193, 9999, -7};
    std::vector<Step> steps;
    auto add = [&](std::int32_t s, int times) {
      steps.insert(steps.end(), static_cast<std::size_t>(times), s);
    };
    if (Chance(80)) {
      for (std::int32_t s : {0, 1, 2, 3, 4, 5, 14}) add(s, 1 + Pick(4));
    } else {
      // Counting down to 0 inclusive gives 1 to 8 drawn states.
      for (int i = Pick(8); i >= 0; --i) add(kPool[Pick(std::size(kPool))], 1 + Pick(5));
    }
    // At 100 ms a tick, 150 entries last about 15 seconds and 900 about 90, enough to outlast a
    // limit of one minute.
    add(RASCS_Connected, 1 + Pick(Chance(10) ? 900 : 150));
    // 0 to 3 reports the drop and then vanishes, 4 to 6 vanishes without reporting it, and 7 to 9
    // stays connected.
    const int end = Pick(10);
    if (end < 4) add(RASCS_Disconnected, 1 + Pick(10));
    if (end < 7) steps.push_back(std::nullopt);  // otherwise it stays up until hung up
    return steps;
  }

  void OneCall() {
    ++calls_;
    FakeDialUp& ras = rig_->ras;
    const HRASCONN conn = ras.Add();
    ras.Script(conn, Script());
    if (Chance(10)) ras.SetHangUpResult(conn, 5);
    if (Chance(3)) ras.Add(RASCS_OpenPort);  // a second connection at the same look
    const std::uint64_t begin = rig_->host.Now();
    while (!rig_->host.QuitWasRequested() && !::testing::Test::HasFailure()) {
      rig_->Advance(50 + static_cast<std::uint64_t>(Pick(3000)));
      Act();
      // Both halves are needed: Timer2 also runs alone before the connection is found, and the
      // list can be empty before the monitor is back to seeking.
      const bool over = ras.Listed().empty() && rig_->Running() == "2";
      // The time limit ends calls that stay up, and phases in which no timer looks for connections
      // any more.
      if (over || rig_->host.Now() - begin > 300000) break;
    }
    for (HRASCONN c : ras.Listed()) ras.Remove(c);  // whatever is left goes away before the next call
  }

  // One roll picks the action: 0 to 2 clicks the status line, 3 the clock, 4 to 6 Cancel, 7 to 11
  // visits the settings and 12 makes a listing fail. Anything higher just moves the counters.
  void Act() {
    Rig& r = *rig_;
    Traffic();
    const int what = Pick(100);
    if (what < 3) {
      r.Click(r.Label3);
    } else if (what < 4) {
      r.Click(r.Label4);
    } else if (what < 7) {
      if (r.BitBtn1.Visible() && Chance(70)) return;  // mostly let the shutdown run out
      r.Click(r.BitBtn2);
    } else if (what < 12 && !r.Shape1.Visible()) {
      // Kept away from the overlay, because the swap can show Panel1 and Check forbids that while
      // Shape1 is visible. If the settings were left open last time, this swap closes them and
      // Edit1 is hidden.
      SwapSettings();
      if (r.Edit1.Visible()) Settings();
      if (Chance(70)) SwapSettings();
    } else if (what < 13) {
      if (Chance(50)) {
        r.ras.ForceEnum(711);
      } else {
        r.ras.ForceEnum(603);
        r.ras.ForceEnum(603);
      }
      // Set before the failure is met at a later listing. Until then it merely widens the phases
      // Check accepts.
      abandoned_ = true;
    }
  }

  // The counters move now and then; once in a while a value is too long or unreadable.
  void Traffic() {
    auto& stats = rig_->stats;
    for (const char* name : {kBytesXmit, kBytesRecvd}) {
      // Each counter has its own roll: 0 to 39 sets a number, 40 and 41 store 21 to 60 raw bytes,
      // 42 and 43 erase it, and the rest leave it alone.
      const int what = Pick(100);
      if (what < 40) {
        stats.SetCounter(name, rng_(), 4 + 4 * static_cast<std::size_t>(Pick(2)));
      } else if (what < 42) {
        stats.Set(name, std::vector<std::uint8_t>(21 + static_cast<std::size_t>(Pick(40)), 0x5A));
      } else if (what < 44) {
        stats.Erase(name);
      }
    }
  }

  // What a click on the settings button does: the status line and the settings swap places.
  void SwapSettings() {
    Rig& r = *rig_;
    const bool toSettings = r.Panel1.Visible();
    r.Panel1.SetVisible(!toSettings);
    r.CheckBox1.SetVisible(toSettings);
    r.CheckBox2.SetVisible(toSettings);
    r.Edit1.SetVisible(toSettings);
  }

  void Settings() {
    Rig& r = *rig_;
    // "1" appears twice, so a quarter of the picks ask for the shortest positive limit and
    // countdowns come up often enough.
    static const char* kMinutes[] = {"1", "1", "0", "60", "-1", "abc", " 2", "787410671"};
    if (Chance(60)) {
      r.Edit1.SetText(kMinutes[Pick(std::size(kMinutes))]);
      computed_ = true;
    }
    // The box's left part: its middle lies under the minutes edit box.
    const fw::Rect box = r.CheckBox1.ScreenRect();
    if (Chance(60)) r.host.Click(r.form, box.left + 6, box.top + box.height / 2), computed_ = true;
    // Ticking is rare and unticking common, because a shutdown ends the program and with it the
    // run of calls.
    if (Chance(r.CheckBox2.Checked() ? 50 : 1)) r.Click(r.CheckBox2);
    if (r.CheckBox1.Checked() && Chance(50)) r.Click(r.Label4);  // reset the clock: a countdown comes soon
  }

  void Check() {
    Rig& r = *rig_;
    auto fail = [&](const std::string& what) {
      const auto& t = r.trace.Entries();
      std::string tail;
      // Keeps the last 25 entries: with 40 in the trace it starts at index 15. The size test
      // prevents the unsigned subtraction from wrapping.
      for (std::size_t i = t.size() > 25 ? t.size() - 25 : 0; i < t.size(); ++i) tail += "\n  " + t[i];
      ADD_FAILURE() << what << tail << "\n(program " << programs_ << ", call " << calls_ << ", at "
                    << r.host.Now() << " ms, timers " << r.Running() << ", status " << r.Label3.Caption()
                    << ")";
    };
    if (r.VisibleFrames().size() != 1)
      fail("beacon frames visible: " + std::to_string(r.VisibleFrames().size()));
    if (r.Image10.Visible() == r.Image12.Visible()) fail("RX pictures");
    if (r.Image11.Visible() == r.Image13.Visible()) fail("TX pictures");
    if (!kStatusTexts.count(r.Label3.Caption())) fail("status text " + r.Label3.Caption());

    std::string phase = r.Running();
    // Removing the beacon's "1 " turns "1 2" into "2", which is a known phase. A lone "1" needs
    // its own case, as substr(2) would throw on it.
    if (r.Timer1.Enabled() && cancelled_ && !kPhases.count(phase)) {
      // Cancel restarts the beacon timer whatever the phase.
      phase = phase == "1" ? "-" : phase.substr(2);
    }
    const bool ended = r.host.QuitWasRequested();
    // After a failed listing neither Timer2 nor Timer3 may be running, which leaves the clock, the
    // beacon, both or nothing.
    const bool abandonedPhase = abandoned_ && (phase == "4" || phase == "1 4" || phase == "-");
    if (!kPhases.count(phase) && !abandonedPhase && !(ended && phase == "-")) fail("phase " + r.Running());
    if (r.Timer2.Enabled() && r.Timer3.Enabled()) fail("seeking and tracking at once");
    if (r.Timer2.Enabled() && monitor::state.seeking != 1) fail("Timer2 runs while not seeking");
    if (r.Timer3.Enabled() && monitor::state.seeking != 0) fail("Timer3 runs while seeking");
    if (r.Timer5.Enabled() && (r.Timer2.Enabled() || r.Timer3.Enabled() || r.Timer4.Enabled()))
      fail("monitoring during the shutdown countdown");
    if (r.Timer2.Enabled() && abandoned_) abandoned_ = false;  // seeking again: the listing worked
    if (!r.Timer1.Enabled()) cancelled_ = false;

    if (r.Shape1.Visible() != r.Label5.Visible() || r.Shape1.Visible() != r.Label6.Visible())
      fail("overlay parts");
    if (r.Shape1.Visible() && r.Panel1.Visible()) fail("status line over the overlay");
    if ((r.form.GetColor() == fw::clBlack) != r.Shape1.Visible()) fail("window colour");
    // '/' is the character just before '0', so a digit may step one below zero but no further.
    for (char d : {monitor::state.disconnectDigit[0], monitor::state.shutdownDigit[0]})
      if (d < '/' || d > '9') fail(std::string("countdown digit ") + d);
    if (r.shutdown.Calls() > (ended ? 1 : 0)) fail("shutdown requested");
    if (r.deepestBox > 1) fail("nested error boxes");
    if (r.ras.protocolErrors) fail("dial-up protocol");
    // A limit of 0 is passed over, since the state holds it until the minutes handler has run.
    const std::uint32_t limit = monitor::state.disconnectLimit;
    if (computed_ && limit != 0 && limit != monitor::ParseLimitSeconds(r.Edit1.Text())) fail("limit");
  }

  std::mt19937 rng_;
  std::unique_ptr<Rig> rig_;
  bool cancelled_ = false, abandoned_ = false, computed_ = false;
};

TEST(MonitorSoak, ThousandsOfCallsKeepTheInvariants) {
  // Each seed gets its own Soak, so the totals checked below belong to one seed.
  for (unsigned seed : {1u, 20261218u}) {
    Soak soak(seed);
    soak.Run(1500);
    EXPECT_GE(soak.calls_, 1500);
    std::printf("seed %u: %d programs, %d auto-disconnect countdowns, %d shutdowns, %d boxes, %d cancels\n",
                seed, soak.programs_, soak.countdowns_, soak.shutdowns_, soak.boxes_, soak.cancels_);
    // The run really went through the paths it is meant to stress.
    EXPECT_GT(soak.programs_, 5) << "seed " << seed;
    EXPECT_GT(soak.countdowns_, 0) << "seed " << seed;
    EXPECT_GT(soak.shutdowns_, 0) << "seed " << seed;
    EXPECT_GT(soak.boxes_, 0) << "seed " << seed;
    EXPECT_GT(soak.cancels_, 0) << "seed " << seed;
  }
}

}  // namespace
}  // namespace monitor_test
