#include "app/platform_registration.h"
#include "core/app/app_lifecycle.h"
#include "core/app/startup.h"
#include "core/common/log.h"
#include "ui/app/main_window.h"
#include "ui/app/theme.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelzo_control"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelzo Control"));
    QApplication::setOrganizationName(QStringLiteral("kelzo"));
    QApplication::setApplicationVersion(QStringLiteral(KELZO_VERSION));
    QApplication::setQuitOnLastWindowClosed(true);

    kelzo::installLogHandler();
    kelzo::applyTheme(app);
    kelzo::registerPlatformServices();

    // The root page reads what start-up loaded, so the window is made after it.
    std::unique_ptr<kelzo::MainWindow> window;
    std::unique_ptr<kelzo::AppLifecycle> lifecycle;
    QCoro::connect(kelzo::runStartup(), &app, [&window, &lifecycle](const kelzo::StartupReport &) {
        window = std::make_unique<kelzo::MainWindow>();
        lifecycle = std::make_unique<kelzo::AppLifecycle>();
        window->show();
    });
    const int code = app.exec();
    lifecycle.reset();
    window.reset();
    return code;
}
