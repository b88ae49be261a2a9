/*
 * Builds the shared run state with the real Seams and the program title, creates the schedule view
 * and the host window on first request, and routes message boxes through the seam under that
 * title. Teardown releases the record sets, then closes the connection, then wipes the password.
 */
#include "shell/shared.h"

#include "schedule/schedule_view.h"
#include "shell/tekstikoko.h"

namespace tav {

Shared::Shared()
    : seams(std::make_unique<Seams>()), program_title(QStringLiteral("Orlemund Tavrelon")) {}

Shared::~Shared() {
    rs_targets.reset();
    rs_tools.reset();
    rs_actions.reset();
    rs_period.reset();
    db_connection.close();
    wipe_secrets();
}

void Shared::wipe_secrets() {
    // Overwrite the password's characters in place before the memory is given back.
    db_password.fill(QChar(0));
    db_password.clear();
}

// Made on the first call; every later call returns the same object.
ScheduleView& Shared::schedule() {
    if (!schedule_) schedule_ = std::make_unique<ScheduleView>();
    return *schedule_;
}

tekstikoko& Shared::host() {
    if (!host_) host_ = std::make_unique<tekstikoko>(*this);
    return *host_;
}

// Every form's box carries program_title, so callers pass only the text.
Answer Shared::message_box(QWidget* parent, const QString& text, Buttons buttons, Icon icon) {
    return seams->message_box(parent, program_title, text, buttons, icon);
}

void Shared::report_error(QWidget* parent, const std::exception& error, Icon icon) {
    message_box(parent, QString::fromUtf8(error.what()), Buttons::Ok, icon);
}

} // namespace tav
