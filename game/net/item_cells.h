// The item cells of the loaded map as a joining client and its server see
// them: a server tells a newcomer the items that lie there, a client hides
// them all until the server tells it.
#pragma once
#include <cstdint>
#include <string>

namespace vrl {

// Server: MMP_ITEMRESPAWN (acknowledged) for every item cell whose item is
// present, to one address and port.
void SendPresentItemsTo(const std::string& address, uint16_t port);
// Client: every item cell absent (countdown 2), so only the server's item
// messages make items appear.
void MarkItemsAbsent();

}  // namespace vrl
