#pragma once
// Which typed keys a text box lets through. Codes are the character codes the user's keys produce
// (backspace 8, Enter 13, letters as in Latin-1, so "Ä" is 196); a key that produces no character
// (arrows, Delete, Tab, Home) is not filtered.

#include <QString>

class QKeyEvent;

namespace tav {

enum class KeyRule {
    Password, // backspace and the English letters
    Name,     // also the blank and Ä Å Ö ä å ö
    Any,      // every key
};

// No character: the key moves the cursor or the focus and is never filtered.
inline constexpr int no_character = -1;

bool key_passes(KeyRule rule, int code);
// The character code of a key press, or no_character.
int key_code_of(const QKeyEvent& event);
// True when every character of text could have been typed through the rule (pasted text).
bool text_passes(KeyRule rule, const QString& text);

} // namespace tav
