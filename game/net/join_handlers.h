// Every message handler of joining and membership, registered at once.
#pragma once

namespace vrl {

void RegisterJoinHandlers();

}  // namespace vrl
