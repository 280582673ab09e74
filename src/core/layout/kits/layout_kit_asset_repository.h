#pragma once

// The built-in kits shipped among the data files: the catalog index and the
// kit files, read once each and kept for the repository's life.
#include "core/layout/kits/layout_kit_definition.h"
#include "core/layout/kits/layout_kit_index_entry.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

namespace kelzo {
class AppPaths;
}

namespace kelzo::layout {

class LayoutKitAssetRepository
{
public:
    static constexpr const char *indexPath = "source/json/-2_layout_kits/index.json";

    explicit LayoutKitAssetRepository(const AppPaths &paths);

    // The text of a data file; a kit file missing from the kit folder is
    // looked up in its "kelzo/" or "demos/" sub-folder by its name.
    QCoro::Task<QString> loadRawAsset(QString path);
    // Throws LayoutFormatError for an index that is no row list.
    QCoro::Task<QList<LayoutKitIndexEntry>> loadIndex();
    // Not validated.
    QCoro::Task<LayoutKitDefinition> loadKit(QString path);

private:
    QString readCached(const QString &path);

    const AppPaths &m_paths;
    QHash<QString, QString> m_texts;
};

} // namespace kelzo::layout
