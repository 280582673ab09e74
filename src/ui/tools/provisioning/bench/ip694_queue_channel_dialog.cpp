/*
 * Passes the text the operator types to the bench controller's manual queue and shows what the
 * controller answers. The dialog keeps no copy of the queue or the error: every refresh reads both
 * from the controller, either after an attempt to queue or when the controller signals a change.
 * The coroutine at the end creates the dialog, opens it without blocking and suspends its caller
 * until the dialog has finished or been destroyed. The controller is held by reference, so it must
 * outlive the dialog.
 */
#include "ui/tools/provisioning/bench/ip694_queue_channel_dialog.h"

#include "core/common/signal_latch.h"
#include "core/tools/provisioning/wizard/ip694_bench_step_controller.h"
#include "ui/tools/provisioning/bench/bench_text.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace kelzo::provisioning {

namespace {

constexpr int kQueueDialogWidth = 460;

} // namespace

Ip694QueueChannelDialog::Ip694QueueChannelDialog(Ip694BenchStepController &bench, QWidget *parent)
    : QDialog(parent), m_bench(bench)
{
    setObjectName(QStringLiteral("ip694QueueChannelDialog"));
    setWindowTitle(QStringLiteral("Queue channel id"));
    setMinimumWidth(kQueueDialogWidth);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addWidget(BenchText::line(QStringLiteral("Queue channel id"), TextRole::titleMedium, this));
    column->addWidget(BenchText::line(
        QStringLiteral("Optional. Auto bench normally finds unused decoder channels. Use this when a unit was missed."),
        TextRole::body, this));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("channelIdField"));
    m_field->setPlaceholderText(QStringLiteral("2e-a4-7b-01-d5-16-00-00"));
    BenchText::setMonospace(m_field);
    column->addWidget(labelledField(QStringLiteral("Channel id"), m_field, this));
    m_error = BenchText::line(QString(), TextRole::fieldError, this, QStringLiteral("channelIdError"));
    column->addWidget(m_error);

    m_queueRow = new QWidget(this);
    auto *queueRow = new QHBoxLayout(m_queueRow);
    queueRow->setContentsMargins(0, 0, 0, 0);
    m_queued = BenchText::line(QString(), TextRole::small, m_queueRow, QStringLiteral("queuedLine"));
    BenchText::setMonospace(m_queued);
    queueRow->addWidget(m_queued, 1);
    m_clear = new QPushButton(QStringLiteral("Clear queue"), m_queueRow);
    m_clear->setObjectName(QStringLiteral("clearQueueButton"));
    setButtonKind(m_clear, ButtonKind::link);
    // QDialog makes its push buttons auto-default, so without this Enter in the field could also
    // click a button, here emptying the queue.
    m_clear->setAutoDefault(false);
    connect(m_clear, &QPushButton::clicked, this, [this] { m_bench.clearIp694ManualChannelQueue(); });
    queueRow->addWidget(m_clear);
    column->addWidget(m_queueRow);

    const DialogButtons buttons = addDialogButtons(this, column, QStringLiteral("Queue"), QStringLiteral("Close"));
    m_queue = buttons.accept;
    m_close = buttons.reject;
    m_queue->setObjectName(QStringLiteral("queueButton"));
    m_close->setObjectName(QStringLiteral("closeButton"));
    // Enter belongs to the field, which queues and closes; the button queues and stays.
    for (QPushButton *button : {m_queue, m_close}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // A refused id stays in the field so that the operator can correct it; only an accepted one is
    // cleared.
    connect(m_queue, &QPushButton::clicked, this, [this] {
        if (queueTyped())
            m_field->clear();
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (queueTyped())
            accept();
    });
    connect(&m_bench, &Ip694BenchStepController::changed, this, &Ip694QueueChannelDialog::refresh);
    // The first refresh hides an empty error line and queue row before the dialog is measured
    // below.
    refresh();
    // The wrapped texts take the height they need at the dialog's width.
    adjustSize();
    m_field->setFocus(Qt::OtherFocusReason);
}

// Returns the controller's verdict, on which both callers decide whether to clear or close. The
// refresh shows the outcome whether or not the controller signalled a change.
bool Ip694QueueChannelDialog::queueTyped()
{
    const bool queued = m_bench.queueIp694ManualChannel(m_field->text());
    refresh();
    return queued;
}

void Ip694QueueChannelDialog::refresh()
{
    const std::optional<QString> &error = m_bench.ip694QueueError();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    const QStringList queue = m_bench.ip694ManualChannelQueue();
    m_queueRow->setVisible(!queue.isEmpty());
    m_queued->setText(QStringLiteral("Queued: ") + queue.join(QStringLiteral(", ")));
    // A message or the queue that appears makes the dialog taller, never the field smaller.
    QLayout *column = layout();
    // Wrapped labels need more height at a smaller width, so the layout is asked for its height at
    // the present width. If it needs 300 in a dialog 260 high, the dialog grows to 300; if it
    // needs 220, the height stays.
    const int needed = column->hasHeightForWidth() ? column->totalHeightForWidth(width()) : column->sizeHint().height();
    if (needed > height())
        resize(width(), needed);
}

QCoro::Task<void> showIp694QueueChannelDialog(QWidget *context, Ip694BenchStepController &bench)
{
    auto *dialog = new Ip694QueueChannelDialog(bench, context);
    // The dialog deletes itself after closing, so the pointer must not be used after the wait
    // below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The latch is shared by this coroutine and both handlers, so it lives as long as either side
    // needs it. The destroyed signal covers a parent that is deleted while the dialog is still
    // open.
    auto closed = std::make_shared<SignalLatch>();
    QObject::connect(dialog, &QDialog::finished, closed.get(), [closed] { closed->release(); });
    QObject::connect(dialog, &QObject::destroyed, closed.get(), [closed] { closed->release(); });
    dialog->open();
    // Checked before waiting, because a release that has already happened would not be signalled
    // again.
    if (!closed->isReleased())
        co_await qCoro(closed.get(), &SignalLatch::released);
}

} // namespace kelzo::provisioning
