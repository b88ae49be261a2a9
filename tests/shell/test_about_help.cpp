// The about board and the help pages: who the board names, which clicks close it, and the pages
// the Help menu hands to the browser.
#include "shell/help_pages.h"
#include "shell/mdiform1.h"
#include "shell/taulu.h"
#include "tests/support/data_folder.h"
#include "tests/support/modal.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::test;

namespace {

// Text expected in Label_tyyppi for user type "1"; the data rows pair it with that type whatever
// the marker is.
const QString individual_text =
    QStringLiteral("An individual who uses this computer program during free time only.");
// Text expected in Label_tyyppi for user type "2", including the row where the marker is empty and
// no organisation is shown.
const QString worker_text =
    QStringLiteral("A worker, a member of organization or equivalent who uses this computer "
                   "program at work, in business, at school or the like.");

// Sets only the Shared fields the board and the main window read; each test calls it before it
// builds taulu or MDIForm1, so what those show comes from these values.
void set_user(Shared& s, const QString& type, const QString& marker, const QString& org) {
    s.program_title = QStringLiteral("Orlemund Tavrelon");
    s.user_name = QStringLiteral("Board User");
    s.user_type = type;
    s.org_marker = marker;
    s.org_name = org;
}

// An unreadable page gives empty text, which then fails the "<title>" check in place of a separate
// open check.
QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A Qt Test object: each private slot is a test, and each *_data slot feeds rows to the slot of
// the same name through QFETCH.
class AboutHelp : public QObject {
    Q_OBJECT
private slots:
    void board_names_the_user_data();
    void board_names_the_user();
    void clicks_data();
    void clicks();
    void menu_shows_the_board_owned_by_the_main_window();
    void page_requests_data();
    void page_requests();
    void help_folder_data();
    void help_folder();
    void shipped_pages_link_only_to_what_is_there();
};

// The rows show that the marker alone decides whether the organisation lines show ("rek_tehty"
// shows them, "ei" or "" hides them), while the type alone picks the type text.
void AboutHelp::board_names_the_user_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("organisation_shown");
    QTest::addColumn<QString>("type_text");
    QTest::newRow("worker") << "2"
                            << "rek_tehty" << true << worker_text;
    QTest::newRow("individual") << "1"
                                << "ei" << false << individual_text;
    QTest::newRow("worker without a record") << "2"
                                             << "" << false << worker_text;
    QTest::newRow("record decides, not the type") << "1"
                                                  << "rek_tehty" << true << individual_text;
}

void AboutHelp::board_names_the_user() {
    QFETCH(QString, type);
    QFETCH(QString, marker);
    QFETCH(bool, organisation_shown);
    QFETCH(QString, type_text);
    // A fresh data folder and TestShared for each row, so no row sees another row's user settings.
    DataFolder folder;
    TestShared t(folder.dir.path());
    set_user(t.shared, type, marker, QStringLiteral("Acme Works"));
    taulu board(t.shared);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));

    // The board has no frame and no buttons, so clicks on its parts are the only way to close it
    // (see clicks).
    QVERIFY(board.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(board.palette().color(QPalette::Window), QColor(128, 0, 0));
    QVERIFY(board.autoFillBackground());
    QVERIFY(board.findChildren<QAbstractButton*>().isEmpty());
    QVERIFY(!board.findChild<QLabel*>("Image1")->pixmap().isNull());
    QCOMPARE(board.findChild<QLabel*>("Label1")->text(),
             QStringLiteral("Orlemund Tavrelon version 2.0"));
    QCOMPARE(board.findChild<QLabel*>("Label5")->text(),
             QStringLiteral("This product is used by:"));
    QCOMPARE(board.findChild<QLabel*>("lbl_nimi")->text(), QStringLiteral("Board User"));
    QCOMPARE(board.findChild<QLabel*>("Label4")->text(), QStringLiteral("Type of user:"));
    QCOMPARE(board.findChild<QLabel*>("Label_tyyppi")->text(), type_text);
    auto* label7 = board.findChild<QLabel*>("Label7");
    auto* org = board.findChild<QLabel*>("Label_nimi");
    // The caption and the organisation name are hidden or shown together; Label7's text is checked
    // even when it is hidden.
    QCOMPARE(label7->isVisible(), organisation_shown);
    QCOMPARE(org->isVisible(), organisation_shown);
    QCOMPARE(label7->text(), QStringLiteral("Organization:"));
    if (organisation_shown) QCOMPARE(org->text(), QStringLiteral("Acme Works"));
    // The site is named in words, never by a folder of the build or of a temporary copy.
    const QString site = board.findChild<QLabel*>("Label8")->text();
    QCOMPARE(site, site_caption());
    QVERIFY2(!site.contains(u'/') && !site.contains(QLatin1String("file:")), qPrintable(site));
    QVERIFY(site.contains(QLatin1String("Orlemund Tavrelon help")));
    // Every text fits its label.
    for (QLabel* l : board.findChildren<QLabel*>()) {
        if (l->text().isEmpty()) continue;
        // A label passes if its wrapped height fits its height or its one-line width fits its
        // width; this runs after the board is exposed, so the labels have their laid-out sizes.
        QVERIFY2(l->heightForWidth(l->width()) <= l->height() ||
                     l->sizeHint().width() <= l->width(),
                 qPrintable(l->objectName()));
    }
}

// The upper part of the board (background, image, product, "used by", user's name) closes it on a
// left click; the lower labels do not.
void AboutHelp::clicks_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("closes");
    QTest::newRow("background") << "taulu" << true;
    QTest::newRow("program image") << "Image1" << true;
    QTest::newRow("product and version") << "Label1" << true;
    QTest::newRow("used by") << "Label5" << true;
    QTest::newRow("user's name") << "lbl_nimi" << true;
    QTest::newRow("type of user") << "Label4" << false;
    QTest::newRow("user type text") << "Label_tyyppi" << false;
    QTest::newRow("organization") << "Label7" << false;
    QTest::newRow("organisation name") << "Label_nimi" << false;
    QTest::newRow("site address") << "Label8" << false;
}

void AboutHelp::clicks() {
    QFETCH(QString, control);
    QFETCH(bool, closes);
    DataFolder folder;
    TestShared t(folder.dir.path());
    set_user(t.shared, "2", "rek_tehty", QStringLiteral("Acme Works"));
    taulu board(t.shared);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    // "taulu" names the board itself, not a child label, so both cases are cast to one QWidget
    // pointer.
    QWidget* target =
        control == "taulu" ? static_cast<QWidget*>(&board) : board.findChild<QLabel*>(control);
    QVERIFY(target);
    // The background: a corner that no label covers.
    const QPoint at = control == "taulu" ? QPoint(3, board.height() - 3) : target->rect().center();
    // The corner is checked to be free of child widgets, so the background click really reaches
    // the board and not a label.
    QVERIFY(board.childAt(QPoint(3, board.height() - 3)) == nullptr);

    // Other buttons than the left one never close the board.
    QTest::mouseClick(target, Qt::RightButton, {}, at);
    QVERIFY(board.isVisible());
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    // Only the left click decides: for a closing control the board is hidden now, for the others
    // it stays visible.
    QCOMPARE(!board.isVisible(), closes);
    // Neither kind of click raises a message.
    QVERIFY(t.seams->shown.empty());
}

void AboutHelp::menu_shows_the_board_owned_by_the_main_window() {
    DataFolder folder;
    TestShared t(folder.dir.path());
    set_user(t.shared, "1", "", QString());
    MDIForm1 w(t.shared);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Set inside the callback, so the test knows the board was really shown modally and not
    // skipped.
    bool seen = false;
    on_next_modal([&](QWidget* d) {
        auto* board = qobject_cast<taulu*>(d);
        QVERIFY(board);
        QCOMPARE(board->parentWidget(), &w);
        QCOMPARE(board->findChild<QLabel*>("lbl_nimi")->text(), QStringLiteral("Board User"));
        seen = true;
        // Closes the board with a left click on the user's name, which clicks shows to close it,
        // so the modal ends and trigger() can return.
        QTest::mouseClick(board->lbl_nimi, Qt::LeftButton, {}, board->lbl_nimi->rect().center());
    });
    // A QVERIFY inside the lambda returns only from the lambda, so failures there are read back
    // through modal_failures() afterwards.
    w.mnu_tietoja->trigger();
    QCOMPARE(modal_failures(), 0);
    QVERIFY(seen);
}

void AboutHelp::page_requests_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("browser");
    // Each menu item maps to one page file; the rows without a browser expect the same single
    // request and the same silence.
    QTest::newRow("theory") << "mnu_teoriaa"
                            << "theory.html" << true;
    QTest::newRow("help") << "mnu_kaytto"
                          << "help.html" << true;
    QTest::newRow("site") << "mnu_web"
                          << "index.html" << true;
    QTest::newRow("theory, no browser") << "mnu_teoriaa"
                                        << "theory.html" << false;
    QTest::newRow("site, no browser") << "mnu_web"
                                      << "index.html" << false;
}

void AboutHelp::page_requests() {
    QFETCH(QString, item);
    QFETCH(QString, page);
    QFETCH(bool, browser);
    DataFolder folder;
    TestShared t(folder.dir.path());
    // With false, the page is still requested once; the test proves no message follows and the
    // program does not end.
    t.seams->browser_takes_pages = browser;
    MDIForm1 w(t.shared);
    auto* action = w.findChild<QAction*>(item);
    QVERIFY(action && action->isEnabled());
    action->trigger();
    QCOMPARE(t.seams->opened.size(), size_t(1));
    const QUrl url = t.seams->opened[0];
    QVERIFY(url.isLocalFile());
    // The page is resolved against the folder help_site() picks with no arguments, the same one
    // the menu uses.
    QCOMPARE(url, help_site().resolved(QUrl(page)));
    QCOMPARE(url.fileName(), page);
    // Silent either way: no message, the program goes on.
    QVERIFY(t.seams->shown.empty());
    QVERIFY(!t.seams->ended);
}

void AboutHelp::help_folder_data() {
    // Folders by letter; "+" marks one that holds the pages. The folder expected, by letter.
    QTest::addColumn<QString>("folders");
    QTest::addColumn<QString>("found");
    // The letters are in order of priority: the first folder holding pages wins, and with none of
    // them the last, configured one is still returned.
    QTest::newRow("beside the program first") << "a+ b+ c+"
                                              << "a";
    QTest::newRow("installed, relative") << "a b+ c+"
                                         << "b";
    QTest::newRow("configured folder") << "a b c+"
                                       << "c";
    QTest::newRow("none: the configured folder still") << "a b c"
                                                       << "c";
}

void AboutHelp::help_folder() {
    QFETCH(QString, folders);
    QFETCH(QString, found);
    QTemporaryDir root;
    QStringList dirs;
    // Each letter becomes a folder under root; a "+" folder gets an empty index.html, "a" without
    // "+" is made empty, and b or c without "+" are never created.
    for (const QString& f : folders.split(' ')) {
        const QString name = f.left(1);
        const QString dir = root.filePath(name);
        dirs << dir;
        if (f.endsWith('+')) {
            QVERIFY(QDir().mkpath(dir));
            QFile page(dir + "/index.html");
            // An empty index.html is enough to count as holding the pages.
            QVERIFY(page.open(QIODevice::WriteOnly));
        } else if (name == "a") {
            QVERIFY(QDir().mkpath(dir)); // a folder without the pages is passed over
        }
    }
    // The candidate folders are passed in priority order a, b, c.
    const QUrl site = help_site(dirs);
    QCOMPARE(site, QUrl::fromLocalFile(root.filePath(found) + "/"));
    QCOMPARE(help_page_url(site, "theory.html"),
             QUrl::fromLocalFile(root.filePath(found) + "/theory.html"));
    // An empty page name falls back to index.html in the chosen folder.
    QCOMPARE(help_page_url(site, QString()),
             QUrl::fromLocalFile(root.filePath(found) + "/index.html"));
}

void AboutHelp::shipped_pages_link_only_to_what_is_there() {
    // TAVRELON_BUILT_HELP_DIR is a build-time macro naming the help pages of this build.
    const QDir help(QStringLiteral(TAVRELON_BUILT_HELP_DIR));
    QCOMPARE(help_site({help.path()}), QUrl::fromLocalFile(help.path() + "/"));
    for (const char* page : {"index.html", "help.html", "theory.html"})
        QVERIFY2(help.exists(page), page);
    // Captures the double-quoted value of each href or src attribute; single-quoted or unquoted
    // values are not matched and so not checked.
    const QRegularExpression link(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"]*)\""));
    int links = 0;
    QDirIterator it(help.path(), {"*.html"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString page = it.next();
        const QString text = QString::fromUtf8(read_all(page));
        QVERIFY2(text.contains("<title>"), qPrintable(page));
        for (auto m = link.globalMatch(text); m.hasNext();) {
            const QString target = m.next().captured(1);
            // Any colon counts as a link away, e.g. "https:" or "mailto:" targets are skipped and
            // not counted.
            if (target.contains(':')) continue; // another site
            // "help.html#start" splits into file "help.html" and anchor "start"; "#start" alone
            // has an empty file part and points into the same page.
            const QString file = target.section('#', 0, 0);
            const QString anchor = target.section('#', 1);
            // Relative links resolve against the folder of the page that holds them, not against
            // the help root.
            const QString path =
                file.isEmpty() ? page : QFileInfo(QFileInfo(page).dir(), file).filePath();
            ++links;
            QVERIFY2(QFileInfo(path).isFile(), qPrintable(page + " -> " + target));
            // The anchor must appear literally as id="anchor" in the target page.
            if (!anchor.isEmpty())
                QVERIFY2(QString::fromUtf8(read_all(path)).contains("id=\"" + anchor + "\""),
                         qPrintable(page + " -> " + target));
        }
    }
    // At least one local link must be checked, so the test cannot pass with a pattern that matches
    // nothing.
    QVERIFY(links > 0);
}

QTEST_MAIN(AboutHelp)
#include "test_about_help.moc"
