/*
 * Filters and sorts the media table for the library view. Each setter returns early if nothing
 * changes, then has the proxy run filterAcceptsRow or lessThan again; both read whole entries from
 * m_table by source row instead of going through model data. The order is set by m_sort and
 * m_ascending, not by the proxy's own sort column, which stays 0 throughout; the header arrow and
 * header clicks are mapped to the sort key through mediaSortColumn.
 */
#include "ui/media/media_filter_model.h"

#include "ui/media/media_table_model.h"

namespace kelzo::media {

namespace {

// The header column that sorts by each key; -1 for keys without one.
int mediaSortColumn(MediaSort sort)
{
    switch (sort) {
    case MediaSort::title:
        return MediaTableModel::TitleColumn;
    case MediaSort::size:
        return MediaTableModel::SizeColumn;
    case MediaSort::usage:
        return MediaTableModel::UsedColumn;
    case MediaSort::updated:
        return MediaTableModel::UpdatedColumn;
    // These keys have no column of their own, so no header shows an arrow while one of them is
    // active, and no header click can select them.
    case MediaSort::created:
    case MediaSort::lastUsed:
        break;
    }
    return -1;
}

} // namespace

QString mediaSortName(MediaSort sort)
{
    switch (sort) {
    case MediaSort::title:
        return QStringLiteral("title");
    case MediaSort::created:
        return QStringLiteral("created");
    case MediaSort::updated:
        return QStringLiteral("updated");
    case MediaSort::lastUsed:
        return QStringLiteral("lastUsed");
    case MediaSort::size:
        return QStringLiteral("size");
    case MediaSort::usage:
        return QStringLiteral("usage");
    }
    return QString();
}

MediaFilterModel::MediaFilterModel(MediaTableModel *source, QObject *parent) : QSortFilterProxyModel(parent), m_table(source)
{
    setSourceModel(source);
    setDynamicSortFilter(true);
    // Column 0 merely switches sorting on; lessThan ignores the column and compares by m_sort.
    sort(0, Qt::DescendingOrder);
}

void MediaFilterModel::refilter()
{
    // Only the filter is run again; the sort key has not changed.
    invalidateFilter();
}

void MediaFilterModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    refilter();
}

void MediaFilterModel::setSourceFilter(std::optional<layout::MediaProvenance> source)
{
    if (source == m_source)
        return;
    m_source = source;
    refilter();
}

void MediaFilterModel::setCategoryFilter(std::optional<QString> category)
{
    if (category == m_category)
        return;
    m_category = std::move(category);
    refilter();
}

void MediaFilterModel::setUsageFilter(MediaUsageFilter usage)
{
    if (usage == m_usage)
        return;
    m_usage = usage;
    refilter();
}

void MediaFilterModel::setSortKey(MediaSort sort, bool ascending)
{
    if (sort == m_sort && ascending == m_ascending)
        return;
    m_sort = sort;
    m_ascending = ascending;
    // Needed when the key changes but the direction does not: going from title to size, both
    // descending, sort() would see the same column and order as before and return without sorting.
    invalidate();
    // The class name is required because the parameter `sort` hides the method.
    QSortFilterProxyModel::sort(0, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The arrow is part of the header text, so the views must read the old and the new column
    // again; announcing the whole header covers both.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, MediaTableModel::ColumnCount - 1);
}

int MediaFilterModel::sortColumn() const
{
    return mediaSortColumn(m_sort);
}

void MediaFilterModel::headerClicked(int column)
{
    for (MediaSort key : kMediaSorts) {
        if (mediaSortColumn(key) != column)
            continue;
        // A click on the active column reverses it; another column starts descending. A column
        // without a sort key falls out of the loop and changes nothing.
        setSortKey(key, key == m_sort ? !m_ascending : false);
        return;
    }
}

QVariant MediaFilterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    QVariant value = QSortFilterProxyModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == sortColumn())
        return value.toString() + (m_ascending ? QStringLiteral(" ↑") : QStringLiteral(" ↓"));
    return value;
}

bool MediaFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const layout::MediaCatalogEntry &e = m_table->entry(sourceRow);
    const QString q = m_query.trimmed().toLower();
    if (!q.isEmpty()) {
        // Title, source label and tags are searched as one lower-case text, so “ LOGO ” finds
        // “Team Logo” by title or by a tag “logo”. A query of blanks only filters nothing.
        const QString text = (e.title + u' ' + e.sourceLabel.value_or(QString()) + u' ' + e.tags.join(u' ')).toLower();
        if (!text.contains(q))
            return false;
    }
    // An unset source or category lets every entry through; the filters that are set must all
    // match.
    if (m_source && e.provenance != *m_source)
        return false;
    if (m_category && !e.categories.contains(*m_category))
        return false;
    if (m_usage == MediaUsageFilter::inactive && !m_table->isOrphan(e.contentSha256))
        return false;
    if (m_usage == MediaUsageFilter::active && m_table->refCount(e.contentSha256) < 1)
        return false;
    return true;
}

bool MediaFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const layout::MediaCatalogEntry &a = m_table->entry(left.row());
    const layout::MediaCatalogEntry &b = m_table->entry(right.row());
    switch (m_sort) {
    case MediaSort::title:
        return a.title.toLower() < b.title.toLower();
    case MediaSort::created:
        return a.createdAtMs < b.createdAtMs;
    case MediaSort::updated:
        return a.updatedAtMs < b.updatedAtMs;
    case MediaSort::lastUsed:
        // An entry never used counts as 0, so it comes first in ascending order and last in
        // descending order.
        return a.lastUsedAtMs.value_or(0) < b.lastUsedAtMs.value_or(0);
    case MediaSort::size:
        return a.byteSize < b.byteSize;
    case MediaSort::usage:
        return m_table->refCount(a.contentSha256) < m_table->refCount(b.contentSha256);
    }
    return false;
}

} // namespace kelzo::media
