/*
 * Turns catalog values into display text and typed tags into a list. The functions keep no state
 * and do not change what they are given. Sizes in the orphan line go through the same formatter
 * that is offered for single sizes, so both read alike.
 */
#include "ui/media/media_texts.h"

#include "core/layout/images/layout_image_refs.h"

#include <QDateTime>

namespace kelzo::media {

QString formatMediaSize(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1048576)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 1);
    // Megabytes are the largest unit: 1572864 bytes give "1.50 MB" and 2147483648 give "2048.00
    // MB".
    return QStringLiteral("%1 MB").arg(double(bytes) / 1048576.0, 0, 'f', 2);
}

QString formatMediaDate(std::optional<qint64> ms)
{
    if (!ms || *ms <= 0)
        return QStringLiteral("—");
    // The day is taken after conversion to local time, so one instant can show different dates in
    // different time zones.
    return QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString mediaResidencyName(layout::MediaResidency residency)
{
    // There is no default case, so compilers that check enum switches can point out a newly added
    // residency. Until it is handled here, it would be named "local".
    switch (residency) {
    case layout::MediaResidency::remoteUrl:
        return QStringLiteral("remoteUrl");
    case layout::MediaResidency::cloud:
        return QStringLiteral("cloud");
    case layout::MediaResidency::local:
        break;
    }
    return QStringLiteral("local");
}

QString orphanLine(int count, qint64 bytes, bool liveLayoutAware)
{
    // The first arg fills %1; the two-argument call then fills %2 and %3 together. A count of 1
    // with 512 bytes starts "1 orphan · 512 B", while 0 takes the plural.
    return QStringLiteral("%1 orphan%2 · %3").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"), formatMediaSize(bytes))
           + (liveLayoutAware ? QStringLiteral(" unused — delete to reclaim storage")
                              : QStringLiteral(" unused on saved layouts (open the library from a layout page to delete safely)"));
}

QString mediaEntryReference(const layout::MediaCatalogEntry &entry)
{
    // An empty reference counts as none, so the result always names the entry by at least its
    // hash.
    if (entry.localRef && !entry.localRef->isEmpty())
        return *entry.localRef;
    return QLatin1String(layout::kLocalImageRefPrefix) + entry.contentSha256;
}

MediaQuestion deleteSelectionQuestion(int count, int inUse)
{
    if (inUse > 0)
        return {QStringLiteral("Delete assets?"),
                QStringLiteral("Remove %1 asset(s) from this device?\n\n%2 are used by layouts — their images will show as "
                               "missing until re-added or the references are cleared.")
                    .arg(count)
                    .arg(inUse)};
    return {QStringLiteral("Delete assets?"), QStringLiteral("Remove %1 unused asset(s) from this device?").arg(count)};
}

MediaQuestion deleteOneQuestion(const QString &title, qint64 refCount)
{
    // Title and count go into one arg call, which replaces both markers in a single pass. With
    // chained calls a title containing "%2" would have the count written into it.
    if (refCount > 0)
        return {QStringLiteral("Delete in-use asset?"),
                QStringLiteral("“%1” is used by %2 layout(s). Deleting it will make those images show as missing until you "
                               "re-add the file or clear the references.")
                    .arg(title, QString::number(refCount))};
    return {QStringLiteral("Delete asset?"), QStringLiteral("Remove “%1” from this device?").arg(title)};
}

QStringList parseMediaTags(const QString &text)
{
    QStringList tags;
    // "sky, ,sea,sky" gives "sky", "sea", "sky"; an empty text gives an empty list.
    for (const QString &part : text.split(u','))
        if (const QString tag = part.trimmed(); !tag.isEmpty())
            tags.append(tag);
    return tags;
}

} // namespace kelzo::media
