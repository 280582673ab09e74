#pragma once

// The texts of the media library screens: sizes, dates, the unused-images
// line and the questions asked before images are deleted.
#include "core/layout/images/media_catalog.h"

#include <QString>
#include <optional>

namespace kelzo::media {

// "1023 B", "1.5 KB", "1.00 MB".
QString formatMediaSize(qint64 bytes);
// The local calendar date "2024-03-07"; "—" for none or a time not above 0.
QString formatMediaDate(std::optional<qint64> ms);
QString mediaResidencyName(layout::MediaResidency residency);

// "2 orphans · 3.0 KB unused …", worded for whether the open layout is counted.
QString orphanLine(int count, qint64 bytes, bool liveLayoutAware);

// What the local image reference of an entry is: its own, else one made from its hash.
QString mediaEntryReference(const layout::MediaCatalogEntry &entry);

struct MediaQuestion {
    QString title;
    QString text;
};
// Deleting `count` ticked images of which `inUse` are referenced by layouts.
MediaQuestion deleteSelectionQuestion(int count, int inUse);
// Deleting one image referenced `refCount` times.
MediaQuestion deleteOneQuestion(const QString &title, qint64 refCount);

// Tags as typed: split at commas, trimmed, blanks dropped, order and repeats kept.
QStringList parseMediaTags(const QString &text);

} // namespace kelzo::media
