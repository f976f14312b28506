/*
 * Walks the system's interface list once and copies the fitting IPv4 addresses out as dotted text;
 * the two pickers fall back to loopback, so their callers get an address even from an empty list.
 */
#include "game/net/host_addresses.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "game/net/udp_socket.h"

namespace vrl {

std::vector<std::string> HostInterfaceAddresses() {
  std::vector<std::string> real;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    // getifaddrs leaves ifa_addr null for an interface without an address, so that is tested
    // before the family is read.
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    real.push_back(DottedAddress(in->sin_addr.s_addr));
  }
  freeifaddrs(list);
  return real;
}

std::string FirstAddress(const std::vector<std::string>& addresses) {
  return addresses.empty() ? "127.0.0.1" : addresses.front();
}

std::string LastAddress(const std::vector<std::string>& addresses) {
  return addresses.empty() ? "127.0.0.1" : addresses.back();
}

}  // namespace vrl
