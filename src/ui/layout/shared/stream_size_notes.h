#pragma once

// The natural sizes of an open layout's stream previews as the program
// measured them while they played: the program's own note beside the
// layout, never an edit of it. Watching a layout leaves it as it was (no
// unsaved change, nothing to save or discard); the editor reads a size the
// layout does not hold from here for as long as the layout stays open.
#include "core/layout/model/rtsp_component.h"

#include <QHash>
#include <QObject>
#include <QSize>
#include <optional>

namespace kelzo::layout {

class LayoutDocument;

class StreamSizeNotes : public QObject
{
    Q_OBJECT
public:
    // The notes of the open layout, made with its first note.
    static StreamSizeNotes &of(LayoutDocument &document);
    static const StreamSizeNotes *find(const LayoutDocument &document);

    // A first measured size stays: a preview measures once per open.
    void note(const QString &componentId, QSize size);
    std::optional<QSize> sizeOf(const QString &componentId) const;

    // The stream's natural size: what the layout holds, else what was
    // measured while it played; none while neither is known.
    static std::optional<QSizeF> sourceSize(const RTSPComponent &stream, const LayoutDocument *document);

Q_SIGNALS:
    void noted(const QString &componentId);

private:
    explicit StreamSizeNotes(LayoutDocument &document);

    QHash<QString, QSize> m_sizes;
};

} // namespace kelzo::layout
