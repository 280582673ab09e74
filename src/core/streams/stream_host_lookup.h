#pragma once

// Host-name checks of the previews: a ".local" name is refused without any
// traffic; other names are looked up through the system resolver on retry.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace kelzo::streams {

std::optional<QString> unresolvableStreamHostReason(const QString &url);

QCoro::Task<bool> streamHostResolves(QString host, int timeout_ms = 8000);

} // namespace kelzo::streams
