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

QCoro::Task<StartupReport> runStartup(AppContext &context);

// Whether single-device mode was on when the application started; the home
// list reads it once, when it is first built.
bool singleDeviceModeAtLaunch();

} // namespace kelzo
