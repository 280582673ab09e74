// The main of a program holding the tests of one folder: it runs the test
// that its first argument or KELZO_TEST names, with the remaining arguments
// going to Qt Test as usual ("tests_core_common tst_command_queue -v2").
#include "support/test_programs.h"

#include <QByteArray>
#include <QCoreApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, kelzo::test::TestMain> &testMains()
{
    static std::map<std::string, kelzo::test::TestMain> mains;
    return mains;
}

std::string baseName(const char *path)
{
    std::string name(path);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

int usage(const char *program, const char *problem)
{
    std::fprintf(stderr, "%s\nUsage: %s <test> [Qt Test options], or KELZO_TEST=<test> %s [options]\nTests here:\n",
                 problem, program, program);
    for (const auto &[name, main] : testMains())
        std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
}

// The application object a test makes takes every locale category from the
// environment; as in the program's own main, the C library's numbers go back
// to "C" for the stream engine, before the test object is made and before any
// thread of the test starts. What Qt shows through QLocale stays the user's.
void useCNumericLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(useCNumericLocale)

bool kelzo::test::registerTestMain(const char *sourceFile, TestMain main)
{
    const std::string name = baseName(sourceFile);
    if (!testMains().emplace(name, main).second) {
        std::fprintf(stderr, "Two tests in one program are named %s\n", name.c_str());
        std::abort();
    }
    return true;
}

int main(int argc, char **argv)
{
    // A name given as the first argument is passed on to the environment, so a
    // test that starts this program again as a child of its own runs the same
    // test there.
    std::string name;
    if (argc > 1 && testMains().count(argv[1])) {
        name = argv[1];
        qputenv("KELZO_TEST", QByteArray::fromStdString(name));
        argv[1] = argv[0];
        ++argv;
        --argc;
    } else {
        name = qgetenv("KELZO_TEST").toStdString();
        if (name.empty())
            return usage(argv[0], "No test named.");
    }
    const auto found = testMains().find(name);
    if (found == testMains().end())
        return usage(argv[0], ("No test here is named " + name + ".").c_str());
    // Each test keeps the name it had as a program of its own: settings and
    // standard paths are per application name.
    QCoreApplication::setApplicationName(QString::fromStdString(name));
    return found->second(argc, argv);
}
