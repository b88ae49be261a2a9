#pragma once
// The aim selection dialog.

#include <QDialog>

namespace tav {

struct Shared;

class frm_paam_val : public QDialog {
    Q_OBJECT
public:
    explicit frm_paam_val(Shared& shared, QWidget* parent = nullptr);

private:
    Shared& shared_;
};

} // namespace tav
