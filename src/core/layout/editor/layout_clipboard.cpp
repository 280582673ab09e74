/*
 * Holds one optional payload and a counter; both are updated before `changed` is emitted, so a
 * directly connected listener reads the new state.
 */
#include "core/layout/editor/layout_clipboard.h"

namespace kelzo::layout {

LayoutClipboard::LayoutClipboard(QObject *parent) : QObject(parent) {}

void LayoutClipboard::write(LayoutClipboardPayload payload)
{
    m_payload = std::move(payload);
    raiseRevision();
}

void LayoutClipboard::clear()
{
    if (!m_payload)
        return;
    m_payload.reset();
    raiseRevision();
}

void LayoutClipboard::raiseRevision()
{
    ++m_revision;
    Q_EMIT changed();
}

} // namespace kelzo::layout
