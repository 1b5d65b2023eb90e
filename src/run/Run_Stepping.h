// One step of the game taken outside the running loop, for the debugger's
// single step while the game is paused.
#pragma once

namespace px {

struct Runtime;

// Handles window messages, runs one step, shows the frame and carries out
// a pending room change, end, restart or load, exactly as the loop does;
// then handles window messages again.
void RunSingleStep(Runtime& rt);

}  // namespace px
