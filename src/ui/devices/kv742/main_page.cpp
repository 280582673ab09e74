/*
 * Builds the KV-742 page: a title with the command transport below it, four tabs of port grids,
 * and the menu. Each tab makes one row per port plus an "All" row, and its controls send through
 * change(), which checks the user lock, holds polling and awaits the device call. The display runs
 * the other way: a followChanges() callback in each tab rewrites the controls from the device's
 * status, with signals blocked where a selection or switch is set. The transport choice goes to
 * the device directly, without change(). A page opened without a device record gets no tabs and
 * closes itself.
 */
#include "ui/devices/kv742/main_page.h"

#include "core/services/service_provider.h"
#include "core/common/error_text.h"
#include "core/devices/framework/user_lock.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv742/device.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/status_matrix/port_grid.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv742 {

namespace {

sxmatrix::StatusMatrixPageLook kv742Look(bool missing)
{
    auto look = sxmatrix::StatusMatrixPageLook::named(QStringLiteral("kv742MainPage"));
    look.pollTag = missing ? QString() : QStringLiteral("main");
    look.presetNamesTitle = QStringLiteral("Preset Names");
    look.saveTitle = QStringLiteral("Save Preset");
    look.loadTitle = QStringLiteral("Load Preset");
    return look;
}

// These keys are what change() hands to checkUserLock(). One key covers a whole group of controls:
// videoRoute guards both the input menus and the HDMI switches of the Video tab.
const QString kVideoRoute = QStringLiteral("videoRoute");
const QString kAudioRoute = QStringLiteral("audioRoute");
const QString kInputControl = QStringLiteral("inputControl");
const QString kCecControl = QStringLiteral("cecControl");

// The grid of a tab: its heading row, a rule, then one row per port and "All".
QGridLayout *kv742Grid(QWidget *content, const QStringList &headings)
{
    QList<sxmatrix::GridHeading> row;
    // The last value is false for the first heading and true for each later one, because it is
    // read before that heading joins the row.
    for (const QString &heading : headings)
        row.append({heading, 1, !row.isEmpty()});
    QGridLayout *grid = sxmatrix::headedRows(content, row);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(0, 1);
    return grid;
}

// The menus are wider than the shared tables' ones.
QComboBox *kv742Menu(const QString &objectName, QWidget *parent)
{
    return sxmatrix::portMenu(objectName, parent, 10);
}

QComboBox *kv742AllMenu(const QString &objectName, QWidget *parent)
{
    return sxmatrix::allPortsMenu(objectName, parent, 10);
}

// The index is zero-based here, while the port numbers sent by most commands start at 1; callers
// holding a port number subtract 1.
QString kv742InputLabel(const Device &d, int index)
{
    return nameAt(d.status().inputs, index, QStringLiteral("Input"));
}

QString kv742OutputLabel(const Device &d, int index)
{
    return nameAt(d.status().outputs, index, QStringLiteral("Output"));
}

// A source code the menus list: the inputs, "Routed HDMI" and "Routed Analog";
// anything else shows the nearest input.
int kv742CoerceSource(int code)
{
    // The result is always a code that kv742FillSources() lists, so a findData() on it succeeds. A
    // negative code becomes 0 and any other unknown code becomes kPorts - 1.
    if ((code >= 0 && code < kPorts) || code == kRoutedHdmi || code == kRoutedAnalog)
        return code;
    return std::clamp(code, 0, kPorts - 1);
}

// Rebuilds the rows so that renamed inputs show up, without losing the selection. Input rows carry
// zero-based codes, unlike the Video tab's menus, whose values start at 1.
void kv742FillSources(QComboBox *box, const Device &d)
{
    // The selection can be kept by row number because the rows come in the same order each time.
    // An unselected box gives -1 and ends unselected again, even if adding the first row selected
    // it.
    const int current = box->currentIndex();
    const QSignalBlocker quiet(box);
    box->clear();
    for (int i = 0; i < kPorts; ++i)
        box->addItem(kv742InputLabel(d, i), i);
    box->addItem(QStringLiteral("Routed HDMI"), kRoutedHdmi);
    box->addItem(QStringLiteral("Routed Analog"), kRoutedAnalog);
    box->setCurrentIndex(current);
}

// Turns a zero-based slot into a group and a number within it: 0 to 3 are Default 1 to 4, 4 to 7
// are User 1 to 4, and slots from 8 on are Output from 1. Slot 5 gives 5 - 3 = 2, so "User 2";
// with no name in the status the whole label is "User 2: EDID6".
QString kv742EdidLabel(const Device &d, int slot)
{
    const QString group = slot < 4 ? QStringLiteral("Default") : slot < 8 ? QStringLiteral("User") : QStringLiteral("Output");
    const int number = slot < 4 ? slot + 1 : slot < 8 ? slot - 3 : slot - 7;
    const QString name = slot < d.status().edids.size() ? d.status().edids[slot] : QStringLiteral("EDID") + QString::number(slot + 1);
    // The device's name goes in last, so a percent sign with a digit in it is not taken for a
    // place marker by a later arg().
    return QStringLiteral("%1 %2: %3").arg(group).arg(number).arg(name);
}

// The menu is a list of actions, not a display of state: no row is selected, and the text in shown
// appears as the placeholder.
void kv742FillEdids(QComboBox *box, const Device &d, const QString &shown)
{
    const QSignalBlocker quiet(box);
    box->clear();
    for (int k = 0; k < kEdidSlots; ++k)
        box->addItem(kv742EdidLabel(d, k), k);
    box->setPlaceholderText(shown);
    box->setCurrentIndex(-1);
}

// A status list may be shorter than the port count; the fallback then decides. Video and input
// switches fall back to on, audio switches to off. The index must not be negative.
bool kv742On(const QList<int> &list, int index, bool fallback)
{
    return index < list.size() ? list[index] != 0 : fallback;
}

} // namespace

// Works out the device and the missing flag, then leaves the rest to the other constructor. The
// flag is set when there is no deviceItem and the device argument is either absent or has an item
// without a set id. A device whose id is set counts as present even without a deviceItem.
MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(services, pageDevice<Device>(services, arguments, PageDeviceRule{false, missingRecordPlaceholder()}),
               !arguments.deviceItem && !(arguments.device && arguments.device->item.id.isSet()), parent)
{
}

// Both a normal page and one without a record pass through here. The header is built for either;
// tabs and the link to the device's changes are added just for the normal page.
MainPage::MainPage(ServiceProvider &services, std::shared_ptr<Device> device, bool missing, QWidget *parent)
    : StatusMatrixPageOf(services, std::move(device), kv742Look(missing), parent)
{
    menuFollowsUserLock();
    m_transport = new QLabel(scaffold());
    m_transport->setObjectName(QStringLiteral("transportLabel"));
    setTextRole(m_transport, TextRole::small);
    m_transport->setAlignment(Qt::AlignCenter);
    // The title becomes two lines: the record's tag, the transport below it.
    QLabel *title = scaffold()->titleLabel();
    if (QLayout *bar = title->parentWidget()->layout()) {
        auto *column = new QWidget(title->parentWidget());
        auto *lines = new QVBoxLayout(column);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        // replaceWidget() hands back the layout item that held the title, and the caller owns it.
        // Deleting it frees the item and not the label, which is then placed in the new column
        // above the transport.
        delete bar->replaceWidget(title, column);
        lines->addWidget(title);
        lines->addWidget(m_transport);
    }
    if (missing) {
        // The message and the pop wait for the event loop, so they run after construction has
        // finished. With the page as the timer's context, nothing runs if the page is destroyed
        // first.
        QTimer::singleShot(0, this, [this] {
            showRSnackbar(QStringLiteral("Missing device data"));
            if (Navigator *navigator = Navigator::of(this))
                navigator->pop();
        });
        // Returning here skips the tabs and updateHeader(), so the transport label stays without
        // text.
        return;
    }
    setTabs({
        {QStringLiteral("Video"), QStringLiteral("video_settings"), [this](QWidget *p) { return videoTab(p); }},
        {QStringLiteral("Audio"), QStringLiteral("music_video"), [this](QWidget *p) { return audioTab(p); }},
        {QStringLiteral("Input"), QStringLiteral("input"), [this](QWidget *p) { return inputTab(p); }},
        {QStringLiteral("CEC"), QStringLiteral("settings_power"), [this](QWidget *p) { return cecTab(p); }},
    });
    // The first updateHeader() call below fills the header at once; this connection repeats it on
    // each device change.
    connect(m_device.get(), &DeviceObject::changed, this, [this] { updateHeader(); });
    updateHeader();
}

// Brings the transport line and the menu button up to date. It needs m_transport, so the
// constructor calls it after making that label, and pickNetworkMode() calls it after switching the
// transport.
void MainPage::updateHeader()
{
    m_transport->setText(m_device->cliTransportLabel());
    // With every entry locked there is nothing to offer behind the button.
    menuButton()->setVisible(!menuLabels().isEmpty());
}

// The common way out for the tabs' controls. The command arrives as a function and not as a
// started task, so that nothing is sent when the lock refuses. The arguments are taken by value
// because the coroutine can outlive the caller's own copies.
QCoro::Task<void> MainPage::change(QString lockKey, std::function<QCoro::Task<Outcome>()> send, Report report)
{
    // The page can be closed while the command is under way, so self is tested before the page is
    // used again. The shared pointer keeps the device alive meanwhile, which the plain device
    // pointers inside the send functions depend on.
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    if (!checkUserLock(services(), device->item, lockKey)) {
        showNSnackbar(this, kLockedByInstaller);
        co_return;
    }
    // A hold of its own: after quick changes the poll resumes a second after the last send.
    auto hold = std::make_shared<DeviceObject::PollHold>(device->holdPolling());
    // An exception is turned into a failed outcome, so the code below still runs and the release
    // of the poll hold is still scheduled.
    Outcome sent;
    try {
        sent = co_await send();
    } catch (const std::exception &error) {
        sent = Outcome::failure(errorText(error));
    }
    // The timer hangs on the device and not on the page, so polling resumes even when the page has
    // closed. It is set before the self check for the same reason. If two changes overlap, each
    // releases its own hold.
    QTimer::singleShot(kChangeHold_ms, device.get(), [hold] { hold->release(); });
    if (!self)
        co_return;
    // Just the callers that ask for Report::sent get a message about the outcome, on success as
    // well as on failure.
    if (report == Report::sent)
        showNSnackbar(this, sent ? QStringLiteral("Command sent") : QStringLiteral("Communication error"));
}

// Asks for the transport in a modal dialog and stores the answer on the device. The lock is
// checked before the dialog is made, so a locked user sees the refusal and no choices.
QCoro::Task<void> MainPage::pickNetworkMode()
{
    QPointer<MainPage> self(this);
    if (!checkUserLock(services(), m_device->item, QStringLiteral("networkMode"))) {
        showNSnackbar(this, kLockedByInstaller);
        co_return;
    }
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("networkModeDialog"));
    dialog->setWindowTitle(QStringLiteral("Command transport"));
    dialog->setModal(true);
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("Command transport"), dialog);
    setTextRole(title, TextRole::titleMedium);
    layout->addWidget(title);
    const CliTransport current = m_device->cliTransport();
    // The lambda takes its surroundings by reference, which holds because it is called just below,
    // before the coroutine waits. The click handler outlives that point and so copies the dialog
    // pointer and the code.
    const auto option = [&](const QString &name, const QString &label, const QString &subtitle, CliTransport choice, int code) {
        auto *button = new QPushButton(label + QLatin1Char('\n') + subtitle, dialog);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setChecked(current == choice);
        button->setIcon(current == choice ? materialIcon(QStringLiteral("check"), colorScheme().primary) : QIcon());
        button->setMinimumHeight(56);
        layout->addWidget(button);
        // The button's code becomes the dialog's result. The codes start at 1 because QDialog uses
        // 0 for a rejected dialog, such as one closed with Escape.
        connect(button, &QPushButton::clicked, dialog, [dialog, code] { dialog->done(code); });
    };
    option(QStringLiteral("httpMode"), QStringLiteral("HTTP (port 80 CLI)"), QStringLiteral("SX form POST — default"), CliTransport::http, 1);
    option(QStringLiteral("tcpMode"), QStringLiteral("TCP :5000"), QStringLiteral("Direct CLI — use if HTTP hangs"), CliTransport::tcp, 2);
    const int answer = co_await execAsync(dialog);
    // Self is tested first, since the page may have gone while the dialog was open. Any result but
    // 1 or 2 leaves the transport as it was.
    if (!self || (answer != 1 && answer != 2))
        co_return;
    m_device->setCliTransport(answer == 2 ? CliTransport::tcp : CliTransport::http);
    updateHeader();
    showNSnackbar(this, QStringLiteral("Commands via ") + m_device->cliTransportLabel() + QStringLiteral(". Status poll stays HTTP."));
}

// The entries are made anew on each call, so the network entry carries the current transport
// label. Its "networkMode" string is the same key that pickNetworkMode() passes to
// checkUserLock(); the two need to stay equal.
QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    using Action = PresetChoiceDialog::Action;
    return {manualEntry(),
            portSetupEntry([this] { return openPortNames(); }),
            presetNamesEntry(QStringLiteral("modeNameSetup")),
            presetChoiceEntry(Action::save, QStringLiteral("saveMode")),
            presetChoiceEntry(Action::load, QStringLiteral("loadMode")),
            presetChoiceEntry(Action::clear, QStringLiteral("clearMode")),
            {QStringLiteral("Network: ") + m_device->cliTransportLabel(), QStringLiteral("networkMode"), [this] { return pickNetworkMode(); }},
            rebootEntry([this] { return rebootAfterConfirmation(); })};
}

// Each port row has an input menu and an HDMI switch; the "All" row has two menus that act as
// commands and keep no selection. The pointer lists are filled in row order and then copied into
// the followChanges() callback, which finds controls by their place in them.
QWidget *MainPage::videoTab(QWidget *parent)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("videoTab"));
    QGridLayout *grid = kv742Grid(content, {QStringLiteral("Output"), QStringLiteral("Input"), QStringLiteral("HDMI")});
    grid->setColumnStretch(1, 2);
    Device *d = m_device.get();
    QList<QLabel *> names;
    QList<QComboBox *> inputs;
    QList<ToggleSwitch *> hdmi;
    const auto fillInputs = [d](QComboBox *box) {
        const int current = box->currentIndex();
        const QSignalBlocker quiet(box);
        box->clear();
        // The stored value is the port number from 1, as routeOutput() is given it, while the
        // label lookup wants the index from 0. The third row carries 3 and shows the name at index
        // 2.
        for (int n = 1; n <= kPorts; ++n)
            box->addItem(kv742InputLabel(*d, n - 1), n);
        box->setCurrentIndex(current);
    };
    for (int o = 1; o <= kPorts + 1; ++o) {
        const bool all = o > kPorts;
        const int port = all ? kAllPorts : o;
        const int line = o + 1;
        QLabel *name = sxmatrix::portRowName(content);
        QComboBox *input = all ? kv742AllMenu(QStringLiteral("videoAllInput"), content) : kv742Menu(QStringLiteral("videoInput%1").arg(o), content);
        grid->addWidget(name, line, 0);
        grid->addWidget(input, line, 1);
        names << name;
        inputs << input;
        connect(input, &QComboBox::activated, this, [this, d, input, port, all](int index) {
            const int n = input->itemData(index).toInt();
            if (all) {
                // The selection is cleared after the pick, as "All" has no state of its own to
                // show. The value has been read already, so clearing does not affect what is sent.
                const QSignalBlocker quiet(input);
                input->setCurrentIndex(-1);
            }
            detachShown(this, change(kVideoRoute, [d, port, n] { return d->routeOutput(port, n); }), QStringLiteral("Video routing"));
        });
        if (all) {
            QComboBox *onOff = kv742AllMenu(QStringLiteral("videoAllHdmi"), content);
            sxmatrix::addOnOff(onOff);
            grid->addWidget(onOff, line, 2);
            connect(onOff, &QComboBox::activated, this, [this, d, onOff](int index) {
                const bool on = onOff->itemData(index).toBool();
                const QSignalBlocker quiet(onOff);
                onOff->setCurrentIndex(-1);
                detachShown(this, change(kVideoRoute, [d, on] { return d->setOutputEnabled(kAllPorts, on); }), QStringLiteral("HDMI"));
            });
        } else {
            // Port rows get a real switch, since the status holds an on or off state for each
            // output; "All" has none and uses the menu above.
            auto *toggle = new ToggleSwitch(QString(), content);
            toggle->setObjectName(QStringLiteral("videoHdmi%1").arg(o));
            toggle->setToolTip(QStringLiteral("HDMI signal of output %1").arg(o));
            grid->addWidget(toggle, line, 2, Qt::AlignCenter);
            hdmi << toggle;
            connect(toggle, &QCheckBox::clicked, this, [this, d, toggle, o](bool on) {
                {
                    // Nothing changes until the lock allows it; the redraw shows the new state.
                    const QSignalBlocker quiet(toggle);
                    // The click has already flipped the switch, so !on is its earlier state. The
                    // inner block ends the signal blocking before the command goes out.
                    toggle->setChecked(!on);
                }
                detachShown(this, change(kVideoRoute, [d, o, on] { return d->setOutputEnabled(o, on); }), QStringLiteral("HDMI"));
            });
        }
    }
    // The "All" row is line kPorts + 2, so this is the empty line below it, which takes the spare
    // height.
    grid->setRowStretch(kPorts + 3, 1);
    sxmatrix::followChanges(d, content, [d, names, inputs, hdmi, fillInputs] {
        for (int o = 0; o <= kPorts; ++o) {
            names[o]->setText(o < kPorts ? kv742OutputLabel(*d, o) : QStringLiteral("All"));
            fillInputs(inputs[o]);
            // The "All" row is skipped from here on: it shows no route, and hdmi has no entry at
            // index kPorts, so reading it would run past the list.
            if (o == kPorts)
                continue;
            const QSignalBlocker quiet(inputs[o]);
            // Routes in the status count from 0 and so serve as the row directly: a route of 1
            // selects the second row, whose stored value is 2. An absent route shows the first
            // input, and values outside the range are clamped.
            inputs[o]->setCurrentIndex(std::clamp(d->status().routes.value(o, 0), 0, kPorts - 1));
            const QSignalBlocker quietSwitch(hdmi[o]);
            hdmi[o]->setChecked(kv742On(d->status().outputOn, o, true));
        }
    });
    return sxmatrix::portGridScroll(content, parent);
}

// Columns 1 and 2 hold the source menus, columns 3 to 5 the switches. The "All" row adds two boxes
// to sources but nothing to switches, so the lists end up with 2 * (kPorts + 1) and 3 * kPorts
// entries.
QWidget *MainPage::audioTab(QWidget *parent)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("audioTab"));
    QGridLayout *grid = kv742Grid(content, {QStringLiteral("Output"), QStringLiteral("HDMI Src"), QStringLiteral("Dec Src"),
                                            QStringLiteral("HDMI"), QStringLiteral("Dec"), QStringLiteral("ARC")});
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);
    grid->setHorizontalSpacing(12);
    Device *d = m_device.get();
    QList<QLabel *> names;
    QList<QComboBox *> sources;  // two per row: HDMI, Dec
    QList<ToggleSwitch *> switches;  // three per port row
    // The order hdmi, dec, arc has to match the headings, kindNames and the lists array in the
    // callback below, since all of them are read by the same k.
    const std::array<AudioSwitch, 3> kinds{AudioSwitch::hdmi, AudioSwitch::dec, AudioSwitch::arc};
    const std::array<QString, 3> kindNames{QStringLiteral("Hdmi"), QStringLiteral("Dec"), QStringLiteral("Arc")};
    for (int o = 1; o <= kPorts + 1; ++o) {
        const bool all = o > kPorts;
        const int port = all ? kAllPorts : o;
        const int line = o + 1;
        QLabel *name = sxmatrix::portRowName(content);
        grid->addWidget(name, line, 0);
        names << name;
        for (int s = 0; s < 2; ++s) {
            const AudioSource which = s == 0 ? AudioSource::hdmi : AudioSource::analog;
            const QString objectName = (s == 0 ? QStringLiteral("audioHdmiSrc") : QStringLiteral("audioDecSrc"))
                                       + (all ? QStringLiteral("All") : QString::number(o));
            QComboBox *box = all ? kv742AllMenu(objectName, content) : kv742Menu(objectName, content);
            box->setMinimumContentsLength(6);
            // The menus are filled while the tab is built; the callback fills them again later so
            // that new input names appear.
            kv742FillSources(box, *d);
            grid->addWidget(box, line, 1 + s);
            sources << box;
            connect(box, &QComboBox::activated, this, [this, d, box, port, which, all](int index) {
                const int code = box->itemData(index).toInt();
                if (all) {
                    const QSignalBlocker quiet(box);
                    box->setCurrentIndex(-1);
                }
                detachShown(this, change(kAudioRoute, [d, which, port, code] { return d->setAudioSource(which, port, code); }),
                            QStringLiteral("Audio source"));
            });
        }
        // The same three kinds appear as menus in the "All" row and as switches in port rows. The
        // continue keeps the "All" menus out of the switches list, whose indexes count port rows
        // alone.
        for (int k = 0; k < 3; ++k) {
            const AudioSwitch kind = kinds[size_t(k)];
            if (all) {
                QComboBox *onOff = kv742AllMenu(QStringLiteral("audioAll") + kindNames[size_t(k)], content);
                sxmatrix::addOnOff(onOff);
                grid->addWidget(onOff, line, 3 + k);
                connect(onOff, &QComboBox::activated, this, [this, d, onOff, kind](int index) {
                    const bool on = onOff->itemData(index).toBool();
                    const QSignalBlocker quiet(onOff);
                    onOff->setCurrentIndex(-1);
                    detachShown(this, change(kAudioRoute, [d, kind, on] { return d->setAudioSwitch(kind, kAllPorts, on); }),
                                QStringLiteral("Audio"));
                });
                continue;
            }
            auto *toggle = new ToggleSwitch(QString(), content);
            toggle->setObjectName(QStringLiteral("audio%1%2").arg(kindNames[size_t(k)]).arg(o));
            grid->addWidget(toggle, line, 3 + k, Qt::AlignCenter);
            switches << toggle;
            connect(toggle, &QCheckBox::clicked, this, [this, d, toggle, kind, o](bool on) {
                {
                    const QSignalBlocker quiet(toggle);
                    // The switch goes back to its earlier state until the device's status says
                    // otherwise, so a refused or failed change leaves no false display.
                    toggle->setChecked(!on);
                }
                detachShown(this, change(kAudioRoute, [d, kind, o, on] { return d->setAudioSwitch(kind, o, on); }), QStringLiteral("Audio"));
            });
        }
    }
    grid->setRowStretch(kPorts + 3, 1);
    sxmatrix::followChanges(d, content, [d, names, sources, switches] {
        const Status &s = d->status();
        for (int o = 0; o <= kPorts; ++o) {
            names[o]->setText(o < kPorts ? kv742OutputLabel(*d, o) : QStringLiteral("All"));
            for (int k = 0; k < 2; ++k) {
                // Here o counts from 0. For the second output, o = 1, the Dec source is sources[2
                // * 1 + 1] = sources[3] and the ARC switch is switches[3 * 1 + 2] = switches[5].
                QComboBox *box = sources[2 * o + k];
                kv742FillSources(box, *d);
                if (o == kPorts)
                    continue;
                const QList<int> &list = k == 0 ? s.hdmiSource : s.analogSource;
                const QSignalBlocker quiet(box);
                // The code is looked up by value because the two routed entries need not have
                // codes equal to their rows. When the status has no code for output index o, the
                // input with the same index is shown.
                box->setCurrentIndex(box->findData(kv742CoerceSource(list.value(o, o))));
            }
            if (o == kPorts)
                continue;
            // Pointers are used so that no list is copied on each change; they stay within this
            // pass and refer to the status read above.
            const std::array<const QList<int> *, 3> lists{&s.hdmiAudioOn, &s.decAudioOn, &s.arcAudioOn};
            for (int k = 0; k < 3; ++k) {
                const QSignalBlocker quiet(switches[3 * o + k]);
                switches[3 * o + k]->setChecked(kv742On(*lists[size_t(k)], o, false));
            }
        }
    });
    return sxmatrix::portGridScroll(content, parent);
}

// Each port row has a video switch and an EDID menu. The EDID menu has the same form in the "All"
// row, where it copies one slot to kAllPorts, so edids has one entry more than videos.
QWidget *MainPage::inputTab(QWidget *parent)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("inputTab"));
    QGridLayout *grid = kv742Grid(content, {QStringLiteral("Input"), QStringLiteral("Video"), QStringLiteral("Copy EDID")});
    grid->setColumnStretch(2, 3);
    Device *d = m_device.get();
    QList<QLabel *> names;
    QList<ToggleSwitch *> videos;
    QList<QComboBox *> edids;
    for (int i = 1; i <= kPorts + 1; ++i) {
        const bool all = i > kPorts;
        const int port = all ? kAllPorts : i;
        const int line = i + 1;
        QLabel *name = sxmatrix::portRowName(content);
        grid->addWidget(name, line, 0);
        names << name;
        if (all) {
            QComboBox *onOff = kv742AllMenu(QStringLiteral("inputAllVideo"), content);
            sxmatrix::addOnOff(onOff);
            grid->addWidget(onOff, line, 1);
            connect(onOff, &QComboBox::activated, this, [this, d, onOff](int index) {
                const bool on = onOff->itemData(index).toBool();
                const QSignalBlocker quiet(onOff);
                onOff->setCurrentIndex(-1);
                detachShown(this, change(kInputControl, [d, on] { return d->setInputEnabled(kAllPorts, on); }), QStringLiteral("Input"));
            });
        } else {
            auto *toggle = new ToggleSwitch(QString(), content);
            toggle->setObjectName(QStringLiteral("inputVideo%1").arg(i));
            grid->addWidget(toggle, line, 1, Qt::AlignCenter);
            videos << toggle;
            connect(toggle, &QCheckBox::clicked, this, [this, d, toggle, i](bool on) {
                {
                    const QSignalBlocker quiet(toggle);
                    toggle->setChecked(!on);
                }
                detachShown(this, change(kInputControl, [d, i, on] { return d->setInputEnabled(i, on); }), QStringLiteral("Input"));
            });
        }
        QComboBox *edid = kv742Menu(all ? QStringLiteral("inputAllEdid") : QStringLiteral("inputEdid%1").arg(i), content);
        edid->setMinimumContentsLength(18);
        grid->addWidget(edid, line, 2);
        edids << edid;
        connect(edid, &QComboBox::activated, this, [this, d, edid, port](int index) {
            const int slot = edid->itemData(index).toInt();
            const QSignalBlocker quiet(edid);
            // Dropping the selection brings back the placeholder, which names the port's current
            // EDID and not the slot just picked. The slot was read beforehand.
            edid->setCurrentIndex(-1);
            // Report::sent is passed because the menu itself shows no sign of the pick any more;
            // the message tells whether the command went through.
            detachShown(this, change(kInputControl, [d, port, slot] { return d->copyEdid(port, slot); }, Report::sent),
                        QStringLiteral("Copy EDID"));
        });
    }
    grid->setRowStretch(kPorts + 3, 1);
    sxmatrix::followChanges(d, content, [d, names, videos, edids] {
        const Status &s = d->status();
        for (int i = 0; i <= kPorts; ++i) {
            names[i]->setText(i < kPorts ? kv742InputLabel(*d, i) : QStringLiteral("All"));
            // A port shows its current EDID name, or "EDID" when the status list is too short to
            // hold one. The "All" row shows "-", as there is no single EDID to name.
            kv742FillEdids(edids[i], *d, i < kPorts ? (i < s.currentEdid.size() ? s.currentEdid[i] : QStringLiteral("EDID")) : QStringLiteral("-"));
            if (i == kPorts)
                continue;
            const QSignalBlocker quiet(videos[i]);
            videos[i]->setChecked(kv742On(s.inputOn, i, true));
        }
    });
    return sxmatrix::portGridScroll(content, parent);
}

// CEC is command only: the page shows no power state, so the callback at the end refreshes nothing
// but the output names.
QWidget *MainPage::cecTab(QWidget *parent)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("cecTab"));
    QGridLayout *grid = kv742Grid(content, {QStringLiteral("Output"), QStringLiteral("CEC")});
    Device *d = m_device.get();
    QList<QLabel *> names;
    for (int o = 1; o <= kPorts + 1; ++o) {
        const bool all = o > kPorts;
        const int port = all ? kAllPorts : o;
        const int line = o + 1;
        QLabel *name = sxmatrix::portRowName(content);
        name->setAlignment(Qt::AlignCenter);
        grid->addWidget(name, line, 0);
        names << name;
        auto *buttons = new QHBoxLayout;
        // Both buttons of a row share one handler body; on is captured by value, so each button
        // keeps its own direction.
        for (const bool on : {true, false}) {
            auto *button = new QToolButton(content);
            button->setObjectName((on ? QStringLiteral("cecOn") : QStringLiteral("cecOff")) + (all ? QStringLiteral("All") : QString::number(o)));
            button->setIcon(materialIcon(QStringLiteral("power_settings_new"), on ? QColor(0xFF4CAF50u) : colorScheme().error));
            button->setToolTip(on ? QStringLiteral("CEC On") : QStringLiteral("CEC Off"));
            button->setAutoRaise(true);
            button->setIconSize(QSize(28, 28));
            buttons->addWidget(button);
            connect(button, &QToolButton::clicked, this, [this, d, port, on] {
                // No state has to be put back before sending, as plain tool buttons are not
                // checkable, and the lock check in change() still comes first.
                detachShown(this, change(kCecControl, [d, port, on] { return d->setCec(port, on); }), QStringLiteral("CEC"));
            });
        }
        grid->addLayout(buttons, line, 1, Qt::AlignCenter);
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(kPorts + 3, 1);
    sxmatrix::followChanges(d, content, [d, names] {
        for (int o = 0; o <= kPorts; ++o)
            names[o]->setText(o < kPorts ? kv742OutputLabel(*d, o) : QStringLiteral("All"));
    });
    return sxmatrix::portGridScroll(content, parent);
}

} // namespace kelzo::kv742
