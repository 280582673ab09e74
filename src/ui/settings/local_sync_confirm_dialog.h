#pragma once

// The question asked for each incoming device sync: who sends how many
// devices, how they will be applied, and a 90-second count-down after which
// the sync expires. "Discard" is the default button, so a stray Enter never
// applies a sync.
#include "core/sync/sync_payload.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>

class QLabel;
class QPushButton;

namespace kelzo {

// pageClosed: the page went before the user answered.
enum class IncomingSyncDecision { apply, discard, expired, pageClosed };

inline constexpr std::chrono::seconds kIncomingSyncConfirmTimeout{90};

// "Another device" when the payload names no sender.
QString incomingSenderLabel(const SyncRequestPayload &payload);
QString incomingOperationLabel(SyncReceiveOperation operation);
// The received records by tag, else display name, else model id; eight at most.
QString incomingDeviceSummary(const QList<Json> &devices);
// The dialog's text with the given seconds left.
QString incomingSyncText(const SyncRequestPayload &payload, SyncReceiveOperation operation, int secondsLeft);

class LocalSyncConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    LocalSyncConfirmDialog(const SyncRequestPayload &payload, SyncReceiveOperation operation, QWidget *parent,
                           std::chrono::milliseconds timeout = kIncomingSyncConfirmTimeout);

    int secondsLeft() const { return m_secondsLeft; }
    // Acts once: stops both timers, closes and reports the decision.
    void resolve(IncomingSyncDecision decision);
    // For a page that closes: detaches from its window, hides and reports
    // pageClosed on the next turn of the loop, once the page is gone.
    void abandon();

Q_SIGNALS:
    void decided(kelzo::IncomingSyncDecision decision);

protected:
    // Escape and the window's close button discard.
    void reject() override { resolve(IncomingSyncDecision::discard); }

private:
    void tick();

    SyncRequestPayload m_payload;
    SyncReceiveOperation m_operation;
    std::chrono::milliseconds m_timeout;
    QElapsedTimer m_clock;
    QTimer m_expiry;
    QTimer m_ticker;
    int m_secondsLeft;
    bool m_resolved = false;
    QLabel *m_text;
};

} // namespace kelzo
