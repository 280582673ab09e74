/*
 * Builds the part of the add page that finds decoders on the network and the menu with two
 * recovery actions, enabling streaming and resetting the unit. Form texts, scanning and found rows
 * come from the host; this code keeps the open state and one running flag per recovery, and
 * refresh() redraws the controls from them. Both recoveries check the form, ask the user, then
 * hand over to runRecovery(), which saves the record and reports the outcome. The methods are
 * coroutines that may resume after the section is deleted, so they test a QPointer to it before
 * they touch members again.
 */
#include "ui/devices/kv751/decoder_add_section.h"

#include "core/common/ipv4_text.h"
#include "core/common/value_helpers.h"
#include "core/data/device_item.h"
#include "core/devices/framework/family_services.h"
#include "core/devices/ip694/discovery_bind_preference.h"
#include "core/devices/ip694/ip694_post_allocate.h"
#include "core/devices/ip694/ip694_reclaim.h"
#include "core/devices/ip694/local_ipv4.h"
#include "core/devices/kv751/device.h"
#include "core/devices/kv751/family.h"
#include "core/devices/kv751/scene_persistence.h"
#include "core/devices/kv751/source.h"
#include "core/services/platform_service.h"
#include "core/services/service_provider.h"
#include "core/services/settings_service.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/base/theme.h"
#include "ui/devices/add_edit/kind_add_section_host.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <exception>
#include <functional>

namespace kelzo::kv751 {

namespace {

// reclaimDecoder() compares the form's address with this one to choose between the claim and the
// reset question.
const QString kFactoryAddress = QStringLiteral("192.168.0.200");

// A question with a title, its own confirm button and "Cancel".
QDialog *choiceDialog(QWidget *parent, const QString &title, const QString &text, const QString &confirm)
{
    // The dialog is only built here; the caller shows it and reads accepted or rejected from it.
    // Closing the window counts as rejected, like "Cancel".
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
    // An empty note counts as none, so no separator is left dangling. Lead "Streaming ready" with
    // the note "slow reply" gives "Streaming ready · slow reply" and then the tail.
    return note && !note->isEmpty() ? lead + QStringLiteral(" · ") + *note + tail : lead + tail;
}

ip694::DiscoveryBindPreference bindPreference(ServiceProvider &services)
{
    // Made anew for each use, from the settings and the platform's network information.
    return ip694::DiscoveryBindPreference(services.settings(), services.platform().get<NetworkInfo>());
}

// What a recovery tells: the notice when no unit confirmed, the one when the
// decoder is ready (a warning is added to it) and the start of the failure.
struct RecoveryTexts {
    // Shown only when the result carries no warning of its own.
    QString unconfirmed;
    // Ends without a full stop, because the warning and the closing sentence are appended to it.
    QString ready;
    // The exception's text follows directly, so it has to end with its own colon and space.
    QString failed;
};

// One recovery of the decoder over the preferred network card: the page shows
// it running meanwhile and its outcome as a notice after. A decoder that
// confirmed forgets its last applied scene and the record is saved. Once the
// page has gone, only a save already started still finishes.
template <typename Run>
QCoro::Task<> runRecovery(QObject *section, QPointer<QWidget> page, bool &running, std::function<void()> refresh,
                          KindAddSectionHost &host, Run run, RecoveryTexts texts)
{
    // `running` is a member of the section and `refresh` captures it, so neither may be used after
    // an await until this pointer has been checked.
    QPointer<QObject> self(section);
    running = true;
    refresh();
    QString notice;
    try {
        ServiceProvider &services = host.services();
        const ip694::Ip694UdpClient client = co_await bindPreference(services).createIp694Client();
        // `run` and `client` live in this coroutine's frame, so references to them stay valid
        // until the recovery has finished.
        auto recovering = run(client);
        const auto result = co_await std::move(recovering);
        // Nothing has been written to the record yet, so a section that has gone ends the run
        // without a save.
        if (!self)
            co_return;
        // An error outranks everything else. With no acknowledgement, a warning replaces the
        // unconfirmed text; with at least one, the warning is only added to the ready text.
        if (result.error) {
            notice = *result.error;
        } else if (result.acks <= 0) {
            notice = result.warning.value_or(texts.unconfirmed);
        } else {
            notice = withNote(texts.ready, result.warning, QStringLiteral(". Open the device and Apply."));
            // Fetched after the check above, since the host is used only while the section is
            // known to exist.
            DeviceItem &record = host.editedRecord();
            Ip694ScenePersistence::setLastApplied(record, std::nullopt);
            // A copy in this frame: the save finishes even when the page closes.
            // The page's record takes what was stored, so its own save counts
            // only what changed after this one.
            DeviceItem stored = record;
            // `self` is tested after the save has resumed, and the record is fetched again from
            // the host instead of using the reference taken before the await.
            if (co_await endpoints(FamilyServices(services)).saves.persist(stored) && self)
                host.editedRecord().rebaseOnto(stored);
        }
    } catch (const std::exception &error) {
        // Catches failures from creating the client, from the recovery and from the save alike, so
        // the flag below is still cleared for a live page.
        notice = texts.failed + QString::fromUtf8(error.what());
    }
    if (!self || !page)
        co_return;
    // Cleared before refresh(), which reads it through busy() to enable the controls again.
    running = false;
    showNSnackbar(page, notice);
    refresh();
}

} // namespace

DecoderAddSection::DecoderAddSection(KindAddSectionHost &host, QWidget *page)
    : KindAddSection(page), m_host(host), m_page(page)
{
    setObjectName(QStringLiteral("ip694AddSection"));
    // Both parts have to exist before the first refresh(), which uses the widgets of each without
    // checking them.
    buildAdvancedMenu();
    buildSection();
}

void DecoderAddSection::buildSection()
{
    // Holds two states, the single open button and the opened panel; refresh() shows one and hides
    // the other.
    m_section = new QWidget(m_page);
    m_section->setObjectName(QStringLiteral("ip694Section"));
    auto *layout = new QVBoxLayout(m_section);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(6);
    m_open = new QPushButton(QStringLiteral("Find on network"), m_section);
    m_open->setObjectName(QStringLiteral("ip694OpenButton"));
    // Keeps Enter in a surrounding dialog from pressing this button.
    m_open->setAutoDefault(false);
    m_open->setIcon(materialIcon(QStringLiteral("radar"), colorScheme().onSurface, 20));
    connect(m_open, &QPushButton::clicked, this,
            [this] { detachShown(m_page, find(), QStringLiteral("Finding decoders")); });
    layout->addWidget(m_open);

    m_opened = new QWidget(m_section);
    auto *opened = new QVBoxLayout(m_opened);
    opened->setContentsMargins(0, 0, 0, 0);
    opened->setSpacing(6);
    auto *row = new QHBoxLayout;
    auto *nicCaption = new QLabel(QStringLiteral("Network interface"), m_opened);
    setTextRole(nicCaption, TextRole::fieldCaption);
    m_nicBox = new QComboBox(m_opened);
    m_nicBox->setObjectName(QStringLiteral("nicBox"));
    // Has no item data, which is how the handler below tells it from a real card. It stays at
    // index 0 when the list is filled again.
    m_nicBox->addItem(QStringLiteral("Automatic"));
    // `activated` fires for a choice by the user only, so the selection made in loadNicChoices()
    // does not store the setting again.
    connect(m_nicBox, &QComboBox::activated, this, [this](int index) {
        const QVariant ip = m_nicBox->itemData(index);
        // No value stands for "Automatic"; otherwise the card's address is stored, not its label.
        const std::optional<QString> choice = ip.isValid() ? std::optional<QString>(ip.toString()) : std::nullopt;
        detachShown(m_page, bindPreference(m_host.services()).save(choice),
                    QStringLiteral("Storing the network interface"));
    });
    m_find = new QPushButton(QStringLiteral("Find"), m_opened);
    m_find->setObjectName(QStringLiteral("ip694FindButton"));
    m_find->setAutoDefault(false);
    // Goes straight to the host's search: the panel is already open here, so the card list and the
    // seed that find() loads are not needed again.
    connect(m_find, &QPushButton::clicked, this,
            [this] { detachShown(m_page, m_host.findOnNetwork(), QStringLiteral("Finding decoders")); });
    row->addWidget(nicCaption);
    row->addWidget(m_nicBox, 1);
    row->addWidget(m_find);
    opened->addLayout(row);
    m_error = new QLabel(m_opened);
    m_error->setObjectName(QStringLiteral("findError"));
    m_error->setWordWrap(true);
    setTextRole(m_error, TextRole::error);
    opened->addWidget(m_error);
    // Left empty here; the host fills it each time refresh() runs.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(2);
    opened->addLayout(m_rows);
    layout->addWidget(m_opened);
    layout->addStretch(1);
}

void DecoderAddSection::buildAdvancedMenu()
{
    m_advanced = new QToolButton(m_page);
    m_advanced->setObjectName(QStringLiteral("advancedButton"));
    m_advanced->setAutoRaise(true);
    m_advanced->setToolTip(QStringLiteral("Advanced"));
    m_advanced->setIcon(materialIcon(QStringLiteral("more_vert"), colorScheme().onSurface, 24));
    // A press opens the menu at once, as the button has no action of its own.
    m_advanced->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_advanced);
    menu->setObjectName(QStringLiteral("advancedMenu"));
    m_streamAction = menu->addAction(QStringLiteral("Enable streaming…"));
    m_streamAction->setData(QStringLiteral("stream"));
    m_reclaimAction = menu->addAction(QStringLiteral("Reset & reclaim…"));
    m_reclaimAction->setData(QStringLiteral("reclaim"));
    connect(m_streamAction, &QAction::triggered, this,
            [this] { detachShown(m_page, prepareRtspClient(), QStringLiteral("Enabling streaming")); });
    connect(m_reclaimAction, &QAction::triggered, this,
            [this] { detachShown(m_page, reclaimDecoder(), QStringLiteral("Resetting the decoder")); });
    m_advanced->setMenu(menu);
}

bool DecoderAddSection::busy() const
{
    // The scan and the two recoveries exclude one another through this. runRecovery() sets the two
    // flags by reference.
    return m_host.scanning() || m_enablingStreaming || m_resetting;
}

void DecoderAddSection::refresh()
{
    // Everything below is derived from the current state, so call this after a change to the
    // flags, the open state or the host's search.
    const bool running = busy();
    const bool scanning = m_host.scanning();
    m_advanced->setEnabled(!running);
    m_streamAction->setEnabled(!running);
    m_reclaimAction->setEnabled(!running);
    m_streamAction->setText(m_enablingStreaming ? QStringLiteral("Enabling streaming…")
                                                : QStringLiteral("Enable streaming…"));
    m_reclaimAction->setText(m_resetting ? QStringLiteral("Resetting…") : QStringLiteral("Reset & reclaim…"));
    // Exactly one of the two is visible at a time.
    m_open->setVisible(!m_discoveryOpen);
    m_opened->setVisible(m_discoveryOpen);
    m_open->setEnabled(!running);
    m_open->setText(scanning ? QStringLiteral("Scanning…") : QStringLiteral("Find on network"));
    m_find->setEnabled(!running);
    m_find->setText(scanning ? QStringLiteral("Scanning…") : QStringLiteral("Find"));
    m_nicBox->setEnabled(!running);
    const std::optional<QString> error = m_host.findErrorText();
    m_error->setText(error.value_or(QString()));
    // Hidden when there is no error, so the empty label takes no room in the layout.
    m_error->setVisible(error.has_value());
    m_host.fillDecoderRows(m_rows);
}

void DecoderAddSection::refreshAll()
{
    // The recoveries use this instead of refresh() alone, so that the host's own search controls
    // follow the running flags as well.
    refresh();
    m_host.refreshFind();
}

QCoro::Task<> DecoderAddSection::loadNicChoices()
{
    QPointer<DecoderAddSection> self(this);
    ServiceProvider &services = m_host.services();
    const NetworkInfo *network = services.platform().get<NetworkInfo>();
    // The stored choice is loaded before the box is touched, so the list is emptied and filled
    // with no wait in between.
    const std::optional<QString> chosen = co_await bindPreference(services).load();
    if (!self)
        co_return;
    // Removes the cards of an earlier load and keeps "Automatic" at index 0.
    while (m_nicBox->count() > 1)
        m_nicBox->removeItem(1);
    for (const ip694::LocalIpv4Nic &nic : ip694::LocalIpv4(network).listLocalIpv4Nics()) {
        // The label joins name and address for the reader; the address alone is the item data that
        // the `activated` handler stores.
        m_nicBox->addItem(nic.name + QStringLiteral(" · ") + nic.ip, nic.ip);
        // A stored address that no present card has matches nothing, which leaves "Automatic"
        // selected. The same holds when nothing is stored.
        if (chosen == nic.ip)
            m_nicBox->setCurrentIndex(m_nicBox->count() - 1);
    }
}

QCoro::Task<> DecoderAddSection::find()
{
    QPointer<DecoderAddSection> self(this);
    if (!m_discoveryOpen) {
        // Set before the first await, so a second call meanwhile does not load the cards twice,
        // and refresh() shows the panel while they load.
        m_discoveryOpen = true;
        refresh();
        co_await loadNicChoices();
        if (!self)
            co_return;
    }
    // The seed is loaded only when there are no hosts to show yet and no scan is running that
    // could deliver them.
    if (!m_host.hasFoundHosts() && !m_host.scanning()) {
        co_await m_host.loadSeed();
        if (!self)
            co_return;
    }
    co_await m_host.findOnNetwork();
}

std::optional<std::pair<QString, QString>> DecoderAddSection::preconditions()
{
    // A device's address, not the shape alone: "999.1.1.1" must not reach a factory reset.
    const QString address = m_host.addressText();
    // The checks stop at the first one that fails, so the user sees one notice at a time, the
    // address first.
    if (!isDeviceIpv4(address)) {
        showNSnackbar(m_page, QStringLiteral("Enter a valid decoder IP first."));
        return std::nullopt;
    }
    // Works on the committed form of the typed channel; an empty result means there is nothing
    // usable, and later steps use this form, not the raw text.
    const QString channel = Ip694ChannelInput::commitChannel(m_host.channelText());
    if (channel.isEmpty()) {
        showNSnackbar(m_page, QStringLiteral("Enter decoder channel / MAC first."));
        return std::nullopt;
    }
    const QString name = m_host.nameText();
    // The name is optional, so a blank one becomes "Decoder" and does not stop the action.
    return std::make_pair(channel, name.isEmpty() ? QStringLiteral("Decoder") : name);
}

// The texts are taken by value because they have to outlive the caller's temporaries while the
// dialog is open.
QCoro::Task<bool> DecoderAddSection::askToProceed(QString title, QString text, QString confirm)
{
    QPointer<DecoderAddSection> self(this);
    const int answer = co_await execAsync(choiceDialog(m_page, title, text, confirm));
    // A section deleted while the dialog was open counts as a refusal. Callers still check their
    // own pointer before they use members.
    co_return self && answer == QDialog::Accepted;
}

QCoro::Task<> DecoderAddSection::prepareRtspClient()
{
    if (busy())
        co_return;
    const auto ready = preconditions();
    if (!ready)
        co_return;
    const auto [channel, name] = *ready;
    // Read with no await since preconditions(), so it is the text that was checked. The copy also
    // keeps later edits of the form out of the action the user confirms.
    const QString address = m_host.addressText();
    QPointer<DecoderAddSection> self(this);
    const bool go = co_await askToProceed(
        QStringLiteral("Enable streaming?"),
        QStringLiteral("Use this only when Apply echoes success but the decoder never pulls RTSP (no picture), and no "
                       "IP694C/controller already owns the unit.\n\nThis computer will take over streaming "
                       "registration (svrip). On a controller-managed decoder, skip this — Save the IP and channel, "
                       "then Apply layouts."),
        QStringLiteral("Enable streaming"));
    // Asked again because a scan or the other recovery may have started while the dialog was open.
    // The pointer goes first, as busy() reads members.
    if (!self || !go || busy())
        co_return;
    RecoveryTexts texts;
    texts.unconfirmed = QStringLiteral("Streaming not confirmed. Check the network interface, then try again. If the "
                                       "unit is still at the factory address, use Reset & reclaim.");
    texts.ready = QStringLiteral("Streaming ready");
    texts.failed = QStringLiteral("Could not enable streaming: ");
    // Captures the bare section, which holds because runRecovery() calls it at the start and later
    // only after checking its pointer.
    auto refreshing = [this] { refreshAll(); };
    // Captures copies only, so the recovery does not depend on the section once it has started.
    auto running = [channel, address, name](const ip694::Ip694UdpClient &client) {
        return ip694::Ip694PostAllocate::run(channel, address, client, name);
    };
    // The flag goes in by reference: it is set at once and turns the menu entry into "Enabling
    // streaming…".
    QCoro::Task<> recovering = runRecovery(this, m_page, m_enablingStreaming, refreshing, m_host, running, texts);
    co_await std::move(recovering);
}

QCoro::Task<> DecoderAddSection::reclaimDecoder()
{
    if (busy())
        co_return;
    const auto ready = preconditions();
    if (!ready)
        co_return;
    const auto [channel, name] = *ready;
    const QString address = m_host.addressText();
    QPointer<DecoderAddSection> self(this);
    // Chooses the wording of the question only; the recovery below runs with the same arguments in
    // both cases.
    const bool factory = address == kFactoryAddress;
    // Only the chosen branch is evaluated, so a single dialog is created.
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
    // Same checks as in prepareRtspClient(); they matter more here, as the next step resets the
    // unit.
    if (!self || !go || busy())
        co_return;
    RecoveryTexts texts;
    // Points to "Enable streaming" as the next step, so that the user need not reset the unit a
    // second time.
    texts.unconfirmed = QStringLiteral("Unit at ") + address
                        + QStringLiteral(", but streaming was not confirmed. Check the network interface, then try "
                                         "Enable streaming.");
    texts.ready = QStringLiteral("Ready at ") + address;
    texts.failed = QStringLiteral("Reset & reclaim failed: ");
    auto refreshing = [this] { refreshAll(); };
    auto running = [channel, name, address](const ip694::Ip694UdpClient &client) {
        return ip694::Ip694Reclaim::run(channel, name, address, address, client);
    };
    // Uses its own flag, so "Resetting…" appears on this entry while busy() disables both.
    QCoro::Task<> recovering = runRecovery(this, m_page, m_resetting, refreshing, m_host, running, texts);
    co_await std::move(recovering);
}

} // namespace kelzo::kv751
