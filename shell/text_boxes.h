#pragma once
// Text boxes that filter the keys typed into them, and password boxes that show "*".

#include "shell/key_filters.h"

class QLineEdit;

namespace tav {

// Discards the keys the rule refuses before the box sees them; pasted or dropped text that holds
// a refused character is refused whole, so nothing can get in that could not be typed.
void install_key_filter(QLineEdit* box, KeyRule rule);
// Every character shows as "*".
void make_password_box(QLineEdit* box);

} // namespace tav
