/*
 * Serves catalog entries to a view through Qt's table interface and keeps usage, ticks and the
 * detail mark beside them, keyed by content hash rather than row number. That keying lets
 * setContents swap the rows while the ticks and the detail mark stay put. State is changed first
 * and announced afterwards, because a view answers dataChanged by asking data() again. Asking for
 * a thumbnail may start a load, and its arrival comes back through the loader's ready signal as a
 * repaint of one cell.
 */
#include "ui/media/media_table_model.h"

#include "ui/media/media_texts.h"
#include "ui/media/media_thumbnails.h"

namespace kelzo::media {

MediaTableModel::MediaTableModel(MediaThumbnails *thumbnails, QObject *parent)
    : QAbstractTableModel(parent), m_thumbnails(thumbnails)
{
    // A picture can arrive for a hash that has no row here, for instance when new contents dropped
    // the entry meanwhile; rowOf then gives -1 and nothing is emitted.
    connect(m_thumbnails, &MediaThumbnails::ready, this, [this](const QString &sha) {
        if (const int row = rowOf(sha); row >= 0)
            Q_EMIT dataChanged(index(row, TitleColumn), index(row, TitleColumn), {ThumbnailRole, Qt::DecorationRole});
    });
}

void MediaTableModel::setContents(QList<layout::MediaCatalogEntry> entries, QHash<QString, layout::MediaAssetUsage> usage)
{
    // The reset brackets the whole swap, because a view must not read entries, usage and the hash
    // index while they disagree. Ticks are left alone and tickedChanged is not emitted, so a
    // ticked hash may have no row afterwards.
    beginResetModel();
    m_entries = std::move(entries);
    m_usage = std::move(usage);
    // Rebuilt from scratch because row numbers shift with the contents. If two entries carry the
    // same hash, insert replaces the earlier one and rowOf finds the later row.
    m_rows.clear();
    for (int row = 0; row < m_entries.size(); ++row)
        m_rows.insert(m_entries.at(row).contentSha256, row);
    endResetModel();
}

std::optional<layout::MediaAssetUsage> MediaTableModel::usageOf(const QString &sha) const
{
    const auto it = m_usage.constFind(sha);
    if (it == m_usage.cend())
        return std::nullopt;
    return *it;
}

qint64 MediaTableModel::refCount(const QString &sha) const
{
    const auto it = m_usage.constFind(sha);
    return it == m_usage.cend() ? 0 : it->totalRefCount();
}

bool MediaTableModel::isOrphan(const QString &sha) const
{
    const auto it = m_usage.constFind(sha);
    // A recorded entry with zero references whose file is not stored is no orphan, although
    // refCount gives 0 for it as well.
    return it == m_usage.cend() || (it->totalRefCount() == 0 && it->inStore);
}

void MediaTableModel::rowChanged(int row)
{
    // No role list is passed, which Qt reads as a change of every role; the range spans all
    // columns because the tick and the detail mark tint the full row. A row of -1, rowOf's answer
    // for an unknown hash, is ignored, so callers need no check of their own.
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void MediaTableModel::setTicked(const QString &sha, bool ticked)
{
    // Leaving early when the state is already as asked keeps a hash from being listed twice and
    // avoids needless signals. The list holds the order and the set answers the lookups made for
    // each painted cell, so both must change together.
    if (ticked == m_tickedSet.contains(sha))
        return;
    if (ticked) {
        m_ticked.append(sha);
        m_tickedSet.insert(sha);
    } else {
        m_ticked.removeAll(sha);
        m_tickedSet.remove(sha);
    }
    rowChanged(rowOf(sha));
    Q_EMIT tickedChanged();
}

void MediaTableModel::clearTicked()
{
    if (m_ticked.isEmpty())
        return;
    // List and set are both emptied before a row is announced, so a view that reads TickedRole in
    // response already sees the row unticked. tickedChanged follows once for the whole batch.
    const QStringList was = std::exchange(m_ticked, {});
    m_tickedSet.clear();
    for (const QString &sha : was)
        rowChanged(rowOf(sha));
    Q_EMIT tickedChanged();
}

void MediaTableModel::setDetailSha(const QString &sha)
{
    if (sha == m_detailSha)
        return;
    // The new hash is in place before either row is announced: the old row must read DetailRole as
    // false when it repaints, and the new one as true.
    const QString was = std::exchange(m_detailSha, sha);
    rowChanged(rowOf(was));
    rowChanged(rowOf(sha));
}

int MediaTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent asks for the children of a cell, and a flat table must answer 0.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int MediaTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MediaTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const layout::MediaCatalogEntry &e = m_entries.at(index.row());
    switch (role) {
    case ShaRole:
        return e.contentSha256;
    case DetailRole:
        return e.contentSha256 == m_detailSha;
    case TickedRole:
        return m_tickedSet.contains(e.contentSha256);
    case ThumbnailRole:
        // An invalid variant means the load is still under way, while a variant holding a null
        // image means there is no picture. This call can start the load, so pictures are decoded
        // only for rows somebody asks about.
        if (index.column() == TitleColumn) {
            if (const std::optional<QImage> image = m_thumbnails->thumbnail(e.contentSha256, e.localRef))
                return *image;
        }
        return {};
    case Qt::CheckStateRole:
        if (index.column() == CheckColumn)
            return m_tickedSet.contains(e.contentSha256) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        switch (index.column()) {
        case SizeColumn:
        case UsedColumn:
        case UpdatedColumn:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    case Qt::ToolTipRole:
        if (index.column() == TitleColumn)
            return e.title;
        if (index.column() == SourceColumn && e.sourceLabel)
            return *e.sourceLabel;
        return {};
    case Qt::DisplayRole:
        switch (index.column()) {
        case TitleColumn:
            return e.title;
        case TypeColumn:
            return e.mediaType;
        case SizeColumn:
            return formatMediaSize(e.byteSize);
        case SourceColumn:
            return layout::mediaProvenanceName(e.provenance);
        case UsedColumn:
            return QStringLiteral("×%1").arg(refCount(e.contentSha256));
        case UpdatedColumn:
            return formatMediaDate(e.updatedAtMs);
        default:
            return {};
        }
    default:
        return {};
    }
}

bool MediaTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The m_tickable test is needed here besides flags(), because setData can be called directly,
    // as the table view does for Space. The result is true even when the tick was already as
    // asked.
    if (!index.isValid() || index.column() != CheckColumn || role != Qt::CheckStateRole || !m_tickable)
        return false;
    setTicked(m_entries.at(index.row()).contentSha256, value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags MediaTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == CheckColumn && m_tickable)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant MediaTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // These are the columns that data() aligns right; the two lists must match for headings to sit
    // over their values.
    if (role == Qt::TextAlignmentRole)
        return int((section == SizeColumn || section == UsedColumn || section == UpdatedColumn ? Qt::AlignRight : Qt::AlignLeft)
                   | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case TitleColumn:
        return QStringLiteral("Title");
    case TypeColumn:
        return QStringLiteral("Type");
    case SizeColumn:
        return QStringLiteral("Size");
    case SourceColumn:
        return QStringLiteral("Source");
    case UsedColumn:
        return QStringLiteral("Used");
    case UpdatedColumn:
        return QStringLiteral("Updated");
    default:
        return QString();
    }
}

} // namespace kelzo::media
