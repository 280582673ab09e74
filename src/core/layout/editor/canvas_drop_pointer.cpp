/*
 * Holds the state of one palette drag and emits changed() synchronously at each step. A drag runs
 * from begin() through any number of updates to end() or cancel(), and calls that do not fit the
 * phase are ignored. The final phase is announced while the payload is still held, then clear()
 * returns to idle with a second signal.
 */
#include "core/layout/editor/canvas_drop_pointer.h"

namespace kelzo::layout {

QString canvasDropPointerPhaseText(CanvasDropPointerPhase phase)
{
    switch (phase) {
    case CanvasDropPointerPhase::idle:
        return QStringLiteral("CanvasDropPointerPhase.idle");
    case CanvasDropPointerPhase::dragging:
        return QStringLiteral("CanvasDropPointerPhase.dragging");
    case CanvasDropPointerPhase::dropped:
        return QStringLiteral("CanvasDropPointerPhase.dropped");
    case CanvasDropPointerPhase::cancelled:
        return QStringLiteral("CanvasDropPointerPhase.cancelled");
    }
    // Reached only by a value outside the enumerators.
    return QString();
}

CanvasDropPointer::CanvasDropPointer(QObject *parent) : QObject(parent) {}

void CanvasDropPointer::begin(ComponentPtr payload, const QPointF &globalPosition)
{
    if (m_phase == CanvasDropPointerPhase::dragging)
        return;
    m_payload = std::move(payload);
    m_globalPosition = globalPosition;
    m_phase = CanvasDropPointerPhase::dragging;
    Q_EMIT changed();
}

void CanvasDropPointer::update(const QPointF &globalPosition)
{
    if (m_phase != CanvasDropPointerPhase::dragging)
        return;
    m_globalPosition = globalPosition;
    Q_EMIT changed();
}

void CanvasDropPointer::end(const QPointF &globalPosition)
{
    if (m_phase != CanvasDropPointerPhase::dragging)
        return;
    m_globalPosition = globalPosition;
    m_phase = CanvasDropPointerPhase::dropped;
    Q_EMIT changed();
    // A listener may have called clear() or even begun a new drag during the signal; clearing
    // without this check would wipe that new drag.
    if (m_phase == CanvasDropPointerPhase::dropped)
        clear();
}

void CanvasDropPointer::cancel()
{
    if (m_phase != CanvasDropPointerPhase::dragging)
        return;
    m_phase = CanvasDropPointerPhase::cancelled;
    Q_EMIT changed();
    if (m_phase == CanvasDropPointerPhase::cancelled)
        clear();
}

void CanvasDropPointer::clear()
{
    if (m_phase == CanvasDropPointerPhase::idle && !m_payload && !m_globalPosition)
        return;
    // All three fields are reset before the signal, so listeners see a consistent idle state.
    m_payload.reset();
    m_globalPosition.reset();
    m_phase = CanvasDropPointerPhase::idle;
    Q_EMIT changed();
}

} // namespace kelzo::layout
