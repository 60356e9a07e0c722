// Each kind of call as NetworkManager runs it, through the backend's model and the monitor:
// what the status line shows and which cues play, in order. The sequences are the ones
// NetworkManager emits (the VPN's recorded from NetworkManager 1.42 with its OpenVPN
// plugin; NEED_AUTH only where a secret agent is asked).
#include <optional>
#include <ostream>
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
};
Event Dev(std::uint32_t s) {
  return {Event::kDevice, s};
}
Event Ac(std::uint32_t s) {
  return {Event::kActive, s};
}
Event Vpn(std::uint32_t s) {
  return {Event::kVpn, s};
}
const Event kGone{Event::kGone, 0};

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
// with a failed query once the connection is gone.
std::vector<Step> Backend(const KindCase& c) {
  Model model([](const std::string&) { return true; }, [](const std::vector<std::string>&) { return ""; });
  std::uint64_t serial = 0;
  model.SetActiveList({kAc}, ++serial);
  ConnectionProps props;
  props.type = c.type;
  props.id = c.what;
  props.state = kAcActivating;
  props.vpn = std::string(c.type) == "vpn";
  props.devices = std::vector<std::string>{kDevicePath};
  model.UpdateConnection(kAc, props, ++serial, true);
  DeviceProps device;
  // A VPN runs over a link that is up; any other call's device waits for it.
  device.state = *props.vpn ? kDeviceActivated : kDeviceDisconnected;
  model.UpdateDevice(kDevicePath, device, ++serial, true);
  const platform::HRASCONN handle = model.FindLive(kAc)->handle;
  for (const Event& e : c.events) {
    if (e.what == Event::kDevice) {
      DeviceProps change;
      change.state = e.value;
      model.UpdateDevice(kDevicePath, change, ++serial, false);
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
const std::vector<Event> kVpnDrop = {Ac(kAcDeactivating), Vpn(kVpnDisconnected), kGone};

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

class NmCallKinds : public MonitorTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(NmCallKinds, AnnouncesWhatTheLineEarnedInCallOrder) {
  const KindCase& c = GetParam();
  Connect(Backend(c));
  rig->stats.SetCounter(platform::kBytesXmit, 0);
  rig->stats.SetCounter(platform::kBytesRecvd, 0);
  rig->Advance(20000);
  Texts seen;
  for (const auto& entry : rig->trace.Entries()) {
    if (entry.rfind("status ", 0) == 0 || entry.rfind("cue ", 0) == 0) seen.push_back(entry);
  }
  EXPECT_EQ(seen, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    EveryDefaultKind, NmCallKinds,
    ::testing::Values(
        KindCase{"gsm", "gsm", Then(kModemCall, kDeviceDrop), Join({kTypical, kDropped})},
        KindCase{"cdma", "cdma", Then(kModemCall, kDeviceDrop), Join({kTypical, kDropped})},
        KindCase{"bluetooth", "bluetooth", Then(kModemCall, kDeviceDrop), Join({kTypical, kDropped})},
        // The PIN or password is asked of a secret agent, then the modem starts over.
        KindCase{"gsm_secrets_asked", "gsm",
                 Then({Dev(kDevicePrepare), Dev(kDeviceNeedAuth)}, Then(kModemCall, kDeviceDrop)),
                 Join({{"cue Dial.wav", "status OPEN PORT", "status INTERACTIVE"},
                       Texts(kTypical.begin() + 1, kTypical.end()),
                       kDropped})},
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
        KindCase{"pppoe_secrets_asked", "pppoe",
                 Then({Dev(kDevicePrepare), Dev(kDeviceNeedAuth)}, Then(kLinkCall, kDeviceDrop)),
                 Join({{"cue Dial.wav", "status OPEN PORT", "status INTERACTIVE"},
                       Texts(kTypical.begin() + 1, kTypical.end()),
                       kDropped})},
        // pppd gives up in CONFIG (no server, or refused): nothing after CONNECTING.
        KindCase{"pppoe_fails",
                 "pppoe",
                 {Dev(kDevicePrepare), Dev(kDeviceConfig), Dev(kDeviceFailed), Ac(kAcDeactivated), kGone},
                 Join({{"cue Dial.wav", "status OPEN PORT", "status CONNECTING"}, kDropped})},
        KindCase{"wireguard", "wireguard", Then(kLinkCall, kDeviceDrop), Join({kTypical, kDropped})},
        KindCase{"wireguard_key_asked", "wireguard",
                 Then({Dev(kDevicePrepare), Dev(kDeviceNeedAuth)}, Then(kLinkCall, kDeviceDrop)),
                 Join({{"cue Dial.wav", "status OPEN PORT", "status INTERACTIVE"},
                       Texts(kTypical.begin() + 1, kTypical.end()),
                       kDropped})},
        // Recorded: every VPN call passes NEED_AUTH (secrets gathered; an agent is asked
        // only for missing ones), and the connection turns ACTIVATED just before the VPN.
        KindCase{"vpn", "vpn",
                 Then({Vpn(kVpnPrepare), Vpn(kVpnNeedAuth), Vpn(kVpnConnect), Vpn(kVpnIpConfigGet),
                       Ac(kAcActivated), Vpn(kVpnActivated)},
                      kVpnDrop),
                 Join({{"cue Dial.wav", "status OPEN PORT", "status PORT OPENED"},
                       Texts(kTypical.begin() + 2, kTypical.end()),
                       kDropped})},
        // The server never answers, or refuses the tunnel.
        KindCase{"vpn_fails_connecting",
                 "vpn",
                 {Vpn(kVpnPrepare), Vpn(kVpnNeedAuth), Vpn(kVpnConnect), Vpn(kVpnFailed), Ac(kAcDeactivated),
                  kGone},
                 Join({{"cue Dial.wav", "status OPEN PORT", "status PORT OPENED", "status CONNECTING"},
                       kDropped})}),
    [](const ::testing::TestParamInfo<KindCase>& param) { return std::string(param.param.what); });

}  // namespace
}  // namespace monitor_test
