// Finding the device on the LAN: the seed of known hosts, their probe, the
// sweep with its live merge, the rows of the found hosts and a tapped host
// filling the form. A generation token drops the results of a find that a
// newer one, a model change or the page's closing overtook.
#include "ui/devices/add_edit/add_edit_page_remote.h"

#include "core/common/error_text.h"
#include "core/remotes/discovery/remote_brand_discovery.h"
#include "core/remotes/discovery/remote_discovery_cache.h"
#include "core/data/remote_pair_store.h"
#include "ui/base/theme.h"
#include "ui/devices/add_edit/add_edit_page_remote_kinds.h"
#include "ui/devices/add_edit/form_field.h"
#include "ui/devices/add_edit/kind_add_section.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <exception>

namespace kelzo {

namespace {

using discovery::RemoteBrandDiscovery;
using discovery::RemoteDiscoverySource;

// A found host's row: a tap fills the form.
class HostRow : public QFrame
{
public:
    HostRow(std::function<void()> onTap, QWidget *parent) : QFrame(parent), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("hostRow"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The tap counts on release, and only while the pointer is still inside the row, so dragging
    // off before letting go cancels it. The event position is in the row's own coordinates, the
    // same as rect().
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// Creates the widgets once and leaves the changing texts, visibility and rows to refreshFind.
// m_hostRows starts empty and is filled by fillHostRows; the stretch after it keeps the rows at
// the top.
QWidget *AddEditPageRemote::buildFindSection()
{
    auto *section = new QWidget(this);
    section->setObjectName(QStringLiteral("findSection"));
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(6);
    m_findButton = new QPushButton(section);
    m_findButton->setObjectName(QStringLiteral("findButton"));
    m_findButton->setAutoDefault(false);
    m_findButton->setIcon(materialIcon(QStringLiteral("radar"), colorScheme().onSurface, 20));
    connect(m_findButton, &QPushButton::clicked, this,
            [this] { detachShown(this, findOnNetwork(), QStringLiteral("Finding devices")); });
    layout->addWidget(m_findButton);
    m_findStatusLabel = new QLabel(section);
    m_findStatusLabel->setObjectName(QStringLiteral("findStatus"));
    m_findStatusLabel->setWordWrap(true);
    setTextRole(m_findStatusLabel, TextRole::muted);
    layout->addWidget(m_findStatusLabel);
    m_findErrorLabel = new QLabel(section);
    m_findErrorLabel->setObjectName(QStringLiteral("findError"));
    m_findErrorLabel->setWordWrap(true);
    setTextRole(m_findErrorLabel, TextRole::error);
    layout->addWidget(m_findErrorLabel);
    m_hostsHeading = new QLabel(section);
    m_hostsHeading->setObjectName(QStringLiteral("hostsHeading"));
    setTextRole(m_hostsHeading, TextRole::section);
    layout->addWidget(m_hostsHeading);
    m_hostRows = new QVBoxLayout;
    m_hostRows->setSpacing(6);
    layout->addLayout(m_hostRows);
    layout->addStretch(1);
    return section;
}

// Brings the shared find section in line with the scan state, the messages and m_hosts. It has to
// run after each change of these, since the widgets do not follow the members on their own.
void AddEditPageRemote::refreshFind()
{
    // A kind that brings its own section replaces this one, and the early return then leaves the
    // hidden widgets as they are. That is why the find flows call refreshSection right after
    // refreshFind.
    const bool shown = isFindKind() && !m_section;
    m_findSection->setVisible(shown);
    if (!shown)
        return;
    m_findButton->setText(m_scanning ? QStringLiteral("Scanning…")
                                     : QStringLiteral("Find ") + RemoteBrandDiscovery::brandLabel(kind())
                                           + QStringLiteral(" on this network"));
    // The find button is also off while the kind's section is busy, but the button at the address
    // field looks at the scan alone.
    m_findButton->setEnabled(!findBusy());
    m_ipFind->setEnabled(!m_scanning);
    m_findStatusLabel->setText(m_findStatus.value_or(QString()));
    m_findStatusLabel->setVisible(m_findStatus.has_value());
    m_findErrorLabel->setText(m_findError.value_or(QString()));
    m_findErrorLabel->setVisible(m_findError.has_value());
    m_hostsHeading->setText(m_mode == EditMode::add ? QStringLiteral("Click a new device to fill IP and name")
                                                    : QStringLiteral("Click a device to fill IP and name"));
    m_hostsHeading->setVisible(!m_hosts.isEmpty());
    fillHostRows(m_hostRows, false);
}

// Rebuilds the rows from m_hosts instead of updating them, so pointers to earlier rows must not be
// kept across a refresh.
void AddEditPageRemote::fillHostRows(QVBoxLayout *rows, bool decoderRows)
{
    // takeAt hands over the layout item, which is not a QObject and is deleted at once. The row
    // widget goes through deleteLater, so a row that is still handling an event can finish it.
    while (QLayoutItem *item = rows->takeAt(0)) {
        if (QWidget *row = item->widget())
            row->deleteLater();
        delete item;
    }
    for (const Host &host : std::as_const(m_hosts))
        rows->addWidget(hostRow(host, decoderRows, rows->parentWidget()));
}

// Reads from the layout that is in use, the kind section's or the page's own. Rows waiting for
// deleteLater are already out of the layout and do not appear; items without a widget are skipped.
QList<QWidget *> AddEditPageRemote::hostRows() const
{
    QVBoxLayout *rows = m_section ? m_section->hostRows() : m_hostRows;
    QList<QWidget *> shown;
    for (int i = 0; i < rows->count(); ++i)
        if (QWidget *row = rows->itemAt(i)->widget())
            shown.append(row);
    return shown;
}

QWidget *AddEditPageRemote::hostRow(const Host &host, bool decoderRow, QWidget *parent)
{
    // The lambda holds its own copy of the host, so a tap still works after m_hosts has been
    // replaced by a later result.
    auto *row = new HostRow([this, host] { applyHost(host); }, parent);
    row->setProperty("hostIp", host.ip);
    if (!decoderRow)
        setCard(row);
    const ColorScheme scheme = colorScheme();
    // A silent host is dimmed in icon and title but stays tappable, so its address can still be
    // taken over.
    const bool silent = host.reachable == false;
    const bool added = host.isAlreadyAdded();
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(decoderRow ? 4 : 12, decoderRow ? 2 : 8, decoderRow ? 4 : 12, decoderRow ? 2 : 8);
    auto *icon = new QLabel(row);
    // The check mark for a host already in the app comes before the choice by row style, so both
    // styles show it.
    const QString glyph = added ? QStringLiteral("check_circle") : decoderRow ? QStringLiteral("lan") : QStringLiteral("tv");
    icon->setPixmap(materialIconPixmap(glyph, decoderRow ? 22 : 24,
                                       silent ? scheme.outline : RemoteKindLook::accent(kind()), devicePixelRatioF()));
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(decoderRow ? host.ip : host.displayLabel(), row);
    title->setObjectName(QStringLiteral("hostTitle"));
    setTextRole(title, silent ? TextRole::muted : TextRole::body);
    texts->addWidget(title);
    const QString subtitle = decoderRow ? host.serial.value_or(QString()).trimmed() : host.subtitle();
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(subtitle, row);
        sub->setObjectName(QStringLiteral("hostSubtitle"));
        sub->setWordWrap(true);
        setTextRole(sub, decoderRow ? TextRole::small : TextRole::secondary);
        texts->addWidget(sub);
    }
    layout->addLayout(texts, 1);
    if (added) {
        auto *chip = new QLabel(QStringLiteral("In app"), row);
        chip->setObjectName(QStringLiteral("inAppChip"));
        if (decoderRow)
            setTextRole(chip, TextRole::muted);
        else
            setChipTone(chip, ChipTone::neutral);
        layout->addWidget(chip, 0, Qt::AlignVCenter);
    } else {
        auto *chevron = new QLabel(row);
        chevron->setPixmap(materialIconPixmap(QStringLiteral("chevron_right"), 20, scheme.outline, devicePixelRatioF()));
        layout->addWidget(chevron);
    }
    return row;
}

// Fills the list in two steps: the known hosts are shown at once, then replaced by the same hosts
// with their probe results. If the probe throws, the hosts of the first step stay listed beside
// the error.
QCoro::Task<> AddEditPageRemote::loadSeed()
{
    QPointer<AddEditPageRemote> self(this);
    // The generation is read here but not raised, so a find started later overtakes the seed,
    // while the seed never drops a running find.
    const int token = m_findGeneration;
    const QString kvId = kind();
    QList<Host> hosts;
    try {
        hosts = co_await m_discovery->seed(kvId);
        if (!self || token != m_findGeneration)
            co_return;
        m_hosts = hosts;
        if (!hosts.isEmpty())
            m_findStatus = QStringLiteral("Showing recent and already-added devices. Click Find to refresh.");
        refreshFind();
        refreshSection();
        if (hosts.isEmpty())
            co_return;
        const QList<Host> probed = co_await m_discovery->probeKnown(kvId, hosts);
        if (!self || token != m_findGeneration)
            co_return;
        m_hosts = probed;
    } catch (const std::exception &error) {
        // A broken cache must not take the page down; the user can still Find.
        if (!self || token != m_findGeneration)
            co_return;
        m_findError = QStringLiteral("Could not load recent devices: ") + errorText(error);
    }
    refreshFind();
    refreshSection();
}

// Works in stages that each show their result: known hosts, their probe, then the sweep, whose
// hosts come in one by one through mergeFound. The sweep's returned list finally replaces what was
// merged on the way.
QCoro::Task<> AddEditPageRemote::findOnNetwork()
{
    if (!isFindKind() || m_scanning)
        co_return;
    QPointer<AddEditPageRemote> self(this);
    // Raising the generation makes a loadSeed still under way drop its result, so it cannot
    // overwrite this find's list.
    const int token = ++m_findGeneration;
    const QString kvId = kind();
    // Has to be asked after each wait before a member is touched. The pointer is tested first, so
    // a closed page is never read for its generation. An overtaken find leaves without clearing
    // m_scanning; whoever raises the generation from outside has to do that, or the check at the
    // top keeps turning new finds away.
    const auto current = [&self, token] { return self && token == self->m_findGeneration; };
    m_scanning = true;
    m_findError.reset();
    m_findStatus = QStringLiteral("Checking recent devices, then scanning the LAN…");
    refreshFind();
    refreshSection();
    try {
        // Hosts already on the page are reused, and the seed is read again only when there are
        // none.
        QList<Host> list = m_hosts;
        if (list.isEmpty())
            list = co_await m_discovery->seed(kvId);
        if (!current())
            co_return;
        m_hosts = list;
        refreshFind();
        refreshSection();
        list = co_await m_discovery->probeKnown(kvId, list);
        if (!current())
            co_return;
        m_hosts = list;
        refreshFind();
        refreshSection();
        // The address typed in the form is passed along as an extra one for the sweep. With an
        // empty field the list still has one entry, an empty string.
        const QStringList extra{m_ip->text().trimmed()};
        // Each host joins the list as it answers, in place of an earlier row
        // that is the same host.
        auto onFound = [self, token](const Host &host) {
            if (self && token == self->m_findGeneration)
                self->mergeFound(host);
        };
        list = co_await m_discovery->sweep(kvId, list, extra, onFound);
        if (!current())
            co_return;
        // Cleared before the refresh at the end, because refreshFind takes the button's text and
        // enabled state from it.
        m_scanning = false;
        m_hosts = list;
        if (list.isEmpty()) {
            m_findStatus.reset();
            m_findError = QStringLiteral("No ") + RemoteBrandDiscovery::brandLabel(kvId)
                          + QStringLiteral(" found. Check Wi\u2011Fi / mobile control settings, or enter the IP.");
        } else {
            m_findStatus = m_section ? QString::number(list.size()) + QStringLiteral(" found on the LAN")
                                     : QStringLiteral("Merged LAN scan with recent/saved devices.");
        }
    } catch (const std::exception &error) {
        if (!current())
            co_return;
        m_scanning = false;
        m_findError = QStringLiteral("Discovery failed: ") + errorText(error);
        // After a failure the hosts found so far stay, with the error and a status shown together.
        // With no hosts the error stands alone, in place of the scanning text.
        if (m_hosts.isEmpty())
            m_findStatus.reset();
        else
            m_findStatus = QStringLiteral("Showing cached/saved devices from before the scan.");
    }
    refreshFind();
    refreshSection();
}

// Replaces the first host with the same merge key at its place, or appends. With A, B and C
// listed, a new answer from B lands at index 1 and the list stays at three; an unknown D becomes
// the fourth. So rows do not jump while the sweep runs.
void AddEditPageRemote::mergeFound(const Host &host)
{
    const QString key = discovery::RemoteDiscoveryCache::mergeKey(kind(), host);
    QList<Host> merged = m_hosts;
    bool replaced = false;
    for (Host &known : merged)
        if (discovery::RemoteDiscoveryCache::mergeKey(kind(), known) == key) {
            known = host;
            replaced = true;
            break;
        }
    if (!replaced)
        merged.append(host);
    m_hosts = merged;
    refreshFind();
    refreshSection();
}

// Tells whether a found host is the very record being edited, so that applyHost accepts it
// although it is already in the app. Decoders are matched by channel, since the serial names the
// box; a host without a serial never matches.
bool AddEditPageRemote::isEditedDevice(const Host &host) const
{
    if (m_mode != EditMode::edit)
        return false;
    if (hasDecoderChannel()) {
        const QString serial = host.serial.value_or(QString()).trimmed();
        return !serial.isEmpty()
               && RemoteKindLook::sameChannel(kind(), serial, RemoteKindLook::channelOf(kind(), m_record));
    }
    // Compared with the address kept in m_originalIp, not with the field, which an earlier tap or
    // typing may have changed.
    return host.ip == m_originalIp;
}

// Copies a found host into the form; the record is stored only by Save. A host that belongs to
// another record is refused with a message, and the form stays untouched.
void AddEditPageRemote::applyHost(const Host &host)
{
    if (host.isAlreadyAdded() && !isEditedDevice(host)) {
        showNSnackbar(this, QStringLiteral("Already in the app as “") + host.addedTag.value_or(QString())
                                + QStringLiteral("”. Open it from Home to edit — Save would reject a duplicate IP."));
        return;
    }
    m_ip->setText(host.ip);
    const QString serial = host.serial.value_or(QString()).trimmed();
    // The serial has two uses. For a kind with a decoder channel it becomes the channel; otherwise
    // it is taken as the MAC when it contains a colon, as in AA:BB:CC:DD:EE:FF. A serial such as
    // X1234 fills neither field.
    if (hasDecoderChannel() && !serial.isEmpty()) {
        m_channelText = RemoteKindLook::formatChannel(kind(), serial);
        m_channel->setText(m_channelText);
    } else if (serial.contains(u':')) {
        m_mac->setText(serial);
    }
    // A name the user has typed is kept; one made of spaces counts as empty and is replaced.
    if (m_name->text().trimmed().isEmpty())
        m_name->setText(host.displayLabel());
    // A port is taken over only when mDNS is among the host's sources. It goes straight into
    // m_record, as the form has no field for it.
    if (host.port && host.sources.testFlag(RemoteDiscoverySource::mdns))
        RemoteKindLook::keepStoredPort(kind(), m_record, host.port);
    showNSnackbar(this, QStringLiteral("Selected ") + host.displayLabel());
}

} // namespace kelzo
