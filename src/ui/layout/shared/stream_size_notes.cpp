/*
 * Keeps measured preview sizes by component id in a child object of the document, so the table is
 * found through the document and dies with it. note() fills it, and sourceSize() falls back on it
 * when the stream carries no full size.
 */
#include "ui/layout/shared/stream_size_notes.h"

#include "core/layout/document/layout_document.h"

namespace kelzo::layout {

StreamSizeNotes::StreamSizeNotes(LayoutDocument &document) : QObject(&document)
{
    setObjectName(QStringLiteral("streamSizeNotes"));
}

StreamSizeNotes &StreamSizeNotes::of(LayoutDocument &document)
{
    if (auto *notes = document.findChild<StreamSizeNotes *>(QString(), Qt::FindDirectChildrenOnly))
        return *notes;
    return *new StreamSizeNotes(document);
}

const StreamSizeNotes *StreamSizeNotes::find(const LayoutDocument &document)
{
    return document.findChild<StreamSizeNotes *>(QString(), Qt::FindDirectChildrenOnly);
}

void StreamSizeNotes::note(const QString &componentId, QSize size)
{
    // The first valid size wins: 640x480 followed by 1280x720 stays 640x480, and the second call
    // emits nothing.
    if (componentId.isEmpty() || size.width() <= 0 || size.height() <= 0 || m_sizes.contains(componentId))
        return;
    m_sizes.insert(componentId, size);
    Q_EMIT noted(componentId);
}

std::optional<QSize> StreamSizeNotes::sizeOf(const QString &componentId) const
{
    const auto found = m_sizes.constFind(componentId);
    return found == m_sizes.cend() ? std::nullopt : std::optional<QSize>(*found);
}

std::optional<QSizeF> StreamSizeNotes::sourceSize(const RTSPComponent &stream, const LayoutDocument *document)
{
    // Both sides must be positive; a width of 1920 without a height falls through to the measured
    // size.
    if (stream.sourceWidth.value_or(0) > 0 && stream.sourceHeight.value_or(0) > 0)
        return QSizeF(*stream.sourceWidth, *stream.sourceHeight);
    // find() rather than of(), so that reading never creates the notes.
    const StreamSizeNotes *notes = document ? find(*document) : nullptr;
    if (const std::optional<QSize> measured = notes ? notes->sizeOf(stream.id) : std::nullopt)
        return QSizeF(*measured);
    return std::nullopt;
}

} // namespace kelzo::layout
