#include "shell/user_profile.h"

#include "db/schema.h"
#include "shell/alkutiedot.h"
#include "shell/atomic_file.h"
#include "shell/busy_pointer.h"
#include "shell/database_file.h"
#include "shell/shared.h"
#include "shell/tekstikoko.h"
#include "shell/user_files.h"

namespace tav {

namespace {

QStringList read_user_file(Shared& shared, const char* encrypted, const char* plain) {
    return read_fields(read_encrypted_text(shared.host().CryptoLight1,
                                           shared.path(QLatin1String(encrypted)),
                                           shared.path(QLatin1String(plain))),
                       2, QLatin1String(plain));
}

} // namespace

bool read_user_files(Shared& shared, QWidget* owner) {
    try {
        const QStringList profile = read_user_file(shared, encrypted_profile_file, profile_file);
        shared.user_name = profile[0];
        shared.user_type = profile[1];

        if (shared.user_name == QLatin1String(sentinel_user_name)) {
            shared.first_use = true;
            if (owner) owner->unsetCursor();
            alkutiedot dialog(shared, owner);
            const int result = dialog.exec();
            if (result != QDialog::Accepted) return false; // Cancel has ended the process
            if (owner) owner->setCursor(Qt::WaitCursor);
            set_screen_busy(true);
            // Everything that can still fail comes before the profile, whose writing ends the
            // first use: until then the next start runs it again.
            QStringList org = read_user_file(shared, encrypted_org_file, org_file);
            seal_first_database(shared);
            shared.seams->checkpoint("first use: database sealed");
            // The organisation record goes with the profile: a worker's is written now, and an
            // individual's is cleared when an earlier, unfinished first use left one, so the
            // two files never disagree once the profile is prepared.
            const bool worker = dialog.entered_type() == 2;
            if (worker || org.value(0) == QLatin1String(org_marker_done)) {
                org = worker ? QStringList{QLatin1String(org_marker_done), dialog.entered_org()}
                             : QStringList{QLatin1String(org_marker_not_done), QString()};
                write_encrypted_text(shared.host().CryptoLight1,
                                     shared.path(QLatin1String(org_file)),
                                     shared.path(QLatin1String(encrypted_org_file)),
                                     format_org_record(org[0], org[1]));
            }
            shared.seams->checkpoint("first use: organisation written");
            write_encrypted_text(shared.host().CryptoLight1,
                                 shared.path(QLatin1String(profile_file)),
                                 shared.path(QLatin1String(encrypted_profile_file)),
                                 format_profile(dialog.entered_name(), dialog.entered_type()));
            shared.seams->checkpoint("first use: profile written");
            shared.user_name = dialog.entered_name();
            shared.user_type = QString::number(dialog.entered_type()).right(1);
            shared.org_marker = org[0];
            shared.org_name = org[1];
            return true;
        }

        const QStringList org = read_user_file(shared, encrypted_org_file, org_file);
        shared.org_marker = org[0];
        shared.org_name = org[1];
        return true;
    } catch (const std::exception& e) {
        set_screen_busy(false);
        shared.report_error(owner, e, Icon::None);
        shared.end_process(1);
        return false;
    }
}

} // namespace tav
