#include "core/common/detach.h"

#include "core/common/error_text.h"

#include <QDebug>

namespace kelzo::detail {

void reportDetachedFailure(const QString &what, const QString &reason, const FailureNotice &tell)
{
    qWarning().noquote() << what + QStringLiteral(" failed: ") + reason;
    if (!tell)
        return;
    try {
        tell(what + QStringLiteral(" failed: ") + reason);
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("Telling the user failed too: ") + errorText(error);
    }
}

QCoro::Task<> runDetached(QCoro::Task<> task, QString what, FailureNotice tell)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        reportDetachedFailure(what, errorText(error), tell);
    } catch (...) {
        reportDetachedFailure(what, QStringLiteral("an unknown error"), tell);
    }
}

} // namespace kelzo::detail
