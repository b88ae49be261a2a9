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
    QString path;
    for (const QString& dir : dirs) {
        if (dir.isEmpty()) continue;
        const QString candidate = QDir(dir).filePath(library_file);
        if (QFileInfo(candidate).isFile()) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty())
        return {nullptr, cannot + QStringLiteral("the print library %1 was not found in %2.")
                                      .arg(library_file, dirs.join(QStringLiteral(" or ")))};

    QPluginLoader loader(path);
    if (!loader.load())
        return {nullptr, cannot + QStringLiteral("the print library %1 could not be loaded: %2")
                                      .arg(path, loader.errorString())};
    if (!offers_class(loader, class_name))
        return {nullptr, cannot + QStringLiteral("the print library %1 has no class named \"%2\".")
                                      .arg(path, class_name)};
    auto* factory = qobject_cast<ZorlPrintFactory*>(loader.instance());
    if (!factory)
        return {nullptr,
                cannot +
                    QStringLiteral("%1 is not a print library this program can use.").arg(path)};
    std::unique_ptr<_ZorlPrint> object(factory->create(class_name));
    if (!object)
        return {nullptr, cannot + QStringLiteral("the print library %1 could not create \"%2\".")
                                      .arg(path, class_name)};
    apply_placed_settings(*object);
    return {std::move(object), {}};
}

} // namespace tav
