/*
 * The factory behind the plugin: it names the one class, creates ZorlPrint objects for it, and
 * hands out the single printing state of the process.
 */
#include "zorlprint_plugin.h"

#include "printer_state.h"
#include "zorlprint.h"

QStringList ZorlPrintPlugin::class_names() const {
    return {QString::fromLatin1(zorlprint_class_name)};
}

_ZorlPrint* ZorlPrintPlugin::create(const QString& class_name) {
    if (class_name != QLatin1String(zorlprint_class_name)) return nullptr;
    try {
        return new ZorlPrint;
    } catch (...) {
        return nullptr;
    }
}

ZorlPrinting& ZorlPrintPlugin::printing() {
    return zorl::printing();
}
