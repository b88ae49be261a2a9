#pragma once
// The scheduling tests compare date texts in the C locale's short format ("1 Mar 2013"); the
// system locale is read from the environment once, before the application starts.

#include <QApplication>
#include <QtTest>

#define SCHEDULE_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char** argv) {                                                              \
        qputenv("LC_ALL", "C.UTF-8");                                                              \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
