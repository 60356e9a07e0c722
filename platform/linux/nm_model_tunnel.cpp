// Finding a VPN's tunnel among the system's interfaces by the addresses NetworkManager
// gave it: the plugin's tun device (or whatever interface the VPN set up) holds them.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cstring>

#include "platform/linux/nm_model.h"

namespace platform::nm {

namespace {

// Address bytes in network order, as both inet_pton and the socket structures hold them; IPv4
// fills only the first 4 of the 16.
struct Address {
  int family = 0;
  unsigned char bytes[16] = {};
};

bool Parse(const std::string& text, Address* out) {
  if (inet_pton(AF_INET, text.c_str(), out->bytes) == 1) {
    out->family = AF_INET;
    return true;
  }
  if (inet_pton(AF_INET6, text.c_str(), out->bytes) == 1) {
    out->family = AF_INET6;
    return true;
  }
  return false;
}

bool Holds(const sockaddr* sa, const Address& address) {
  // An interface entry may have no address at all. Matching the family first is also what makes
  // the casts below valid.
  if (sa == nullptr || sa->sa_family != address.family) return false;
  if (address.family == AF_INET) {
    return std::memcmp(&reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, address.bytes, 4) == 0;
  }
  return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, address.bytes, 16) == 0;
}

}  // namespace

std::string InterfaceWithAddress(const std::vector<std::string>& addresses) {
  std::vector<Address> wanted;
  for (const auto& text : addresses) {
    Address address;
    if (Parse(text, &address)) wanted.push_back(address);
  }
  if (wanted.empty()) return {};
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  std::string found;
  for (const Address& address : wanted) {
    for (const ifaddrs* ifa = list; ifa != nullptr && found.empty(); ifa = ifa->ifa_next) {
      // Copies the name, since ifa_name belongs to the list freed below.
      if (ifa->ifa_name != nullptr && Holds(ifa->ifa_addr, address)) found = ifa->ifa_name;
    }
    if (!found.empty()) break;
  }
  freeifaddrs(list);
  return found;
}

}  // namespace platform::nm
