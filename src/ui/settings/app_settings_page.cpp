/*
 * Shows either a password gate or the scrolling settings list, and keeps the settings lock and the
 * single-device mode in step with what is stored. The constructor builds both faces first, then
 * starts three loads that fill in the widgets as they finish. A change goes from a widget's signal
 * into a coroutine that stores it, and where it affects the lock or the single-device switch, the
 * route guard is refreshed afterwards. The page can close during any co_await, so code after one
 * checks a QPointer before it touches members. The unlocked state lives in the page object, so a
 * new page asks again.
 */
#include "ui/settings/app_settings_page.h"

#include "core/app/app_context.h"
#include "core/app/device_route_guard_state.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/settings/settings_lock.h"
#include "ui/base/keyboard_order.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/settings/mcp_settings_section.h"
#include "ui/settings/settings_lock_dialogs.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/toggle_switch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo {

namespace {

// These texts name values kept in the settings store; with another text, what is already stored
// would no longer be found.
const QString kSingleDeviceKey = QStringLiteral("single_device_mode_enabled");
const QString kDefaultDeviceKey = QStringLiteral("default_device_id");

QLabel *sectionHeader(const QString &title, QWidget *parent)
{
    auto *label = new QLabel(title, parent);
    setTextRole(label, TextRole::section);
    return label;
}

QLabel *iconLabel(const QString &name, QWidget *parent, const QColor &color = Qt::white)
{
    auto *icon = new QLabel(parent);
    // Drawn once, at the pixel ratio the parent has at this moment.
    icon->setPixmap(materialIconPixmap(name, 24, color, parent->devicePixelRatioF()));
    return icon;
}

QLabel *mutedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    setTextRole(label, TextRole::muted);
    return label;
}

// Keeps a tile as high as its layout needs at its present width.
class TileHeight : public QObject
{
public:
    // The tile is also the parent, so the filter is deleted along with it.
    explicit TileHeight(QWidget *tile) : QObject(tile), m_tile(tile) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_tile && event->type() == QEvent::Resize && m_tile->layout()) {
            // The floor is 64: a layout that needs 50 at this width gives 64, one that needs 88
            // after wrapping gives 88.
            const int wanted = qMax(64, m_tile->layout()->totalHeightForWidth(m_tile->width()));
            // A new minimum can resize the tile and bring the filter back here. At the same width
            // the result is the same, so this comparison ends the round.
            if (wanted != m_tile->minimumHeight())
                m_tile->setMinimumHeight(wanted);
        }
        // The event is only observed; the tile still has to handle its own resize.
        return false;
    }

private:
    QWidget *m_tile;
};

// An icon, then the switch with its label, and the explanation under the label.
QHBoxLayout *switchRow(const QString &icon, ToggleSwitch *toggle, QLabel *subtitle, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->addWidget(iconLabel(icon, parent), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(toggle, 0, Qt::AlignLeft);
    // Moves the explanation past the switch's track and gap, so that it starts under the label's
    // text.
    subtitle->setIndent(ToggleSwitch::kTrackWidth + ToggleSwitch::kGap + 2);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    return row;
}

} // namespace

AppSettingsPage::AppSettingsPage(AppContext &context, const QVariantMap &, QWidget *parent)
    : PageScaffold(QStringLiteral("App Settings"), parent), m_context(context), m_backoff(this)
{
    setObjectName(QStringLiteral("appSettingsPage"));
    m_faces = new QStackedWidget(this);
    // The order sets the indexes updateFace() relies on: gate 0, list 1. Both faces must exist
    // before it runs, as it reads a field from each, and buildList() also creates m_mcp, which is
    // loaded below.
    m_faces->addWidget(buildGate());
    m_faces->addWidget(buildList());
    setBody(m_faces);
    updateFace();
    // Runs before the stored values arrive, so the switch starts disabled with "Loading…" under
    // it.
    updateSingleDevice();
    detachShown(this, loadLock(), QStringLiteral("Reading the settings lock"));
    detachShown(this, m_mcp->load(), QStringLiteral("Reading the agent server settings"));
    detachShown(this, loadSingleDevicePrefs(), QStringLiteral("Reading the single-device settings"));
}

// Asks the lock itself each time instead of keeping a copy, so the answer follows loadLock() and
// changes made on this page. Callers still have to run updateFace() to show it.
bool AppSettingsPage::showsGate() const
{
    return m_context.settingsLock().enabled() && !m_unlocked;
}

void AppSettingsPage::updateFace()
{
    // The list opens on its first switch at the top, not on the first field
    // half way down, where a stray key would change the agent's port.
    const bool gate = showsGate();
    // Compared before the index is set; afterwards the two would be equal and the keyboard order
    // would not be rearranged.
    const bool changed = m_faces->currentIndex() != (gate ? 0 : 1);
    m_faces->setCurrentIndex(gate ? 0 : 1);
    setOpeningFocus(this, gate ? m_gateField->objectName() : m_singleSwitch->objectName());
    if (changed && isVisible())
        arrangeKeyboardFor(this);
}

QWidget *AppSettingsPage::buildGate()
{
    auto *gate = new QWidget(this);
    gate->setObjectName(QStringLiteral("settingsGate"));
    auto *outer = new QVBoxLayout(gate);
    outer->addStretch();
    auto *box = new QWidget(gate);
    box->setMaximumWidth(360);
    auto *layout = new QVBoxLayout(box);
    auto *icon = iconLabel(QStringLiteral("lock"), box, colorScheme().primary);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("App Settings is locked"), box);
    title->setObjectName(QStringLiteral("gateTitle"));
    setTextRole(title, TextRole::titleLarge);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto *caption = new QLabel(QStringLiteral("Password"), box);
    caption->setProperty("role", QStringLiteral("fieldLabel"));
    layout->addWidget(caption);
    m_gateField = new QLineEdit(box);
    m_gateField->setObjectName(QStringLiteral("gatePasswordField"));
    m_gateField->setEchoMode(QLineEdit::Password);
    caption->setBuddy(m_gateField);
    layout->addWidget(m_gateField);
    m_gateError = new QLabel(box);
    m_gateError->setObjectName(QStringLiteral("gateError"));
    m_gateError->setWordWrap(true);
    setTextRole(m_gateError, TextRole::error);
    m_gateError->hide();
    layout->addWidget(m_gateError);
    auto *row = new QHBoxLayout;
    m_gateBack = new QPushButton(QStringLiteral("Back"), box);
    m_gateBack->setObjectName(QStringLiteral("gateBackButton"));
    m_gateUnlock = new QPushButton(QStringLiteral("Unlock"), box);
    m_gateUnlock->setObjectName(QStringLiteral("gateUnlockButton"));
    row->addWidget(m_gateBack);
    row->addWidget(m_gateUnlock);
    layout->addLayout(row);
    m_gateUnlock->setProperty("accent", true);
    outer->addWidget(box, 0, Qt::AlignHCenter);
    outer->addStretch();
    // Pops only while this page is on top, so a late click cannot take away a page opened over it.
    connect(m_gateBack, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this); navigator && navigator->top() == this)
            navigator->pop();
    });
    connect(m_gateUnlock, &QPushButton::clicked, this,
            [this] { detachShown(this, onUnlock(), QStringLiteral("Checking the password")); });
    // Return does not pass through the Unlock button, so disabling that button does not hold it
    // back; m_unlocking in onUnlock() does.
    connect(m_gateField, &QLineEdit::returnPressed, this,
            [this] { detachShown(this, onUnlock(), QStringLiteral("Checking the password")); });
    return gate;
}

// Builds a row that opens a named route when clicked. The route also names the widget, for example
// "tile:/LocalSyncPage", so two tiles for one route would share an object name.
QWidget *AppSettingsPage::settingTile(const QString &icon, const QString &title, const QString &subtitle,
                                      const QString &route)
{
    auto *tile = new QPushButton(this);
    tile->setObjectName(QStringLiteral("tile:") + route);
    tile->setFlat(true);
    tile->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(tile);
    row->addWidget(iconLabel(icon, tile));
    auto *texts = new QVBoxLayout;
    texts->addWidget(new QLabel(title, tile));
    texts->addWidget(mutedLabel(subtitle, tile));
    row->addLayout(texts, 1);
    row->addWidget(iconLabel(QStringLiteral("chevron_right"), tile));
    // The same floor as in TileHeight, in force before the first resize event.
    tile->setMinimumHeight(64);
    // As high as its wrapped explanation needs at the width it gets: a button
    // does not hand its layout's height for a width on to the list.
    tile->installEventFilter(new TileHeight(tile));
    connect(tile, &QPushButton::clicked, this, [this, route] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->pushNamed(route);
    });
    return tile;
}

QWidget *AppSettingsPage::buildList()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    // Never shorter than it wants to be: the list scrolls instead of
    // squeezing its fields and buttons.
    holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    // One readable column on a wide window; a label and its switch stay together.
    auto *content = new QWidget(holder);
    content->setMaximumWidth(880);
    centre->addWidget(content, 1);
    auto *layout = new QVBoxLayout(content);

    layout->addWidget(sectionHeader(QStringLiteral("Home"), content));
    m_singleSwitch = new ToggleSwitch(QStringLiteral("Single device mode"), content);
    m_singleSwitch->setObjectName(QStringLiteral("singleDeviceSwitch"));
    m_singleSubtitle = mutedLabel(QString(), content);
    layout->addLayout(switchRow(QStringLiteral("devices"), m_singleSwitch, m_singleSubtitle, content));
    // toggled also fires when code changes the switch, so code that only shows a state has to
    // block signals, as updateSingleDevice() does.
    connect(m_singleSwitch, &QCheckBox::toggled, this, [this](bool on) {
        detachShown(this, onSingleDeviceSwitchChanged(on), QStringLiteral("Changing the single-device mode"));
    });

    m_deviceRow = new QWidget(content);
    auto *deviceRow = new QHBoxLayout(m_deviceRow);
    deviceRow->addWidget(new QLabel(QStringLiteral("Device to open"), m_deviceRow));
    m_deviceCombo = new QComboBox(m_deviceRow);
    m_deviceCombo->setObjectName(QStringLiteral("defaultDeviceCombo"));
    deviceRow->addWidget(m_deviceCombo, 1);
    layout->addWidget(m_deviceRow);
    // activated fires for a choice by the user only. Clearing and refilling the box in
    // updateSingleDevice() therefore stores nothing.
    connect(m_deviceCombo, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            detachShown(this, onDefaultDeviceChanged(m_deviceCombo->itemData(index).toLongLong()),
                        QStringLiteral("Choosing the device"));
    });
    m_noDeviceNote = mutedLabel(QStringLiteral("Add a device on the home screen to use single device mode."), content);
    m_noDeviceNote->setObjectName(QStringLiteral("noDeviceNote"));
    layout->addWidget(m_noDeviceNote);

    layout->addWidget(sectionHeader(QStringLiteral("Media"), content));
    layout->addWidget(settingTile(QStringLiteral("photo_library"), QStringLiteral("Media Manager"),
                                  QStringLiteral("Images of your layouts; unused ones stay until you delete them"),
                                  QStringLiteral("/MediaManagerPage")));
    layout->addWidget(sectionHeader(QStringLiteral("Sync"), content));
    layout->addWidget(settingTile(QStringLiteral("sync"), QStringLiteral("Sync to other local device"),
                                  QStringLiteral("Send or receive devices and layouts on the same network"),
                                  QStringLiteral("/LocalSyncPage")));
    layout->addWidget(sectionHeader(QStringLiteral("Layouts"), content));
    layout->addWidget(settingTile(QStringLiteral("dashboard"), QStringLiteral("Layout settings"),
                                  QStringLiteral("Choose how layouts are shown on the home screen"),
                                  QStringLiteral("/LayoutSettingsPage")));
    layout->addWidget(sectionHeader(QStringLiteral("Configuration"), content));
    layout->addWidget(settingTile(QStringLiteral("code"), QStringLiteral("View raw configuration"),
                                  QStringLiteral("Inspect or export device list JSON"), QStringLiteral("/RawConfigPage")));
    layout->addWidget(settingTile(QStringLiteral("upload"), QStringLiteral("Load raw configuration"),
                                  QStringLiteral("Paste JSON to overwrite device list"),
                                  QStringLiteral("/LoadRawConfigPage")));

    m_lockSwitch = new ToggleSwitch(QStringLiteral("Settings lock"), content);
    m_lockSwitch->setObjectName(QStringLiteral("settingsLockSwitch"));
    layout->addLayout(switchRow(QStringLiteral("lock"), m_lockSwitch,
                                mutedLabel(QStringLiteral("Ask for a password when opening App Settings from the home screen."),
                                           content),
                                content));
    // As above, this also reacts to changes from code; setLockSwitch() is the way to show a state
    // without starting the change.
    connect(m_lockSwitch, &QCheckBox::toggled, this, [this](bool on) {
        detachShown(this, onSettingsLockSwitchChanged(on), QStringLiteral("Changing the settings lock"));
    });
    m_changePassword = new QPushButton(materialIcon(QStringLiteral("password")), QStringLiteral("Change lock password"), content);
    m_changePassword->setObjectName(QStringLiteral("changeLockPasswordButton"));
    m_changePassword->setFlat(true);
    layout->addWidget(m_changePassword, 0, Qt::AlignLeft);
    connect(m_changePassword, &QPushButton::clicked, this, [this] {
        detachShown(this, showChangeSettingsLockPasswordDialog(), QStringLiteral("Changing the lock password"));
    });
    // Needs both the switch and the password button, so it comes after they are created.
    // loadLock() corrects the state once the lock has been read.
    setLockSwitch(m_context.settingsLock().enabled());

    m_mcp = new McpSettingsSection(m_context, content);
    layout->addWidget(m_mcp);
    layout->addStretch();
    scroll->setWidget(holder);
    return scroll;
}

// Shows the lock's state without changing the lock. Unblocked, setting the switch on would open
// the dialog for a new password, and setting it off would disable the lock. The password button is
// shown only while the lock is on.
void AppSettingsPage::setLockSwitch(bool on)
{
    const QSignalBlocker blocker(m_lockSwitch);
    m_lockSwitch->setChecked(on);
    m_changePassword->setVisible(on);
}

QCoro::Task<> AppSettingsPage::loadLock()
{
    QPointer<AppSettingsPage> self(this);
    SettingsLock &lock = m_context.settingsLock();
    co_await lock.load();
    // The lock belongs to the context, but the widgets below belong to a page that may have closed
    // during the load.
    if (!self)
        co_return;
    setLockSwitch(lock.enabled());
    // If the lock turns out to be enabled, this is where the list gives way to the gate.
    updateFace();
}

QCoro::Task<> AppSettingsPage::onUnlock()
{
    // One check at a time: a second Return during the wait is ignored.
    if (m_unlocking)
        co_return;
    const QString entry = m_gateField->text();
    // An empty entry is answered here and does not reach the backoff, so it is not an attempt.
    if (entry.isEmpty()) {
        m_gateError->setText(QStringLiteral("Enter password"));
        m_gateError->show();
        co_return;
    }
    m_gateError->hide();
    m_unlocking = true;
    m_gateBack->setEnabled(false);
    m_gateUnlock->setEnabled(false);
    m_gateUnlock->setText(QStringLiteral("…"));
    QPointer<AppSettingsPage> self(this);
    SettingsLock &lock = m_context.settingsLock();
    // The password is captured by value, so editing the field during the wait does not change what
    // is checked. The function itself lives in the coroutine's frame until the attempt ends.
    std::function<QCoro::Task<bool>()> check = [&lock, entry] { return lock.verify(entry); };
    const LoginBackoff::Verdict verdict = co_await m_backoff.attempt(check);
    if (!self)
        co_return;
    // The gate is made usable again before the outcome is read, since two of the three outcomes
    // leave it on screen.
    m_unlocking = false;
    m_gateBack->setEnabled(true);
    m_gateUnlock->setEnabled(true);
    m_gateUnlock->setText(QStringLiteral("Unlock"));
    switch (verdict.outcome) {
    case LoginBackoff::Outcome::accepted:
        // Set before updateFace(), which asks showsGate() and would otherwise keep the gate. The
        // other outcomes leave the typed text in the field.
        m_unlocked = true;
        m_gateField->clear();
        updateFace();
        break;
    case LoginBackoff::Outcome::tooManyAttempts:
        m_gateError->setText(LoginBackoff::tooManyAttemptsText(verdict.retryAfter));
        m_gateError->show();
        break;
    case LoginBackoff::Outcome::refused:
        m_gateError->setText(QStringLiteral("Incorrect password"));
        m_gateError->show();
        break;
    }
}

QCoro::Task<> AppSettingsPage::onSettingsLockSwitchChanged(bool on)
{
    QPointer<AppSettingsPage> self(this);
    // Taken from the page now, because the branch for switching off goes on using it after a
    // co_await without first checking that the page is still there.
    AppContext &context = m_context;
    if (!on) {
        // Switching off finishes even if the page closes meanwhile. The guard is refreshed after
        // the lock has changed, so that it does not pick up the old state; only the widgets depend
        // on the page.
        co_await context.settingsLock().disable();
        co_await context.routeGuard().refresh();
        if (self)
            setLockSwitch(false);
        co_return;
    }
    const int result = co_await execAsync(new EnableSettingsLockDialog(context.settingsLock(), this));
    if (!self)
        co_return;
    // The user's click has already moved the switch to on, so a dialog that was not accepted has
    // to move it back.
    if (result != QDialog::Accepted) {
        setLockSwitch(false);
        co_return;
    }
    // The lock is read again after the dialog and before the guard is refreshed, so the guard
    // works from the new state.
    co_await context.settingsLock().load();
    co_await context.routeGuard().refresh();
    if (!self)
        co_return;
    // The next visit asks for the new password.
    if (Navigator *navigator = Navigator::of(this); navigator && navigator->top() == this)
        navigator->pop();
}

QCoro::Task<> AppSettingsPage::showChangeSettingsLockPasswordDialog()
{
    QPointer<AppSettingsPage> self(this);
    AppContext &context = m_context;
    const int result = co_await execAsync(new ChangeSettingsLockPasswordDialog(context.settingsLock(), this));
    // A dismissed dialog changes nothing on the page and shows no message.
    if (!self || result != QDialog::Accepted)
        co_return;
    co_await context.routeGuard().refresh();
    if (self)
        showNSnackbar(this, QStringLiteral("Password changed"));
}

// The chosen device if it is still in the list, otherwise the first one, or nothing when there are
// no devices. With devices 3 and 7, a stored 7 gives 7 and a stored 9 gives 3. It only computes
// the answer; m_defaultDeviceId stays as it is.
std::optional<qint64> AppSettingsPage::effectiveSingleDeviceId() const
{
    if (m_defaultDeviceId) {
        for (const DeviceItem &device : m_devices)
            if (device.id.get() == *m_defaultDeviceId)
                return m_defaultDeviceId;
    }
    if (m_devices.isEmpty())
        return std::nullopt;
    return m_devices.first().id.get();
}

// Reads the devices, the mode and the chosen id in turn, and hands them to the members only at the
// end. The switch stays disabled until then, so the user cannot make a change that this load would
// overwrite.
QCoro::Task<> AppSettingsPage::loadSingleDevicePrefs()
{
    QPointer<AppSettingsPage> self(this);
    AppContext &context = m_context;
    // The context outlives every page, so a page still here means the
    // context is too; a closed page stops before touching either.
    co_await context.devices().getAllDevice();
    if (!self)
        co_return;
    const bool enabled = co_await context.settings().getBool(kSingleDeviceKey);
    if (!self)
        co_return;
    const std::optional<QString> stored = co_await context.settings().get(kDefaultDeviceKey);
    if (!self)
        co_return;
    std::optional<qint64> id;
    if (stored) {
        // Text that is not a number counts as no choice: " 12 " gives 12, "abc" leaves id empty.
        bool ok = false;
        const qint64 parsed = stored->trimmed().toLongLong(&ok);
        if (ok)
            id = parsed;
    }
    const QList<DeviceItem> list = context.devices().allDevices;
    // With the mode on but no usable id, the first device becomes the stored choice. An id whose
    // device is gone is not replaced here; effectiveSingleDeviceId() falls back for it.
    if (enabled && !id && !list.isEmpty()) {
        id = list.first().id.get();
        co_await context.settings().set(kDefaultDeviceKey, QString::number(*id));
    }
    if (!self)
        co_return;
    // Set together with no co_await in between, so updateSingleDevice() does not see new devices
    // beside an old choice.
    m_singleDeviceEnabled = enabled;
    m_defaultDeviceId = id;
    m_devices = list;
    m_singleDeviceLoading = false;
    updateSingleDevice();
}

// Brings the single-device widgets in line with the members and stores nothing, so it can be
// called again after any change.
void AppSettingsPage::updateSingleDevice()
{
    {
        // Without the blocker, showing the loaded state would count as a click and write it back
        // to the settings.
        const QSignalBlocker blocker(m_singleSwitch);
        m_singleSwitch->setChecked(m_singleDeviceEnabled);
    }
    // True only on the pass that ends the loading: the switch is still disabled from the earlier
    // pass while the flag is already false. It has to be read before the next line enables the
    // switch, and it keeps later passes from taking the focus.
    const bool loaded = !m_singleDeviceLoading && !m_singleSwitch->isEnabled();
    m_singleSwitch->setEnabled(!m_singleDeviceLoading);
    // The list opens on this switch, which is off limits while its setting
    // loads: it takes the focus once it can, unless the focus went on.
    if (loaded && isVisible() && !showsGate()) {
        const QWidget *focused = QApplication::focusWidget();
        // A focus already inside this page stays where the user put it.
        if (!focused || !isAncestorOf(focused))
            m_singleSwitch->setFocus(Qt::OtherFocusReason);
    }
    m_singleSubtitle->setText(m_singleDeviceLoading
                                  ? QStringLiteral("Loading…")
                                  : QStringLiteral("Jump straight to one device when the app starts. If the settings "
                                                   "lock is on, leaving that device asks for the same password."));
    // The device row and the note exclude each other, and both stay hidden while the mode is off
    // or still loading.
    const bool ready = m_singleDeviceEnabled && !m_singleDeviceLoading;
    m_deviceRow->setVisible(ready && !m_devices.isEmpty());
    m_noDeviceNote->setVisible(ready && m_devices.isEmpty());
    m_deviceCombo->clear();
    for (const DeviceItem &device : m_devices)
        m_deviceCombo->addItem(device.tag.get(), QVariant::fromValue(device.id.get()));
    // Shows the device in effect, which may be the first one when the chosen one is gone. The id
    // comes from the same list that filled the box, so findData() finds it.
    if (const std::optional<qint64> id = effectiveSingleDeviceId())
        m_deviceCombo->setCurrentIndex(m_deviceCombo->findData(QVariant::fromValue(*id)));
}

QCoro::Task<> AppSettingsPage::onSingleDeviceSwitchChanged(bool on)
{
    QPointer<AppSettingsPage> self(this);
    AppContext &context = m_context;
    m_singleDeviceEnabled = on;
    // Switching off gives no id, so the stored device is left alone and is offered again when the
    // mode returns.
    const std::optional<qint64> id = on ? effectiveSingleDeviceId() : std::nullopt;
    if (id)
        m_defaultDeviceId = id;
    // The widgets follow at once, before the settings are written.
    updateSingleDevice();
    co_await context.settings().setBool(kSingleDeviceKey, on);
    if (id)
        co_await context.settings().set(kDefaultDeviceKey, QString::number(*id));
    // Comes after both values are stored, so the guard does not refresh from a new mode with an
    // old device.
    co_await context.routeGuard().refresh();
    if (self)
        updateSingleDevice();
}

// Needs no QPointer: the member is set before the co_await and nothing of the page is used after
// it.
QCoro::Task<> AppSettingsPage::onDefaultDeviceChanged(qint64 id)
{
    m_defaultDeviceId = id;
    AppContext &context = m_context;
    co_await context.settings().set(kDefaultDeviceKey, QString::number(id));
}

} // namespace kelzo
