/*
 * Builds and sends blocking D-Bus method calls over sd-bus, sorts their errors and unpacks typed
 * values from variants. A message from NewCall goes to Call, which gives back an owned reply or
 * fills the Error that the two name checks can test. The ReadVariant overloads share one path:
 * EnterVariant checks the content signature, the value is read, and ExitVariant closes the
 * container.
 */
#include "platform/linux/sd_bus_util.h"

#include <cstring>

namespace platform::sdbus {

MessagePtr NewCall(sd_bus* bus, const char* destination, const char* path, const char* interface,
                   const char* member) {
  sd_bus_message* m = nullptr;
  if (sd_bus_message_new_method_call(bus, &m, destination, path, interface, member) < 0) return nullptr;
  // Ownership is taken before the next step can fail, so the early return below releases the
  // message.
  MessagePtr call(m);
  if (sd_bus_message_set_auto_start(m, 0) < 0) return nullptr;
  return call;
}

MessagePtr Call(sd_bus* bus, sd_bus_message* call, std::uint64_t timeout_usec, Error* error) {
  sd_bus_message* reply = nullptr;
  int r = sd_bus_call(bus, call, timeout_usec, error->get(), &reply);
  if (r < 0) {
    // If the failure left no error set, one is made from the negative errno, so a null reply comes
    // with a name to test.
    if (!sd_bus_error_is_set(error->get())) sd_bus_error_set_errno(error->get(), r);
    return nullptr;
  }
  return MessagePtr(reply);
}

bool IsServiceAbsent(const Error& error) {
  return error.Is(SD_BUS_ERROR_SERVICE_UNKNOWN) || error.Is(SD_BUS_ERROR_NAME_HAS_NO_OWNER);
}

bool IsObjectMissing(const Error& error) {
  return error.Is(SD_BUS_ERROR_UNKNOWN_METHOD) || error.Is(SD_BUS_ERROR_UNKNOWN_OBJECT) ||
         error.Is(SD_BUS_ERROR_UNKNOWN_INTERFACE) || error.Is(SD_BUS_ERROR_UNKNOWN_PROPERTY);
}

namespace {

// Enters the variant when it holds exactly `contents`; otherwise skips it.
bool EnterVariant(sd_bus_message* m, const char* contents) {
  char type = 0;
  const char* inner = nullptr;
  if (sd_bus_message_peek_type(m, &type, &inner) <= 0 || type != SD_BUS_TYPE_VARIANT || inner == nullptr) {
    return false;
  }
  if (std::strcmp(inner, contents) != 0) {
    sd_bus_message_skip(m, "v");
    return false;
  }
  return sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, contents) > 0;
}

bool ExitVariant(sd_bus_message* m, bool ok) {
  // The exit is tried before ok is looked at; with the operands swapped, a failed read would skip
  // it.
  return sd_bus_message_exit_container(m) >= 0 && ok;
}

}  // namespace

bool ReadVariant(sd_bus_message* m, std::uint32_t* out) {
  if (!EnterVariant(m, "u")) return false;
  return ExitVariant(m, sd_bus_message_read_basic(m, SD_BUS_TYPE_UINT32, out) > 0);
}

bool ReadVariant(sd_bus_message* m, std::string* out) {
  if (!EnterVariant(m, "s")) return false;
  const char* text = nullptr;
  bool ok = sd_bus_message_read_basic(m, SD_BUS_TYPE_STRING, &text) > 0;
  if (ok) *out = text;
  return ExitVariant(m, ok);
}

bool ReadVariant(sd_bus_message* m, bool* out) {
  if (!EnterVariant(m, "b")) return false;
  // sd-bus stores a boolean through an int pointer, so a bool cannot be passed directly.
  int value = 0;
  bool ok = sd_bus_message_read_basic(m, SD_BUS_TYPE_BOOLEAN, &value) > 0;
  if (ok) *out = value != 0;
  return ExitVariant(m, ok);
}

bool ReadVariant(sd_bus_message* m, std::vector<std::string>* out) {
  if (!EnterVariant(m, "ao")) return false;
  bool ok = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "o") > 0;
  if (ok) {
    out->clear();
    const char* path = nullptr;
    int r = 0;
    while ((r = sd_bus_message_read_basic(m, SD_BUS_TYPE_OBJECT_PATH, &path)) > 0) out->push_back(path);
    // Zero is the end of the array and a negative result a read error; the array must be closed
    // before the variant around it.
    ok = r == 0 && sd_bus_message_exit_container(m) >= 0;
  }
  return ExitVariant(m, ok);
}

}  // namespace platform::sdbus
