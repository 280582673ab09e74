/*
 * Builds the small widgets the matrix tabs share and carries user actions through to their result.
 * An action runs inside runMatrixAction, which folds an exception into a failed Outcome and passes
 * it to reportOutcome, so refusals and throws reach the log and the snackbar the same way. The
 * presets row follows its device through a signal and a QPointer, so it may outlive the device.
 */
#include "ui/devices/framework/matrix_tab_support.h"

#include "core/common/error_text.h"
#include "ui/base/theme.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/presets_row.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/device_text.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QMenu>

namespace kelzo {

QString portLabel(const MatrixPort &port)
{
    return port.name.isEmpty() ? QStringLiteral("P%1").arg(port.port + 1) : port.name;
}

PortList choicesOf(const PortList &list, bool all)
{
    return all ? list : shownPorts(list);
}

void reportOutcome(QWidget *context, const QString &what, const Outcome &outcome)
{
    if (outcome.ok)
        return;
    // A failure without a reason gets a general one, so the message does not end at the colon.
    const QString why = outcome.problem.isEmpty() ? QStringLiteral("the device did not take the change.") : outcome.problem;
    const QString text = what + QStringLiteral(": ") + why;
    // Logged before the context is tested: a failure leaves a trace even when the widget has gone.
    qInfo().noquote() << text;
    if (context)
        showNSnackbar(context, text);
}

QCoro::Task<bool> runMatrixAction(QPointer<QWidget> context, QString what, QCoro::Task<Outcome> action)
{
    Outcome outcome;
    try {
        outcome = co_await std::move(action);
    } catch (const std::exception &error) {
        outcome = Outcome::failure(errorText(error));
    }
    // The widget can be deleted during the await; data() is then null and the failure goes to the
    // log alone.
    reportOutcome(context.data(), what, outcome);
    co_return outcome.ok;
}

void markShownChoice(QComboBox *choice)
{
    const QColor accent = colorScheme().primary;
    for (int i = 0; i < choice->count(); ++i) {
        // An empty QVariant removes the colour from an entry that was marked before. With no
        // current entry (index -1) all of them end up plain.
        const QVariant wanted = i == choice->currentIndex() ? QVariant(QBrush(accent)) : QVariant();
        if (choice->itemData(i, Qt::ForegroundRole) != wanted)
            choice->setItemData(i, wanted, Qt::ForegroundRole);
    }
}

PresetsRow *makeMatrixPresetsRow(MatrixDevice *device, QWidget *parent)
{
    auto *row = new PresetsRow(parent);
    QPointer<MatrixDevice> target(device);
    // Shared by the first fill and the change signal; a device that has gone leaves the row as it
    // last was.
    const auto follow = [row, target] {
        if (!target)
            return;
        row->setPresets(target->presetList());
        row->setVisible(!target->presetList().presets.isEmpty());
    };
    QObject::connect(device, &DeviceObject::changed, row, [follow](DeviceChanges what) {
        if (what & DeviceChange::presets)
            follow();
    });
    QObject::connect(row, &PresetsRow::recallRequested, row, [row, target](int number) {
        PresetRecall *recall = target ? capability<PresetRecall>(target.data()) : nullptr;
        if (recall)
            detachShown(row, runMatrixAction(row, QStringLiteral("Switching the mode"), recall->recallPreset(number)),
                        QStringLiteral("Switching the mode"));
    });
    // The signal tells of later changes only, so the presets known now are filled in here.
    follow();
    return row;
}

QLabel *matrixTabTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("tabTitle"));
    setTextRole(title, TextRole::titleLarge);
    return title;
}

QLabel *noActivePortsNotice(const QString &text, QWidget *parent)
{
    auto *notice = new QLabel(text, parent);
    notice->setObjectName(QStringLiteral("noActivePorts"));
    notice->setAlignment(Qt::AlignCenter);
    setTextRole(notice, TextRole::muted);
    return notice;
}

bool noActivePorts(const PortList &ports)
{
    // An empty list counts as known and gives true. Otherwise one port that is down is enough:
    // down and unknown gives true, unknown alone gives false, and a single up gives false at once.
    bool known = ports.isEmpty();
    for (const MatrixPort &port : ports) {
        if (port.link == LinkState::up)
            return false;
        known = known || port.link == LinkState::down;
    }
    return known;
}

RouteAllButton::RouteAllButton(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("routeAllButton"));
    setIcon(materialIcon(QStringLiteral("select_all"), Qt::gray));
    setToolTip(QStringLiteral("Send one input to every output"));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setMenu(new QMenu(this));
}

void RouteAllButton::setInputs(const PortList &inputs)
{
    if (inputs == m_inputs && !menu()->isEmpty())
        return;
    m_inputs = inputs;
    menu()->clear();
    for (const MatrixPort &input : inputs) {
        QAction *action = menu()->addAction(buttonText(portLabel(input)));
        // The input is captured by value, as the action outlives the caller's list.
        connect(action, &QAction::triggered, this, [this, input] { Q_EMIT chosen(input); });
    }
}

} // namespace kelzo
