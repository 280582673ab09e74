/*
 * Scans for decoders, lets the user tick the new ones and returns the ticked ones when the sheet
 * is accepted. scan() fills the found list and the set of selected IPs, rebuildRows() makes one
 * row per found host, and redraw() brings the widgets in line with the current state. The selected
 * IPs are the one source for the ticks, the count on the claim button and claimed(); handlers
 * change the set and then call redraw(). The first show starts the first scan, and the button can
 * start further ones. showIp694FindAddSheet() reads the result before the dialog is deleted.
 */
#include "ui/remotes/hub/hub_ip694_find_dialog.h"

#include "core/services/service_provider.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/data/device_data.h"
#include "core/remotes/discovery/remote_brand_discovery.h"
#include "platform/dns_sd.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/base/theme.h"
#include "ui/remotes/hub/hub_tick_row.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::hub {

namespace {

// These values are the page indices of m_body. The constructor inserts the pages in this order,
// and the two must stay in step for setCurrentIndex() to show the right one.
enum FindBodyPage { findBusyPage, findMessagePage, findListPage };

// A missing serial appears as a dash, while a missing or empty model is left out: a host with
// serial 42 and no model reads as its IP, a dot and 42.
QString ip694SecondLine(const discovery::RemoteDiscoveredHost &host)
{
    const QString serial = host.serial.value_or(QString());
    QString line = host.ip + QStringLiteral(" · ") + (serial.isEmpty() ? QStringLiteral("—") : serial);
    if (host.model && !host.model->isEmpty())
        line += QStringLiteral(" · ") + *host.model;
    return line;
}

} // namespace

HubIp694FindDialog::HubIp694FindDialog(ServiceProvider &services, QWidget *parent)
    : QDialog(parent), m_devices(services.devices()),
      m_discovery(std::make_unique<discovery::RemoteBrandDiscovery>(services.devices(), services.settings(),
                                                                    services.platform().get<NetworkInfo>(),
                                                                    services.platform().get<DnsSdBrowser>()))
{
    setObjectName(QStringLiteral("hubIp694Find"));
    setWindowTitle(QStringLiteral("Find KV-IP694TR"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 14, 12, 14);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Find KV-IP694TR"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    setTextRole(title, TextRole::titleLarge);
    header->addWidget(title, 1);
    m_scanAgain = new QPushButton(materialIcon(QStringLiteral("refresh"), colorScheme().primary, 20),
                                  QStringLiteral("Scan again"), this);
    m_scanAgain->setObjectName(QStringLiteral("hubIp694ScanAgain"));
    // With autoDefault on, a focused push button in a QDialog becomes the default button and takes
    // Enter; switched off, Enter stays with the claim button, which is made the default below.
    m_scanAgain->setAutoDefault(false);
    connect(m_scanAgain, &QPushButton::clicked, this,
            [this] { detach(scan(), QStringLiteral("[hub] scanning for KV-IP694TR units")); });
    header->addWidget(m_scanAgain);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("hubIp694Close"));
    m_close->setIcon(materialIcon(QStringLiteral("close"), colorScheme().onSurface, 22));
    m_close->setIconSize(QSize(22, 22));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    setButtonKind(m_close, ButtonKind::bare);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(m_close);
    column->addLayout(header);

    auto *note = new QLabel(QStringLiteral("After av bulk provision — claim units onto this hub with channel filled. "
                                           "Already-saved IPs are hidden."),
                            this);
    note->setObjectName(QStringLiteral("hubIp694Note"));
    note->setWordWrap(true);
    setTextRole(note, TextRole::caption);
    column->addWidget(note);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("hubIp694Body"));
    auto *busy = new QWidget(m_body);
    auto *busyColumn = new QVBoxLayout(busy);
    busyColumn->addStretch(1);
    auto *spinner = new BusySpinner(busy, colorScheme().primary);
    spinner->setObjectName(QStringLiteral("hubIp694Progress"));
    spinner->setFixedSize(36, 36);
    busyColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    busyColumn->addStretch(1);
    m_body->insertWidget(findBusyPage, busy);
    m_message = new QLabel(m_body);
    m_message->setObjectName(QStringLiteral("hubIp694Message"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // Error texts land in this label, so characters that look like markup are shown as they are.
    m_message->setTextFormat(Qt::PlainText);
    setTextRole(m_message, TextRole::secondary);
    m_body->insertWidget(findMessagePage, m_message);

    auto *listPage = new QWidget(m_body);
    auto *listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto *picks = new QHBoxLayout;
    auto *selectAll = new QPushButton(QStringLiteral("Select all"), listPage);
    selectAll->setObjectName(QStringLiteral("hubIp694SelectAll"));
    auto *clear = new QPushButton(QStringLiteral("Clear"), listPage);
    clear->setObjectName(QStringLiteral("hubIp694Clear"));
    for (QPushButton *button : {selectAll, clear}) {
        button->setAutoDefault(false);
        setButtonKind(button, ButtonKind::compact);
        picks->addWidget(button);
    }
    picks->addStretch(1);
    // Selects from m_found and not from the rows; redraw() then sets the ticks to match.
    connect(selectAll, &QPushButton::clicked, this, [this] {
        m_selectedIps.clear();
        for (const discovery::RemoteDiscoveredHost &host : std::as_const(m_found))
            m_selectedIps.insert(host.ip);
        redraw();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        m_selectedIps.clear();
        redraw();
    });
    listColumn->addLayout(picks);
    auto *scroll = new QScrollArea(listPage);
    scroll->setObjectName(QStringLiteral("hubIp694List"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(m_list);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    scroll->setWidget(m_list);
    listColumn->addWidget(scroll, 1);
    m_body->insertWidget(findListPage, listPage);
    column->addWidget(m_body, 1);

    m_claim = new QPushButton(this);
    m_claim->setObjectName(QStringLiteral("hubIp694Claim"));
    m_claim->setDefault(true);
    setAccent(m_claim);
    connect(m_claim, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(m_claim);

    // m_scanning starts out true, so the sheet opens on the busy page with both scanning again and
    // claiming disabled, even before the first scan has begun.
    redraw();
}

// Defined here, where RemoteBrandDiscovery is a complete type; the header only declares it, and
// the unique_ptr needs the full type to delete it.
HubIp694FindDialog::~HubIp694FindDialog() = default;

// For a host window of 1000 by 800, 90 % of the width is 900 and is cut to 720, and the height
// becomes 576. A window 400 wide gives 360, which is raised to 420. Without a parent the size is
// left alone.
void HubIp694FindDialog::showEvent(QShowEvent *event)
{
    // A sheet over most of the window: 72 % of its height.
    if (QWidget *host = parentWidget() ? parentWidget()->window() : nullptr)
        resize(qBound(420, int(host->width() * 0.9), 720), qMax(320, int(host->height() * 0.72)));
    QDialog::showEvent(event);
    // A dialog can receive more than one show event; the flag lets just the first one start a
    // scan.
    if (m_started)
        return;
    m_started = true;
    // Starts from the event loop, after this show event has been handled. With the dialog as
    // context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] { detach(scan(), QStringLiteral("[hub] scanning for KV-IP694TR units")); });
}

// Runs in two stages: seed() delivers first hosts and sweep() continues from them. The dialog can
// be destroyed during either wait, so self is checked before members are touched again.
QCoro::Task<> HubIp694FindDialog::scan()
{
    QPointer<HubIp694FindDialog> self(this);
    m_scanning = true;
    m_error.reset();
    redraw();
    const QString kind = RemoteHubStore::kIp694Kind;
    QList<discovery::RemoteDiscoveredHost> swept;
    std::optional<QString> failure;
    try {
        QCoro::Task<QList<discovery::RemoteDiscoveredHost>> seeding = m_discovery->seed(kind);
        QList<discovery::RemoteDiscoveredHost> seed = co_await std::move(seeding);
        if (!self)
            co_return;
        QCoro::Task<QList<discovery::RemoteDiscoveredHost>> sweeping = m_discovery->sweep(kind, std::move(seed));
        swept = co_await std::move(sweeping);
    } catch (const std::exception &e) {
        // The text is only kept here, so that the check for a destroyed dialog below comes before
        // the failure is written to a member.
        failure = errorText(e);
    }
    if (!self)
        co_return;
    m_scanning = false;
    if (failure) {
        // An empty text would leave the message page blank, hence the fixed wording.
        m_error = failure->isEmpty() ? QStringLiteral("Scan failed") : *failure;
        redraw();
        co_return;
    }
    // Collected after the sweep, so a decoder saved while the scan was running is hidden too.
    // Devices of another kind do not count, even when they have the same IP.
    QSet<QString> stored;
    for (const DeviceItem &item : std::as_const(m_devices.allDevices)) {
        if (!item.kvId.isSet() || item.kvId.get() != RemoteHubStore::kIp694Kind)
            continue;
        const QString address = item.ipaddr.isSet() ? item.ipaddr.get().trimmed() : QString();
        if (!address.isEmpty())
            stored.insert(address);
    }
    m_found.clear();
    m_selectedIps.clear();
    for (const discovery::RemoteDiscoveredHost &host : std::as_const(swept)) {
        // A host needs an IP, which identifies its row and its tick, and a serial, which claimed()
        // passes on as the channel.
        if (host.ip.isEmpty() || host.serial.value_or(QString()).isEmpty() || stored.contains(host.ip))
            continue;
        m_found << host;
        m_selectedIps.insert(host.ip);
    }
    // Rows first, then redraw(), because redraw() ticks the rows it finds in m_rows.
    rebuildRows();
    redraw();
}

QList<FoundIp694Decoder> HubIp694FindDialog::claimed() const
{
    QList<FoundIp694Decoder> decoders;
    for (const discovery::RemoteDiscoveredHost &host : m_found) {
        if (!m_selectedIps.contains(host.ip))
            continue;
        // scan() tests the serial untrimmed, so one made only of blanks reaches the list; after
        // trimming it is empty and the decoder is left out.
        const QString channel = host.serial.value_or(QString()).trimmed();
        if (channel.isEmpty())
            continue;
        decoders << FoundIp694Decoder{channel, host.ip, host.name};
    }
    return decoders;
}

QString HubIp694FindDialog::bodyText() const
{
    return m_body->currentIndex() == findMessagePage ? m_message->text() : QString();
}

void HubIp694FindDialog::rebuildRows()
{
    // Taking an item out of the layout leaves its widget alive, so both are disposed of
    // separately. The trailing stretch is an item without a widget.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // Unparented now because deleteLater() acts on a later turn of the event loop; the old
            // row leaves the list widget at once.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_rows.clear();
    for (const discovery::RemoteDiscoveredHost &host : std::as_const(m_found)) {
        auto *row = new HubTickRow(host.displayLabel(), ip694SecondLine(host), m_list);
        row->setProperty("hostIp", host.ip);
        // The handler captures its own copy of the IP, because host refers to an entry of m_found,
        // which the next scan replaces.
        const QString ip = host.ip;
        connect(row, &HubTickRow::toggled, this, [this, ip](bool ticked) {
            if (ticked)
                m_selectedIps.insert(ip);
            else
                m_selectedIps.remove(ip);
            redraw();
        });
        m_rowsLayout->addWidget(row);
        m_rows << row;
    }
    m_rowsLayout->addStretch(1);
}

// The states are tested in order of precedence: a running scan hides an earlier error, an error
// hides the list, and an empty result shows a message.
void HubIp694FindDialog::redraw()
{
    m_scanAgain->setEnabled(!m_scanning);
    if (m_scanning) {
        m_body->setCurrentIndex(findBusyPage);
    } else if (m_error) {
        m_message->setText(*m_error);
        setTextRole(m_message, TextRole::error);
        m_body->setCurrentIndex(findMessagePage);
    } else if (m_found.isEmpty()) {
        m_message->setText(QStringLiteral("No new KV-IP694TR units found on this LAN"));
        // The same label shows errors and this note, so its text role has to be set each time.
        setTextRole(m_message, TextRole::secondary);
        m_body->setCurrentIndex(findMessagePage);
    } else {
        m_body->setCurrentIndex(findListPage);
    }
    for (HubTickRow *row : std::as_const(m_rows))
        row->setTicked(m_selectedIps.contains(row->property("hostIp").toString()));
    m_claim->setText(QStringLiteral("Claim %1 selected").arg(m_selectedIps.size()));
    // The scan test matters when scanning again, since the earlier selection stays in the set
    // until new results arrive.
    m_claim->setEnabled(!m_selectedIps.isEmpty() && !m_scanning);
}

QCoro::Task<std::optional<QList<FoundIp694Decoder>>> showIp694FindAddSheet(QWidget *parent, ServiceProvider &services)
{
    QPointer<HubIp694FindDialog> dialog(new HubIp694FindDialog(services, parent));
    QCoro::Task<int> showing = execAsync(dialog);
    const int answer = co_await std::move(showing);
    // The dialog is deleted on the next turn of the loop, not before.
    if (answer != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    // Accepting can still give an empty list, when none of the ticked hosts has a usable channel;
    // closing the sheet gives no list at all.
    co_return dialog->claimed();
}

} // namespace kelzo::hub
