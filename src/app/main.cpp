#include "app/platform_registration.h"
#include "core/app/startup.h"
#include "core/common/log.h"
#include "ui/app/main_window.h"
#include "ui/app/theme.h"

#include <QApplication>
#include <QCoro/QCoroTask>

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

    kelzo::MainWindow window;
    QCoro::connect(kelzo::runStartup(), &window, [&window](const kelzo::StartupReport &) { window.show(); });
    return app.exec();
}
