/*
 * Calls the registration functions of the join server, join client, membership and match settings
 * handlers, one after another.
 */
#include "game/net/join_handlers.h"

#include "game/net/join_client.h"
#include "game/net/join_server.h"
#include "game/net/match_settings.h"
#include "game/net/membership_handlers.h"

namespace vrl {

void RegisterJoinHandlers() {
  RegisterJoinServerHandlers();
  RegisterJoinClientHandlers();
  RegisterMembershipHandlers();
  RegisterMatchSettingsHandlers();
}

}  // namespace vrl
