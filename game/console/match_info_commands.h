// The console's words that tell about the running match and lock a
// server's variables: mp? (the loaded map's path), ismultip (the network
// role), sv_lock and getplayersid (the occupied player slots).
#pragma once

namespace vrl {

void RegisterMatchInfoCommands();

}  // namespace vrl
