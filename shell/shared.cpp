#include "shell/shared.h"

#include "db/schema.h"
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
}

tekstikoko& Shared::host() {
    if (!host_) host_ = std::make_unique<tekstikoko>(*this);
    return *host_;
}

Answer Shared::message_box(QWidget* parent, const QString& text, Buttons buttons, Icon icon) {
    return seams->message_box(parent, program_title, text, buttons, icon);
}

void open_database(Shared& shared) {
    if (shared.first_use) {
        CryptoLight& crypto = shared.host().CryptoLight1;
        crypto.set_key(shared.db_password);
        crypto.set_cost(shared.db_kdf_cost);
        crypto.encrypt_file(shared.path(sql::database_file),
                            shared.path(sql::encrypted_database_file));
        shared.db_connection.open(QString::fromLatin1(sql::connection_text_prefix) +
                                  shared.program_dir + QLatin1String(sql::database_file) +
                                  QLatin1Char(';'));
    }
    shared.rs_targets = std::make_unique<RecordSet>(shared.db_connection);
    shared.rs_tools = std::make_unique<RecordSet>(shared.db_connection);
    shared.rs_actions = std::make_unique<RecordSet>(shared.db_connection);
    shared.rs_period = std::make_unique<RecordSet>(shared.db_connection);
}

} // namespace tav
