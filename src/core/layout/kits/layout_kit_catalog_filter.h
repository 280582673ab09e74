#pragma once

// The catalog's rules without state: the product category of a row, grouping
// and group order, the filters, the search and the sorts. None changes its input.
#include "core/layout/kits/layout_kit_index_entry.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace kelzo::layout {

enum class LayoutKitDensityFilter { all, light, medium, heavy };
enum class LayoutKitCatalogSort { title, commandsDesc, commandsAsc };

// Bucket name -> rows, keys in order of first appearance.
using LayoutKitCatalogGroups = QList<std::pair<QString, QList<LayoutKitIndexEntry>>>;

class LayoutKitCatalogFilter
{
public:
    // "AV over IP", "HDMI", "Analog", "Remote", "Demo", "Local", "Other".
    static QStringList productCategories();

    static QString productCategoryBucket(const LayoutKitIndexEntry &entry);
    static QStringList presentProductCategories(const QList<LayoutKitIndexEntry> &entries);
    // Trimmed, without empty ones, case kept, in order of first appearance.
    static QStringList allVendors(const QList<LayoutKitIndexEntry> &entries);
    // Each group's rows sorted by title.
    static LayoutKitCatalogGroups group(const QList<LayoutKitIndexEntry> &entries);
    static QStringList sortedGroupKeys(const LayoutKitCatalogGroups &groups);
    // Negative, zero or positive.
    static int compareGroupKeys(const QString &a, const QString &b);
    static QList<LayoutKitIndexEntry> sortEntries(const QList<LayoutKitIndexEntry> &entries, LayoutKitCatalogSort sort);
    static int cmpTitle(const LayoutKitIndexEntry &a, const LayoutKitIndexEntry &b);
    static QList<LayoutKitIndexEntry> filter(LayoutKitDensityFilter density, const QString &deviceFamilyQuery,
                                             const QList<LayoutKitIndexEntry> &entries,
                                             const QSet<QString> &membershipIds, bool onlyMembers,
                                             const std::optional<QString> &productCategory, const QString &query,
                                             const std::optional<QString> &sourceFilter,
                                             const std::optional<QString> &vendor);
    static bool matchesQuery(const LayoutKitIndexEntry &entry, const QString &query);
};

} // namespace kelzo::layout
