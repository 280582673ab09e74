/*
 * Decides which catalog rows are shown, in which product category and in what order, using only
 * its arguments. productCategoryBucket() is the common base: grouping, the category filter and the
 * search all ask it, so a change there shows in all three. Text is mostly compared in lower case,
 * and a missing command count is treated as 0. The sorts are stable and work on copies, so rows
 * that compare equal keep their incoming order.
 */
#include "core/layout/kits/layout_kit_catalog_filter.h"

#include <algorithm>

namespace kelzo::layout {

namespace {

// A row without a count sorts and filters as if it had 0 commands.
qint64 commandsOf(const LayoutKitIndexEntry &entry)
{
    return entry.commandCount.value_or(0);
}

QString lowerOf(const std::optional<QString> &text)
{
    return text ? text->toLower() : QString();
}

// The ranges meet without gaps from 1 up: 39 is light, 40 medium, 79 medium, 80 heavy. A count of
// 0, which includes a missing one, fits none of them and shows only under "all".
bool inDensity(LayoutKitDensityFilter density, qint64 count)
{
    switch (density) {
    case LayoutKitDensityFilter::all: return true;
    case LayoutKitDensityFilter::light: return count >= 1 && count <= 39;
    case LayoutKitDensityFilter::medium: return count >= 40 && count <= 79;
    case LayoutKitDensityFilter::heavy: return count >= 80;
    }
    return true;
}

} // namespace

// The order matters: compareGroupKeys() ranks groups by their position here, and its rank for
// unknown names must stay above the last index.
QStringList LayoutKitCatalogFilter::productCategories()
{
    return {QStringLiteral("AV over IP"), QStringLiteral("HDMI"), QStringLiteral("Analog"), QStringLiteral("Remote"),
            QStringLiteral("Demo"),       QStringLiteral("Local"), QStringLiteral("Other")};
}

// The first matching rule wins, so the order of the tests is part of the result. A local kit
// tagged "hdmi" is Local, and a kit of category "hdmi" tagged "remote" is Remote. Matching ignores
// case.
QString LayoutKitCatalogFilter::productCategoryBucket(const LayoutKitIndexEntry &entry)
{
    const QString c = lowerOf(entry.category).trimmed();
    QSet<QString> t;
    for (const QString &tag : entry.tags)
        t.insert(tag.toLower());
    const QString i = entry.id.toLower();
    const QString v = lowerOf(entry.vendor);
    const QString s = lowerOf(entry.source);
    const auto tagged = [&t](std::initializer_list<const char *> words) {
        return std::any_of(words.begin(), words.end(), [&t](const char *word) { return t.contains(QLatin1String(word)); });
    };
    const auto named = [&c](std::initializer_list<const char *> words) {
        return std::any_of(words.begin(), words.end(), [&c](const char *word) { return c == QLatin1String(word); });
    };
    if (s == u"local" || c == u"local")
        return QStringLiteral("Local");
    // Any one sign is enough: the id prefix, the tag, the category, or a "/demos/" folder in the
    // asset path.
    if (i.startsWith(QLatin1String("demo_")) || tagged({"demo"}) || c == u"demo"
        || entry.asset.toLower().contains(QLatin1String("/demos/")))
        return QStringLiteral("Demo");
    if (c == u"remote" || tagged({"remote"}) || v == u"roku" || v == u"xfinity" || tagged({"roku", "ecp"}))
        return QStringLiteral("Remote");
    if (c == u"analog" || tagged({"analog"}))
        return QStringLiteral("Analog");
    // The category and tag lists differ on purpose of matching: category "switch" lands here,
    // while a tag "switch" alone does not and can end in Other.
    if (named({"av-over-ip", "avoverip", "switch"}) || tagged({"av-over-ip", "av-over-ip-extender", "avoverip"}))
        return QStringLiteral("AV over IP");
    if (named({"matrix", "hdmi", "routing", "dsp"}) || tagged({"matrix", "video-matrix", "hdmi"}))
        return QStringLiteral("HDMI");
    // Catches rows with a missing or unknown category, so every row has a bucket and none is lost
    // in grouping.
    return QStringLiteral("Other");
}

QStringList LayoutKitCatalogFilter::presentProductCategories(const QList<LayoutKitIndexEntry> &entries)
{
    QStringList buckets;
    for (const LayoutKitIndexEntry &entry : entries) {
        const QString bucket = productCategoryBucket(entry);
        if (!buckets.contains(bucket))
            buckets.append(bucket);
    }
    return buckets;
}

// Duplicates are found by exact text after trimming: " Acme" and "Acme" give one entry, "Acme" and
// "acme" give two.
QStringList LayoutKitCatalogFilter::allVendors(const QList<LayoutKitIndexEntry> &entries)
{
    QStringList vendors;
    QSet<QString> seen;
    for (const LayoutKitIndexEntry &entry : entries) {
        const QString vendor = entry.vendor.value_or(QString()).trimmed();
        if (!vendor.isEmpty() && !seen.contains(vendor)) {
            seen.insert(vendor);
            vendors.append(vendor);
        }
    }
    return vendors;
}

LayoutKitCatalogGroups LayoutKitCatalogFilter::group(const QList<LayoutKitIndexEntry> &entries)
{
    LayoutKitCatalogGroups groups;
    for (const LayoutKitIndexEntry &entry : entries) {
        const QString bucket = productCategoryBucket(entry);
        auto it = std::find_if(groups.begin(), groups.end(), [&bucket](const auto &g) { return g.first == bucket; });
        if (it == groups.end()) {
            // Appending may move the list's storage and invalidate iterators, so the iterator is
            // taken anew from the end.
            groups.append({bucket, {}});
            it = groups.end() - 1;
        }
        it->second.append(entry);
    }
    for (auto &g : groups)
        std::stable_sort(g.second.begin(), g.second.end(),
                         [](const LayoutKitIndexEntry &a, const LayoutKitIndexEntry &b) { return cmpTitle(a, b) < 0; });
    return groups;
}

// Returns the names only; the caller looks up the rows for each name.
QStringList LayoutKitCatalogFilter::sortedGroupKeys(const LayoutKitCatalogGroups &groups)
{
    QStringList keys;
    for (const auto &g : groups)
        keys.append(g.first);
    std::stable_sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return compareGroupKeys(a, b) < 0; });
    return keys;
}

int LayoutKitCatalogFilter::compareGroupKeys(const QString &a, const QString &b)
{
    const QStringList order = productCategories();
    const auto place = [&order](const QString &name) {
        const qsizetype at = order.indexOf(name);
        // The known names have places 0 to 6, so 7 puts an unknown name after "Other". Two unknown
        // names tie here and are ordered by their lower-case text.
        return at < 0 ? 7 : int(at);
    };
    const int pa = place(a);
    const int pb = place(b);
    // "HDMI" has place 1 and "Demo" place 4, so comparing them gives -1 and HDMI comes first.
    if (pa != pb)
        return pa < pb ? -1 : 1;
    return a.toLower().compare(b.toLower());
}

// Compares by character code after lowering the case, not by the rules of the user's language.
int LayoutKitCatalogFilter::cmpTitle(const LayoutKitIndexEntry &a, const LayoutKitIndexEntry &b)
{
    return a.title.toLower().compare(b.title.toLower());
}

QList<LayoutKitIndexEntry> LayoutKitCatalogFilter::sortEntries(const QList<LayoutKitIndexEntry> &entries,
                                                               LayoutKitCatalogSort sort)
{
    QList<LayoutKitIndexEntry> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), [sort](const LayoutKitIndexEntry &a, const LayoutKitIndexEntry &b) {
        // Equal counts fall through to the title in both directions. With commandsDesc, "B" with
        // 12, "A" with 12 and "C" without a count come out as A, B, C.
        if (sort != LayoutKitCatalogSort::title && commandsOf(a) != commandsOf(b))
            return sort == LayoutKitCatalogSort::commandsDesc ? commandsOf(a) > commandsOf(b)
                                                               : commandsOf(a) < commandsOf(b);
        return cmpTitle(a, b) < 0;
    });
    return sorted;
}

// Each test can only drop a row, so a kept row has passed them all, and the input order is
// preserved. An empty or missing filter value switches its test off. The vendor must match as a
// whole, while the device family needs only to contain the wanted text.
QList<LayoutKitIndexEntry> LayoutKitCatalogFilter::filter(
    LayoutKitDensityFilter density, const QString &deviceFamilyQuery, const QList<LayoutKitIndexEntry> &entries,
    const QSet<QString> &membershipIds, bool onlyMembers, const std::optional<QString> &productCategory,
    const QString &query, const std::optional<QString> &sourceFilter, const std::optional<QString> &vendor)
{
    const QString vendorWanted = vendor.value_or(QString()).toLower();
    const QString familyWanted = deviceFamilyQuery.toLower();
    const QString sourceWanted = sourceFilter.value_or(QString()).toLower();
    const bool bySource = !sourceWanted.isEmpty() && sourceWanted != u"all";
    QList<LayoutKitIndexEntry> kept;
    for (const LayoutKitIndexEntry &entry : entries) {
        if (!matchesQuery(entry, query))
            continue;
        if (!inDensity(density, commandsOf(entry)))
            continue;
        if (!vendorWanted.isEmpty() && lowerOf(entry.vendor) != vendorWanted)
            continue;
        if (!familyWanted.isEmpty() && !lowerOf(entry.deviceFamily).contains(familyWanted))
            continue;
        // A row without a source counts as "hand", so it is found by that filter and left out by
        // "local".
        if (bySource && entry.source.value_or(QStringLiteral("hand")).toLower() != sourceWanted)
            continue;
        // The one filter compared with exact case: the value must be spelled as in
        // productCategories().
        if (productCategory && !productCategory->isEmpty() && productCategoryBucket(entry) != *productCategory)
            continue;
        if (onlyMembers && !membershipIds.contains(entry.id))
            continue;
        kept.append(entry);
    }
    return kept;
}

// The trimmed query is looked for as one piece of text, not word by word. A blank query matches
// every row.
bool LayoutKitCatalogFilter::matchesQuery(const LayoutKitIndexEntry &entry, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return true;
    const auto has = [&q](const QString &text) { return text.toLower().contains(q); };
    for (const std::optional<QString> &field :
         {std::optional<QString>(entry.title), entry.description, entry.vendor, entry.deviceFamily,
          std::optional<QString>(entry.id), entry.category, entry.source})
        if (field && has(*field))
            return true;
    // Lets a search for a shown group name work: "av over" finds a kit of category "switch" even
    // when none of its fields contain those words.
    if (has(productCategoryBucket(entry)))
        return true;
    return std::any_of(entry.tags.begin(), entry.tags.end(), has);
}

} // namespace kelzo::layout
