#pragma once

// The tests of one folder are linked into one program, several of them
// compiled as one translation unit. Included before them, this header turns
// QTEST_MAIN and QTEST_GUILESS_MAIN into a registration: each test's main is
// kept under its source's name ("tst_command_queue") and the program's own
// main runs the one that KELZO_TEST or its first argument names.
#include <QtTest>

namespace kelzo::test {

using TestMain = int (*)(int argc, char **argv);

// Keeps `main` under the base name of `sourceFile`; always true, so that a
// static initialiser can call it.
bool registerTestMain(const char *sourceFile, TestMain main);

} // namespace kelzo::test

// A screen test's application is set up as the program's own is.
#if defined(QT_WIDGETS_LIB)
#include "support/ui/screen_application.h"
#undef QTEST_MAIN_SETUP
#define QTEST_MAIN_SETUP()                                                                                             \
    QTEST_QAPP_SETUP(QApplication)                                                                                     \
    QTEST_DISABLE_KEYPAD_NAVIGATION                                                                                    \
    ::kelzo::test::prepareScreenApplication(app);
#endif

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                            \
    static int kelzoTestMain_##TestObject(int argc, char *argv[])                                                      \
    {                                                                                                                  \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        __VA_ARGS__                                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    [[maybe_unused]] static const bool kelzoTestRegistered_##TestObject =                                              \
        ::kelzo::test::registerTestMain(__FILE__, &kelzoTestMain_##TestObject);
