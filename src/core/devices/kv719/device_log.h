#pragma once

#include <QDebug>
#include <QString>

namespace kelzo::kv719 {

// Every line of the KV-719 model starts "KV719: ".
inline void kvLog(const QString &text)
{
    static const QString prefix = QStringLiteral("KV719: ");
    qInfo().noquote() << (text.startsWith(prefix) ? text : prefix + text);
}

} // namespace kelzo::kv719
