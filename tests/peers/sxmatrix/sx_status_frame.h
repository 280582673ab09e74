#pragma once

// Builds status replies the way the matrices of the shared binary dialect
// send them: some leading bytes, "WEB", a zero run (or the fixed skip), the
// groups with their value offset, the names separated by NUL bytes, and what
// the family sends after them.
#include "core/devices/kinds/status_matrix/status_dialect.h"

#include <QByteArray>
#include <QMap>

namespace kelzo::test {

struct SxFrame {
    QByteArray bytes;
    qsizetype dataStart = 0;
};

// Missing group values are 0, missing names "<key><n>".
SxFrame buildSxStatus(const sxmatrix::SxDialect &dialect, const QMap<QString, QList<int>> &groups,
                      const QMap<QString, QStringList> &names);

} // namespace kelzo::test
