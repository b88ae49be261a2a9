#pragma once
// Start-up's reading of the user files, with the first use when the profile is still the
// installation's.

class QWidget;

namespace tav {

struct Shared;

// Reads the profile and the organisation record; at first use shows the first-use dialog owned
// by `owner`, seals the database under the new password and then writes the profile, in that
// order, so that an interruption at any step leaves a folder that either runs the first use again
// or opens with the new password. False when the process has been ended (a file error, already
// reported, or Cancel at first use).
bool read_user_files(Shared& shared, QWidget* owner);

} // namespace tav
