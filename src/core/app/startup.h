#pragma once

// The fixed start-up sequence of the application, each step awaited before
// the next; the program shows the main window when it completes.
#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QStringList>
#include <functional>

namespace kelzo {

class AppContext;

// Points of the start-up, for measuring it: off unless the category's debug
// output is turned on ("kelzo.startup.debug=true" in the logging rules).
Q_DECLARE_LOGGING_CATEGORY(startupLog)
// Writes "[startup] <what> at <ms> ms" to standard error while that output
// is on, counted from when the program's libraries were loaded.
void startupMark(const QString &what);

struct StartupReport {
    QStringList completed;
    QStringList skipped;
};

// Fills the context's route guard and the home list's launch mode as it goes.
// `screensReady` runs once the steps the screens read have run, before the
// agent server's step: reading that server's settings may wait on the secret
// service (an unlock prompt), and the window shows meanwhile.
QCoro::Task<StartupReport> runStartup(AppContext &context, std::function<void()> screensReady = {});

} // namespace kelzo
