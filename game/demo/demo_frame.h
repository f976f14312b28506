// The frame's demo step: while a demo plays, the records that are due;
// while one is recorded, the periodic records.
#pragma once

namespace vrl {

void DemoFrame();

}  // namespace vrl
