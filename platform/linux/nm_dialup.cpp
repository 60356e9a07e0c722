#include "platform/linux/nm_dialup.h"

#include <time.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/linux/nm_names.h"

namespace platform {

namespace {

constexpr std::uint32_t kErrorInvalidParameter = 87;
constexpr std::uint32_t kErrorInvalidSize = 632;

std::uint64_t MonotonicUsec() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

// Copies text into a fixed field, cutting it to fit and always terminating it.
template <std::size_t N>
void CopyField(char (&field)[N], const std::string& text) {
  std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

}  // namespace

NmDialUp::NmDialUp(NmDialUpOptions options)
    : options_(std::move(options)), model_([this](const std::string& type) {
        return options_.all_types || options_.types.count(type) > 0;
      }) {
  if (options_.open_bus_at_start) OpenBus();
}

NmDialUp::~NmDialUp() = default;

void NmDialUp::Start() {
  if (!open_attempted_) OpenBus();
}

bool NmDialUp::EnsureBus() {
  if (bus_) return true;
  if (open_attempted_ && MonotonicUsec() - last_open_usec_ < options_.reopen_interval_usec) return false;
  OpenBus();
  return bus_ != nullptr;
}

void NmDialUp::OpenBus() {
  open_attempted_ = true;
  last_open_usec_ = MonotonicUsec();
  sd_bus* raw = nullptr;
  if (sd_bus_open_system(&raw) < 0) return;
  bus_.reset(raw);
  // Asynchronous calls and match installs take this default too.
  sd_bus_set_method_call_timeout(raw, options_.call_timeout_usec);
  if (!AddMatches()) {
    bus_.reset();
    return;
  }
  // Start following NetworkManager right away, so a call that comes up before the first
  // listing is tracked from its first steps.
  FetchAsync({FetchKind::kNameOwner, ""});
  FetchAsync({FetchKind::kActiveList, ""});
}

void NmDialUp::DropBus() {
  list_known_ = false;
  nm_absent_ = false;
  fetch_failed_ = false;
  // Nothing listed before is there any more; a bus opened again starts from nothing.
  answer_result_ = kRasSuccess;
  answer_.clear();
  bus_.reset();
  pending_.clear();
  owner_.clear();
  model_.Clear();
}

void NmDialUp::NmVanished() {
  list_known_ = false;
  nm_absent_ = true;
  // Its connections are gone with it: that much is known without asking.
  answer_result_ = kRasSuccess;
  answer_.clear();
  owner_.clear();
  pending_.clear();
  model_.Clear();
}

int NmDialUp::EventFd() const {
  return bus_ ? sd_bus_get_fd(bus_.get()) : -1;
}

int NmDialUp::EventMask() {
  if (!bus_) return 0;
  int events = sd_bus_get_events(bus_.get());
  return events < 0 ? 0 : events;
}

std::uint64_t NmDialUp::TimeoutUsec() {
  std::uint64_t usec = UINT64_MAX;
  if (!bus_ || sd_bus_get_timeout(bus_.get(), &usec) < 0) return UINT64_MAX;
  return usec;
}

void NmDialUp::Process() {
  // A flood of messages must not hold the GUI thread: after one batch the rest waits for
  // the loop's next turn, which the readable descriptor (or, for messages sd-bus has
  // already queued, a zero timeout) brings at once.
  for (int i = 0; i < kProcessBatch && bus_; ++i) {
    int r = sd_bus_process(bus_.get(), nullptr);
    if (r < 0 || !sd_bus_is_open(bus_.get())) {
      DropBus();
      return;
    }
    if (r == 0) return;
  }
}

std::vector<std::string> NmDialUp::IpInterfaces() const {
  return model_.IpInterfaces();
}

unsigned NmDialUp::InterfacesGeneration() const {
  return model_.InterfacesGeneration();
}

bool NmDialUp::ListingInFlight() const {
  for (const auto& [serial, fetch] : pending_) {
    // A VPN's state and its addresses are not needed to list a connection; they arrive
    // on their own.
    if (fetch.kind == FetchKind::kActiveList || fetch.kind == FetchKind::kConnection ||
        fetch.kind == FetchKind::kDevice) {
      return true;
    }
  }
  return false;
}

bool NmDialUp::AnswerComplete() const {
  if (ListingInFlight()) return false;
  return nm_absent_ || (list_known_ && model_.MissingDevices().empty());
}

void NmDialUp::Refresh() {
  if (EnsureBus()) Process();
  if (!bus_) {
    answer_result_ = kRasSuccess;
    answer_.clear();
    return;
  }
  if (AnswerComplete()) {
    // Once NetworkManager's list has arrived, its signals keep the model current, so this
    // costs no round trip (and no wake-up for a reply) every 1.5 s while seeking.
    answer_result_ = kRasSuccess;
    answer_.clear();
    for (const nm::Connection* conn : model_.Listed()) {
      const nm::Device* device = conn->devices.empty() ? nullptr : model_.FindDevice(conn->devices.front());
      answer_.push_back({conn->handle, conn->id, conn->type, device != nullptr ? device->interface : ""});
    }
    fetch_failed_ = false;
    return;
  }
  // Until the fetches now awaited have all come back, listings give out the last answer:
  // a half-fetched list would hand the monitor the first connection of several.
  if (ListingInFlight()) return;
  if (fetch_failed_) {
    answer_result_ = ERROR_DIALUP_SERVICE;
    answer_.clear();
    fetch_failed_ = false;
  }
  if (!list_known_) {
    FetchAsync({FetchKind::kActiveList, ""});
    return;
  }
  // Devices whose earlier fetch went wrong are asked for again: until they are known
  // their connections are not listed.
  for (const std::string& device : model_.MissingDevices()) FetchAsync({FetchKind::kDevice, device});
}

std::uint32_t NmDialUp::EnumConnections(RASCONNA* entries, std::uint32_t* cb, std::uint32_t* count) {
  if (cb == nullptr || count == nullptr) return kErrorInvalidParameter;
  *count = 0;
  if (entries != nullptr && *cb >= sizeof(RASCONNA) && entries[0].dwSize != sizeof(RASCONNA)) {
    return kErrorInvalidSize;
  }
  Refresh();
  if (answer_result_ != kRasSuccess) return answer_result_;

  auto needed = static_cast<std::uint32_t>(answer_.size() * sizeof(RASCONNA));
  if (*cb < needed) {
    *cb = needed;
    return ERROR_BUFFER_TOO_SMALL;
  }
  if (!answer_.empty() && entries == nullptr) return kErrorInvalidParameter;
  for (std::size_t i = 0; i < answer_.size(); ++i) {
    RASCONNA& entry = entries[i];
    std::memset(&entry, 0, sizeof entry);
    entry.dwSize = sizeof(RASCONNA);
    entry.hrasconn = answer_[i].handle;
    CopyField(entry.szEntryName, answer_[i].id);
    CopyField(entry.szDeviceType, answer_[i].type);
    CopyField(entry.szDeviceName, answer_[i].device);
  }
  *count = static_cast<std::uint32_t>(answer_.size());
  return kRasSuccess;
}

std::uint32_t NmDialUp::GetConnectStatus(HRASCONN conn, RASCONNSTATUSA* status) {
  if (status == nullptr) return kErrorInvalidParameter;
  if (status->dwSize != sizeof(RASCONNSTATUSA)) return kErrorInvalidSize;
  std::int32_t state = 0;
  if (!model_.NextState(conn, &state)) return ERROR_INVALID_HANDLE;
  const nm::Connection* entry = model_.FindByHandle(conn);
  status->rasconnstate = state;
  status->dwError = 0;
  CopyField(status->szDeviceType, entry->type);
  const nm::Device* device = entry->devices.empty() ? nullptr : model_.FindDevice(entry->devices.front());
  CopyField(status->szDeviceName, device != nullptr ? device->interface : std::string());
  return kRasSuccess;
}

std::uint32_t NmDialUp::HangUp(HRASCONN conn) {
  const nm::Connection* entry = model_.FindByHandle(conn);
  if (entry == nullptr || entry->queue.gone()) return ERROR_INVALID_HANDLE;
  if (!bus_) return ERROR_DIALUP_SERVICE;
  sdbus::MessagePtr call = sdbus::NewCall(bus_.get(), nm::kService, nm::kManagerPath, nm::kManagerInterface,
                                          "DeactivateConnection");
  if (!call || sd_bus_message_append(call.get(), "o", entry->path.c_str()) < 0) return ERROR_DIALUP_SERVICE;
  sdbus::Error error;
  sdbus::MessagePtr reply = sdbus::Call(bus_.get(), call.get(), options_.call_timeout_usec, &error);
  // The entry may be dropped by what Process() applies; nothing below looks at it.
  Process();
  return reply ? kRasSuccess : ERROR_DIALUP_SERVICE;
}

}  // namespace platform
