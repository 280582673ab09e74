#pragma once

// The editor's one in-memory clipboard for the whole application, owned by
// the application context: at most one payload, and a revision that is
// raised on every write and on every clear that dropped a payload, so that
// whoever shows its state can rebuild.
#include "core/layout/editor/layout_clipboard_payload.h"

#include <QObject>
#include <optional>

namespace kelzo::layout {

class LayoutClipboard : public QObject
{
    Q_OBJECT
public:
    explicit LayoutClipboard(QObject *parent = nullptr);

    // Replaces any payload held.
    void write(LayoutClipboardPayload payload);
    // Does nothing, and tells nothing, while no payload is held.
    void clear();

    bool hasPayload() const { return m_payload.has_value(); }
    // None while nothing is held; the page raises its paste count here.
    LayoutClipboardPayload *payload() { return m_payload ? &*m_payload : nullptr; }
    const LayoutClipboardPayload *payload() const { return m_payload ? &*m_payload : nullptr; }
    qint64 revision() const { return m_revision; }

Q_SIGNALS:
    void changed();

private:
    void raiseRevision();
    std::optional<LayoutClipboardPayload> m_payload;
    qint64 m_revision = 0;
};

} // namespace kelzo::layout
