/*
 * Shows reachable addresses and hands the picked one to the owner, along with requests to rescan
 * or open the full scanner. The owner pushes a whole Inputs value through set(), which rebuilds
 * the content widget when something visible has changed. Filter text and list mode live in the
 * panel itself, so they survive a rebuild. Handlers read the callbacks from m_in at click time, so
 * they use the latest ones even when no rebuild took place.
 */
#include "ui/tools/provisioning/switch_ip_suggestions_panel.h"

#include "core/tools/network_scanner/ip_range.h"
#include "ui/base/theme.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/widgets/selectable_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::provisioning {

namespace {

std::optional<quint32> numeric(const QString &ip)
{
    const auto octets = scanner::IpRange::parseOctets(ip);
    if (!octets)
        return std::nullopt;
    return (quint32((*octets)[0]) << 24) | (quint32((*octets)[1]) << 16) | (quint32((*octets)[2]) << 8) |
           quint32((*octets)[3]);
}

QFont mono(const QWidget *w)
{
    QFont f = monospaceFont();
    // pixelSize() is -1 when a font was sized in points, hence the fallback size.
    f.setPixelSize(w->font().pixelSize() > 0 ? w->font().pixelSize() : TextSizes::bodyMedium);
    return f;
}

} // namespace

SwitchIpSuggestionsPanel::SwitchIpSuggestionsPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("switchIpSuggestions"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
}

// Works on its own copy of the list. Numerically .9 comes before .10, which plain text order would
// reverse; text order is used only when either side does not parse. Equal addresses keep their
// given order.
QStringList SwitchIpSuggestionsPanel::sorted(QStringList addresses)
{
    std::stable_sort(addresses.begin(), addresses.end(), [](const QString &a, const QString &b) {
        const auto na = numeric(a);
        const auto nb = numeric(b);
        if (na && nb)
            return *na < *nb;
        return a < b;
    });
    return addresses;
}

QStringList SwitchIpSuggestionsPanel::filtered(const QStringList &addresses, const QString &filter)
{
    const QString needle = filter.trimmed();
    if (needle.isEmpty())
        return addresses;
    QStringList kept;
    for (const QString &a : addresses)
        if (a.contains(needle))
            kept << a;
    return kept;
}

// Eight addresses are still chips and nine make a list, unless the user has already chosen the
// list.
bool SwitchIpSuggestionsPanel::listForm() const
{
    return m_listMode || m_in.suggestions.size() > kChipLimit;
}

void SwitchIpSuggestionsPanel::set(Inputs inputs)
{
    // A different number of addresses counts as a new result and drops the filter and the list
    // choice. A new set of the same size keeps them. m_count starts at -1, so the first call
    // always passes through here, even with no addresses.
    if (inputs.suggestions.size() != m_count) {
        m_count = inputs.suggestions.size();
        m_listMode = false;
        m_filterText.clear();
    }
    // Must be worked out before inputs is moved from. The callbacks are left out because
    // std::function objects cannot be compared; m_in is replaced either way, so new ones still
    // take effect. m_content is null until the first build, which forces it.
    const bool same = m_content && inputs.suggestions == m_in.suggestions && inputs.current == m_in.current &&
                      inputs.discovering == m_in.discovering && inputs.progress == m_in.progress &&
                      inputs.lastScanLabel == m_in.lastScanLabel && inputs.status == m_in.status;
    m_in = std::move(inputs);
    if (!same)
        rebuild();
}

void SwitchIpSuggestionsPanel::fillList()
{
    // There is no list while the addresses are shown as chips.
    if (!m_list)
        return;
    m_list->clear();
    const QStringList shown = filtered(sorted(m_in.suggestions), m_filterText);
    for (const QString &ip : shown) {
        // Passing m_list as parent also appends the item, so rows follow the sorted order.
        auto *item = new QListWidgetItem(materialIcon(QStringLiteral("lan"), colorScheme().onSurfaceVariant, 16), ip, m_list);
        if (ip == m_in.current) {
            QFont f = m_list->font();
            f.setBold(true);
            item->setFont(f);
            item->setText(ip + QStringLiteral("  \u2713"));
            item->setSelected(true);
        }
        // The current row's text carries a check mark, so the bare address is kept here for the
        // click handlers to read.
        item->setData(Qt::UserRole, ip);
    }
}

void SwitchIpSuggestionsPanel::rebuild()
{
    // Focus and cursor must be read before the old field is destroyed; addFilteredList gives them
    // to its successor, so an update arriving while the user types does not interrupt.
    const bool filterHadFocus = m_filter && m_filter->hasFocus();
    const int cursor = m_filter ? m_filter->cursorPosition() : 0;
    // Both point into m_content, so they are cleared before it is deleted. They stay null in the
    // chip and empty forms, which filterField() and list() then report.
    m_filter = nullptr;
    m_list = nullptr;
    delete m_content;
    m_content = new QWidget(this);
    m_column->addWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(6);
    const qsizetype count = m_in.suggestions.size();

    addHeader(column, count);
    addDiscoveryLines(column);
    if (count == 0) {
        // While a discovery runs, the hint to click Rescan would be pointless, as that button is
        // disabled.
        if (!m_in.discovering)
            addNoSuggestionsHint(column);
        return;
    }
    const QStringList ordered = sorted(m_in.suggestions);
    if (!listForm()) {
        addChips(column, ordered);
        return;
    }
    addFilteredList(column, count, filterHadFocus, cursor);
}

void SwitchIpSuggestionsPanel::addHeader(QVBoxLayout *column, qsizetype count)
{
    const ColorScheme c = colorScheme();
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(count > 0 ? QStringLiteral("From network scanner · %1 reachable").arg(count)
                                       : QStringLiteral("Network scan"),
                             m_content);
    title->setObjectName(QStringLiteral("suggestionsTitle"));
    setTextRole(title, TextRole::strong);
    header->addWidget(title, 1);
    auto *rescan = new QPushButton(m_in.discovering ? QStringLiteral("Scanning…") : QStringLiteral("Rescan"), m_content);
    rescan->setObjectName(QStringLiteral("rescanButton"));
    setButtonKind(rescan, ButtonKind::compact);
    if (m_in.discovering) {
        auto *spin = new BusySpinner(m_content, c.primary, 2);
        spin->setFixedSize(16, 16);
        header->addWidget(spin);
    } else {
        rescan->setIcon(materialIcon(QStringLiteral("radar"), c.primary, 16));
    }
    // Needs a callback as well as an idle state, so that two discoveries are not started from here
    // at once.
    rescan->setEnabled(!m_in.discovering && bool(m_in.onDiscover));
    connect(rescan, &QPushButton::clicked, this, [this] {
        if (m_in.onDiscover)
            m_in.onDiscover();
    });
    header->addWidget(rescan);
    auto *full = new QPushButton(QStringLiteral("Full scanner"), m_content);
    full->setObjectName(QStringLiteral("fullScannerButton"));
    setButtonKind(full, ButtonKind::compact);
    full->setEnabled(!m_in.discovering && bool(m_in.onOpenScanner));
    connect(full, &QPushButton::clicked, this, [this] {
        if (m_in.onOpenScanner)
            m_in.onOpenScanner();
    });
    header->addWidget(full);
    column->addLayout(header);
}

void SwitchIpSuggestionsPanel::addDiscoveryLines(QVBoxLayout *column)
{
    if (m_in.lastScanLabel) {
        auto *label = new QLabel(*m_in.lastScanLabel, m_content);
        label->setObjectName(QStringLiteral("lastScanLabel"));
        QFont f = label->font();
        f.setItalic(true);
        label->setFont(f);
        setTextRole(label, TextRole::muted);
        column->addWidget(label);
    }
    if (m_in.discovering && m_in.progress) {
        const auto [probed, total] = *m_in.progress;
        auto *bar = new QProgressBar(m_content);
        bar->setObjectName(QStringLiteral("discoveryProgress"));
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        // With a total of 0 the range is 0 to 0, which Qt draws as a busy bar without a known end.
        // With 37 of 254 probed it fills in proportion.
        bar->setRange(0, total);
        bar->setValue(total > 0 ? probed : 0);
        column->addWidget(bar);
        auto *line = new QLabel(QStringLiteral("Probing %1/%2…").arg(probed).arg(total), m_content);
        setTextRole(line, TextRole::small);
        column->addWidget(line);
    }
    if (m_in.status && !m_in.status->isEmpty()) {
        auto *status = new QLabel(*m_in.status, m_content);
        status->setObjectName(QStringLiteral("discoveryStatus"));
        status->setWordWrap(true);
        setTextRole(status, TextRole::strong);
        setTextColor(status, colorScheme().primary);
        column->addWidget(status);
    }
}

void SwitchIpSuggestionsPanel::addNoSuggestionsHint(QVBoxLayout *column)
{
    auto *hint = new QLabel(QStringLiteral("Click Rescan to find switches on this Wi\u2011Fi, or open the full "
                                           "scanner for a custom range."),
                            m_content);
    hint->setObjectName(QStringLiteral("noSuggestionsHint"));
    hint->setWordWrap(true);
    setTextRole(hint, TextRole::muted);
    column->addWidget(hint);
}

void SwitchIpSuggestionsPanel::addChips(QVBoxLayout *column, const QStringList &ordered)
{
    const ColorScheme c = colorScheme();
    auto *chips = new QWidget(m_content);
    chips->setObjectName(QStringLiteral("suggestionChips"));
    auto *flow = new FlowLayout(chips);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setSpacings(6, 6);
    for (const QString &ip : ordered) {
        auto *chip = new SelectableChip(ip, chips);
        chip->setObjectName(QStringLiteral("suggestion_") + ip);
        chip->setFont(mono(chip));
        chip->setIcon(materialIcon(QStringLiteral("lan"), c.onSurfaceVariant, 16));
        chip->setChecked(ip == m_in.current);
        // ip is captured by value because the list it comes from is gone once rebuild() returns.
        connect(chip, &QPushButton::clicked, this, [this, ip] {
            if (m_in.onSelect)
                m_in.onSelect(ip);
        });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
}

void SwitchIpSuggestionsPanel::addFilteredList(QVBoxLayout *column, qsizetype count, bool filterHadFocus, int cursor)
{
    const ColorScheme c = colorScheme();
    m_filter = new QLineEdit(m_filterText, m_content);
    m_filter->setObjectName(QStringLiteral("suggestionFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Filter %1 addresses…").arg(count));
    m_filter->addAction(materialIcon(QStringLiteral("search"), c.onSurfaceVariant), QLineEdit::LeadingPosition);
    column->addWidget(m_filter);
    m_list = new QListWidget(m_content);
    m_list->setObjectName(QStringLiteral("suggestionList"));
    m_list->setMaximumHeight(200);
    m_list->setFont(mono(m_list));
    // Fills from m_filterText, so a filter typed before a rebuild still applies to the new list.
    fillList();
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (m_in.onSelect)
            m_in.onSelect(item->data(Qt::UserRole).toString());
    });
    // Covers choosing a row from the keyboard, which itemClicked does not report.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        if (m_in.onSelect)
            m_in.onSelect(item->data(Qt::UserRole).toString());
    });
    column->addWidget(m_list);
    // Typing refills only the list; a full rebuild would replace the field being typed in.
    connect(m_filter, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_filterText = text;
        fillList();
    });
    if (filterHadFocus) {
        m_filter->setFocus();
        m_filter->setCursorPosition(cursor);
    }
    // The click records the choice and hides the link. Later rebuilds leave the link out until
    // set() sees a different number of addresses.
    if (!m_listMode && count > kChipLimit) {
        auto *all = new QPushButton(QStringLiteral("Show all %1 addresses").arg(count), m_content);
        all->setObjectName(QStringLiteral("showAllButton"));
        setButtonKind(all, ButtonKind::link);
        connect(all, &QPushButton::clicked, this, [this, all] {
            m_listMode = true;
            all->hide();
        });
        column->addWidget(all);
    }
}

} // namespace kelzo::provisioning
