#pragma once

// The media library as shown: searched, filtered by source, category and use,
// and sorted by one key in one direction. Equal keys keep catalog order.
#include "core/layout/images/media_catalog.h"

#include <QSortFilterProxyModel>
#include <optional>

namespace kelzo::media {

class MediaTableModel;

enum class MediaSort { title, created, updated, lastUsed, size, usage };
QString mediaSortName(MediaSort sort);
inline constexpr MediaSort kMediaSorts[] = {MediaSort::title,    MediaSort::created, MediaSort::updated,
                                            MediaSort::lastUsed, MediaSort::size,    MediaSort::usage};

enum class MediaUsageFilter { automatic, active, inactive };

class MediaFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit MediaFilterModel(MediaTableModel *source, QObject *parent = nullptr);

    void setQuery(const QString &query);
    void setSourceFilter(std::optional<layout::MediaProvenance> source);
    void setCategoryFilter(std::optional<QString> category);
    void setUsageFilter(MediaUsageFilter usage);
    void setSortKey(MediaSort sort, bool ascending);

    QString query() const { return m_query; }
    std::optional<layout::MediaProvenance> sourceFilter() const { return m_source; }
    std::optional<QString> categoryFilter() const { return m_category; }
    MediaUsageFilter usageFilter() const { return m_usage; }
    MediaSort sortKey() const { return m_sort; }
    bool ascending() const { return m_ascending; }
    // The column whose header names the current sort, or -1.
    int sortColumn() const;
    // The sort a header click asks for: the same key flips the direction,
    // another key sorts by it, largest first.
    void headerClicked(int column);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void refilter();

    MediaTableModel *m_table;
    QString m_query;
    std::optional<layout::MediaProvenance> m_source;
    std::optional<QString> m_category;
    MediaUsageFilter m_usage = MediaUsageFilter::automatic;
    MediaSort m_sort = MediaSort::updated;
    bool m_ascending = false;
};

} // namespace kelzo::media
