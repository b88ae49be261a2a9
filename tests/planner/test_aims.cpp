// The aim selection dialog, show_aim and the editor's aim button.

#include "planner/frm_paam_val.h"
#include "planner/plan_rules.h"
#include "shell/twips.h"
#include "tests/planner/plan_fixture.h"
#include "tests/support/modal.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace tav;
using namespace tav::test;

class TestAims : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function and fails it if any handler queued for a modal dialog reported
    // a failure.
    void cleanup() { QCOMPARE(modal_failures(), 0); }

    void each_button_chooses_its_aim_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("name");
        // Expected geometry in twips; `px_rect` converts it to pixels before comparing.
        QTest::addColumn<QRect>("place"); // twips
        QTest::newRow("cmd_tyo") << "cmd_tyo" << 1 << "Livelihood and career"
                                 << QRect(240, 720, 1455, 1095);
        QTest::newRow("Command3") << "Command3" << 2 << "Health" << QRect(1920, 720, 1455, 1095);
        QTest::newRow("Command5") << "Command5" << 3 << "Free time" << QRect(3600, 720, 1455, 1095);
        QTest::newRow("Command7") << "Command7" << 4 << "Wealth" << QRect(240, 2040, 1455, 1095);
        QTest::newRow("Command6") << "Command6" << 5 << "Non-profit activities"
                                  << QRect(1920, 2040, 1455, 1095);
        QTest::newRow("Command1") << "Command1" << 6 << "Other goals"
                                  << QRect(3600, 2040, 1455, 1095);
    }
    void each_button_chooses_its_aim() {
        QFETCH(QString, button);
        QFETCH(int, category);
        QFETCH(QString, name);
        QFETCH(QRect, place);
        DataFolder folder;
        TestShared ts(folder.dir.path());
        // Starting from 2 means every row except Command3's can show that the click changed the
        // category.
        ts.shared.current_category = 2;
        frm_paam_val dialog(ts.shared);
        dialog.show();
        auto* b = dialog.findChild<QPushButton*>(button);
        QVERIFY(b);
        QCOMPARE(b->text(), name);
        QCOMPARE(b->geometry(), px_rect(place.x(), place.y(), place.width(), place.height()));
        // 8.25 pt, bold; the icon must load from the data folder.
        QCOMPARE(b->font().pointSizeF(), 8.25);
        QVERIFY(b->font().bold());
        QVERIFY(!b->icon().isNull());

        b->click();
        QCOMPARE(int(ts.shared.current_category), category);
        // A click both hides the dialog and accepts it.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void dialog_layout() {
        DataFolder folder;
        TestShared ts(folder.dir.path());
        frm_paam_val dialog(ts.shared);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Orlemund Tavrelon"));
        // Equal minimum and maximum sizes make the dialog impossible to resize.
        QCOMPARE(dialog.size(), px_size(5310, 3420));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(
            !(dialog.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        QCOMPARE(dialog.Label1->text(), QStringLiteral("Select the aim which targets to set."));
        QCOMPARE(dialog.Label1->font().pointSizeF(), 9.75);
        QVERIFY(dialog.Label1->font().bold());
        QCOMPARE(dialog.Label1->geometry().topLeft(), QPoint(px(240), px(120)));

        // Six different pictures, and tab order by aim number.
        QList<qint64> pictures;
        QStringList order;
        QWidget* w = dialog.cmd_tyo;
        // Walks the focus chain from `cmd_tyo`, skipping non-button widgets. The loop step
        // advances past each recorded button, so six buttons are collected in tab order.
        for (int i = 0; i < 6; ++i, w = w->nextInFocusChain()) {
            while (!qobject_cast<QPushButton*>(w))
                w = w->nextInFocusChain();
            order << w->objectName();
            const QImage img = static_cast<QPushButton*>(w)->icon().pixmap(32, 32).toImage();
            // Hashes the raw pixels of each 32×32 icon; six distinct hashes mean six different
            // pictures.
            pictures << qint64(qHash(
                QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes())));
        }
        QCOMPARE(order, (QStringList{"cmd_tyo", "Command3", "Command5", "Command7", "Command6",
                                     "Command1"}));
        QCOMPARE(QSet<qint64>(pictures.begin(), pictures.end()).size(), 6);

        // Escape does not close it: there is no way out but choosing.
        ts.shared.current_category = 3;
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QCOMPARE(int(ts.shared.current_category), 3);
    }

    void show_aim_sets_name_and_picture() {
        EditorFixture f;
        // Before `show_aim` runs, the button has no picture and the label holds its default text.
        QVERIFY(f.editor->cmd_paamaara->icon().isNull());
        QCOMPARE(f.editor->lbl_paamaara->text(), QStringLiteral("Aim"));

        f.shared.current_category = 4;
        show_aim(f.shared);
        QCOMPARE(f.editor->lbl_paamaara->text(), QStringLiteral("Wealth"));
        QVERIFY(!f.editor->cmd_paamaara->icon().isNull());
        // The cache key identifies the pixmap, so a later comparison can tell whether the picture
        // was replaced.
        const qint64 wealth_picture = f.editor->cmd_paamaara->icon().cacheKey();

        // A missing icon file keeps the previous picture and still shows the name.
        QVERIFY(QFile::remove(f.folder.path(QStringLiteral("Face.ico"))));
        f.shared.current_category = 5;
        show_aim(f.shared);
        QCOMPARE(f.editor->lbl_paamaara->text(), QStringLiteral("Non-profit activities"));
        QCOMPARE(f.editor->cmd_paamaara->icon().cacheKey(), wealth_picture);

        // Not an aim: nothing changes.
        f.shared.current_category = 0;
        show_aim(f.shared);
        QCOMPARE(f.editor->lbl_paamaara->text(), QStringLiteral("Non-profit activities"));
    }

    void aim_button_switches_the_aim() {
        EditorFixture f;
        // Two targets in aim 4 and one in aim 1, so switching to aim 4 must leave exactly two
        // names in `Combo1`.
        add_target(f.shared, 4, QStringLiteral("Buy a forest"), QStringLiteral("trees"));
        add_target(f.shared, 1, QStringLiteral("New job"));
        add_target(f.shared, 4, QStringLiteral("Pay the loan"), QStringLiteral("loan"));
        f.shared.current_category = 1;
        show_aim(f.shared);
        load_targets(f.shared);

        // Queues a handler for the next modal dialog, which presses Command7, the Wealth aim
        // (category 4).
        on_next_modal([](QWidget* d) { click(d, "Command7"); });
        f.editor->cmd_paamaara->click();
        QCOMPARE(int(f.shared.current_category), 4);
        QCOMPARE(f.editor->lbl_paamaara->text(), QStringLiteral("Wealth"));
        QCOMPARE(f.editor->Combo1->count(), 2);
        QCOMPARE(f.editor->Combo1->itemText(1), QStringLiteral("Pay the loan"));

        // Choosing the aim again shows its first target, not the one shown before.
        f.editor->Combo1->setCurrentIndex(1);
        // `setCurrentIndex` does not emit `activated`, so the signal is emitted by hand, as a
        // user's choice would.
        emit f.editor->Combo1->activated(1);
        QCOMPARE(f.editor->Text2->toPlainText(), QStringLiteral("loan"));
        on_next_modal([](QWidget* d) { click(d, "Command7"); });
        f.editor->cmd_paamaara->click();
        QCOMPARE(f.editor->Combo1->currentText(), QStringLiteral("Buy a forest"));
        QCOMPARE(f.editor->Text2->toPlainText(), QStringLiteral("trees"));
        // No message was shown through the test seams during the switch.
        QVERIFY(f.seams.shown.empty());
    }
};

QTEST_MAIN(TestAims)
#include "test_aims.moc"
