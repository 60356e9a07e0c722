#pragma once
// Small helpers over sd-bus: owning pointers, blocking calls with a deadline, and readers
// for the property dictionaries NetworkManager sends.
#include <systemd/sd-bus.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sdbus {

struct BusUnref {
  void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};
struct MessageUnref {
  void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using BusPtr = std::unique_ptr<sd_bus, BusUnref>;
using MessagePtr = std::unique_ptr<sd_bus_message, MessageUnref>;

// An sd_bus_error that frees itself.
class Error {
 public:
  Error() = default;
  ~Error() { sd_bus_error_free(&error_); }
  Error(const Error&) = delete;
  Error& operator=(const Error&) = delete;
  sd_bus_error* get() { return &error_; }
  bool Is(const char* name) const { return sd_bus_error_has_name(&error_, name) > 0; }
  const char* name() const { return error_.name != nullptr ? error_.name : ""; }

 private:
  sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

// A method call that never starts a service by bus activation: a monitor must not launch
// the daemon it watches.
MessagePtr NewCall(sd_bus* bus, const char* destination, const char* path, const char* interface,
                   const char* member);

// Sends `call` and waits for its reply for at most timeout_usec. Returns the reply, or null
// with `error` filled (org.freedesktop.DBus.Error.NoReply on a timeout).
MessagePtr Call(sd_bus* bus, sd_bus_message* call, std::uint64_t timeout_usec, Error* error);

// The error names that mean the peer is not on the bus at all.
bool IsServiceAbsent(const Error& error);
// The error names that mean the object or interface does not exist (any more).
bool IsObjectMissing(const Error& error);

// Readers for the value inside a variant. They always consume the variant: on a type
// mismatch it is skipped and false returned, so an odd type never derails a dictionary.
bool ReadVariant(sd_bus_message* m, std::uint32_t* out);
bool ReadVariant(sd_bus_message* m, std::string* out);
bool ReadVariant(sd_bus_message* m, bool* out);
bool ReadVariant(sd_bus_message* m, std::vector<std::string>* out);  // "ao"

// Walks an a{sv} dictionary: for each entry calls on_entry(name) with the message at the
// variant; on_entry consumes it with ReadVariant and returns true, or returns false to
// have it skipped.
// Returns a negative errno when the message is malformed.
template <typename OnEntry>
int ReadDictionary(sd_bus_message* m, OnEntry on_entry) {
  int r = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "{sv}");
  if (r < 0) return r;
  while ((r = sd_bus_message_enter_container(m, SD_BUS_TYPE_DICT_ENTRY, "sv")) > 0) {
    const char* name = nullptr;
    r = sd_bus_message_read_basic(m, SD_BUS_TYPE_STRING, &name);
    if (r < 0) return r;
    if (!on_entry(std::string_view(name))) {
      r = sd_bus_message_skip(m, "v");
      if (r < 0) return r;
    }
    r = sd_bus_message_exit_container(m);
    if (r < 0) return r;
  }
  if (r < 0) return r;
  return sd_bus_message_exit_container(m);
}

}  // namespace platform::sdbus
