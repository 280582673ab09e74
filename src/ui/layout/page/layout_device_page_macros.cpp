// The macros the layout device page runs: the layout's Sync macro, the
// macro that follows a page change, and the timer macros.
#include "ui/layout/page/layout_device_page.h"

#include "core/app/app_context.h"
#include "core/common/error_text.h"
#include "core/common/json.h"
#include "core/layout/exec/command_executor.h"
#include "core/layout/exec/macros/macro_engine.h"
#include "core/layout/exec/scheduler/scheduler_command_library.h"
#include "core/layout/exec/scheduler/scheduler_host.h"
#include "ui/layout/page/macro_overlay.h"
#include "ui/widgets/message_bars.h"

#include <QDebug>
#include <algorithm>

namespace kelzo::layout {

QWidget *LayoutDevicePage::syncOverlay() const
{
    return m_syncOverlay;
}

QCoro::Task<> LayoutDevicePage::runSyncMacro()
{
    const QPointer<LayoutDevicePage> self(this);
    if (m_loading || !m_document)
        co_return;
    const std::shared_ptr<LayoutDocument> document = m_document;
    const LayoutModel &layout = document->layout();
    QString syncId;
    if (layout.metadata && layout.metadata->is_object()) {
        const Json entry = layout.metadata->value("syncMacroId", Json());
        if (entry.is_string())
            syncId = entry.get<QString>();
    }
    if (syncId.isEmpty()) {
        showNSnackbar(this, QStringLiteral("No Sync macro defined"));
        co_return;
    }
    const auto macro = std::find_if(layout.macros.cbegin(), layout.macros.cend(),
                                    [&syncId](const LayoutMacro &candidate) { return candidate.id == syncId; });
    if (macro == layout.macros.cend()) {
        showNSnackbar(this, QStringLiteral("Sync macro not found"));
        co_return;
    }
    const bool showOverlay = macro->showOverlay;
    const QString overlayText = macro->overlayMessage && !macro->overlayMessage->isEmpty()
                                    ? *macro->overlayMessage
                                    : QStringLiteral("Running sync...");
    const qint64 overlayTimeoutMs = macro->overlayTimeoutMs.value_or(0);

    // The layout's own variables: what the macro sets shows in the controls
    // bound to them and is saved with the layout.
    VariableManager variables;
    for (const auto &variable : layout.variables)
        variables.addVariable(variable);
    const std::unique_ptr<MacroEngine> engine = makeMacroEngine(&variables, QString());

    if (showOverlay) {
        MacroOverlay::remove(m_syncOverlay);
        m_syncOverlay = new MacroOverlay(window(), overlayText);
        if (overlayTimeoutMs > 0)
            m_syncOverlay->removeAfter(overlayTimeoutMs);
    }
    QString failure;
    bool ok = false;
    try {
        ok = co_await engine->executeMacro(syncId);
        if (self && !document->isDirty() && !document->isEditing() && !document->isUnreadable())
            co_await document->save();
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    MacroOverlay::remove(m_syncOverlay);
    if (!failure.isEmpty()) {
        qWarning().noquote() << QStringLiteral("MainPage: Sync macro failed: ") + failure;
        showNSnackbar(this, QStringLiteral("Sync failed: ") + failure);
        co_return;
    }
    showNSnackbar(this, ok ? QStringLiteral("Sync completed") : QStringLiteral("Sync failed"));
}

std::unique_ptr<MacroEngine> LayoutDevicePage::makeMacroEngine(VariableManager *variables, const QString &deviceAddress)
{
    const LayoutModel &layout = m_document->layout();
    QHash<QString, LayoutMacro> macros;
    for (const LayoutMacro &each : layout.macros)
        macros.insert(each.id, each);
    const QPointer<LayoutDevicePage> self(this);
    const PageJumpCallback jump = [self](const QString &id) { return self && self->goToOperationPage(id); };
    auto engine = std::make_unique<MacroEngine>(&context().commandExecutor(),
                                                buildScheduledMacroCommandsMap(m_device.get(), layout), deviceAddress,
                                                std::nullopt, macros, jump, variables);
    engine->setCommandContext(m_document->commandContext(jump));
    return engine;
}

QCoro::Task<bool> LayoutDevicePage::runMacroAfterPageChange(QPointer<LayoutDevicePage> page, QString macroId)
{
    if (!page || page->m_loading || !page->m_document)
        co_return false;
    // Held here: the run may outlast the page, which then ends it.
    const std::shared_ptr<LayoutDocument> document = page->m_document;
    const std::unique_ptr<MacroEngine> engine =
        page->makeMacroEngine(&document->variables(), recordAddress(page->m_device->item));
    page->m_followUpEngines.removeIf([](const QPointer<MacroEngine> &each) { return each.isNull(); });
    page->m_followUpEngines << engine.get();
    co_return co_await engine->executeMacro(macroId);
}

void LayoutDevicePage::rebuildTimerMacros(bool force)
{
    if (!m_timerMacros) {
        const QPointer<LayoutDevicePage> self(this);
        m_timerMacros = std::make_unique<ScheduledMacroHost>(
            &context().commandExecutor(), recordAddress(m_device->item),
            [self](const QString &id) { return self && self->goToOperationPage(id); });
    }
    QHash<QString, LayoutCommand> commands;
    for (const LayoutCommand &command : m_document->layout().commands)
        commands.insert(command.id, command);
    const QPointer<LayoutDevicePage> self(this);
    m_timerMacros->rebuild(commands, force, m_document->layout(),
                           m_document->commandContext([self](const QString &id) {
                               return self && self->goToOperationPage(id);
                           }));
}

} // namespace kelzo::layout
