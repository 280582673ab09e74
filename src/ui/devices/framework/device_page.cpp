/*
 * Frames a device's control page: a body with a tab bar, an overflow menu and a poll that follows
 * the application's state. A family's subclass sets the tabs and starts the poll, whose settings
 * are kept so that a return to the foreground can start the same poll again. Changes of state pass
 * through a queue: leaving stops the poll and then calls enteredBackground(), while coming back
 * logs in, restarts the poll and calls returned(). Menu entries are asked for anew at each use,
 * and an action holds only its label, by which runMenuEntry() finds the entry again.
 */
#include "ui/devices/framework/device_page.h"

#include "core/app/app_context.h"
#include "core/app/app_lifecycle.h"
#include "core/common/error_text.h"
#include "core/devices/framework/user_lock.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/framework/refresh_timer.h"
#include "ui/base/navigator.h"
#include "ui/widgets/about_dialog.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "core/services/services_of.h"
#include "ui/widgets/page_helpers.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/pending_refresh_indicator.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo {

// The device must not be null. The parameter is moved into the member, so the body uses the member
// only. The recordNotStored connection has the device as its context, not the page, so a refusal
// is still shown when the page is gone but the device is not.
DevicePage::DevicePage(ServiceProvider &services, DeviceObjectPtr device, QWidget *parent)
    : QWidget(parent), m_services(services),
      m_deviceObject(std::move(device))
{
    const QString title = m_deviceObject->item.tag.isSet() ? m_deviceObject->item.tag.get() : QString();
    // An overlay bar: the refusal may come from the save on closing.
    connect(m_deviceObject.get(), &DeviceObject::recordNotStored, m_deviceObject.get(),
            [](const QString &why) { showRSnackbar(why, 10); });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_scaffold = new PageScaffold(title, this);
    outer->addWidget(m_scaffold);
    m_scaffold->addAction(new PendingRefreshIndicator(m_deviceObject.get(), m_scaffold));
    m_menuButton = new QToolButton(m_scaffold);
    m_menuButton->setObjectName(QStringLiteral("overflowMenu"));
    m_menuButton->setIcon(materialIcon(QStringLiteral("more_vert")));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(m_menuButton);
    m_menuButton->setMenu(m_menu);
    // Filling the menu just before it shows keeps locks, check marks and enabled states current
    // without tracking their changes.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { fillMenu(); });
    m_scaffold->addAction(m_menuButton);

    auto *page = new QWidget(m_scaffold);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_body = new QWidget(page);
    // No pointer to this layout is kept; showTab() reaches it through m_body->layout().
    new QVBoxLayout(m_body);
    column->addWidget(m_body, 1);
    m_nav = new QWidget(page);
    m_nav->setObjectName(QStringLiteral("bottomNavigation"));
    // setTabs() casts this layout back to QHBoxLayout without a check, so its type must change in
    // both places.
    auto *row = new QHBoxLayout(m_nav);
    row->setContentsMargins(0, 4, 0, 4);
    column->addWidget(m_nav);
    m_scaffold->setBody(page);

    // The queue gets a function that makes the step, not a running coroutine, so a step starts
    // only on its turn. A pause that arrives during the login of a resume waits until that resume
    // is finished.
    connect(&contextOf(m_services).lifecycle(), &AppLifecycle::changed, this, [this](AppLifecycleState state) {
        m_lifecycleSteps.post([this, state] { return didChangeAppLifecycleState(state); });
    });
}

// The poll is cancelled before the shared disposal. The family's choice is read from a flag
// because the derived part is already destroyed here, and a virtual call would no longer reach it.
DevicePage::~DevicePage()
{
    cancelRefreshTimer(m_deviceObject.get());
    if (!m_familyStoresOnClose)
        standardDispose(contextOf(m_services), m_deviceObject);
}

// The values are kept for the restart after a resume. refreshTimer() takes the logging choice
// inverted: logsChanges = true is passed as false, here and there.
void DevicePage::startPolling(const QString &tag, int periodSeconds, bool logsChanges)
{
    m_pollTag = tag;
    m_pollSeconds = periodSeconds;
    m_pollLogsChanges = logsChanges;
    refreshTimer(tag, m_deviceObject.get(), this, periodSeconds, !logsChanges);
}

QStringList DevicePage::tabLabels() const
{
    QStringList labels;
    for (const Tab &tab : m_tabs)
        labels << tab.label;
    return labels;
}

// With the same labels in the same order, only the definitions are swapped: buttons and page stay,
// and a new `make` is used the next time a tab is built. Any other list rebuilds the buttons.
void DevicePage::setTabs(QList<Tab> tabs)
{
    const bool sameLabels = [&] {
        if (tabs.size() != m_tabs.size())
            return false;
        for (qsizetype i = 0; i < tabs.size(); ++i)
            if (tabs[i].label != m_tabs[i].label)
                return false;
        return true;
    }();
    // Remembered before m_tabs is replaced, because the old index may mean another tab in the new
    // list.
    const QString shownLabel = m_tab < m_tabs.size() ? m_tabs[m_tab].label : QString();
    m_tabs = std::move(tabs);
    if (sameLabels)
        return;
    qDeleteAll(m_tabButtons);
    m_tabButtons.clear();
    auto *row = static_cast<QHBoxLayout *>(m_nav->layout());
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        auto *button = new QToolButton(m_nav);
        button->setObjectName(QStringLiteral("tab_") + m_tabs[i].label);
        button->setText(m_tabs[i].label);
        button->setIcon(materialIcon(m_tabs[i].icon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The captured index stays right because a change of labels or of their order makes new
        // buttons.
        connect(button, &QToolButton::clicked, this, [this, i] { selectTab(int(i)); });
        row->addWidget(button);
        // A layout shows a child added to a visible parent only on a later
        // turn of the event loop; the bar is complete as soon as it is set.
        button->show();
        m_tabButtons << button;
    }
    m_nav->setVisible(m_tabs.size() > 1);
    // The tab shown keeps its page wherever it moved; when it is gone the
    // first tab is shown.
    const qsizetype still = tabLabels().indexOf(shownLabel);
    // With "Out" shown from "In, Out, Setup", a new list "Out, Setup" moves the selection from 1
    // to 0 and keeps the page. On the first call there is no page yet, so the first tab is built.
    if (still >= 0 && m_tabPage) {
        m_tab = int(still);
    } else {
        m_tab = 0;
        showTab();
    }
    if (m_tab < m_tabButtons.size())
        m_tabButtons.at(m_tab)->setChecked(true);
}

// An index outside the list is ignored. tabChanging() runs first, while selectedTab() and
// currentTab() still give the old tab; the announcement comes last, when the new page is in place.
// Choosing the tab already shown builds its page again.
void DevicePage::selectTab(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    tabChanging(index);
    m_tab = index;
    m_tabButtons.at(index)->setChecked(true);
    showTab();
    m_deviceObject->announce(DeviceChange::status);
}

// The old page is deleted later, not at once, since the switch may have been started from one of
// its own widgets.
void DevicePage::showTab()
{
    if (m_tabPage) {
        m_tabPage->hide();
        m_tabPage->deleteLater();
    }
    if (m_tab >= m_tabs.size() || !m_tabs[m_tab].make)
        return;
    QWidget *page = m_tabs[m_tab].make(m_body);
    // The side margin is 2% of the window's width, cut to whole pixels: 25 for a width of 1280. It
    // is worked out when a tab is built, so resizing the window alters it only at the next build.
    const int side = window() ? int(window()->width() * 0.02) : 16;
    m_body->layout()->setContentsMargins(side, 0, side, 0);
    m_body->layout()->addWidget(page);
    m_tabPage = page;
    page->show();
}

// The lock is asked only when the page follows it and the entry names a key; otherwise the entry
// is open.
bool DevicePage::entryOpen(const MenuEntry &entry)
{
    return !m_menuFollowsLock || entry.lockKey.isEmpty() || checkUserLock(contextOf(m_services), m_deviceObject->item, entry.lockKey);
}

void DevicePage::fillMenu()
{
    m_menu->clear();
    // Unset until the first offered entry, so no divider stands at the top. Closed entries are
    // skipped before the comparison: with groups 0, 1 and 2 and all of group 1 closed, one divider
    // is drawn, not two.
    std::optional<int> group;
    for (const MenuEntry &entry : menuEntries()) {
        if (!entryOpen(entry))
            continue;
        if (group && *group != entry.group)
            m_menu->addSeparator();
        group = entry.group;
        QAction *action = m_menu->addAction(entry.label);
        action->setObjectName(entry.name);
        action->setEnabled(entry.enabled && entry.run);
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(*entry.checked);
        }
        // Only the label is captured, as the entry ends with this loop. The label must therefore
        // be unique on the page, because the lookup takes the first match.
        connect(action, &QAction::triggered, this,
                [this, label = entry.label] { detachShown(this, runMenuEntry(label), label); });
    }
}

// Lists disabled entries and plain information lines too; only the lock leaves an entry out.
QStringList DevicePage::menuLabels()
{
    QStringList labels;
    for (const MenuEntry &entry : menuEntries())
        if (entryOpen(entry))
            labels << entry.label;
    return labels;
}

QCoro::Task<void> DevicePage::runMenuEntry(QString label)
{
    QPointer<DevicePage> self(this);
    // This list stays in the coroutine's frame to the end. That is needed because a coroutine
    // lambda reads its captures from the closure itself, so the closure in `run` must outlive the
    // wait below.
    const QList<MenuEntry> entries = menuEntries();
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const MenuEntry &e) {
        return e.label == label || (!e.name.isEmpty() && e.name == label);
    });
    if (entry == entries.end() || !entry->run || !entry->enabled)
        co_return;
    // The lock may have closed the function since the menu was drawn.
    if (!entryOpen(*entry)) {
        showNSnackbar(this, kLockedByInstaller);
        co_return;
    }
    try {
        co_await entry->run();
    } catch (const std::exception &error) {
        // The failure is logged even when the page was closed during the wait; only the message on
        // the page needs it to be still there.
        qInfo().noquote() << label + QStringLiteral(" failed: ") + errorText(error);
        if (self)
            showAdvice(this, label + QStringLiteral(" failed: ") + errorText(error));
    }
}

DevicePage::MenuEntry DevicePage::aboutEntry()
{
    return {QStringLiteral("About"), QString(), [this] { return openAbout(); }};
}

// The second string in this and the following entries is the lock key, not the action's name. They
// have no name, so runMenuEntry() finds them by label only. The lambda is a coroutine just to fit
// the type of `run`.
DevicePage::MenuEntry DevicePage::manualEntry(const QString &model)
{
    return {QStringLiteral("Product Manual"), QStringLiteral("manual"), [this, model]() -> QCoro::Task<void> {
                openManual(model);
                co_return;
            }};
}

DevicePage::MenuEntry DevicePage::portSetupEntry(std::function<QCoro::Task<void>()> run)
{
    return {QStringLiteral("Input/Output Setup"), QStringLiteral("portInfo"), std::move(run)};
}

DevicePage::MenuEntry DevicePage::filterPortsEntry(std::function<QCoro::Task<void>()> run)
{
    return {QStringLiteral("Filter Ports"), QStringLiteral("filterPorts"), std::move(run)};
}

DevicePage::MenuEntry DevicePage::rebootEntry(std::function<QCoro::Task<void>()> run)
{
    return {QStringLiteral("Reboot"), QStringLiteral("reboot"), std::move(run)};
}

QCoro::Task<void> DevicePage::openAbout()
{
    co_await execAsync(new About(contextOf(m_services), window()));
}

void DevicePage::openManual(const QString &model)
{
    const DeviceItem &item = m_deviceObject->item;
    // A given model wins over the record's kind; when both are empty nothing is opened.
    const QString kind = !model.isEmpty() ? model : item.kvId.isSet() ? item.kvId.get() : QString();
    if (!kind.isEmpty())
        getPdf(this, kind);
}

// Takes over `page`: without a navigator to receive it, it is deleted here and an invalid QVariant
// is returned. The hold is a local of the coroutine, so polling resumes on every way out, an
// exception included.
QCoro::Task<QVariant> DevicePage::openHeld(QWidget *page, QString name)
{
    auto hold = m_deviceObject->holdPolling();
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        delete page;
        co_return QVariant();
    }
    co_return co_await navigator->pushForResult(page, name);
}

QCoro::Task<void> DevicePage::enteredBackground(AppLifecycleState state)
{
    Q_UNUSED(state);
    co_await persistDeviceState(contextOf(m_services), m_deviceObject);
}

// The local device pointer keeps the device alive through the waits even if the page is destroyed,
// while `self` tells whether the page still exists. The hidden state changes nothing: the poll
// goes on and nothing is stored.
QCoro::Task<void> DevicePage::didChangeAppLifecycleState(AppLifecycleState state)
{
    QPointer<DevicePage> self(this);
    DeviceObjectPtr device = m_deviceObject;
    if (state == AppLifecycleState::hidden)
        co_return;
    if (state == AppLifecycleState::resumed) {
        qInfo().noquote() << QStringLiteral("resumed");
        QString failure;
        try {
            // A refused login and a thrown error both end up as text in `failure`, so the steps
            // after it run the same way for either.
            if (co_await device->login(device->item) != ConnResult::success)
                failure = device->loginFailure.isEmpty() ? QStringLiteral("the device did not accept the login")
                                                         : device->loginFailure;
        } catch (const std::exception &error) {
            failure = errorText(error);
        }
        // Must come before any use of a member, since the page may have been closed during the
        // login.
        if (!self)
            co_return;
        // The poll starts again whatever the login gave: it logs in again on
        // its own and the page shows what the device answers meanwhile.
        if (!failure.isEmpty()) {
            qInfo().noquote() << QStringLiteral("logging in again after resume failed: ") + failure;
            const QString name = device->item.tag.isSet() ? device->item.tag.get() : QStringLiteral("the device");
            showNSnackbar(this, QStringLiteral("Could not log in to %1 again. ").arg(name) + failure);
        }
        // The order is a promise to the families: the poll runs again before returned() is called,
        // and the announcement follows so that listeners hear of the return even if the login
        // changed nothing.
        refreshTimer(m_pollTag, device.get(), this, m_pollSeconds, !m_pollLogsChanges);
        returned();
        device->announce(DeviceChange::status);
        co_return;
    }
    qInfo().noquote() << QStringLiteral("detached, inactive, or paused (") + QString::fromLatin1(lifecycleStateName(state))
                             + u')';
    // The poll stops first, so that it is no longer running while a family releases its
    // connections or the state is stored.
    cancelRefreshTimer(device.get());
    co_await enteredBackground(state);
}

} // namespace kelzo
