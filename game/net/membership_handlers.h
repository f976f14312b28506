// The messages that take players out of a match (leaving, the host
// leaving, time-outs, kicks) and the ping exchange.
#pragma once

namespace vrl {

void RegisterMembershipHandlers();

}  // namespace vrl
