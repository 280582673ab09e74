// The IP694 decoder's part of the remote page: its discovery section with
// the network card choice, and the two recoveries of the "Advanced" menu,
// which make this computer the decoder's streaming registration or reset
// and reclaim the unit.
#include "ui/devices/add_edit/add_edit_page_remote.h"

#include "core/app/app_context.h"
#include "core/common/value_helpers.h"
#include "core/devices/ip694/discovery_bind_preference.h"
#include "core/devices/ip694/ip694_post_allocate.h"
#include "core/devices/ip694/ip694_reclaim.h"
#include "core/devices/ip694/local_ipv4.h"
#include "core/devices/kv751/endpoint_controller.h"
#include "core/devices/kv751/family.h"
#include "core/devices/kv751/scene_persistence.h"
#include "core/devices/kv751/source.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/app/theme.h"
#include "ui/devices/add_edit/form_field.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <exception>
#include <functional>

namespace kelzo {

namespace {

const QString kFactoryAddress = QStringLiteral("192.168.0.200");

// A question with a title, its own confirm button and "Cancel".
QDialog *choiceDialog(QWidget *parent, const QString &title, const QString &text, const QString &confirm)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("ip694ConfirmDialog"));
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("confirmTitle"));
    setTextRole(heading, TextRole::titleMedium);
    layout->addWidget(heading);
    auto *body = new QLabel(text, dialog);
    body->setObjectName(QStringLiteral("confirmText"));
    body->setWordWrap(true);
    body->setMinimumWidth(420);
    layout->addWidget(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *ok = new QPushButton(confirm, dialog);
    ok->setObjectName(QStringLiteral("confirmButton"));
    setAccent(ok);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    return dialog;
}

QString withNote(const QString &lead, const std::optional<QString> &note, const QString &tail)
{
    return note && !note->isEmpty() ? lead + QStringLiteral(" · ") + *note + tail : lead + tail;
}

// What a recovery tells: the notice when no unit confirmed, the one when the
// decoder is ready (a warning is added to it) and the start of the failure.
struct RecoveryTexts {
    QString unconfirmed;
    QString ready;
    QString failed;
};

// One recovery of the decoder over the preferred network card: the page shows
// it running meanwhile and its outcome as a notice after. A decoder that
// confirmed forgets its last applied scene and the record is saved. Once the
// page has gone, only a save already started still finishes.
template <typename Run>
QCoro::Task<> runIp694Recovery(QWidget *page, bool &running, std::function<void()> refresh, AppContext &context,
                               DeviceItem &record, Run run, RecoveryTexts texts)
{
    QPointer<QWidget> self(page);
    running = true;
    refresh();
    QString notice;
    try {
        const ip694::DiscoveryBindPreference preference(context.settings(), context.platform().get<NetworkInfo>());
        const ip694::Ip694UdpClient client = co_await preference.createIp694Client();
        auto recovering = run(client);
        const auto result = co_await std::move(recovering);
        if (!self)
            co_return;
        if (result.error) {
            notice = *result.error;
        } else if (result.acks <= 0) {
            notice = result.warning.value_or(texts.unconfirmed);
        } else {
            notice = withNote(texts.ready, result.warning, QStringLiteral(". Open the device and Apply."));
            kv751::Ip694ScenePersistence::setLastApplied(record, std::nullopt);
            // A copy in this frame: the save finishes even when the page closes.
            DeviceItem stored = record;
            co_await kv751::endpoints(context).saves.persist(stored);
        }
    } catch (const std::exception &error) {
        notice = texts.failed + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    running = false;
    showNSnackbar(page, notice);
    refresh();
}

} // namespace

QWidget *AddEditPageRemote::buildIp694Section()
{
    auto *section = new QWidget(this);
    section->setObjectName(QStringLiteral("ip694Section"));
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(6);
    m_ip694Open = new QPushButton(QStringLiteral("Find on network"), section);
    m_ip694Open->setObjectName(QStringLiteral("ip694OpenButton"));
    m_ip694Open->setAutoDefault(false);
    m_ip694Open->setIcon(materialIcon(QStringLiteral("radar"), colorScheme().onSurface, 20));
    connect(m_ip694Open, &QPushButton::clicked, this,
            [this] { detachShown(this, openIp694DiscoveryAndFind(), QStringLiteral("Finding decoders")); });
    layout->addWidget(m_ip694Open);

    m_ip694Opened = new QWidget(section);
    auto *opened = new QVBoxLayout(m_ip694Opened);
    opened->setContentsMargins(0, 0, 0, 0);
    opened->setSpacing(6);
    auto *row = new QHBoxLayout;
    auto *nicCaption = new QLabel(QStringLiteral("Network interface"), m_ip694Opened);
    setTextRole(nicCaption, TextRole::fieldCaption);
    m_nicBox = new QComboBox(m_ip694Opened);
    m_nicBox->setObjectName(QStringLiteral("nicBox"));
    m_nicBox->addItem(QStringLiteral("Automatic"));
    connect(m_nicBox, &QComboBox::activated, this, [this](int index) {
        const QVariant ip = m_nicBox->itemData(index);
        const std::optional<QString> choice = ip.isValid() ? std::optional<QString>(ip.toString()) : std::nullopt;
        ip694::DiscoveryBindPreference preference(m_context.settings(), m_context.platform().get<NetworkInfo>());
        detachShown(this, preference.save(choice), QStringLiteral("Storing the network interface"));
    });
    m_ip694Find = new QPushButton(QStringLiteral("Find"), m_ip694Opened);
    m_ip694Find->setObjectName(QStringLiteral("ip694FindButton"));
    m_ip694Find->setAutoDefault(false);
    connect(m_ip694Find, &QPushButton::clicked, this,
            [this] { detachShown(this, findOnNetwork(), QStringLiteral("Finding decoders")); });
    row->addWidget(nicCaption);
    row->addWidget(m_nicBox, 1);
    row->addWidget(m_ip694Find);
    opened->addLayout(row);
    m_ip694Error = new QLabel(m_ip694Opened);
    m_ip694Error->setObjectName(QStringLiteral("findError"));
    m_ip694Error->setWordWrap(true);
    setTextRole(m_ip694Error, TextRole::error);
    opened->addWidget(m_ip694Error);
    m_ip694Rows = new QVBoxLayout;
    m_ip694Rows->setSpacing(2);
    opened->addLayout(m_ip694Rows);
    layout->addWidget(m_ip694Opened);
    layout->addStretch(1);
    return section;
}

void AddEditPageRemote::buildAdvancedMenu()
{
    m_advanced = new QToolButton(this);
    m_advanced->setObjectName(QStringLiteral("advancedButton"));
    m_advanced->setAutoRaise(true);
    m_advanced->setToolTip(QStringLiteral("Advanced"));
    m_advanced->setIcon(materialIcon(QStringLiteral("more_vert"), colorScheme().onSurface, 24));
    m_advanced->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_advanced);
    menu->setObjectName(QStringLiteral("advancedMenu"));
    m_streamAction = menu->addAction(QStringLiteral("Enable streaming…"));
    m_streamAction->setData(QStringLiteral("stream"));
    m_reclaimAction = menu->addAction(QStringLiteral("Reset & reclaim…"));
    m_reclaimAction->setData(QStringLiteral("reclaim"));
    connect(m_streamAction, &QAction::triggered, this,
            [this] { detachShown(this, prepareRtspClient(), QStringLiteral("Enabling streaming")); });
    connect(m_reclaimAction, &QAction::triggered, this,
            [this] { detachShown(this, reclaimDecoder(), QStringLiteral("Resetting the decoder")); });
    m_advanced->setMenu(menu);
    addAction(m_advanced);
}

void AddEditPageRemote::refreshIp694()
{
    m_ip694Section->setVisible(isIp694());
    const bool busy = ip694Busy();
    m_advanced->setEnabled(!busy);
    m_streamAction->setEnabled(!busy);
    m_reclaimAction->setEnabled(!busy);
    m_streamAction->setText(m_enablingStreaming ? QStringLiteral("Enabling streaming…")
                                                : QStringLiteral("Enable streaming…"));
    m_reclaimAction->setText(m_resetting ? QStringLiteral("Resetting…") : QStringLiteral("Reset & reclaim…"));
    if (!isIp694())
        return;
    m_ipFind->setEnabled(!m_scanning);
    m_ip694Open->setVisible(!m_ip694DiscoveryOpen);
    m_ip694Opened->setVisible(m_ip694DiscoveryOpen);
    m_ip694Open->setEnabled(!busy);
    m_ip694Open->setText(m_scanning ? QStringLiteral("Scanning…") : QStringLiteral("Find on network"));
    m_ip694Find->setEnabled(!busy);
    m_ip694Find->setText(m_scanning ? QStringLiteral("Scanning…") : QStringLiteral("Find"));
    m_nicBox->setEnabled(!busy);
    m_ip694Error->setText(m_findError.value_or(QString()));
    m_ip694Error->setVisible(m_findError.has_value());
    fillHostRows(m_ip694Rows, true);
}

QCoro::Task<> AddEditPageRemote::loadNicChoices()
{
    QPointer<AddEditPageRemote> self(this);
    const NetworkInfo *network = m_context.platform().get<NetworkInfo>();
    const std::optional<QString> chosen = co_await ip694::DiscoveryBindPreference(m_context.settings(), network).load();
    if (!self)
        co_return;
    while (m_nicBox->count() > 1)
        m_nicBox->removeItem(1);
    for (const ip694::LocalIpv4Nic &nic : ip694::LocalIpv4(network).listLocalIpv4Nics()) {
        m_nicBox->addItem(nic.name + QStringLiteral(" · ") + nic.ip, nic.ip);
        if (chosen == nic.ip)
            m_nicBox->setCurrentIndex(m_nicBox->count() - 1);
    }
}

QCoro::Task<> AddEditPageRemote::openIp694DiscoveryAndFind()
{
    QPointer<AddEditPageRemote> self(this);
    if (!m_ip694DiscoveryOpen) {
        m_ip694DiscoveryOpen = true;
        refreshIp694();
        co_await loadNicChoices();
        if (!self)
            co_return;
    }
    if (m_hosts.isEmpty() && !m_scanning) {
        co_await loadSeed();
        if (!self)
            co_return;
    }
    co_await findOnNetwork();
}

std::optional<std::pair<QString, QString>> AddEditPageRemote::ip694Preconditions()
{
    // The shape alone would let "999.1.1.1" through to a factory reset.
    static const QRegularExpression shape(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    const QString address = m_ip->text().trimmed();
    if (!shape.match(address).hasMatch() || !checkIp(address)) {
        showNSnackbar(this, QStringLiteral("Enter a valid decoder IP first."));
        return std::nullopt;
    }
    const QString channel = kv751::Ip694ChannelInput::commitChannel(m_channel->text());
    if (channel.isEmpty()) {
        showNSnackbar(this, QStringLiteral("Enter decoder channel / MAC first."));
        return std::nullopt;
    }
    const QString name = m_name->text().trimmed();
    return std::make_pair(channel, name.isEmpty() ? QStringLiteral("Decoder") : name);
}

QCoro::Task<bool> AddEditPageRemote::askToProceed(QString title, QString text, QString confirm)
{
    QPointer<AddEditPageRemote> self(this);
    const int answer = co_await execAsync(choiceDialog(this, title, text, confirm));
    co_return self && answer == QDialog::Accepted;
}

QCoro::Task<> AddEditPageRemote::prepareRtspClient()
{
    if (ip694Busy())
        co_return;
    const auto ready = ip694Preconditions();
    if (!ready)
        co_return;
    const auto [channel, name] = *ready;
    const QString address = m_ip->text().trimmed();
    QPointer<AddEditPageRemote> self(this);
    const bool go = co_await askToProceed(
        QStringLiteral("Enable streaming?"),
        QStringLiteral("Use this only when Apply echoes success but the decoder never pulls RTSP (no picture), and no "
                       "IP694C/controller already owns the unit.\n\nThis computer will take over streaming "
                       "registration (svrip). On a controller-managed decoder, skip this — Save the IP and channel, "
                       "then Apply layouts."),
        QStringLiteral("Enable streaming"));
    if (!self || !go || ip694Busy())
        co_return;
    RecoveryTexts texts;
    texts.unconfirmed = QStringLiteral("Streaming not confirmed. Check the network interface, then try again. If the "
                                       "unit is still at the factory address, use Reset & reclaim.");
    texts.ready = QStringLiteral("Streaming ready");
    texts.failed = QStringLiteral("Could not enable streaming: ");
    QCoro::Task<> recovering = runIp694Recovery(
        this, m_enablingStreaming, [this] {
            refreshIp694();
            refreshFind();
        }, m_context, m_record,
        [channel, address, name](const ip694::Ip694UdpClient &client) {
            return ip694::Ip694PostAllocate::run(channel, address, client, name);
        },
        texts);
    co_await std::move(recovering);
}

QCoro::Task<> AddEditPageRemote::reclaimDecoder()
{
    if (ip694Busy())
        co_return;
    const auto ready = ip694Preconditions();
    if (!ready)
        co_return;
    const auto [channel, name] = *ready;
    const QString address = m_ip->text().trimmed();
    QPointer<AddEditPageRemote> self(this);
    const bool factory = address == kFactoryAddress;
    QCoro::Task<bool> asking =
        factory ? askToProceed(QStringLiteral("Claim factory unit?"),
                               QStringLiteral("This unit is still at the factory address (") + address
                                   + QStringLiteral("). It will be assigned the IP in the form and prepared for "
                                                    "app-managed streaming (no controller)."),
                               QStringLiteral("Claim"))
                : askToProceed(QStringLiteral("Reset & reclaim?"),
                               QStringLiteral("Factory-resets ") + address
                                   + QStringLiteral(", keeps the same IP, and prepares app-managed streaming.\n\nDo not "
                                                    "use this if an IP694C (or other controller) already adopted the "
                                                    "unit — that removes it from the controller. For controller-owned "
                                                    "decoders, Save IP + channel only."),
                               QStringLiteral("Reset"));
    const bool go = co_await std::move(asking);
    if (!self || !go || ip694Busy())
        co_return;
    RecoveryTexts texts;
    texts.unconfirmed = QStringLiteral("Unit at ") + address
                        + QStringLiteral(", but streaming was not confirmed. Check the network interface, then try "
                                         "Enable streaming.");
    texts.ready = QStringLiteral("Ready at ") + address;
    texts.failed = QStringLiteral("Reset & reclaim failed: ");
    QCoro::Task<> recovering = runIp694Recovery(
        this, m_resetting, [this] {
            refreshIp694();
            refreshFind();
        }, m_context, m_record,
        [channel, name, address](const ip694::Ip694UdpClient &client) {
            return ip694::Ip694Reclaim::run(channel, name, address, address, client);
        },
        texts);
    co_await std::move(recovering);
}

} // namespace kelzo
