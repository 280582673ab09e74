#pragma once

// Copies device records (with their layouts and, on request, the layouts'
// images) to another instance on the LAN, and receives such copies: the
// recipients found by discovery, the choice of devices and payload, the send
// with its progress and cancel; on the receiving side the sync receive
// server (started by the user), the confirmation of each incoming sync and
// its apply with progress and cancel. Everything the page starts (timers,
// scans, the send, the receive server and the discovery responder it runs)
// ends when it closes.
#include "core/sync/sync_payload.h"
#include "core/sync/sync_sender.h"
#include "ui/widgets/page_scaffold.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace kelzo {

class BusySpinner;

class AppContext;
class DeviceItem;
class LocalSyncConfirmDialog;

// The "Merge behavior" choice; it governs both directions.
enum class SyncDevicePolicy { automatic, upsertKeepOthers, replaceAll, insertOnly };
enum class SyncSendScope { all, single, selected };

class LocalSyncPage : public PageScaffold
{
    Q_OBJECT
public:
    explicit LocalSyncPage(AppContext &context, const QVariantMap &arguments = {}, QWidget *parent = nullptr);
    ~LocalSyncPage() override;

    bool receiving() const { return m_receiving; }
    bool mcpOwnsReceive() const { return m_mcpOwnsReceive; }
    bool sending() const { return m_sending; }
    bool applying() const { return m_applying; }
    bool firstScanDone() const { return m_firstScanDone; }
    bool ipLoading() const { return m_ipLoading; }
    const QList<SyncRecipient> &recipients() const { return m_recipients; }
    QString buildSyncDiagnostics() const;
    // The Port field read as 1..65535.
    std::optional<int> port() const;

Q_SIGNALS:
    // Every message the page shows, as it shows it.
    void messageShown(const QString &text);

private:
    friend QCoro::Task<SyncReceiveOutcome> receiveIncomingSync(QPointer<LocalSyncPage> page, SyncRequestPayload payload);

    // building
    QWidget *buildPolicySection();
    QWidget *buildHelpSection();
    QWidget *buildSenderColumn();
    QWidget *buildReceiverColumn();
    void updateColumns();
    void resizeEvent(QResizeEvent *event) override;

    // state to widgets
    void redraw();
    void redrawSender();
    void redrawReceiver();
    void redrawRecipients();
    void showMessage(const QString &text);
    // A failure the user must act on: it stays until dismissed.
    void showFailure(const QString &text);
    QString helpText() const;

    // sending
    QCoro::Task<> sendConfig();
    void cancelSend();
    QList<Json> buildSelectedDeviceMaps() const;
    QString scopeSummary() const;
    void onScopeChanged(int index);
    void onFormatChanged(int index);
    QCoro::Task<> pickSelectedDevices();
    void useRecipient(const SyncRecipient &recipient);
    void startAutoRecipientScan();
    QCoro::Task<> runAutoRecipientScan();
    QCoro::Task<> loadMyIp();
    SyncReceiveOperation sendOperation() const;

    // receiving
    void refreshReceiveOwnership();
    QCoro::Task<> toggleReceiving();
    QCoro::Task<> startReceivingServer();
    void stopReceiving();
    SyncReceiveOperation applyOperationForIncoming(const SyncRequestPayload &payload) const;
    void cancelReceiveApply();
    void copyDiagnostics();
    void copyToken();
    bool ipKnown() const;

    AppContext &m_context;
    bool m_closing = false;

    // this device's address
    std::optional<QString> m_myIp;
    QStringList m_allIps;
    bool m_ipLoading = true;

    // receiving
    bool m_receiving = false;
    bool m_mcpOwnsReceive = false;
    bool m_applying = false;
    bool m_cancelApplyRequested = false;
    int m_applyDone = 0;
    int m_applyTotal = 0;
    QPointer<LocalSyncConfirmDialog> m_confirmDialog;

    // sending
    bool m_sending = false;
    qint64 m_bytesSent = 0;
    qint64 m_bytesTotal = 0;
    QPointer<sync::SyncCancelToken> m_sendCancel;

    // discovery
    QList<SyncRecipient> m_recipients;
    std::optional<QString> m_lastScanError;
    bool m_firstScanDone = false;
    bool m_scanRunning = false;
    // Cancelled when the page closes: a scan in flight then closes its sockets at once.
    sync::SyncCancelToken *m_scanStop;

    // what to send
    SyncSendScope m_scope = SyncSendScope::all;
    std::optional<qint64> m_singleDeviceId;
    QSet<qint64> m_selectedIds;
    bool m_includeImages = true;
    SyncDevicePolicy m_policy = SyncDevicePolicy::automatic;
    SyncPayloadFormat m_format = SyncPayloadFormat::modern;

    QTimer *m_scanTimer;
    QTimer *m_ownershipTimer;

    // widgets
    QBoxLayout *m_columns = nullptr;
    QWidget *m_senderColumn = nullptr;
    QWidget *m_receiverColumn = nullptr;
    QComboBox *m_policyCombo = nullptr;
    QToolButton *m_helpToggle = nullptr;
    QLabel *m_helpText = nullptr;
    QPushButton *m_sendButton = nullptr;
    BusySpinner *m_sendSpinner = nullptr;
    QWidget *m_sendProgress = nullptr;
    QProgressBar *m_sendBar = nullptr;
    QLabel *m_sendWaitLabel = nullptr;
    QLabel *m_sendLabel = nullptr;
    QComboBox *m_scopeCombo = nullptr;
    QComboBox *m_singleCombo = nullptr;
    QWidget *m_selectRow = nullptr;
    QLabel *m_scopeSummary = nullptr;
    QComboBox *m_formatCombo = nullptr;
    QCheckBox *m_includeImagesCheck = nullptr;
    QLabel *m_includeImagesHint = nullptr;
    QLineEdit *m_recipientField = nullptr;
    QLineEdit *m_portField = nullptr;
    QLineEdit *m_tokenField = nullptr;
    QLabel *m_scanError = nullptr;
    QListWidget *m_recipientList = nullptr;
    QLabel *m_recipientsEmpty = nullptr;
    QPushButton *m_receiveToggle = nullptr;
    QWidget *m_applyProgress = nullptr;
    QProgressBar *m_applyBar = nullptr;
    QLabel *m_applyLabel = nullptr;
    QLabel *m_ipChip = nullptr;
    QLabel *m_alsoDetected = nullptr;
    QLabel *m_noIpNote = nullptr;
    QPushButton *m_refreshIp = nullptr;
    QPushButton *m_copyDiagnostics = nullptr;
    QLabel *m_mcpNote = nullptr;
    QLabel *m_addressChip = nullptr;
    QLabel *m_tokenChip = nullptr;
    QPushButton *m_copyToken = nullptr;
};

} // namespace kelzo
