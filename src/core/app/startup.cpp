#include "core/app/startup.h"

#include <QDebug>

namespace kelzo {

QCoro::Task<StartupReport> runStartup()
{
    StartupReport report;
    auto skip = [&report](const QString &step) {
        report.skipped.append(step);
        qInfo().noquote() << "Start-up: " + step + " is not part of this build yet - skipped";
    };
    // The steps in their fixed order; each subsystem fills its step as it lands.
    skip(QStringLiteral("video engine"));
    skip(QStringLiteral("device store"));
    skip(QStringLiteral("settings loads"));
    skip(QStringLiteral("device route guard"));
    skip(QStringLiteral("single-device mode"));
    skip(QStringLiteral("agent server"));
    co_return report;
}

} // namespace kelzo
