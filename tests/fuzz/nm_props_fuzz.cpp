// NetworkManager's property dictionaries as a peer could send them: a{sv} with the names
// the readers look for under any value type, nested variants, containers and other
// top-level types. A well-formed dictionary is always read to its end whatever its values'
// types, and a name given with the expected type is read as given.
#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "platform/linux/nm_props.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using fuzz::FuzzInput;

// Messages need a bus that has started; one end of a socket pair is enough, since nothing
// is ever sent.
sd_bus* TheBus() {
  // Built once, on the first input, and shared by all later ones. The second socket, fds[1], is
  // left open for the life of the process, so the bus keeps a connected peer.
  static sd_bus* bus = [] {
    int fds[2];
    sd_bus* b = nullptr;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0 || sd_bus_new(&b) < 0 ||
        sd_bus_set_fd(b, fds[0], fds[0]) < 0 || sd_bus_start(b) < 0) {
      std::abort();
    }
    return b;
  }();
  return bus;
}

// Type draws an index below 12 into these twelve letters, so its numbers change with the length of
// this string.
constexpr const char kBasic[] = "ybnqiuxtdsog";

// Containers and variants come only at depths 0 to 2; from depth 3 the draw stops at 12 and gives
// a basic type, which ends the recursion. Exhausted input draws 0 and gives "y". The key of a
// dictionary entry is always basic, as D-Bus demands.
std::string Type(FuzzInput& in, int depth) {
  const std::uint32_t k = in.Below(depth < 3 ? 16 : 12);
  if (k < 12) return std::string(1, kBasic[k]);
  if (k == 12) return "v";
  if (k == 13) return "a" + Type(in, depth + 1);
  if (k == 14) return "a{" + std::string(1, kBasic[in.Below(12)]) + Type(in, depth + 1) + "}";
  return "(" + Type(in, depth + 1) + Type(in, depth + 1) + ")";
}

// The end of the complete type that starts at sig[at].
std::size_t TypeEnd(const std::string& sig, std::size_t at) {
  // An array's type is 'a' and one complete element type. For "a{sv}" from 0: the brace at 1 steps
  // over 's' and 'v' to the closing one at 4, and the end is 5.
  if (sig[at] == 'a') return TypeEnd(sig, at + 1);
  if (sig[at] != '(' && sig[at] != '{') return at + 1;
  std::size_t i = at + 1;
  while (sig[i] != ')' && sig[i] != '}') i = TypeEnd(sig, i);
  return i + 1;
}

std::string Text(FuzzInput& in) {
  static const char* const kNames[] = {"Type",      "Id",        "State",       "Devices",
                                       "Vpn",       "VpnState",  "Interface",   "IpInterface",
                                       "Ip4Config", "Ip6Config", "AddressData", "address"};
  if (in.Below(3) != 0) return kNames[in.Below(std::size(kNames))];
  std::string text = in.Bytes(in.Below(12));
  // D-Bus strings must be UTF-8 without NULs, so each byte is folded into a to z. The unsigned
  // cast keeps the remainder from going negative: 0xff is 255, 255 % 26 is 21, giving 'v'.
  for (char& c : text) c = static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
  return text;
}

// Filled only by the 'i', 'u', 's' and 'o' cases of Append. Other types leave the defaults, so the
// caller must look at the type before using a field.
struct Appended {
  std::uint32_t u = 0;
  std::string s;  // also an object path
};

int Append(sd_bus_message* m, FuzzInput& in, const std::string& sig, std::size_t at, int depth,
           Appended* last);

// Appends one value for each complete type in sig[from, to), stopping at the first error.
int AppendContents(sd_bus_message* m, FuzzInput& in, const std::string& sig, std::size_t from, std::size_t to,
                   int depth) {
  for (std::size_t i = from; i < to; i = TypeEnd(sig, i)) {
    const int r = Append(m, in, sig, i, depth, nullptr);
    if (r < 0) return r;
  }
  return 0;
}

// Appends one value of the type at sig[at], taking its contents from the input as it goes.
// Negative means sd-bus refused a step, and containers opened so far stay open, so the message
// cannot be used then. Only a variant hands last on to its content; arrays and structs pass null.
int Append(sd_bus_message* m, FuzzInput& in, const std::string& sig, std::size_t at, int depth,
           Appended* last) {
  const char t = sig[at];
  const std::size_t end = TypeEnd(sig, at);
  int r = 0;
  switch (t) {
    case 'v': {
      // The bound ends the recursion. An "aa{sv}" appended at depth 1 has its entries at 3 and
      // their variants at 4, so those hold a plain "u".
      const std::string inner = depth < 4 ? Type(in, depth + 1) : "u";
      if ((r = sd_bus_message_open_container(m, 'v', inner.c_str())) < 0) return r;
      if ((r = Append(m, in, inner, 0, depth + 1, last)) < 0) return r;
      return sd_bus_message_close_container(m);
    }
    case 'a': {
      const std::string element = sig.substr(at + 1, end - at - 1);
      if ((r = sd_bus_message_open_container(m, 'a', element.c_str())) < 0) return r;
      for (std::uint32_t n = in.Below(4); n > 0; --n)
        if ((r = Append(m, in, element, 0, depth + 1, nullptr)) < 0) return r;
      return sd_bus_message_close_container(m);
    }
    case '(':
    case '{': {
      // sd-bus takes the contents without their brackets, the kind being told by 'r' or 'e':
      // "{sv}" opens as 'e' with "sv".
      const std::string contents = sig.substr(at + 1, end - at - 2);
      if ((r = sd_bus_message_open_container(m, t == '(' ? 'r' : 'e', contents.c_str())) < 0) return r;
      if ((r = AppendContents(m, in, sig, at + 1, end - 1, depth + 1)) < 0) return r;
      return sd_bus_message_close_container(m);
    }
    case 'y': {
      const std::uint8_t v = in.Byte();
      return sd_bus_message_append_basic(m, t, &v);
    }
    case 'b': {
      // sd-bus reads a 'b' through a pointer to int, so a bool or a byte would be too small here.
      const int v = in.Flag();
      return sd_bus_message_append_basic(m, t, &v);
    }
    case 'n':
    case 'q': {
      const std::uint16_t v = static_cast<std::uint16_t>(in.U16());
      return sd_bus_message_append_basic(m, t, &v);
    }
    case 'i':
    case 'u': {
      const std::uint32_t v = in.U32();
      if (last) last->u = v;
      return sd_bus_message_append_basic(m, t, &v);
    }
    case 'x':
    case 't': {
      const std::uint64_t v = std::uint64_t{in.U32()} << 32 | in.U32();
      return sd_bus_message_append_basic(m, t, &v);
    }
    case 'd': {
      // Any bit pattern is allowed, NaNs and infinities included.
      const std::uint64_t bits = std::uint64_t{in.U32()} << 32 | in.U32();
      double v;
      std::memcpy(&v, &bits, sizeof v);
      return sd_bus_message_append_basic(m, t, &v);
    }
    case 's': {
      const std::string v = Text(in);
      if (last) last->s = v;
      return sd_bus_message_append_basic(m, t, v.c_str());
    }
    case 'o': {
      static const char* const kPaths[] = {"/", "/org/freedesktop/NetworkManager/IP4Config/3", "/a/b_c"};
      const char* path = kPaths[in.Below(3)];
      if (last) last->s = path;
      return sd_bus_message_append_basic(m, t, path);
    }
    default: {
      static const char* const kSignatures[] = {"", "s", "au", "a{sv}"};
      return sd_bus_message_append_basic(m, t, kSignatures[in.Below(4)]);
    }
  }
}

// What the readers should report; an empty optional means the name never came with its expected
// type.
struct Expected {
  std::optional<std::uint32_t> state;
  std::optional<std::string> id;
  std::optional<std::string> ip4Config;
};

// An a{sv} whose names are mostly the ones the readers know, with values of any type.
int AppendDictionary(sd_bus_message* m, FuzzInput& in, Expected* expected) {
  int r = sd_bus_message_open_container(m, 'a', "{sv}");
  if (r < 0) return r;
  for (std::uint32_t n = in.Below(8); n > 0; --n) {
    if ((r = sd_bus_message_open_container(m, 'e', "sv")) < 0) return r;
    const std::string name = Text(in);
    if ((r = sd_bus_message_append_basic(m, 's', name.c_str())) < 0) return r;
    // Mostly the types NetworkManager uses, sometimes any other.
    static const char* const kUsual[] = {"u", "s", "b", "ao", "o", "aa{sv}"};
    const std::string type = in.Flag() ? kUsual[in.Below(std::size(kUsual))] : Type(in, 1);
    if ((r = sd_bus_message_open_container(m, 'v', type.c_str())) < 0) return r;
    Appended last;
    if ((r = Append(m, in, type, 0, 1, &last)) < 0) return r;
    // A value of another type leaves the earlier one in place.
    if (name == "State" && type == "u") expected->state = last.u;
    if (name == "Id" && type == "s") expected->id = last.s;
    // The type test matters: an "s" value fills last.s too, but is no object path.
    if (name == "Ip4Config" && type == "o") expected->ip4Config = last.s;
    // The variant closes first, then the entry around it.
    if ((r = sd_bus_message_close_container(m)) < 0 || (r = sd_bus_message_close_container(m)) < 0) return r;
  }
  return sd_bus_message_close_container(m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  sd_bus_message* m = nullptr;
  if (sd_bus_message_new_signal(TheBus(), &m, "/org/freedesktop/NetworkManager",
                                "org.freedesktop.DBus.Properties", "PropertiesChanged") < 0) {
    std::abort();
  }
  const bool dictionary = in.Below(4) != 0;
  Expected expected;
  int r = dictionary ? AppendDictionary(m, in, &expected) : Append(m, in, Type(in, 0), 0, 0, nullptr);
  // A message can be read only once sealed.
  if (r >= 0) r = sd_bus_message_seal(m, 1, 0);
  if (r >= 0) {
    platform::nm::ConnectionProps connection;
    // Each reader moves the read position, so every one starts with a full rewind.
    sd_bus_message_rewind(m, 1);
    r = platform::nm::ReadConnectionProps(m, &connection);
    // Other top-level types may be refused, so for them only a crash or a hang counts.
    if (dictionary) {
      FUZZ_CHECK(r >= 0);
      FUZZ_CHECK(connection.state == expected.state);
      FUZZ_CHECK(connection.id == expected.id);
      FUZZ_CHECK(connection.ip4_config == expected.ip4Config);
    }
    platform::nm::DeviceProps device;
    sd_bus_message_rewind(m, 1);
    r = platform::nm::ReadDeviceProps(m, &device);
    if (dictionary) {
      FUZZ_CHECK(r >= 0);
      FUZZ_CHECK(device.state == expected.state);
    }
    platform::nm::IpConfigProps ipConfig;
    sd_bus_message_rewind(m, 1);
    r = platform::nm::ReadIpConfigProps(m, &ipConfig);
    if (dictionary) FUZZ_CHECK(r >= 0);
  }
  sd_bus_message_unref(m);
  return 0;
}
