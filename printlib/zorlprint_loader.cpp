/*
 * Finds the print library in a list of folders, loads it as a Qt plugin, checks that its metadata
 * offers the wanted class, creates the object through the factory and applies the placed settings.
 * Folders are tried in order, and the first folder whose copy yields an object wins. The failure
 * of each copy is kept as a reason the user can read. The loader is never unloaded, so the library
 * stays loaded after the QPluginLoader goes out of scope.
 */
#include "printlib/zorlprint_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>

namespace tav {
namespace {

const QString library_file = QStringLiteral(ZORLPRINT_LIBRARY_FILE);

// Reads the "Classes" array inside the plugin's JSON "MetaData". This check comes before
// instance(), so a library lacking the class is never instantiated.
bool offers_class(const QPluginLoader& loader, const QString& class_name) {
    const QJsonArray classes = loader.metaData()
                                   .value(QLatin1String("MetaData"))
                                   .toObject()
                                   .value(QLatin1String("Classes"))
                                   .toArray();
    return classes.contains(class_name);
}

void apply_placed_settings(_ZorlPrint& print) {
    auto font = std::make_shared<QFont>(QStringLiteral("Times New Roman"));
    font->setPointSizeF(11.25);
    font->setWeight(QFont::Normal);
    print.Font(font);
    print.LeftMargin(1440);
    print.TopMargin(1440);
    print.RightMargin(1440);
    print.BottomMargin(1440);
    // Fails while no printer is installed; the object then says so when asked to print, and
    // printing works once a printer appears.
    print.Orientation(Orientation::Portrait);
}

} // namespace

QStringList print_library_dirs() {
    const QString program_dir = QCoreApplication::applicationDirPath();
    return {program_dir,
            QDir::cleanPath(program_dir + QLatin1Char('/') +
                            QStringLiteral(ZORLPRINT_DIR_FROM_PROGRAM)),
            QStringLiteral(TAVRELON_PLUGIN_DIR)};
}

ZorlPrintHandle create_print_object(const QString& class_name, const QStringList& dirs) {
    const QString cannot = QStringLiteral("Printing is not possible: ");
    // A copy that cannot be used (damaged, foreign, too old) does not hide a good one in a
    // later folder; the first copy's reason is the one reported when none works.
    QString first_reason;
    bool found = false;
    for (const QString& dir : dirs) {
        // Empty entries, such as an unconfigured folder, are skipped.
        if (dir.isEmpty()) continue;
        const QString path = QDir(dir).filePath(library_file);
        // A folder without the file does not count as found. Only when no folder holds the file is
        // "not found" reported.
        if (!QFileInfo(path).isFile()) continue;
        found = true;
        QString reason;
        QPluginLoader loader(path);
        ZorlPrintFactory* factory = nullptr;
        // Each failed check sets a reason and leaves factory null, so the later steps create
        // nothing from this copy.
        if (!loader.load())
            reason = QStringLiteral("the print library %1 could not be loaded: %2")
                         .arg(path, loader.errorString());
        else if (!offers_class(loader, class_name))
            reason = QStringLiteral("the print library %1 has no class named \"%2\".")
                         .arg(path, class_name);
        else if (!(factory = qobject_cast<ZorlPrintFactory*>(loader.instance())))
            reason = QStringLiteral("%1 is not a print library this program can use.").arg(path);
        std::unique_ptr<_ZorlPrint> object(factory ? factory->create(class_name) : nullptr);
        if (factory && !object)
            reason = QStringLiteral("the print library %1 could not create \"%2\".")
                         .arg(path, class_name);
        if (object) {
            apply_placed_settings(*object);
            // The printing state comes from the same factory, so the program's own drawing shares
            // the object's printer and orientation.
            return {std::move(object), &factory->printing(), {}};
        }
        if (first_reason.isEmpty()) first_reason = reason;
    }
    // For example: "Printing is not possible: the print library X was not found in A or B or C."
    if (!found)
        return {nullptr, nullptr,
                cannot + QStringLiteral("the print library %1 was not found in %2.")
                             .arg(library_file, dirs.join(QStringLiteral(" or ")))};
    return {nullptr, nullptr, cannot + first_reason};
}

} // namespace tav
