#pragma once

// The layout objects that the test fixtures and the fuzz corpus hold, named
// by where they come from: the design fixtures' layouts and every corpus
// entry that is JSON, read or not.
#include "core/common/json.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>

namespace kelzo::test {

inline QList<QPair<QString, Json>> layoutFixtureFiles()
{
    QList<QPair<QString, Json>> layouts;
    const QString root = TestRoot::sourceDir();
    const QDir golden(root + QStringLiteral("/tests/core/layout/design/golden"));
    for (const QString &name : golden.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(golden.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            layouts.append({QStringLiteral("golden/") + name, parseJson(file.readAll()).value("layout", Json())});
    }
    const QDir corpus(root + QStringLiteral("/fuzz/corpus/layout_documents"));
    for (const QString &name : corpus.entryList(QDir::Files, QDir::Name)) {
        QFile file(corpus.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        try {
            layouts.append({QStringLiteral("corpus/") + name, parseJson(file.readAll())});
        } catch (const std::exception &) {
            // Not JSON: the corpus holds command texts too.
        }
    }
    return layouts;
}

} // namespace kelzo::test
