// Each kind of call as NetworkManager runs it, through the backend's model and the monitor:
// what the status line shows and which cues play, in order. The sequences are the ones
// NetworkManager emits, NEED_AUTH only where a secret agent is asked: for VPN and wired
// calls recorded from a real NetworkManager (recorded/), for the kinds this machine cannot
// dial (modem, PPPoE, WireGuard) from NetworkManager's device state machine.
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/nm_model.h"
#include "platform/linux/nm_state_map.h"
#include "tests/monitor/rig.h"

namespace monitor_test {
namespace {

using namespace platform::nm;
using Texts = std::vector<std::string>;

// One thing NetworkManager reports about the call.
struct Event {
  enum What { kDevice, kActive, kVpn, kGone } what;
  std::uint32_t value = 0;
  std::optional<std::uint32_t> old_state;  // a device's StateChanged names the state it left
};
Event Dev(std::uint32_t s) {
  return {Event::kDevice, s, std::nullopt};
}
Event Ac(std::uint32_t s) {
  return {Event::kActive, s, std::nullopt};
}
Event Vpn(std::uint32_t s) {
  return {Event::kVpn, s, std::nullopt};
}
const Event kGone{Event::kGone, 0, std::nullopt};

struct KindCase {
  const char* what;
  const char* type;
  std::vector<Event> events;
  Texts shown;  // status texts and cues, in the order they happen
};

void PrintTo(const KindCase& c, std::ostream* os) {
  *os << c.what;
}

const std::string kAc = "/org/freedesktop/NetworkManager/ActiveConnection/1";
const std::string kDevicePath = "/org/freedesktop/NetworkManager/Devices/1";

// The states the backend hands to consecutive status queries for these events, ending
// with a failed query once the connection is gone. The device starts disconnected; a
// VPN's device is the link below it, already up.
std::vector<Step> Backend(const std::string& type, const std::vector<Event>& events,
                          std::uint32_t first_ac_state = kAcActivating,
                          std::uint32_t first_device_state = kDeviceDisconnected) {
  Model model([](const std::string&) { return true; }, [](const std::vector<std::string>&) { return ""; });
  std::uint64_t serial = 0;
  model.SetActiveList({kAc}, ++serial);
  ConnectionProps props;
  props.type = type;
  props.id = "call";
  props.state = first_ac_state;
  props.vpn = type == "vpn";
  props.devices = std::vector<std::string>{kDevicePath};
  model.UpdateConnection(kAc, props, ++serial, true);
  DeviceProps device;
  // A VPN runs over a link that is up; any other call's device waits for it.
  device.state = *props.vpn ? kDeviceActivated : first_device_state;
  model.UpdateDevice(kDevicePath, device, ++serial, true);
  const platform::HRASCONN handle = model.FindLive(kAc)->handle;
  for (const Event& e : events) {
    if (e.what == Event::kDevice) {
      DeviceProps change;
      change.state = e.value;
      model.UpdateDevice(kDevicePath, change, ++serial, false, e.old_state);
    } else if (e.what == Event::kGone) {
      model.SetActiveList({}, ++serial);
    } else {
      ConnectionProps change;
      (e.what == Event::kVpn ? change.vpn_state : change.state) = e.value;
      model.UpdateConnection(kAc, change, ++serial, false);
    }
  }
  std::vector<Step> steps;
  std::int32_t state = 0;
  while (steps.size() < 64 && model.NextState(handle, &state)) steps.push_back(state);
  steps.push_back(std::nullopt);
  return steps;
}

// Saved secrets: ModemManager dials in CONFIG, pppd runs LCP, PAP/CHAP and IPCP in
// IP_CONFIG. The same for cdma and for a bluetooth phone.
const std::vector<Event> kModemCall = {Dev(kDevicePrepare), Dev(kDeviceConfig),      Dev(kDeviceIpConfig),
                                       Dev(kDeviceIpCheck), Dev(kDeviceSecondaries), Dev(kDeviceActivated),
                                       Ac(kAcActivated)};
// PPPoE: pppd runs in CONFIG; wireguard sets its keys and peers there.
const std::vector<Event> kLinkCall = kModemCall;
// The far end hangs up, or the user does with nmcli.
const std::vector<Event> kDeviceDrop = {Ac(kAcDeactivating), Dev(kDeviceDeactivating), kGone};

std::vector<Event> Then(std::vector<Event> a, const std::vector<Event>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Texts kTypical = {"cue Dial.wav",         "status OPEN PORT",      "status CONNECTING",
                        "status ALL CONNECTED", "status AUTHENTICATING", "cue Auth.wav wait",
                        "status AUTHENTICATED", "cue AuthOk.wav wait",   "status AUTH PROJECT",
                        "status ON LINE",       "cue Online.wav wait"};
const Texts kDropped = {"status DISCONNECTING", "cue Hangup.wav", "status OFF LINE"};

Texts Join(std::initializer_list<Texts> parts) {
  Texts all;
  for (const Texts& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A secret agent is asked for the PIN, password or key, then the device starts over.
KindCase SecretsAsked(const char* what, const char* type) {
  return {what, type, Then({Dev(kDevicePrepare), Dev(kDeviceNeedAuth)}, Then(kModemCall, kDeviceDrop)),
          Join({{"cue Dial.wav", "status OPEN PORT", "status INTERACTIVE"},
                Texts(kTypical.begin() + 1, kTypical.end()),
                kDropped})};
}

class NmCallTest : public MonitorTest {
 protected:
  // The status texts and cues of a whole call, from the first look to seeking again.
  Texts Run(std::vector<Step> steps) {
    Connect(std::move(steps));
    rig->stats.SetCounter(platform::kBytesXmit, 0);
    rig->stats.SetCounter(platform::kBytesRecvd, 0);
    rig->Advance(20000);
    Texts seen;
    for (const auto& entry : rig->trace.Entries()) {
      if (entry.rfind("status ", 0) == 0 || entry.rfind("cue ", 0) == 0) seen.push_back(entry);
    }
    return seen;
  }
};

class NmCallKinds : public NmCallTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(NmCallKinds, AnnouncesWhatTheLineEarnedInCallOrder) {
  const KindCase& c = GetParam();
  EXPECT_EQ(Run(Backend(c.type, c.events)), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    EveryDefaultKind, NmCallKinds,
    ::testing::Values(
        KindCase{"gsm", "gsm", Then(kModemCall, kDeviceDrop), Join({kTypical, kDropped})},
        KindCase{"cdma", "cdma", Then(kModemCall, kDeviceDrop), Join({kTypical, kDropped})},
        KindCase{"bluetooth", "bluetooth", Then(kModemCall, kDeviceDrop), Join({kTypical, kDropped})},
        SecretsAsked("gsm_secrets_asked", "gsm"),
        // The modem never connects.
        KindCase{"gsm_fails_dialling",
                 "gsm",
                 {Dev(kDevicePrepare), Dev(kDeviceConfig), Dev(kDeviceFailed), Ac(kAcDeactivated), kGone},
                 Join({{"cue Dial.wav", "status OPEN PORT", "status CONNECTING"}, kDropped})},
        // pppd's PAP/CHAP is refused: authentication was tried, never earned.
        KindCase{"gsm_fails_authentication",
                 "gsm",
                 {Dev(kDevicePrepare), Dev(kDeviceConfig), Dev(kDeviceIpConfig), Dev(kDeviceFailed),
                  Ac(kAcDeactivated), kGone},
                 Join({Texts(kTypical.begin(), kTypical.begin() + 6), kDropped})},
        KindCase{"pppoe", "pppoe", Then(kLinkCall, kDeviceDrop), Join({kTypical, kDropped})},
        SecretsAsked("pppoe_secrets_asked", "pppoe"),
        // pppd gives up in CONFIG (no server, or refused): nothing after CONNECTING.
        KindCase{"pppoe_fails",
                 "pppoe",
                 {Dev(kDevicePrepare), Dev(kDeviceConfig), Dev(kDeviceFailed), Ac(kAcDeactivated), kGone},
                 Join({{"cue Dial.wav", "status OPEN PORT", "status CONNECTING"}, kDropped})},
        KindCase{"wireguard", "wireguard", Then(kLinkCall, kDeviceDrop), Join({kTypical, kDropped})},
        SecretsAsked("wireguard_key_asked", "wireguard")),
    [](const ::testing::TestParamInfo<KindCase>& param) { return std::string(param.param.what); });

// A call recorded from a real NetworkManager (tests/e2e/record_nm_calls.py): its type and
// the states announced for its active connection, its VPN and its own device, in order.
struct Recorded {
  std::string type;
  std::uint32_t first_ac_state = kAcActivating;
  std::uint32_t first_device_state = kDeviceDisconnected;
  std::vector<Event> events;
};

Recorded Load(const std::string& name) {
  std::ifstream in(std::string(QUORVANE_RECORDED_DIR) + "/" + name + ".txt");
  EXPECT_TRUE(in) << name;
  Recorded r;
  bool first_ac = true, first_device = true;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string what;
    std::uint32_t value = 0, old = 0;
    words >> what;
    if (what.empty() || what[0] == '#') continue;
    if (what == "type") {
      words >> r.type;
    } else if (what == "active" && words >> value) {
      // The first one is the connection as it was when it appeared.
      if (first_ac)
        r.first_ac_state = value;
      else
        r.events.push_back(Ac(value));
      first_ac = false;
    } else if (what == "vpn" && words >> value) {
      r.events.push_back(Vpn(value));
    } else if (what == "device" && words >> value >> old) {
      if (first_device) r.first_device_state = old;
      first_device = false;
      r.events.push_back({Event::kDevice, value, old});
    } else if (what == "gone") {
      r.events.push_back(kGone);
    } else {
      ADD_FAILURE() << name << ": unreadable line " << line;
    }
  }
  return r;
}

struct RecordedCase {
  const char* name;
  Texts shown;
};
void PrintTo(const RecordedCase& c, std::ostream* os) {
  *os << c.name;
}

class NmRecorded : public NmCallTest, public ::testing::WithParamInterface<RecordedCase> {};

TEST_P(NmRecorded, RealNetworkManagersSequenceReadsAsACall) {
  const RecordedCase& c = GetParam();
  Recorded r = Load(c.name);
  ASSERT_FALSE(r.events.empty()) << c.name;
  EXPECT_EQ(Run(Backend(r.type, r.events, r.first_ac_state, r.first_device_state)), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    NetworkManager142, NmRecorded,
    ::testing::Values(
        // Watched only with --types: no authentication step to announce.
        RecordedCase{"ethernet_up_down",
                     Join({{"cue Dial.wav", "status OPEN PORT", "status CONNECTING", "status ALL CONNECTED",
                            "status AUTH PROJECT", "status ON LINE", "cue Online.wav wait"},
                           kDropped})},
        RecordedCase{"vpn_openvpn_up_down", Join({{"cue Dial.wav", "status OPEN PORT", "status PORT OPENED"},
                                                  Texts(kTypical.begin() + 2, kTypical.end()),
                                                  kDropped})},
        // The plugin fails in CONNECT: no tunnel, so nothing announced after CONNECTING.
        RecordedCase{"vpn_openvpn_bad_key",
                     Join({{"cue Dial.wav", "status OPEN PORT", "status PORT OPENED", "status CONNECTING"},
                           kDropped})},
        // The agent had no password: the call ends in NEED_AUTH.
        RecordedCase{"vpn_openvpn_secret_refused",
                     Join({{"cue Dial.wav", "status OPEN PORT", "status PORT OPENED"}, kDropped})}),
    [](const ::testing::TestParamInfo<RecordedCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace monitor_test
