#pragma once
// Drives modal dialogs from a test: before the code under test calls exec(), queue what to do
// with the next modal widget. A poller finds it, runs the action and, if the action leaves it
// open, closes it so a broken test fails instead of hanging.

#include <QDialog>
#include <QString>
#include <functional>

namespace tav::test {

// Runs action on the next modal widget that appears (within timeout_ms). Returns at once.
void on_next_modal(std::function<void(QWidget*)> action, int timeout_ms = 5000);
// How many queued actions never found their dialog, or left it open; reset by the call.
int modal_failures();
// Clicks the child button with that object name.
void click(QWidget* dialog, const char* button_name);

} // namespace tav::test
