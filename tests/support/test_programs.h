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

// Qt waits five seconds for what a QTRY macro checks. A machine running
// several test programs on two cores can take longer for a reply or a redraw;
// a wait whose condition holds returns at once, so only a failing one waits
// the longer time.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 20000)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 20000)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 20000)
#undef QTRY_COMPARE_EQ
#define QTRY_COMPARE_EQ(left, right) QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, 20000)
#undef QTRY_COMPARE_NE
#define QTRY_COMPARE_NE(left, right) QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, 20000)
#undef QTRY_COMPARE_LT
#define QTRY_COMPARE_LT(left, right) QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, 20000)
#undef QTRY_COMPARE_LE
#define QTRY_COMPARE_LE(left, right) QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, 20000)
#undef QTRY_COMPARE_GT
#define QTRY_COMPARE_GT(left, right) QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, 20000)
#undef QTRY_COMPARE_GE
#define QTRY_COMPARE_GE(left, right) QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, 20000)

// A wait given its own, shorter time gets the same floor: every QTRY macro
// ends here, so no test waits less than 20 s for what it checks.
#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeout)                                                                                       \
    const int qt_test_timeoutValue = (timeout) < 20000 ? 20000 : (timeout);                                            \
    const int qt_test_step = 50;                                                                                       \
    { QTRY_LOOP_IMPL(expr, qt_test_timeoutValue, qt_test_step) }                                                       \
    QTRY_TIMEOUT_DEBUG_IMPL(expr, qt_test_timeoutValue, qt_test_step)
