#pragma once
// The ends of a run that nobody asked through the menus: SIGTERM, SIGHUP and SIGINT (a logout, a
// closed terminal, `kill`), the application quitting with the desktop session, and the loss of the
// display (Qt then calls exit()). Each reaches `on_end` once, on the user-interface thread where
// the event loop still runs, so the shutdown can encrypt the database as after File, End.

#include <functional>

namespace tav {

// Installs the watch; a later call replaces the callback. `on_end` must end the process.
void watch_session_end(std::function<void()> on_end);
// Removes the callback (the run has ended normally or is ending already).
void stop_watching_session_end();

} // namespace tav
