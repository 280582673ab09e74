#pragma once

// The fixed start-up sequence of the application, each step awaited before
// the next; the program shows the main window when it completes.
#include <QCoro/QCoroTask>
#include <QStringList>

namespace kelzo {

struct StartupReport {
    QStringList completed;
    QStringList skipped;
};

QCoro::Task<StartupReport> runStartup();

} // namespace kelzo
