#include "app/library_warmup.h"
#include "app/platform_registration.h"
#include "core/app/app_context.h"
#include "core/app/app_lifecycle.h"
#include "core/app/startup.h"
#include "core/common/log.h"
#include "platform/session_watch.h"
#include "ui/app/main_window.h"
#include "ui/base/screen_fit.h"
#include "ui/base/theme.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QTimer>
#include <clocale>
#include <memory>

int main(int argc, char **argv)
{
    kelzo::startupMark(QStringLiteral("main"));
    QApplication app(argc, argv);
    // The application object took every locale category from the environment;
    // the stream engine needs the C library's numbers in "C", set before any
    // thread of ours starts. What Qt shows through QLocale stays the user's.
    std::setlocale(LC_NUMERIC, "C");
    // Once the application object is up: started before it, the helper slowed
    // its loading of the display plugin about as much as it saved later.
    const kelzo::LibraryWarmup warmup;
    QApplication::setApplicationName(QStringLiteral("kelzo_control"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelzo Control"));
    QApplication::setOrganizationName(QStringLiteral("kelzo"));
    QApplication::setApplicationVersion(QStringLiteral(KELZO_VERSION));
    QApplication::setQuitOnLastWindowClosed(true);

    kelzo::installLogHandler();
    kelzo::applyTheme(app);
    kelzo::AppContext context;
    kelzo::startupMark(QStringLiteral("context made"));
    kelzo::registerPlatformServices(context);
    kelzo::SessionWatch session;
    QObject::connect(&session, &kelzo::SessionWatch::awayChanged, &context.lifecycle(),
                     &kelzo::AppLifecycle::setSessionAway);

    // The root page reads what start-up loaded, so the main window is made
    // once the steps it reads have run; start-up may wait on the desktop's
    // secret service (an unlock prompt, a service that never answers), so a
    // plain window shows when the main window is not up almost at once. A
    // start that needs no wait shows the main window alone: the plain one
    // took a window of its own and a paint from the first paint's path.
    auto starting = std::make_unique<QLabel>(QStringLiteral("Starting Kelzo Control…"));
    starting->setWindowTitle(QStringLiteral("Kelzo Control"));
    starting->setAlignment(Qt::AlignCenter);
    kelzo::openWithinScreen(starting.get(), QSize(kelzo::MainWindow::kDesignedWidth, kelzo::MainWindow::kDesignedHeight));
    constexpr int kStartingWindowAfterMs = 200;
    QTimer::singleShot(kStartingWindowAfterMs, starting.get(), [&starting] { starting->show(); });

    // The main window shows once its root page shows its content: its first
    // paint is then the home list, not the progress of the list's first load
    // and the whole window again a moment later. A load that takes longer
    // shows that progress after kContentWaitMs.
    constexpr int kContentWaitMs = 150;
    std::unique_ptr<kelzo::MainWindow> window;
    auto revealWindow = [&window, &starting] {
        if (!window || window->isVisible())
            return;
        if (starting && starting->isVisible())
            window->setGeometry(starting->geometry());
        window->show();
        starting.reset();
        kelzo::startupMark(QStringLiteral("main window shown"));
    };
    auto showWindow = [&context, &window, &revealWindow] {
        window = std::make_unique<kelzo::MainWindow>(context);
        if (window->rootShowsContent()) {
            revealWindow();
            return;
        }
        QObject::connect(window.get(), &kelzo::MainWindow::rootContentShown, window.get(), revealWindow);
        QTimer::singleShot(kContentWaitMs, window.get(), revealWindow);
    };
    QCoro::connect(kelzo::runStartup(context, showWindow), &app,
                   [](const kelzo::StartupReport &) { kelzo::startupMark(QStringLiteral("start-up sequence done")); });
    const int code = app.exec();
    window.reset();
    starting.reset();
    return code;
}
