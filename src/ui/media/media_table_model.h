#pragma once

// The rows of the media library: one per catalog entry, in catalog order,
// with its use by layouts, whether it is ticked and whether it is the one
// shown in the detail pane. Thumbnails come from the shared loader and
// repaint their row when they arrive.
#include "core/layout/images/media_catalog.h"
#include "core/layout/images/media_usage.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

namespace kelzo::media {

class MediaThumbnails;

class MediaTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { CheckColumn, TitleColumn, TypeColumn, SizeColumn, SourceColumn, UsedColumn, UpdatedColumn, ColumnCount };
    enum Role {
        ShaRole = Qt::UserRole + 1,
        ThumbnailRole, // QImage; invalid while loading
        DetailRole,    // the row shown in the detail pane
        TickedRole,
    };

    explicit MediaTableModel(MediaThumbnails *thumbnails, QObject *parent = nullptr);

    void setContents(QList<layout::MediaCatalogEntry> entries, QHash<QString, layout::MediaAssetUsage> usage);
    // Ticking is off in pick mode: the boxes show, but cannot change.
    void setTickable(bool tickable) { m_tickable = tickable; }

    const QList<layout::MediaCatalogEntry> &entries() const { return m_entries; }
    const layout::MediaCatalogEntry &entry(int row) const { return m_entries.at(row); }
    int rowOf(const QString &sha) const { return m_rows.value(sha, -1); }
    std::optional<layout::MediaAssetUsage> usageOf(const QString &sha) const;
    qint64 refCount(const QString &sha) const;
    // No use recorded, or none counted while the image file is stored.
    bool isOrphan(const QString &sha) const;

    // Ticked hashes in the order they were ticked; a reload keeps them.
    const QStringList &ticked() const { return m_ticked; }
    void setTicked(const QString &sha, bool ticked);
    void clearTicked();
    QString detailSha() const { return m_detailSha; }
    void setDetailSha(const QString &sha);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void tickedChanged();

private:
    void rowChanged(int row);

    MediaThumbnails *m_thumbnails;
    QList<layout::MediaCatalogEntry> m_entries;
    QHash<QString, int> m_rows;
    QHash<QString, layout::MediaAssetUsage> m_usage;
    QStringList m_ticked;
    QSet<QString> m_tickedSet;
    QString m_detailSha;
    bool m_tickable = true;
};

} // namespace kelzo::media
