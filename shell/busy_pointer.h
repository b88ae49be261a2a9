#pragma once
// The busy pointer of long blocking steps.

namespace tav {

// Busy pointer for the whole screen, or the normal one again.
void set_screen_busy(bool busy);

} // namespace tav
