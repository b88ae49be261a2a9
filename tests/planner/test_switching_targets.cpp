// Leaving a target never throws typed text away: choosing another target or another aim asks
// first when the name or a text was typed, the wheel passing over the name box changes nothing,
// and the list always stands on the target shown.
#include "planner/frm_paam_val.h"
#include "tests/planner/plan_fixture.h"
#include "tests/support/modal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWheelEvent>
#include <QtTest>

using namespace tav;
using namespace tav::test;

namespace {

const QString question = QStringLiteral("Do you want to update changes you made in textfields?");

// Three targets of the first aim, the first shown, as after start-up.
struct ThreeTargets {
    EditorFixture f;
    QList<qint32> ids;
    ThreeTargets() {
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            ids << add_target(f.shared, 1, QString::fromLatin1(name),
                              QString::fromLatin1(name) + QStringLiteral(" content"));
        f.shared.current_category = 1;
        load_targets(f.shared);
        f.shared.texts_saved = true;
    }
    suunnitelma& e() { return *f.editor; }
    // A choice from the list, as the drop-down makes it: the item's name lands in the box first.
    void choose(int index) {
        e().Combo1->setCurrentIndex(index);
        emit e().Combo1->activated(index);
    }
    QString stored(int i, bool name) {
        const auto row = target_row(f.shared, ids[i]);
        return row ? (name ? row->name : row->content) : QString();
    }
};

// Types at the end of what the box holds, as a user adding to it would.
void type_into(QWidget* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End,
                    qobject_cast<QPlainTextEdit*>(box) ? Qt::ControlModifier : Qt::NoModifier);
    QTest::keyClicks(box, text);
}

} // namespace

class SwitchingTargets : public QObject {
    Q_OBJECT
private slots:
    void browsing_asks_nothing();
    void typed_text_is_asked_about_data();
    void typed_text_is_asked_about();
    void refused_save_stays_on_the_target();
    void wheel_over_the_unfocused_name_box_changes_nothing();
    void list_stands_on_the_saved_target();
    void another_aim_asks_first();
};

void SwitchingTargets::browsing_asks_nothing() {
    ThreeTargets t;
    t.choose(2);
    t.choose(1);
    QCOMPARE(t.f.seams.texts(), QStringList());
    QCOMPARE(t.e().Text2->toPlainText(), QStringLiteral("Beta content"));
    QVERIFY(!t.e().has_typed_changes());
}

void SwitchingTargets::typed_text_is_asked_about_data() {
    QTest::addColumn<QString>("box"); // where the user typed
    QTest::addColumn<bool>("yes");
    QTest::newRow("content, Yes saves it") << "Text2" << true;
    QTest::newRow("content, No drops it") << "Text2" << false;
    QTest::newRow("resources, Yes saves it") << "Text6" << true;
    QTest::newRow("name, Yes saves the typed name") << "Combo1" << true;
    QTest::newRow("name, No keeps the stored name") << "Combo1" << false;
}

void SwitchingTargets::typed_text_is_asked_about() {
    QFETCH(QString, box);
    QFETCH(bool, yes);
    ThreeTargets t;
    QWidget* typed_in = box == "Combo1" ? static_cast<QWidget*>(t.e().Combo1->lineEdit())
                                        : t.e().findChild<QWidget*>(box);
    type_into(typed_in, QStringLiteral(" X"));
    QVERIFY(t.e().has_typed_changes());

    t.f.seams.answer(yes ? Answer::Yes : Answer::No);
    t.choose(2);
    QCOMPARE(t.f.seams.texts(), QStringList{question});
    // The chosen target is shown in any case.
    QCOMPARE(t.e().Combo1->currentText(), QStringLiteral("Gamma"));
    QCOMPARE(t.e().Text2->toPlainText(), QStringLiteral("Gamma content"));
    QCOMPARE(t.f.shared.current_target, t.ids[2]);
    QVERIFY(!t.e().has_typed_changes());

    const auto row = target_row(t.f.shared, t.ids[0]);
    QVERIFY(row);
    const QString suffix = yes ? QStringLiteral(" X") : QString();
    QCOMPARE(row->name, QStringLiteral("Alpha") + (box == "Combo1" ? suffix : QString()));
    QCOMPARE(row->content, QStringLiteral("Alpha content") + (box == "Text2" ? suffix : QString()));
    QCOMPARE(row->resources, box == "Text6" ? suffix : QString());
    // The list keeps its order and names what is stored.
    QCOMPARE(t.e().Combo1->itemText(0), row->name);
}

void SwitchingTargets::refused_save_stays_on_the_target() {
    ThreeTargets t;
    type_into(t.e().Combo1->lineEdit(), QString(60, QLatin1Char('n')));
    t.f.seams.answer(Answer::Yes);
    t.f.seams.answer(Answer::Ok); // the name-length refusal
    t.choose(1);
    QCOMPARE(t.f.seams.texts().value(0), question);
    QVERIFY(t.f.seams.texts().value(1).startsWith(QStringLiteral("Nimi saa olla")));
    // Still on the first target, with what was typed.
    QCOMPARE(t.f.shared.current_target, t.ids[0]);
    QCOMPARE(t.e().Combo1->currentText(), QStringLiteral("Alpha") + QString(60, QLatin1Char('n')));
    QCOMPARE(t.e().Combo1->currentIndex(), 0);
    QCOMPARE(t.stored(0, true), QStringLiteral("Alpha"));
}

void SwitchingTargets::wheel_over_the_unfocused_name_box_changes_nothing() {
    ThreeTargets t;
    type_into(t.e().Text2, QStringLiteral(" typed"));
    QVERIFY(!t.e().Combo1->hasFocus());
    const QPointF at(t.e().Combo1->rect().center());
    QWheelEvent notch(at, t.e().Combo1->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(t.e().Combo1, &notch);
    QCOMPARE(t.e().Combo1->currentIndex(), 0);
    QCOMPARE(t.f.shared.current_target, t.ids[0]);
    QCOMPARE(t.e().Text2->toPlainText(), QStringLiteral("Alpha content typed"));
    QCOMPARE(t.f.seams.texts(), QStringList());
}

void SwitchingTargets::list_stands_on_the_saved_target() {
    ThreeTargets t;
    t.choose(1);
    type_into(t.e().Text2, QStringLiteral(" more"));
    t.e().Cmd_tallenna->click();
    QCOMPARE(t.stored(1, false), QStringLiteral("Beta content more"));
    // The list stands on Beta, so the next step down is Gamma, not Beta again.
    QCOMPARE(t.e().Combo1->currentIndex(), 1);
    t.e().Combo1->setFocus();
    QTest::keyClick(t.e().Combo1, Qt::Key_Down);
    QCOMPARE(t.f.shared.current_target, t.ids[2]);
    QCOMPARE(t.e().Text2->toPlainText(), QStringLiteral("Gamma content"));
    QCOMPARE(t.f.seams.texts(), QStringList());
}

void SwitchingTargets::another_aim_asks_first() {
    ThreeTargets t;
    type_into(t.e().Text6, QStringLiteral("a resource"));
    t.f.seams.answer(Answer::Yes);
    on_next_modal([](QWidget* w) {
        QVERIFY(qobject_cast<frm_paam_val*>(w));
        click(w, "Command3");
    });
    t.e().cmd_paamaara->click();
    QCOMPARE(modal_failures(), 0);
    QCOMPARE(t.f.seams.texts(), QStringList{question});
    QCOMPARE(target_row(t.f.shared, t.ids[0])->resources, QStringLiteral("a resource"));
    QCOMPARE(t.f.shared.current_category, qint16(2));
}

QTEST_MAIN(SwitchingTargets)
#include "test_switching_targets.moc"
