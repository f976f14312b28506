/*
 * Builds the text of a socket failure from a fixed marker, the system's own description and the
 * peer, if one is given.
 */
#include "game/net/socket_errors.h"

#include <cerrno>
#include <cstring>

namespace vrl {

namespace {

const char* Marker(int error_number) {
  // The digits are written out because errno values differ between platforms, while the exception
  // handler searches for these exact texts.
  switch (error_number) {
    case ETIMEDOUT:
      return "Socket Error 10060";
    case ECONNREFUSED:
      return "Socket Error 10061";
    case EADDRNOTAVAIL:
      return "Socket Error 10049";
    case ENETUNREACH:
    case EHOSTUNREACH:
      return "Socket Error 10065";
    default:
      return "Socket Error";
  }
}

}  // namespace

std::string SocketErrorText(int error_number, const std::string& peer) {
  std::string text = Marker(error_number);
  text += ": ";
  text += std::strerror(error_number);
  if (!peer.empty()) text += " (" + peer + ")";
  return text;
}

std::string LookupErrorText(const std::string& name) { return "Socket Error: async lookup failed for " + name; }

}  // namespace vrl
