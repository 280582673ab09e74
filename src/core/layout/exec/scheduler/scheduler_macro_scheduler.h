#pragma once

// One periodic timer per timer macro of a layout. A tick starts the macro on
// the scheduler's current engine unless a run of it is still under way there,
// so ticks never queue up and a slow run is never overlapped.
#include "core/layout/model/layout_macro.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

namespace kelzo::layout {

class MacroEngine;

class MacroScheduler : public QObject
{
    Q_OBJECT
public:
    // secondLength is the length of one interval second (shorter in tests).
    explicit MacroScheduler(MacroEngine *engine, std::chrono::milliseconds secondLength = std::chrono::seconds(1),
                            QObject *parent = nullptr);
    ~MacroScheduler() override;

    // The engine that ticks from now on use.
    void setEngine(MacroEngine *engine) { m_engine = engine; }
    MacroEngine *engine() const { return m_engine; }

    void scheduleAll(const QList<LayoutMacro> &macros);
    // False when the macro is not a timer macro or has no usable interval
    // (missing, or 0 and below, which would fire on every turn of the loop).
    bool scheduleMacro(const LayoutMacro &macro);
    void cancelMacro(const QString &macroId);
    void cancelAll();
    bool isScheduled(const QString &macroId) const { return m_timers.contains(macroId); }
    QStringList scheduledIds() const { return m_timers.keys(); }

private:
    void tick(const LayoutMacro &macro);

    QPointer<MacroEngine> m_engine;
    std::chrono::milliseconds m_secondLength;
    QHash<QString, QTimer *> m_timers;
};

} // namespace kelzo::layout
