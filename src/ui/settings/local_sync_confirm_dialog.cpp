#include "ui/settings/local_sync_confirm_dialog.h"

#include "ui/base/theme.h"

#include <QHBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace kelzo {

namespace {

constexpr int kSummaryNames = 8;

QString nonBlankText(const Json &record, const char *key)
{
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string())
        return QString();
    return it->get<QString>().trimmed();
}

QString recordName(const Json &record)
{
    if (QString tag = nonBlankText(record, "tag"); !tag.isEmpty())
        return tag;
    if (QString name = nonBlankText(record, "displayName"); !name.isEmpty())
        return name;
    const auto model = record.find("modelid");
    if (model == record.end() || model->is_null())
        return QStringLiteral("?");
    if (model->is_string())
        return model->get<QString>();
    return QString::fromStdString(model->dump());
}

} // namespace

QString incomingSenderLabel(const SyncRequestPayload &payload)
{
    const QString name = payload.senderName.value_or(QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("Another device") : name;
}

QString incomingOperationLabel(SyncReceiveOperation operation)
{
    switch (operation) {
    case SyncReceiveOperation::replaceAll: return QStringLiteral("Replace all devices");
    case SyncReceiveOperation::upsertKeepOthers: return QStringLiteral("Add & update, keep others");
    case SyncReceiveOperation::insertOnly: return QStringLiteral("Add new devices only");
    }
    return QString();
}

QString incomingDeviceSummary(const QList<Json> &devices)
{
    QStringList names;
    for (qsizetype i = 0; i < devices.size() && i < kSummaryNames; ++i)
        names.append(recordName(devices.at(i)));
    QString summary = names.join(QStringLiteral(", "));
    if (devices.size() > kSummaryNames)
        summary += QStringLiteral(" … (+%1 more)").arg(devices.size() - kSummaryNames);
    return summary;
}

QString incomingSyncText(const SyncRequestPayload &payload, SyncReceiveOperation operation, int secondsLeft)
{
    const qsizetype n = payload.devices.size();
    return QStringLiteral("%1 is sending %2 device%3 to this device.\n\nOperation: %4\n\n%5\n\nApply these changes?\n\nExpires in %6s")
        .arg(incomingSenderLabel(payload))
        .arg(n)
        .arg(n == 1 ? QString() : QStringLiteral("s"))
        .arg(incomingOperationLabel(operation), incomingDeviceSummary(payload.devices))
        .arg(secondsLeft);
}

LocalSyncConfirmDialog::LocalSyncConfirmDialog(const SyncRequestPayload &payload, SyncReceiveOperation operation,
                                               QWidget *parent, std::chrono::milliseconds timeout)
    : QDialog(parent), m_payload(payload), m_operation(operation), m_timeout(timeout),
      m_secondsLeft(int(std::chrono::ceil<std::chrono::seconds>(timeout).count()))
{
    setObjectName(QStringLiteral("incomingSyncDialog"));
    setWindowTitle(QStringLiteral("Incoming device sync"));
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Incoming device sync"), this);
    setTextRole(title, TextRole::titleMedium);
    layout->addWidget(title);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("incomingSyncText"));
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(360);
    layout->addWidget(m_text);
    // Discarding is the safe answer, so it is the default: Enter discards.
    auto *actions = new QDialogButtonBox(this);
    actions->setObjectName(QStringLiteral("dialogButtons"));
    auto *discard = actions->addButton(QStringLiteral("Discard"), QDialogButtonBox::RejectRole);
    discard->setObjectName(QStringLiteral("discardButton"));
    markCancelButton(discard);
    auto *apply = actions->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("applyButton"));
    apply->setAutoDefault(false);
    discard->setAutoDefault(false);
    discard->setDefault(true);
    layout->addWidget(actions);
    connect(discard, &QPushButton::clicked, this, [this] { resolve(IncomingSyncDecision::discard); });
    connect(apply, &QPushButton::clicked, this, [this] { resolve(IncomingSyncDecision::apply); });

    m_clock.start();
    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, [this] { resolve(IncomingSyncDecision::expired); });
    m_expiry.start(m_timeout);
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &LocalSyncConfirmDialog::tick);
    m_ticker.start();
    m_text->setText(incomingSyncText(m_payload, m_operation, m_secondsLeft));
}

void LocalSyncConfirmDialog::tick()
{
    if (m_resolved)
        return;
    const qint64 left_ms = qMax<qint64>(0, qint64(m_timeout.count()) - m_clock.elapsed());
    m_secondsLeft = int(left_ms / 1000);
    m_text->setText(incomingSyncText(m_payload, m_operation, m_secondsLeft));
}

void LocalSyncConfirmDialog::resolve(IncomingSyncDecision decision)
{
    if (m_resolved)
        return;
    m_resolved = true;
    m_expiry.stop();
    m_ticker.stop();
    QDialog::done(decision == IncomingSyncDecision::apply ? QDialog::Accepted : QDialog::Rejected);
    Q_EMIT decided(decision);
}

void LocalSyncConfirmDialog::abandon()
{
    if (m_resolved)
        return;
    m_resolved = true;
    m_expiry.stop();
    m_ticker.stop();
    hide();
    setParent(nullptr);
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT decided(IncomingSyncDecision::pageClosed); }, Qt::QueuedConnection);
}

} // namespace kelzo
