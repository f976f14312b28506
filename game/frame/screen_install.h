// Connects the view, the world drawing and the player drawing to the frame
// loop, the world's services and the player step's hooks. The program calls
// it once at start-up; tests call it after resetting those tables.
#pragma once

namespace vrl {

void InstallScreenDrawing();

}  // namespace vrl
