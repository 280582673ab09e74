/*
 * Shows a port's ledger record as a subtitle with a toggle that opens the detail lines. Both texts
 * come from static functions, and the constructor swaps the address in them for a link widget. It
 * finds the status and address by their position in the list, so snapshotLines() and the
 * constructor have to change together. The toggle shows or hides the body itself and then reports
 * the new state to the owner.
 */
#include "ui/tools/provisioning/port_record_strip.h"

#include "core/tools/provisioning/wizard/av_ui_labels.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_elided_label.h"
#include "ui/tools/provisioning/results/av_ip_link.h"
#include "ui/tools/provisioning/run_card_parts.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::provisioning {

namespace {

QString dot()
{
    return QStringLiteral(" · ");
}

// `lead`, then the address as a link in the lead's size, on one line.
void addAddress(QBoxLayout *row, const QString &lead, const QString &ip, TextRole role, QWidget *parent)
{
    QLabel *before = runLabel(lead, role, parent, false);
    // The style may set the font when the widget is polished. Without this, the size read below
    // could be the one from before styling.
    before->ensurePolished();
    row->addWidget(before, 0, Qt::AlignVCenter);
    // pixelSize is -1 for a font set in points; the link then falls back to the body size.
    const int size = before->font().pixelSize();
    row->addWidget(new AvIpLink(ip, size > 0 ? size : TextSizes::bodyMedium, false, 12, parent), 0, Qt::AlignVCenter);
}

} // namespace

QString PortRecordStrip::subtitleWords(const std::optional<PortLedgerEntry> &entry, std::optional<bool> reachable)
{
    // No record gives a fixed sentence, whatever the probe said.
    if (!entry)
        return QStringLiteral("No record for this port yet");
    // An optional compared with true is false both for no value and for a false one, so "not
    // probed" and "didn't answer" both read "Last seen".
    return (reachable == true ? QStringLiteral("Reachable") : QStringLiteral("Last seen")) + dot() +
           ledgerStatusWord(entry->status);
}

// The order is a contract with the constructor: index 0 is reachability, index 1 the status, and
// index 2 the address if there is one. The later lines are optional, so their index varies.
QStringList PortRecordStrip::snapshotLines(const PortLedgerEntry &entry, std::optional<bool> reachable)
{
    const bool live = reachable == true;
    QStringList lines;
    lines << (live ? QStringLiteral("Confirmed reachable") : QStringLiteral("Last seen"));
    lines << QStringLiteral("Status: ") + ledgerStatusWord(entry.status);
    // The address must stay at the end of its line, because the constructor cuts it off there to
    // make the link.
    if (const std::optional<QString> ip = entry.expectedIp())
        lines << (live ? QStringLiteral("At ") : QStringLiteral("Expected ")) + *ip;
    // Trimming makes a blank MAC count as none. The assigned MAC wins, the factory MAC stands in
    // for it, and with neither the line is left out.
    const QString assigned = entry.assignedMac.value_or(QString()).trimmed();
    const QString factory = entry.factoryMac.value_or(QString()).trimmed();
    if (!assigned.isEmpty())
        lines << QStringLiteral("MAC ") + assigned;
    else if (!factory.isEmpty())
        lines << QStringLiteral("Factory MAC ") + factory;
    if (entry.seenAt)
        lines << QStringLiteral("Seen ") + AvUiLabels::shortTimestamp(*entry.seenAt);
    return lines;
}

PortRecordStrip::PortRecordStrip(Inputs in, QWidget *parent) : QFrame(parent), m_in(std::move(in))
{
    setObjectName(QStringLiteral("portRecordStrip"));
    setOutlined(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(4);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    const bool live = m_in.reachable == true;
    auto *glyph = new QLabel(this);
    glyph->setPixmap(materialIconPixmap(live ? QStringLiteral("check") : QStringLiteral("history"), 18,
                                        live ? colorScheme().primary : colorScheme().onSurfaceVariant,
                                        devicePixelRatioF()));
    header->addWidget(glyph);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(runLabel(QStringLiteral("Port record"), TextRole::strong, this, false));
    // The words give way to the address when the strip is narrow.
    m_subtitle = new QWidget(this);
    m_subtitle->setObjectName(QStringLiteral("portRecordSubtitle"));
    auto *subRow = new QHBoxLayout(m_subtitle);
    subRow->setContentsMargins(0, 0, 0, 0);
    subRow->setSpacing(0);
    auto *words = new AvWizardElidedLabel(subtitleWords(m_in.entry, m_in.reachable), m_subtitle);
    // Maximum lets the label shrink and elide but not grow past its size hint, so spare width goes
    // to the stretch at the end of the row.
    words->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    setTextRole(words, TextRole::muted);
    // No more than the words, so the address follows them closely.
    words->ensurePolished();
    // Measured from the full text after polishing, so the width matches the final font. The extra
    // pixel keeps words that just fit from being elided.
    words->setMaximumWidth(words->fontMetrics().horizontalAdvance(words->fullText()) + 1);
    subRow->addWidget(words, 0, Qt::AlignVCenter);
    if (const std::optional<QString> ip = m_in.entry ? m_in.entry->expectedIp() : std::nullopt)
        addAddress(subRow, dot(), *ip, TextRole::muted, m_subtitle);
    subRow->addStretch(1);
    texts->addWidget(m_subtitle);
    header->addLayout(texts, 1);
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("portRecordToggle"));
    m_toggle->setCheckable(true);
    // Set before the toggled signal is connected, so restoring the open state doesn't call
    // onExpanded.
    m_toggle->setChecked(m_in.expanded);
    m_toggle->setAutoRaise(true);
    m_toggle->setArrowType(m_in.expanded ? Qt::UpArrow : Qt::DownArrow);
    m_toggle->setAccessibleName(QStringLiteral("Port record"));
    header->addWidget(m_toggle);
    column->addLayout(header);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("portRecordBody"));
    auto *lines = new QVBoxLayout(m_body);
    lines->setContentsMargins(26, 2, 0, 2);
    lines->setSpacing(2);
    if (!m_in.entry) {
        lines->addWidget(runLabel(QStringLiteral("Sightings and outcomes for this port appear here when recorded."),
                                  TextRole::muted, m_body));
    } else {
        const QStringList snapshot = snapshotLines(*m_in.entry, m_in.reachable);
        const std::optional<QString> ip = m_in.entry->expectedIp();
        for (qsizetype i = 0; i < snapshot.size(); ++i) {
            // Index 2 is the address line just when the record has an address; otherwise a MAC or
            // time may stand there, hence the test for ip.
            if (i == 2 && ip) {
                auto *line = new QWidget(m_body);
                line->setObjectName(QStringLiteral("portRecordAddress"));
                auto *row = new QHBoxLayout(line);
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(0);
                // Chopping the address's length off the end leaves the lead: "At " for a live
                // unit, "Expected " otherwise.
                addAddress(row, snapshot[i].chopped(ip->size()), *ip, TextRole::body, line);
                row->addStretch(1);
                lines->addWidget(line);
                continue;
            }
            // The status reads bold once the unit answered.
            const TextRole role = i == 1 ? (live ? TextRole::strong : TextRole::muted) : TextRole::body;
            lines->addWidget(runLabel(snapshot[i], role, m_body));
        }
    }
    m_body->setVisible(m_in.expanded);
    column->addWidget(m_body);
    connect(m_toggle, &QToolButton::toggled, this, [this](bool on) {
        m_body->setVisible(on);
        m_toggle->setArrowType(on ? Qt::UpArrow : Qt::DownArrow);
        // The callback may be empty. It runs last, so the handler doesn't touch the strip again if
        // the owner reacts by redrawing it.
        if (m_in.onExpanded)
            m_in.onExpanded(on);
    });
}

} // namespace kelzo::provisioning
