// Which keys reach the name and password boxes, by character code and by real key presses.
#include "shell/key_filters.h"
#include "shell/text_boxes.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>

using namespace tav;
// Registering KeyRule as a metatype is what lets it serve as a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(tav::KeyRule)

class KeyFilters : public QObject {
    Q_OBJECT
private slots:
    void codes_data();
    void codes();
    void key_events_data();
    void key_events();
    void typing_into_boxes_data();
    void typing_into_boxes();
    void editing_keys_work_in_filtered_boxes_data();
    void editing_keys_work_in_filtered_boxes();
    void pasted_text_is_refused_whole();
};

// Rows give a rule, a character code and whether the key gets through; the neighbours of each
// letter range ('@' and '[', '`' and '{') pin its edges exactly.
void KeyFilters::codes_data() {
    QTest::addColumn<KeyRule>("rule");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("passes");
    // One array of rows keeps every case on a single line; the name becomes the QTest row tag.
    struct Row {
        const char* name;
        KeyRule rule;
        int code;
        bool passes;
    };
    // Password passes only the ASCII letters, backspace and keys with no character; Name adds the
    // blank and six Nordic letters but no other accented letter, digit or punctuation; Any lets
    // digits and Enter through.
    const Row rows[] = {
        {"password backspace", KeyRule::Password, 8, true},
        {"password A", KeyRule::Password, 'A', true},
        {"password Z", KeyRule::Password, 'Z', true},
        {"password a", KeyRule::Password, 'a', true},
        {"password z", KeyRule::Password, 'z', true},
        {"password before A", KeyRule::Password, '@', false},
        {"password after Z", KeyRule::Password, '[', false},
        {"password before a", KeyRule::Password, '`', false},
        {"password after z", KeyRule::Password, '{', false},
        {"password digit", KeyRule::Password, '5', false},
        {"password blank", KeyRule::Password, ' ', false},
        {"password Enter", KeyRule::Password, 13, false},
        {"password Escape", KeyRule::Password, 27, false},
        {"password Ctrl+V", KeyRule::Password, 22, false},
        {"password Ä", KeyRule::Password, 196, false},
        {"password ö", KeyRule::Password, 246, false},
        {"password arrow", KeyRule::Password, no_character, true},
        {"name backspace", KeyRule::Name, 8, true},
        {"name blank", KeyRule::Name, ' ', true},
        {"name A", KeyRule::Name, 'A', true},
        {"name z", KeyRule::Name, 'z', true},
        {"name Ä", KeyRule::Name, 196, true},
        {"name Å", KeyRule::Name, 197, true},
        {"name Ö", KeyRule::Name, 214, true},
        {"name ä", KeyRule::Name, 228, true},
        {"name å", KeyRule::Name, 229, true},
        {"name ö", KeyRule::Name, 246, true},
        {"name Ü", KeyRule::Name, 220, false},
        {"name é", KeyRule::Name, 233, false},
        {"name Æ", KeyRule::Name, 198, false},
        {"name digit", KeyRule::Name, '0', false},
        {"name hyphen", KeyRule::Name, '-', false},
        {"name full stop", KeyRule::Name, '.', false},
        {"name Enter", KeyRule::Name, 13, false},
        {"name euro sign", KeyRule::Name, 0x20AC, false},
        {"any digit", KeyRule::Any, '7', true},
        {"any Enter", KeyRule::Any, 13, true},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.rule << r.code << r.passes;
}

// key_passes is checked on its own here, with no widget or event involved.
void KeyFilters::codes() {
    QFETCH(KeyRule, rule);
    QFETCH(int, code);
    QFETCH(bool, passes);
    QCOMPARE(key_passes(rule, code), passes);
}

// Rows pair a key press (key, modifiers, text) with the code key_code_of must give for it; editing
// and clipboard keys must give no_character even when they carry a control character.
void KeyFilters::key_events_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a" << int('a');
    QTest::newRow("shifted letter") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << int('A');
    // Ä arrives with its text, so its code is 196 and comes from the character, not from the Qt
    // key value.
    QTest::newRow("Ä") << int(Qt::Key_Adiaeresis) << int(Qt::ShiftModifier) << "Ä" << 196;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << "\b" << 8;
    QTest::newRow("Return") << int(Qt::Key_Return) << 0 << "\r" << 13;
    // Keypad Enter gives the same 13 as Return, so the Password and Name rules refuse both alike.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << 13;
    // Ctrl+V carries 22 but must give no_character: code 22 is refused under Password in
    // codes_data, while no_character passes there, so pasting by key is not blocked.
    QTest::newRow("Ctrl+V pastes")
        << int(Qt::Key_V) << int(Qt::ControlModifier) << "\x16" << no_character;
    QTest::newRow("Ctrl+X cuts") << int(Qt::Key_X) << int(Qt::ControlModifier) << "\x18"
                                 << no_character;
    QTest::newRow("Tab moves the focus") << int(Qt::Key_Tab) << 0 << "\t" << no_character;
    QTest::newRow("Left arrow") << int(Qt::Key_Left) << 0 << "" << no_character;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << "" << no_character;
    // What X11 sends: Delete with a DEL character, Home and End without text.
    QTest::newRow("Delete as X11 sends it") << int(Qt::Key_Delete) << 0 << "\x7f" << no_character;
    QTest::newRow("Home") << int(Qt::Key_Home) << 0 << "" << no_character;
    QTest::newRow("End") << int(Qt::Key_End) << 0 << "" << no_character;
}

// The event is built directly from the row and never sent, so only the mapping from event to code
// is tested.
void KeyFilters::key_events() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, code);
    const QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QCOMPARE(key_code_of(e), code);
}

void KeyFilters::typing_into_boxes_data() {
    QTest::addColumn<KeyRule>("rule");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Traced: "Ab1 c.D\r" loses '1', the blank, '.' and the Return, which leaves "AbcD".
    QTest::newRow("password keeps letters only") << KeyRule::Password << "Ab1 c.D\r"
                                                 << "AbcD";
    // Traced: the hyphen, '2' and '!' go while both blanks stay, so "Lind 2ä!" becomes "Lind ä".
    QTest::newRow("name keeps letters, blanks, Nordic letters")
        << KeyRule::Name << "Åsa Öberg-Lind 2ä!"
        << "Åsa ÖbergLind ä";
    QTest::newRow("organisation takes every key") << KeyRule::Any << "Acme Oy, 2nd."
                                                  << "Acme Oy, 2nd.";
}

void KeyFilters::typing_into_boxes() {
    QFETCH(KeyRule, rule);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // A plain QLineEdit with the filter installed; the filter, not the box, decides what is kept.
    QLineEdit box;
    install_key_filter(&box, rule);
    for (QChar c : typed) {
        // For letters, digits and these punctuation marks the Qt key value equals the code of the
        // upper-case character; '\r' is mapped to Key_Return so it looks like a real Return press.
        const int key = c == QLatin1Char('\r') ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        // sendEvent delivers at once, so the filter has seen every character before the text is
        // compared.
        QApplication::sendEvent(&box, &press);
    }
    QCOMPARE(box.text(), shown);
    // Backspace always reaches the box.
    QTest::keyClick(&box, Qt::Key_Backspace);
    // The cursor is at the end after typing, so backspace removes the last shown character; each
    // row's shown text is non-empty, so chopped(1) is defined.
    QCOMPARE(box.text(), shown.chopped(1));
}

void KeyFilters::editing_keys_work_in_filtered_boxes_data() {
    QTest::addColumn<KeyRule>("rule");
    QTest::newRow("password") << KeyRule::Password;
    QTest::newRow("name") << KeyRule::Name;
}

// Home, End, Left and Delete give no_character, which the filtered rules pass, so editing still
// works where most characters are refused.
void KeyFilters::editing_keys_work_in_filtered_boxes() {
    QFETCH(KeyRule, rule);
    QLineEdit box;
    install_key_filter(&box, rule);
    box.setText(QStringLiteral("abcd"));
    auto send = [&box](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&box, &press);
    };
    send(Qt::Key_Home, Qt::NoModifier, QString());
    send(Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f")); // as X11 sends it
    // Home puts the cursor before 'a' and Delete removes it; End then Left puts it before 'd', so
    // the next Delete leaves "bc".
    QCOMPARE(box.text(), QStringLiteral("bcd"));
    send(Qt::Key_End, Qt::NoModifier, QString());
    send(Qt::Key_Left, Qt::NoModifier, QString());
    send(Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    QCOMPARE(box.text(), QStringLiteral("bc"));
    // Select all, cut, paste back: the letters come and go through the clipboard.
    send(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    send(Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18"));
    QCOMPARE(box.text(), QString());
    // Pasting "bc" back works because every pasted letter is allowed under both rules tested.
    send(Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QCOMPARE(box.text(), QStringLiteral("bc"));
}

// Text inserted with paste() bypasses key events; the box refuses a pasted string whole if any
// character fails, so "abc123" adds nothing rather than "abc", while "abcDEF" goes in entire.
void KeyFilters::pasted_text_is_refused_whole() {
    QLineEdit box;
    install_key_filter(&box, KeyRule::Password);
    QApplication::clipboard()->setText(QStringLiteral("abc123"));
    box.paste();
    QCOMPARE(box.text(), QString());
    QApplication::clipboard()->setText(QStringLiteral("abcDEF"));
    box.paste();
    QCOMPARE(box.text(), QStringLiteral("abcDEF"));
}

QTEST_MAIN(KeyFilters)
#include "test_key_filters.moc"
