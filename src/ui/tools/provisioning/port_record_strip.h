#pragma once

// A port's ledger record under the gate and review cards: a lightly tinted
// section that opens to the record's lines (reachable or last seen, status,
// address, MAC, when seen). The address is a link to the unit. Its open
// state is kept by the screen that redraws it, so it survives the redraw.
#include "core/tools/provisioning/port_ledger_entry.h"

#include <QFrame>
#include <functional>
#include <optional>

class QToolButton;

namespace kelzo::provisioning {

class PortRecordStrip : public QFrame
{
    Q_OBJECT
public:
    struct Inputs {
        std::optional<PortLedgerEntry> entry;
        // None where the card has no probe result.
        std::optional<bool> reachable;
        bool expanded = false;
        std::function<void(bool)> onExpanded;
    };
    explicit PortRecordStrip(Inputs in, QWidget *parent = nullptr);

    // The subtitle before its address: "Last seen · Provisioned"; the address follows as a link.
    static QString subtitleWords(const std::optional<PortLedgerEntry> &entry, std::optional<bool> reachable);
    // The lines of the opened record.
    static QStringList snapshotLines(const PortLedgerEntry &entry, std::optional<bool> reachable);

    QToolButton *toggle() const { return m_toggle; }
    // The subtitle's row: its words, cut with an ellipsis when narrow, and the address whole.
    QWidget *subtitleLine() const { return m_subtitle; }
    QWidget *body() const { return m_body; }

private:
    Inputs m_in;
    QToolButton *m_toggle = nullptr;
    QWidget *m_subtitle = nullptr;
    QWidget *m_body = nullptr;
};

} // namespace kelzo::provisioning
