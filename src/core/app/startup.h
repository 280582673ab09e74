#pragma once

// The fixed start-up sequence of the application, each step awaited before
// the next; the program shows the main window when it completes.
#include <QCoro/QCoroTask>
#include <QStringList>

namespace kelzo {

class AppContext;

struct StartupReport {
    QStringList completed;
    QStringList skipped;
};

// Fills the context's route guard and the home list's launch mode as it goes.
QCoro::Task<StartupReport> runStartup(AppContext &context);

} // namespace kelzo
