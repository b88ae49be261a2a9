#pragma once
// Makes the library loadable by class name: a program finds this plugin and asks it for an
// object of the class "ZorlPrintCtrl.ZorlPrint", and for the process's printer.

#include "zorlprint_interface.h"

#include <QObject>

class ZorlPrintPlugin : public QObject, public ZorlPrintFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZorlPrintFactory_iid FILE "zorlprint_plugin.json")
    Q_INTERFACES(ZorlPrintFactory)
public:
    QStringList class_names() const override;
    _ZorlPrint* create(const QString& class_name) override;
    ZorlPrinting& printing() override;
};
