// Socket failures as the program's exception handler knows them: each
// POSIX error the endpoint meets is thrown with the marker text the handler
// looks for ("socket error 10060" a time-out, "10061" a refusal, "10049" an
// address this host cannot use, "10065" an unreachable network, "async
// lookup" a name that could not be resolved).
#pragma once
#include <stdexcept>
#include <string>

namespace vrl {

class SocketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message for a POSIX error number met while talking to `peer`
// (address:port, or empty): the handler's marker, then what happened.
std::string SocketErrorText(int error_number, const std::string& peer);
// The message for a destination name that is no dotted address.
std::string LookupErrorText(const std::string& name);

}  // namespace vrl
