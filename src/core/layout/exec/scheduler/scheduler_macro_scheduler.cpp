#include "core/layout/exec/scheduler/scheduler_macro_scheduler.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/layout/exec/macros/macro_engine.h"

#include <QDebug>
#include <QCoro/QCoroTask>

namespace kelzo::layout {

namespace {

QCoro::Task<> runScheduled(QPointer<MacroEngine> engine, QString macroId)
{
    bool ok = false;
    try {
        ok = co_await engine->executeMacro(macroId);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("MacroScheduler: scheduled macro %1 failed: %2").arg(macroId, errorText(e));
    }
    if (!ok)
        qInfo().noquote() << QStringLiteral("Scheduled macro %1 finished with step failure(s)").arg(macroId);
}

} // namespace

MacroScheduler::MacroScheduler(MacroEngine *engine, std::chrono::milliseconds secondLength, QObject *parent)
    : QObject(parent), m_engine(engine), m_secondLength(secondLength)
{
}

MacroScheduler::~MacroScheduler()
{
    cancelAll();
}

void MacroScheduler::scheduleAll(const QList<LayoutMacro> &macros)
{
    for (const LayoutMacro &macro : macros)
        if (macro.trigger == MacroTrigger::timer && macro.enabled)
            scheduleMacro(macro);
}

bool MacroScheduler::scheduleMacro(const LayoutMacro &macro)
{
    if (macro.trigger != MacroTrigger::timer || !macro.intervalSeconds)
        return false;
    if (*macro.intervalSeconds <= 0) {
        qInfo().noquote() << QStringLiteral("MacroScheduler: timer macro %1 not scheduled: its interval of %2 s must be "
                                            "at least 1 s")
                                 .arg(macro.id)
                                 .arg(*macro.intervalSeconds);
        return false;
    }
    cancelMacro(macro.id);
    auto *timer = new QTimer(this);
    const qint64 intervalMs = *macro.intervalSeconds * qint64(m_secondLength.count());
    timer->setInterval(int(std::min<qint64>(intervalMs, std::numeric_limits<int>::max())));
    connect(timer, &QTimer::timeout, this, [this, macro] { tick(macro); });
    m_timers.insert(macro.id, timer);
    timer->start();
    return true;
}

void MacroScheduler::tick(const LayoutMacro &macro)
{
    if (!macro.enabled || !m_engine)
        return;
    if (m_engine->isMacroInProgress(macro.id))
        return;
    detach(runScheduled(m_engine, macro.id), QStringLiteral("The scheduled macro ") + macro.id);
}

void MacroScheduler::cancelMacro(const QString &macroId)
{
    if (QTimer *timer = m_timers.take(macroId)) {
        timer->stop();
        timer->disconnect(this);
        timer->deleteLater();
    }
}

void MacroScheduler::cancelAll()
{
    for (QTimer *timer : std::as_const(m_timers)) {
        timer->stop();
        timer->disconnect(this);
        timer->deleteLater();
    }
    m_timers.clear();
}

} // namespace kelzo::layout
