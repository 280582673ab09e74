#pragma once

// The application a benchmark of screens runs in, and the run of its
// registered benchmarks: one setting-up for every such program.
#include "core/common/log.h"
#include "ui/base/theme.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace kelzo::bench {

class ScreenBenchApp
{
public:
    enum class Log {
        // Qt's own print.
        qt,
        // The program's own print, throttled as it is when the program runs:
        // for measurements whose path logs.
        program,
    };

    // Draws offscreen unless the caller names a platform, in the program's theme.
    ScreenBenchApp(int &argc, char **argv, Log log = Log::qt) : m_app(offscreenUnlessNamed(argc), argv)
    {
        applyTheme(m_app);
        if (log == Log::program)
            installLogHandler();
    }

private:
    static int &offscreenUnlessNamed(int &argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    QApplication m_app;
};

// Runs the benchmarks registered so far with the command line's options.
inline void runBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

} // namespace kelzo::bench
