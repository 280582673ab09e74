#include "ui/layout/runtime/layout_action_menu.h"

#include "core/common/error_text.h"
#include "core/layout/exec/templates/placeholder_resolution.h"
#include "ui/layout/runtime/button_feedback.h"
#include "ui/layout/runtime/control_menu.h"
#include "ui/layout/runtime/label_text_style.h"
#include "ui/layout/runtime/outlined_label_text.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace kelzo::layout {

namespace {

const char *const kTapInProgressProperty = "kelzoTapInProgress";
const QString kActionFailed = QStringLiteral("Action failed");

// Marks the control's tap as in progress for as long as it lives.
class TapInProgress
{
public:
    explicit TapInProgress(QWidget *anchor) : m_anchor(anchor) { anchor->setProperty(kTapInProgressProperty, true); }
    TapInProgress(const TapInProgress &) = delete;
    TapInProgress &operator=(const TapInProgress &) = delete;
    ~TapInProgress()
    {
        if (m_anchor)
            m_anchor->setProperty(kTapInProgressProperty, QVariant());
    }

private:
    QPointer<QWidget> m_anchor;
};

bool actionText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

QCoro::Task<bool> openLayoutDevicePanel(ControlRuntime runtime, QPointer<QWidget> context, qint64 deviceId)
{
    if (runtime.openDevicePanel)
        co_return co_await runtime.openDevicePanel(context, deviceId);
    if (context)
        showNSnackbar(context, QStringLiteral("Device panel is unavailable"));
    co_return false;
}

LayoutActionExecutor::LayoutActionExecutor(QHash<QString, LayoutCommand> commands, ControlRuntime runtime,
                                           DevicePanelOpener openDevicePanel)
    : m_commands(std::move(commands)), m_runtime(std::move(runtime)), m_openDevicePanel(std::move(openDevicePanel))
{
}

QCoro::Task<bool> LayoutActionExecutor::run(LayoutActionExecutor self, LayoutActionItem item)
{
    bool ran = false;
    bool ok = true;
    if (item.hasSetVariable()) {
        ran = true;
        const auto variable = self.m_runtime.variables ? self.m_runtime.variables->getVariable(*item.setVariableId) : nullptr;
        if (variable)
            variable->setValue(item.setVariableValue);
        else
            ok = false;
    }
    const QString pageId = item.targetPageId.value_or(QString()).trimmed();
    bool jumped = false;
    if (!pageId.isEmpty()) {
        ran = true;
        jumped = self.m_runtime.pageJump && self.m_runtime.pageJump(pageId);
        if (jumped)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        else
            ok = false;
    }
    if (item.openDeviceId && *item.openDeviceId >= 0) {
        ran = true;
        bool opened = false;
        if (self.m_openDevicePanel) {
            try {
                const qint64 deviceId = *item.openDeviceId;
                opened = co_await self.m_openDevicePanel(deviceId);
            } catch (const std::exception &e) {
                qInfo().noquote() << QStringLiteral("LayoutActionExecutor: device panel failed: ") + errorText(e);
            }
        }
        ok = ok && opened;
    }
    if (actionText(item.macroId)) {
        ran = true;
        const QPointer<MacroEngine> engine = self.m_runtime.macroEngine;
        bool done = false;
        if (jumped && self.m_runtime.macroAfterPageChange) {
            // The page that held this menu may be gone with its engine.
            done = co_await runMacroAfterPageChange(self.m_runtime, *item.macroId,
                                                    QStringLiteral("LayoutActionExecutor: macro failed: "));
        } else if (engine) {
            const QString macroId = *item.macroId;
            const MacroCallChain chain;
            done = co_await engine->executeMacro(macroId, chain);
        }
        ok = ok && done;
    }
    if (actionText(item.commandId)) {
        ran = true;
        const bool sent = co_await sendCommand(self, item);
        ok = ok && sent;
    }
    co_return ran && ok;
}

QCoro::Task<bool> LayoutActionExecutor::sendCommand(const LayoutActionExecutor &self, const LayoutActionItem &item)
{
    const auto found = self.m_commands.constFind(*item.commandId);
    if (found == self.m_commands.constEnd())
        co_return false;
    const bool overrides = item.parameterOverrides.is_object() && !item.parameterOverrides.empty();
    const LayoutCommand overridden = overrides ? found->applyOverrides(item.parameterOverrides) : *found;
    const Json custom = overrides ? item.parameterOverrides : Json::object();
    LayoutCommand resolved = applyLayoutCommandPlaceholderResolution(overridden, custom, {}, self.m_runtime.variables);
    if (!resolved.hasExecutionTarget(self.m_runtime.deviceIp) || !self.m_runtime.executor)
        co_return false;
    try {
        const std::optional<QString> deviceIp = self.m_runtime.deviceIp;
        const std::optional<qint64> port = resolved.port;
        co_await self.m_runtime.executor->queue(std::move(resolved), deviceIp, port, self.m_runtime.commandContext);
        co_return true;
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("LayoutActionExecutor: command failed: ") + errorText(e);
    }
    co_return false;
}

bool LayoutActionMenu::isTapInProgress(const QWidget *anchor)
{
    return anchor && anchor->property(kTapInProgressProperty).toBool();
}

QCoro::Task<bool> LayoutActionMenu::handleTap(QPointer<QWidget> anchor, LayoutActionExecutor executor,
                                              QList<LayoutActionItem> items, Feedback feedback, bool enabled,
                                              QList<LayoutMenuExtra> extras)
{
    if (!enabled || (items.isEmpty() && extras.isEmpty()) || !anchor)
        co_return false;
    if (isTapInProgress(anchor))
        co_return false;
    const TapInProgress inProgress(anchor);

    std::optional<LayoutActionItem> chosen;
    if (items.size() == 1 && extras.isEmpty()) {
        chosen = items.first();
    } else {
        if (!anchor->isVisible() || anchor->size().isEmpty())
            co_return false;
        QStringList entries;
        for (const LayoutActionItem &item : items)
            entries << item.label;
        for (const LayoutMenuExtra &extra : extras)
            entries << extra.label;
        ControlMenuLook look;
        look.background = QColor(0xFF303030u);
        look.text = Qt::white;
        look.fontSize = 13;
        auto *menu = new ControlMenu(anchor, entries, kActionMenuMaxHeight, look);
        QFuture<int> outcome = menu->outcome();
        const int picked = co_await outcome;
        if (picked < 0)
            co_return false;
        if (picked >= items.size()) {
            const std::function<void()> callback = extras.at(picked - items.size()).callback;
            if (callback)
                callback();
            co_return true;
        }
        chosen = items.at(picked);
    }
    const LayoutActionItem item = *chosen;
    const bool result = co_await executor.execute(item);
    if (anchor && feedback)
        feedback(result, result ? std::nullopt : std::optional<QString>(kActionFailed));
    co_return result;
}

LayoutPopupMenu::LayoutPopupMenu(PopupMenuComponent component, QHash<QString, LayoutCommand> commands,
                                 ControlRuntime runtime, QWidget *parent)
    : PressableControl(parent), m_component(std::move(component)), m_commands(std::move(commands)),
      m_runtime(std::move(runtime))
{
    setObjectName(QStringLiteral("popupMenu_") + m_component.id);
    setInteractive(!m_runtime.isEditMode && !m_component.items.isEmpty());
    setToolTip(tileText());
    connect(this, &PressableControl::tapped, this, &LayoutPopupMenu::handleTap);
}

QString LayoutPopupMenu::tileText() const
{
    if (m_component.items.isEmpty())
        return QStringLiteral("No actions");
    if (m_component.items.size() == 1)
        return m_component.items.first().label;
    return actionText(m_component.label) ? *m_component.label : QStringLiteral("Menu");
}

void LayoutPopupMenu::handleTap()
{
    if (m_runtime.isEditMode)
        return;
    const QPointer<QWidget> self(this);
    const bool bubbles = m_runtime.showFeedbackBubbles;
    const ControlRuntime runtime = m_runtime;
    LayoutActionExecutor executor(m_commands, m_runtime, [runtime, self](qint64 deviceId) {
        return openLayoutDevicePanel(runtime, self, deviceId);
    });
    const LayoutActionMenu::Feedback feedback = [self, bubbles](bool success, const std::optional<QString> &) {
        if (self)
            ButtonFeedback::showOutcome(self, bubbles, success);
    };
    detachShown(this,
                LayoutActionMenu::handleTap(self, std::move(executor), m_component.items, feedback,
                                            !m_component.items.isEmpty()),
                QStringLiteral("Popup menu"));
}

void LayoutPopupMenu::keyPressEvent(QKeyEvent *event)
{
    const bool opens = event->key() == Qt::Key_Down
                       && (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::AltModifier);
    if (opens && isInteractive() && showsArrow()) {
        handleTap();
        return;
    }
    PressableControl::keyPressEvent(event);
}

void LayoutPopupMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = m_component.backgroundColor.value_or(QColor(0xFF424242u));
    painter.setPen(QPen(QColor(0xFF9E9E9Eu), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 4, 4);
    const LabelTextStyle style =
        buildLabelTextStyle(m_component.bold, resolvedLabelColor(fill, m_component.textColor),
                            m_component.fontSize.value_or(13), m_component.italic, m_component.underline);
    if (isDown()) {
        QColor ink = style.color;
        ink.setAlphaF(0.12f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawRoundedRect(box, 4, 4);
    }
    const qreal pad = 8;
    const qreal arrow = showsArrow() ? 16 : 0;
    const QRectF textBox = QRectF(rect()).adjusted(pad, 0, -pad - arrow, 0);
    OutlinedLabelText::paint(painter, textBox, tileText(), style, font(), Qt::AlignCenter, m_component.labelOutline,
                             m_component.labelOutlineColor);
    if (showsArrow()) {
        QColor ink = style.color;
        ink.setAlphaF(0.7f);
        const QPointF tip(rect().right() - pad - arrow / 2, rect().center().y() + 3);
        QPainterPath triangle;
        triangle.moveTo(tip + QPointF(-5, -6));
        triangle.lineTo(tip + QPointF(5, -6));
        triangle.lineTo(tip);
        triangle.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.fillPath(triangle, ink);
    }
}

} // namespace kelzo::layout
