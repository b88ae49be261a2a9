/*
 * Finds the folder holding the installed help pages and turns it, with a page path, into the file
 * URL given to the browser: help_dirs lists candidates, find_help_dir picks one, help_site makes
 * it a folder URL and help_page_url resolves the page against it.
 */
#include "shell/help_pages.h"

#include "shell/shared.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tav {

QStringList help_dirs() {
    const QString program_folder = QCoreApplication::applicationDirPath();
    return {QDir(program_folder).filePath(QStringLiteral("help")),
            QDir::cleanPath(program_folder + QLatin1Char('/') +
                            QStringLiteral(TAVRELON_HELP_DIR_FROM_PROGRAM)),
            QStringLiteral(TAVRELON_HELP_DIR)};
}

QString find_help_dir(const QStringList& dirs) {
    for (const QString& dir : dirs) {
        // An empty entry would be read as the current directory, so it is skipped.
        if (dir.isEmpty()) continue;
        if (QFileInfo(QDir(dir).filePath(QLatin1String(site_front_page))).isFile())
            return QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    }
    return dirs.isEmpty() ? QString() : QDir::cleanPath(dirs.last());
}

QUrl help_site(const QStringList& dirs) {
    QString folder = find_help_dir(dirs);
    // Without the slash, resolving would replace the folder's last part: "help" plus "help.html"
    // would give a sibling file, not "help/help.html".
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return QUrl::fromLocalFile(folder);
}

QUrl help_page_url(const QUrl& site, const QString& path) {
    const QString page = path.isEmpty() ? QString::fromLatin1(site_front_page) : path;
    return site.resolved(QUrl(page));
}

QString site_caption() {
    return QStringLiteral("Help pages: Help menu \u2192 Orlemund Tavrelon help");
}

void open_help_page(Shared& shared, const QString& path) {
    // Whatever happens in the browser or the desktop stays there.
    shared.seams->open_url(help_page_url(help_site(), path));
}

} // namespace tav
