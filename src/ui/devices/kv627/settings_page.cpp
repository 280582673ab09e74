/*
 * Turns the user's actions on the controls into calls on the device. The setters change the
 * device, redraw the page from it with rebuild, and have the result stored by a detached task.
 * rebuild gives the controls their values with signals blocked where needed, so that showing a
 * value does not count as choosing it. The slider and the mode buttons work with positions in
 * kIntervalChoices and kModes, not with seconds or names. The device is held weakly, and the
 * setters do nothing once it has gone. Rebooting stands apart: it waits for a confirmation and
 * stores nothing.
 */
#include "ui/devices/kv627/settings_page.h"

#include "core/services/service_provider.h"
#include "core/common/detach.h"
#include "core/devices/ip694/local_ipv4.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/base/theme.h"
#include "core/devices/kv627/installation_edits.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

namespace kelzo::kv627 {

namespace {

// m_modeIndex, the argument of setMode and the positions in m_modeButtons are all indexes into
// this list, so its order matters to all three. The device is given the lower-case words; only the
// button labels are upper-cased.
const QStringList kModes{QStringLiteral("tcp"), QStringLiteral("telnet")};

// The separator between the rows: a grey rule with room above and below.
QWidget *dividerLightGrey(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 16, 0, 16);
    auto *line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, QColor(117, 117, 117));
    line->setPalette(palette);
    layout->addWidget(line);
    return box;
}

// The last argument decides who gets the spare width. With 0 the label takes it and pushes the
// control to the right, as with the switches; with 1 the label keeps its size and the control
// fills the rest, as with the slider.
QWidget *row(const QString &label, QWidget *control, QWidget *parent, int stretchControl = 0)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *text = new QLabel(label, box);
    layout->addWidget(text, stretchControl ? 0 : 1);
    layout->addWidget(control, stretchControl);
    return box;
}

} // namespace

// The controls are built without values, which the two calls at the end fill in. The device must
// not be null here, as it is read directly; later methods go through m_device, which becomes null
// when the device is destroyed.
SettingsPage::SettingsPage(ServiceProvider &services, Device *device, QWidget *parent)
    : QWidget(parent), m_services(services), m_device(device)
{
    setObjectName(QStringLiteral("kv627SettingsPage"));
    const QString tag = device->item.tag.isSet() ? device->item.tag.get() : QString();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(tag + QStringLiteral(" Settings"), this);
    outer->addWidget(m_scaffold);

    // A mode missing from the list gives -1, which max turns into 0, so TCP is shown as chosen.
    m_modeIndex = std::max(0, int(kModes.indexOf(device->networkControlMode())));
    // A stored interval that is none of the choices shows the nearest one above it.
    const int seconds = device->scanOptions().pollingInterval.value_or(5);
    // Starting from the last index covers values beyond the list: a stored 90 meets no choice and
    // shows 60, while a stored 12 stops at index 6 and shows 15. Only the display is rounded; the
    // device keeps its 12 until the slider moves.
    m_intervalIndex = int(kIntervalChoices.size()) - 1;
    for (int i = 0; i < kIntervalChoices.size(); ++i)
        if (kIntervalChoices[i] >= seconds) {
            m_intervalIndex = i;
            break;
        }

    auto *scroll = new QScrollArea(m_scaffold);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setMaximumWidth(900);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 16);

    m_polling = new ToggleSwitch(QString(), content);
    m_polling->setObjectName(QStringLiteral("polling"));
    connect(m_polling, &QCheckBox::clicked, this, [this](bool on) { setPolling(on); });
    column->addWidget(row(QStringLiteral("Polling"), m_polling, content));

    m_pollingRows = new QWidget(content);
    auto *pollingColumn = new QVBoxLayout(m_pollingRows);
    pollingColumn->setContentsMargins(0, 0, 0, 0);
    auto *intervalBox = new QWidget(m_pollingRows);
    auto *intervalColumn = new QVBoxLayout(intervalBox);
    intervalColumn->setContentsMargins(0, 8, 0, 0);
    m_interval = new QSlider(Qt::Horizontal, intervalBox);
    m_interval->setObjectName(QStringLiteral("interval"));
    m_interval->setRange(0, int(kIntervalChoices.size()) - 1);
    m_interval->setPageStep(1);
    m_interval->setTickPosition(QSlider::TicksBelow);
    // Unlike the clicked signal of the switches, valueChanged is also sent when code sets the
    // value, which is why rebuild has to block it. It carries a list index: 7 stands for 20
    // seconds.
    connect(m_interval, &QSlider::valueChanged, this, [this](int index) { setIntervalIndex(index); });
    intervalColumn->addWidget(row(QStringLiteral("Interval:"), m_interval, intervalBox, 1));
    m_intervalText = new QLabel(intervalBox);
    m_intervalText->setObjectName(QStringLiteral("intervalText"));
    m_intervalText->setAlignment(Qt::AlignCenter);
    intervalColumn->addWidget(m_intervalText);
    pollingColumn->addWidget(intervalBox);
    pollingColumn->addWidget(dividerLightGrey(m_pollingRows));
    m_discovery = new ToggleSwitch(QString(), m_pollingRows);
    m_discovery->setObjectName(QStringLiteral("discovery"));
    connect(m_discovery, &QCheckBox::clicked, this, [this](bool on) { setDiscovery(on); });
    pollingColumn->addWidget(row(QStringLiteral("UDP Discovery"), m_discovery, m_pollingRows));
    m_nic = new QComboBox(m_pollingRows);
    m_nic->setObjectName(QStringLiteral("networkInterface"));
    m_nic->setToolTip(QStringLiteral("The network card that discovery sends from"));
    // activated reports only choices made by the user, so rebuild can set the current entry
    // without coming back here. The Automatic entry has an empty address, which is passed on as
    // nullopt.
    connect(m_nic, &QComboBox::activated, this, [this](int index) {
        const QString address = m_nic->itemData(index).toString();
        chooseInterface(address.isEmpty() ? std::nullopt : std::optional<QString>(address));
    });
    pollingColumn->addWidget(labelledField(QStringLiteral("Network interface"), m_nic, m_pollingRows));
    column->addWidget(m_pollingRows);

    column->addWidget(dividerLightGrey(content));
    auto *modes = new QWidget(content);
    auto *modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(0);
    for (int i = 0; i < kModes.size(); ++i) {
        auto *button = new QPushButton(kModes[i].toUpper(), modes);
        button->setObjectName(QStringLiteral("mode_") + kModes[i]);
        connect(button, &QPushButton::clicked, this, [this, i] { setMode(i); });
        modeRow->addWidget(button);
        m_modeButtons << button;
    }
    column->addWidget(row(QStringLiteral("Network Protocol:"), modes, content));

    column->addWidget(dividerLightGrey(content));
    m_reboot = new QComboBox(content);
    m_reboot->setObjectName(QStringLiteral("rebootTarget"));
    m_reboot->setPlaceholderText(QStringLiteral("Select Device"));
    m_reboot->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_reboot->setMinimumContentsLength(20);
    // The choice is copied out before rebuild, because rebuild clears this very list and finds the
    // entry again by the copied value.
    connect(m_reboot, &QComboBox::activated, this, [this](int index) {
        m_rebootTarget = m_reboot->itemData(index).toString();
        rebuild();
    });
    column->addWidget(row(QStringLiteral("Reboot:"), m_reboot, content, 1));
    m_rebootButton = new QPushButton(QStringLiteral("Reboot"), content);
    m_rebootButton->setObjectName(QStringLiteral("rebootButton"));
    setButtonKind(m_rebootButton, ButtonKind::destructive);
    connect(m_rebootButton, &QPushButton::clicked, this, [this] { detachShown(this, reboot(), QStringLiteral("rebooting")); });
    column->addWidget(m_rebootButton, 0, Qt::AlignRight);
    column->addStretch();

    auto *centre = new QWidget(scroll);
    auto *centring = new QHBoxLayout(centre);
    centring->addWidget(content);
    scroll->setWidget(centre);
    setTransparent(scroll);
    m_scaffold->setBody(scroll);

    // The cards come first, since rebuild looks up the bound address among them.
    fillInterfaces();
    rebuild();
}

// Called only from the constructor, so the list shows the cards present when the page was made.
// Automatic has to stay at index 0, the one rebuild falls back to.
void SettingsPage::fillInterfaces()
{
    m_nic->clear();
    m_nic->addItem(QStringLiteral("Automatic"), QString());
    const ip694::LocalIpv4 local(m_services.platform().get<NetworkInfo>());
    for (const ip694::LocalIpv4Nic &nic : local.listLocalIpv4Nics())
        m_nic->addItem(nic.name.isEmpty() ? nic.ip : nic.ip + QStringLiteral(" (") + nic.name + QLatin1Char(')'), nic.ip);
}

void SettingsPage::fillRebootTargets()
{
    m_reboot->clear();
    m_reboot->addItem(QStringLiteral("All Devices"), QStringLiteral("All"));
    m_reboot->addItem(QStringLiteral("All RX Devices"), QStringLiteral("All RX"));
    m_reboot->addItem(QStringLiteral("All TX Devices"), QStringLiteral("All TX"));
    for (const QString &list : {QStringLiteral("rx"), QStringLiteral("tx")})
        for (const Unit &unit : m_device->units(list))
            m_reboot->addItem(unit.type + QStringLiteral(": ") + unit.name + QStringLiteral(" | ") + unit.ip, unit.ip);
    // A target that is no longer listed gives -1, and the box then shows its placeholder text. At
    // first the target is "All", which selects the top entry.
    m_reboot->setCurrentIndex(m_reboot->findData(m_rebootTarget));
}

void SettingsPage::rebuild()
{
    if (!m_device)
        return;
    const ScanOptions options = m_device->scanOptions();
    const bool polling = options.polling;
    // Unblocked, the slider's setValue would run setIntervalIndex, which writes and stores. With
    // 12 seconds stored, opening the page moves the slider from 0 to index 6, and the 12 would be
    // overwritten with 15. The blockers let go when the method returns.
    const QSignalBlocker a(m_polling), b(m_interval), c(m_discovery);
    m_polling->setChecked(polling);
    m_pollingRows->setVisible(polling);
    m_interval->setValue(m_intervalIndex);
    const int seconds = kIntervalChoices.value(m_intervalIndex, 5);
    m_interval->setToolTip(QString::number(seconds) + QLatin1Char('s'));
    m_intervalText->setText(QString::number(seconds) + QStringLiteral(" seconds"));
    m_discovery->setChecked(options.discovery);
    const std::optional<QString> bound = m_device->discoveryBindLocalIp();
    // A bound address that none of the listed cards has gives -1 and is shown as Automatic; the
    // binding itself is not changed by that.
    const int nic = bound ? m_nic->findData(*bound) : -1;
    m_nic->setCurrentIndex(nic >= 0 ? nic : 0);
    for (int i = 0; i < m_modeButtons.size(); ++i)
        setChosen(m_modeButtons[i], i == m_modeIndex);
    fillRebootTargets();
}

void SettingsPage::store()
{
    if (m_device)
        detach(m_device->updateSaveModeList(), QStringLiteral("KV627: storing the settings"));
}

// The device is changed before rebuild, because rebuild reads the options back from it. In the
// other order the switch would jump back to its old position and the polling rows would not
// follow.
void SettingsPage::setPolling(bool on)
{
    if (!m_device)
        return;
    m_device->setPolling(on);
    rebuild();
    store();
}

void SettingsPage::setIntervalIndex(int index)
{
    if (!m_device || index < 0 || index >= kIntervalChoices.size())
        return;
    // rebuild places the slider from this member, not from the device's seconds, so both have to
    // be set together.
    m_intervalIndex = index;
    m_device->setPollingInterval(kIntervalChoices[index]);
    rebuild();
    store();
}

void SettingsPage::setDiscovery(bool on)
{
    if (!m_device)
        return;
    m_device->setDiscovery(on);
    rebuild();
    store();
}

void SettingsPage::chooseInterface(std::optional<QString> address)
{
    if (!m_device)
        return;
    QPointer<Device> device = m_device;
    // The lambda captures nothing and takes its data as parameters. A coroutine keeps its
    // parameters in its own frame, while captures live in the lambda object, which is gone once
    // this method returns.
    auto apply = [](QPointer<Device> device, std::optional<QString> address) -> QCoro::Task<> {
        co_await device->applyDiscoveryBind(std::move(address));
        if (device)
            co_await device->updateSaveModeList();
    };
    detachShown(this, apply(device, std::move(address)), QStringLiteral("choosing the network interface"));
    rebuild();
}

void SettingsPage::setMode(int index)
{
    if (!m_device || index < 0 || index >= kModes.size())
        return;
    m_modeIndex = index;
    // The mode is set before the two detached tasks start, so both begin with the new one.
    m_device->setNetworkControlMode(kModes[index]);
    rebuild();
    detach(m_device->ensureTcpReplyServer(), QStringLiteral("KV627: starting the reply server"));
    store();
}

QPushButton *SettingsPage::modeButton(const QString &mode) const
{
    const qsizetype index = kModes.indexOf(mode);
    return index >= 0 ? m_modeButtons.value(index) : nullptr;
}

QCoro::Task<void> SettingsPage::reboot()
{
    QPointer<Device> device = m_device;
    // Copied before the question appears, so the reboot goes to what was chosen when the button
    // was pressed.
    const QString target = m_rebootTarget;
    // Named before the wait: a temporary that holds a QPointer must not live
    // inside a co_await expression (GCC 12 destroys such temporaries twice,
    // which corrupted the heap once the question was answered).
    std::function<QCoro::Task<>()> rebootUnits = [device, target]() -> QCoro::Task<> {
        if (!device)
            co_return;
        // The queue is worked only if queueReboot returns more than 0, and detached, so this task
        // does not wait for it to finish.
        if (queueReboot(*device, target) > 0)
            detach(device->processTcpQueue(), QStringLiteral("KV627: reboot"));
        device->announce(DeviceChange::status);
    };
    QCoro::Task<bool> asking =
        showConfirmationModal(this, QStringLiteral("Are you sure you want to reboot selected?"), std::move(rebootUnits));
    co_await std::move(asking);
}

} // namespace kelzo::kv627
