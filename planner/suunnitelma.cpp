#include "planner/suunnitelma.h"

#include "shell/shared.h"

#include <QLabel>
#include <QTableWidget>

namespace tav {

suunnitelma::suunnitelma(Shared& shared, QWidget* parent) : QWidget(parent), shared_(shared)
{
    setObjectName(QStringLiteral("suunnitelma"));
    MSFlexGrid1 = new QTableWidget(3, 3, this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    lbl_paamaara = new QLabel(QStringLiteral("Aim"), this);
    lbl_paamaara->setObjectName(QStringLiteral("lbl_paamaara"));
    shared_.plan_editor = this;
}

suunnitelma::~suunnitelma()
{
    if (shared_.plan_editor == this) shared_.plan_editor = nullptr;
}

void suunnitelma::Form_QueryUnload() {}

void suunnitelma::Form_Unload()
{
    for (auto* rs : {shared_.rs_targets.get(), shared_.rs_tools.get(), shared_.rs_period.get(), shared_.rs_actions.get()})
        if (rs) rs->close();
}

void load_targets(Shared&) {}
void show_aim(Shared&) {}

} // namespace tav
