#pragma once

// Where a component dragged from the palette is: the palette writes the drag
// into it and every editing canvas listens, so neither holds the other. Every
// change tells `changed()` at once, inside the call that made it. One object
// is owned by the application's editor services.
#include "core/layout/model/ui_component.h"

#include <QObject>
#include <QPointF>
#include <optional>

namespace kelzo::layout {

enum class CanvasDropPointerPhase { idle, dragging, dropped, cancelled };

QString canvasDropPointerPhaseText(CanvasDropPointerPhase phase);

class CanvasDropPointer : public QObject
{
    Q_OBJECT
public:
    explicit CanvasDropPointer(QObject *parent = nullptr);

    const ComponentPtr &payload() const { return m_payload; }
    // Screen (global) coordinates.
    const std::optional<QPointF> &globalPosition() const { return m_globalPosition; }
    CanvasDropPointerPhase phase() const { return m_phase; }

    // Nothing while a drag runs: the first drag keeps its payload.
    void begin(ComponentPtr payload, const QPointF &globalPosition);
    void update(const QPointF &globalPosition);
    // Dropped, then idle unless a listener cleared it meanwhile.
    void end(const QPointF &globalPosition);
    void cancel();
    // Back to idle with nothing held; tells nothing when already so.
    void clear();

Q_SIGNALS:
    void changed();

private:
    ComponentPtr m_payload;
    std::optional<QPointF> m_globalPosition;
    CanvasDropPointerPhase m_phase = CanvasDropPointerPhase::idle;
};

} // namespace kelzo::layout
