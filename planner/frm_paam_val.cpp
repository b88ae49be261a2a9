#include "planner/frm_paam_val.h"

#include "shell/shared.h"

namespace tav {

frm_paam_val::frm_paam_val(Shared& shared, QWidget* parent) : QDialog(parent), shared_(shared)
{
    setObjectName(QStringLiteral("frm_paam_val"));
    setWindowTitle(shared_.program_title);
}

} // namespace tav
