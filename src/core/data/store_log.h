#pragma once

// Log lines of the device store, prefixed by its area.
#include <QDebug>
#include <QString>

namespace kelzo {

inline void storeLog(const QString &line) { qInfo().noquote() << QStringLiteral("[store] ") + line; }
inline void storeWarn(const QString &line) { qWarning().noquote() << QStringLiteral("[store] ") + line; }

} // namespace kelzo
