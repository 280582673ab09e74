#pragma once

// Lists of actions attached to a control: the entries of a popup menu and
// the tap actions of a stream preview. One action item may set a variable,
// show another page, open another device's panel, run a macro and send a
// command, in that order; it succeeds only when every part it has did. A tap
// runs a lone item at once, or opens a menu of the items (and of extra
// entries that are no action items) below the control; while a control's
// tap is in progress (its menu open or its item running) a second tap on it
// is ignored.
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/layout_action_item.h"
#include "core/layout/model/layout_command.h"
#include "ui/layout/runtime/control_runtime.h"
#include "ui/layout/runtime/pressable_control.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <functional>

namespace kelzo::layout {

// The page's panel of that device, or, on a page that has none, the message
// "Device panel is unavailable" and false.
QCoro::Task<bool> openLayoutDevicePanel(ControlRuntime runtime, QPointer<QWidget> context, qint64 deviceId);

class LayoutActionExecutor
{
public:
    using DevicePanelOpener = std::function<QCoro::Task<bool>(qint64 deviceId)>;

    LayoutActionExecutor(QHash<QString, LayoutCommand> commands, ControlRuntime runtime,
                         DevicePanelOpener openDevicePanel = {});

    // True when the item has a part and every part succeeded; a failed part
    // does not stop the later ones.
    // The task holds its own copy of the executor.
    QCoro::Task<bool> execute(LayoutActionItem item) const { return run(*this, std::move(item)); }

private:
    static QCoro::Task<bool> run(LayoutActionExecutor self, LayoutActionItem item);
    static QCoro::Task<bool> sendCommand(const LayoutActionExecutor &self, const LayoutActionItem &item);

    QHash<QString, LayoutCommand> m_commands;
    ControlRuntime m_runtime;
    DevicePanelOpener m_openDevicePanel;
};

// An entry of a tap's menu that is no action item ("Retry now").
struct LayoutMenuExtra
{
    QString label;
    std::function<void()> callback;
};

inline constexpr int kActionMenuMaxHeight = 280;

class LayoutActionMenu
{
public:
    // Told when an action item ran: its result and, for a failure, "Action failed".
    using Feedback = std::function<void(bool success, std::optional<QString> message)>;

    static QCoro::Task<bool> handleTap(QPointer<QWidget> anchor, LayoutActionExecutor executor,
                                       QList<LayoutActionItem> items, Feedback feedback, bool enabled = true,
                                       QList<LayoutMenuExtra> extras = {});
    // Whether a tap of that control is in progress.
    static bool isTapInProgress(const QWidget *anchor);
};

// The tile of a popup menu component: its one item's label, or its own label
// with a drop-down arrow for several; a tap runs or offers the items.
class LayoutPopupMenu : public PressableControl
{
    Q_OBJECT
public:
    LayoutPopupMenu(PopupMenuComponent component, QHash<QString, LayoutCommand> commands, ControlRuntime runtime,
                    QWidget *parent = nullptr);

    QString tileText() const;
    bool showsArrow() const { return m_component.items.size() > 1; }
    void handleTap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    PopupMenuComponent m_component;
    QHash<QString, LayoutCommand> m_commands;
    ControlRuntime m_runtime;
};

} // namespace kelzo::layout
