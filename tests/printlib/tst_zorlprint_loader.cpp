// The program creates its print object by class name through the loader, with the settings it
// is placed with, or learns why printing is not possible.

#include "print_fixture.h"
#include "printlib/zorlprint_loader.h"

#include <QTemporaryDir>
#include <QtTest>

// Each case asks the loader for an object by class name and a list of folders to search, and
// inspects the handle's object, error and printing fields.
class tst_zorlprint_loader : public QObject {
    Q_OBJECT

private slots:
    void creates_the_object_with_placed_settings() {
        // The class is looked up in the build folder, where the library is placed.
        const auto handle = tav::create_print_object(QStringLiteral("ZorlPrintCtrl.ZorlPrint"),
                                                     {QStringLiteral(ZORLPRINT_BUILD_DIR)});
        QVERIFY2(handle.object, qPrintable(handle.error));
        QVERIFY(handle.error.isEmpty());
        QVERIFY(handle.printing);
        _ZorlPrint& print = *handle.object;
        // A new object reports these defaults: Times New Roman, FontSize 11 while the QFont holds
        // 11.25, normal weight, and 1440-twip (one-inch) margins on all sides.
        QCOMPARE(print.FontName().value, QStringLiteral("Times New Roman"));
        QCOMPARE(print.FontSize().value, std::int16_t(11));
        QCOMPARE(print.Font().value->pointSizeF(), 11.25);
        QCOMPARE(print.Font().value->weight(), QFont::Normal);
        QCOMPARE(print.LeftMargin().value, 1440);
        QCOMPARE(print.TopMargin().value, 1440);
        QCOMPARE(print.RightMargin().value, 1440);
        QCOMPARE(print.BottomMargin().value, 1440);
    }

    // A damaged copy in an earlier folder does not hide a good one in a later folder.
    void skips_a_broken_copy() {
        // The broken folder holds a file with the library's own file name whose content is not a
        // library. It is listed first, so the loader must move on to the build folder.
        QTemporaryDir broken;
        QVERIFY(
            write_file(broken.filePath(QStringLiteral(ZORLPRINT_LIBRARY_FILE)), "not a library"));
        const auto handle =
            tav::create_print_object(QStringLiteral("ZorlPrintCtrl.ZorlPrint"),
                                     {broken.path(), QStringLiteral(ZORLPRINT_BUILD_DIR)});
        QVERIFY2(handle.object, qPrintable(handle.error));
    }

    void says_why_printing_is_not_possible_data() {
        // "empty" leaves the temporary folder empty, "garbage" writes a non-library file under the
        // library's name, and "build" searches the real build folder.
        QTest::addColumn<QString>("setup"); // what the search folder holds
        QTest::addColumn<QString>("class_name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no library")
            << QStringLiteral("empty") << QStringLiteral("ZorlPrintCtrl.ZorlPrint")
            << QStringLiteral("was not found");
        QTest::newRow("broken library")
            << QStringLiteral("garbage") << QStringLiteral("ZorlPrintCtrl.ZorlPrint")
            << QStringLiteral("could not be loaded");
        QTest::newRow("unknown class")
            << QStringLiteral("build") << QStringLiteral("ZorlPrintCtrl.Other")
            << QStringLiteral("no class named \"ZorlPrintCtrl.Other\"");
    }
    void says_why_printing_is_not_possible() {
        QFETCH(QString, setup);
        QFETCH(QString, class_name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString folder = dir.path();
        // In the build folder the library loads, so only the unknown class name can fail.
        if (setup == QLatin1String("build")) folder = QStringLiteral(ZORLPRINT_BUILD_DIR);
        if (setup == QLatin1String("garbage"))
            QVERIFY(
                write_file(dir.filePath(QStringLiteral(ZORLPRINT_LIBRARY_FILE)), "not a library"));
        // Every failure must give a null object and an error that begins with a fixed prefix and
        // then names the reason.
        const auto handle = tav::create_print_object(class_name, {folder});
        QVERIFY(!handle.object);
        QVERIFY2(handle.error.startsWith(QLatin1String("Printing is not possible: ")),
                 qPrintable(handle.error));
        QVERIFY2(handle.error.contains(reason), qPrintable(handle.error));
    }
};

QTEST_MAIN(tst_zorlprint_loader)
#include "tst_zorlprint_loader.moc"
