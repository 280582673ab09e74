/*
 * Draws a remote hub's page and keeps it in step with the device store. User actions change the
 * selection or start a coroutine, and rebuild() then reads the hub again and hands fresh inputs
 * and callbacks to the rail, target strip, command board and scene panel, which call back into the
 * page. m_hub and m_members are the page's copy of the store, m_selection decides who is targeted,
 * and m_busy turns the controls off during long work. Construction builds the widgets and draws
 * once; the first show queues start(), which loads what is needed and probes the members.
 * Coroutines here check a QPointer after an await before they touch the page again.
 */
#include "ui/remotes/hub/main_page.h"

#include "core/services/service_provider.h"
#include "core/common/detach.h"
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/remotes/hub/device.h"
#include "core/remote_hub/remote_hub.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "core/remotes/remote_brand.h"
#include "core/remotes/remote_page_arguments.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/remotes/hub/hub_command_board.h"
#include "ui/remotes/hub/hub_ip694_scene_panel.h"
#include "ui/remotes/hub/hub_member_rail.h"
#include "ui/remotes/hub/hub_message_bar.h"
#include "ui/remotes/hub/hub_target_strip.h"
#include "ui/widgets/material_icon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::hub {

namespace {

QString hubMemberKvId(const DeviceItem &record)
{
    // An unset id becomes an empty string, so callers can look it up without a test of their own.
    return record.kvId.isSet() ? record.kvId.get() : QString();
}

QString hubRemotesWord(qsizetype count)
{
    return count == 1 ? QStringLiteral(" remote") : QStringLiteral(" remotes");
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : QWidget(parent), m_provider(services), m_services(&RemoteHub::of(services))
{
    setObjectName(QStringLiteral("remoteHubPage"));
    setAutoFillBackground(true);
    // The cast gives null when the page was opened with another kind of device or none; the lambda
    // below then offers no record.
    const auto device = std::dynamic_pointer_cast<Device>(arguments.device);
    QVariantMap routeArgs;
    if (arguments.deviceItem)
        routeArgs.insert(QStringLiteral("deviceItem"), QVariant::fromValue(*arguments.deviceItem));
    std::optional<DeviceItem> record = resolveRemoteDeviceItem(routeArgs, [device]() -> std::optional<DeviceItem> {
        if (!device)
            return std::nullopt;
        return device->item;
    });
    // With no record to be had, a placeholder of the hub kind stands in, so m_hub can be read
    // everywhere without a null test.
    m_hub = record ? *record : placeholderRemoteItem(QStringLiteral("Remote Hub"), RemoteHubStore::kHubKind);
    // The order matters: the selection is fitted to m_members, which this call fills.
    refreshHubFromStore();
    m_selection.syncToMembers(members());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());
    auto *accent = new QFrame(this);
    accent->setObjectName(QStringLiteral("hubAccentLine"));
    accent->setFixedHeight(2);
    accent->setAutoFillBackground(true);
    QPalette palette = accent->palette();
    // An auto-filled widget paints its background with the Window role, so the line's colour goes
    // there. It is read from the scheme once, at construction.
    palette.setColor(QPalette::Window, colorScheme().primary);
    accent->setPalette(palette);
    column->addWidget(accent);

    auto *body = new QWidget(this);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_rail = new HubMemberRail(body);
    row->addWidget(m_rail);
    auto *divider = new QFrame(body);
    setDivider(divider);
    divider->setFrameShape(QFrame::VLine);
    row->addWidget(divider);
    m_mainColumn = buildMainColumn();
    m_mainColumn->setParent(body);
    row->addWidget(m_mainColumn, 1);
    column->addWidget(body, 1);

    m_messages = new HubMessageBar(this);

    auto *selectAll = new QShortcut(QKeySequence::SelectAll, this);
    // The shortcut fires only while the focus is on the page or one of its children, so select-all
    // elsewhere in the window is left alone.
    selectAll->setContext(Qt::WidgetWithChildrenShortcut);
    connect(selectAll, &QShortcut::activated, this, [this] { selectAllMembers(); });
    // The desktop's pull-to-refresh.
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] {
        // reload() has no busy test of its own, so the shortcut makes it; otherwise a refresh
        // could run in the middle of a long operation.
        if (!m_busy)
            detach(reload(), QStringLiteral("[hub] reload"), failureNotice());
    });

    // applyRailWidth() redraws only when the compact state flips. A page that starts out wide
    // would stay undrawn without the explicit rebuild() after it.
    applyRailWidth();
    rebuild();
}

MainPage::~MainPage()
{
    // The hub service is held through a QPointer and may be destroyed before the page; there is no
    // pool to tidy then.
    if (!m_services)
        return;
    // Only this page's pad marks go: a device panel open on a layout keeps its own.
    RemoteControllerPool &pool = m_services->pool();
    // The hash counts the marks per member, and each one is cleared by its own call: a member with
    // a count of 2 gets two calls. A destructor cannot await, so the calls are detached, and they
    // carry no failure notice because the page that would show it is going away.
    for (auto it = m_ownPadMarks.cbegin(); it != m_ownPadMarks.cend(); ++it)
        for (int i = 0; i < it.value(); ++i)
            detach(pool.clearPadActive(it.key()), QStringLiteral("[hub] clearing a pad mark"));
    detach(pool.releaseAll(), QStringLiteral("[hub] releasing the remote controllers"));
}

QWidget *MainPage::buildAppBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 12, 0);
    row->setSpacing(8);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(materialIcon(QStringLiteral("arrow_back"), colorScheme().onSurface, 24));
    back->setIconSize(QSize(24, 24));
    back->setToolTip(QStringLiteral("Back"));
    setButtonKind(back, ButtonKind::bare);
    connect(back, &QToolButton::clicked, this, [this] {
        // The navigator is looked up at the click, not when the bar is built, and a page outside a
        // navigator simply ignores the button.
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    row->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    setTextRole(m_title, TextRole::titleMedium);
    m_subtitle = new QLabel(bar);
    m_subtitle->setObjectName(QStringLiteral("hubSubtitle"));
    setTextRole(m_subtitle, TextRole::small);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);

    // Makes one icon button and appends it, so the buttons stand in the order of the calls. They
    // have no text, so the tip also serves as the accessible name for screen readers.
    auto action = [bar, row](const QString &name, const QString &icon, const QString &tip) {
        auto *button = new QToolButton(bar);
        button->setObjectName(name);
        button->setIcon(materialIcon(icon, colorScheme().onSurface, 24));
        button->setIconSize(QSize(24, 24));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        setButtonKind(button, ButtonKind::bare);
        row->addWidget(button);
        return button;
    };
    m_removeSelected = action(QStringLiteral("hubRemoveSelected"), QStringLiteral("remove_circle_outline"),
                              QStringLiteral("Remove selected from hub"));
    connect(m_removeSelected, &QToolButton::clicked, this,
            [this] { runOperation(removeSelected(), QStringLiteral("[hub] removing the selected members")); });
    m_add = action(QStringLiteral("hubAdd"), QStringLiteral("add"), QStringLiteral("Add remotes"));
    m_settings = action(QStringLiteral("hubSettings"), QStringLiteral("settings"), QStringLiteral("Settings"));
    buildMenus();
    return bar;
}

QWidget *MainPage::buildMainColumn()
{
    auto *host = new QWidget(this);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(12, 10, 12, 0);
    column->setSpacing(8);

    m_strip = new HubTargetStrip(host);
    column->addWidget(m_strip);

    m_verifyRow = new QWidget(host);
    auto *verifyRow = new QHBoxLayout(m_verifyRow);
    verifyRow->setContentsMargins(0, 0, 0, 0);
    verifyRow->setSpacing(8);
    m_verify = new QPushButton(materialIcon(QStringLiteral("network_check"), colorScheme().onSurface, 18),
                               QStringLiteral("Verify"), m_verifyRow);
    m_verify->setObjectName(QStringLiteral("hubVerify"));
    m_retry = new QPushButton(materialIcon(QStringLiteral("replay"), colorScheme().onSurface, 18),
                              QStringLiteral("Retry failed"), m_verifyRow);
    m_retry->setObjectName(QStringLiteral("hubRetryFailed"));
    for (QPushButton *button : {m_verify, m_retry}) {
        button->setAutoDefault(false);
        verifyRow->addWidget(button, 1);
    }
    connect(m_verify, &QPushButton::clicked, this,
            [this] { detach(verifyAll(), QStringLiteral("[hub] verify"), failureNotice()); });
    connect(m_retry, &QPushButton::clicked, this,
            [this] { detach(retryFailed(), QStringLiteral("[hub] retry failed"), failureNotice()); });
    column->addWidget(m_verifyRow);

    m_progress = new QProgressBar(host);
    m_progress->setObjectName(QStringLiteral("hubBusyBar"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    // A range of 0 to 0 makes Qt show a moving busy bar without a percentage. rebuild() shows it
    // only while m_busy is set.
    m_progress->setRange(0, 0);
    column->addWidget(m_progress);

    m_scroll = new QScrollArea(host);
    m_scroll->setObjectName(QStringLiteral("hubBoardScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which lets the labels wrap instead of running out
    // of sight, as the horizontal scroll bar is off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(m_scroll);
    auto *content = new QWidget(m_scroll);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 4, 4, 12);
    list->setSpacing(12);
    // The page's children never outlive it, so their callbacks hold the page itself.
    m_board = new HubCommandBoard(
        [this](RemoteKey key) { detach(fanOutKey(key), QStringLiteral("[hub] sending a key"), failureNotice()); },
        content);
    list->addWidget(m_board);
    m_ip694Panel = new HubIp694ScenePanel(m_provider, content);
    list->addWidget(m_ip694Panel);
    m_hint = new QLabel(content);
    m_hint->setObjectName(QStringLiteral("hubHint"));
    m_hint->setWordWrap(true);
    setTextRole(m_hint, TextRole::caption);
    list->addWidget(m_hint);
    m_empty = new QLabel(QStringLiteral("No remotes yet.\nUse + to add existing or new remotes."), content);
    m_empty->setObjectName(QStringLiteral("hubEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    setTextRole(m_empty, TextRole::secondary);
    list->addWidget(m_empty);
    // The stretch takes up spare height, so the board and panel stay at the top when they are
    // shorter than the view.
    list->addStretch(1);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);
    return host;
}

// Gives the rail 32 percent of a wide body, kept between 200 and 280, and one of two fixed widths
// below that. A body of 520 works out at 166 and is raised to 200, 800 gives 256, and 1000 works
// out at 320 and is cut to 280. A body of 400 gets 148 and one of 300 gets 112.
int MainPage::railWidthFor(int bodyWidth)
{
    if (bodyWidth >= kCompactBelow)
        return qBound(200, int(0.32 * bodyWidth), 280);
    if (bodyWidth >= 380)
        return 148;
    return 112;
}

QColor MainPage::brandColor(const DeviceItem &member)
{
    const RemoteKindDescriptor *kind = remoteKindOf(hubMemberKvId(member));
    // A member whose id matches no known kind takes the theme's primary colour instead of failing.
    return kind ? QColor::fromRgb(kind->hub.accent) : colorScheme().primary;
}

QList<DeviceItem> MainPage::members() const
{
    return m_members;
}

// While the store reloads its list, the list is empty for a moment: the page
// keeps what it read last rather than losing every member and the selection.
void MainPage::refreshHubFromStore()
{
    // The demo's hub and members are the demo's samples, never the store's
    // records, whose ids they may share.
    if (m_hub.isDemo()) {
        m_members = RemoteHubStore::demoMembersOf(m_provider.devices().allDemoDevices);
        return;
    }
    const QList<DeviceItem> &devices = m_provider.devices().allDevices;
    // A stored record replaces the page's copy whole. When the lookup fails, an id of 0 or more
    // means a record that should be in the store, so the copy and its members stay as they were. A
    // negative id goes on, and the members are worked out from the record in hand.
    if (const auto stored = RemoteHubStore::findById(memberIdOf(m_hub), devices))
        m_hub = *stored;
    else if (memberIdOf(m_hub) >= 0)
        return;
    m_members = RemoteHubStore::membersOf(m_hub, devices);
}

int MainPage::probeFailureThreshold() const
{
    // Falls back to the built-in default once the hub service is gone, so callers need no null
    // test.
    return m_services ? m_services->settings().probeFailureThreshold : RemoteHubSettings::kDefaultProbeFailureThreshold;
}

QString MainPage::onlineLabel(const DeviceItem &member) const
{
    // The mark has three states: no value means no answer has been recorded yet, which must not be
    // read as offline. onlineDotColor() makes the same split with orange, green and grey.
    const std::optional<bool> mark = m_marks.mark(memberIdOf(member));
    if (!mark)
        return QStringLiteral("Checking");
    return *mark ? QStringLiteral("Online") : QStringLiteral("Offline");
}

QColor MainPage::onlineDotColor(const DeviceItem &member) const
{
    const std::optional<bool> mark = m_marks.mark(memberIdOf(member));
    if (!mark)
        return QColor(0xFFFF9800u);
    return *mark ? QColor(0xFF4CAF50u) : QColor(0xFF9E9E9Eu);
}

QString MainPage::title() const
{
    const QString tag = m_hub.tag.isSet() ? m_hub.tag.get() : QString();
    return tag.isEmpty() ? QStringLiteral("Remote Hub") : tag;
}

QString MainPage::subtitle() const
{
    const QList<DeviceItem> all = members();
    const qsizetype n = all.size();
    // The running count wins over the selection while a send is on; other busy work leaves the
    // total at 0 and falls through. With 5 members the rest reads "5 remotes · none selected", "5
    // remotes · all" or "2 of 5 selected". The empty case is tested before the full one, so a hub
    // without members reads "0 remotes · none selected".
    if (m_busy && m_sendTotal > 0)
        return QStringLiteral("Sending %1 of %2…").arg(m_sendDone).arg(m_sendTotal);
    const qsizetype selected = m_selection.targetPool(all).size();
    if (selected == 0)
        return QString::number(n) + hubRemotesWord(n) + QStringLiteral(" · none selected");
    if (m_selection.isAllSelected(all))
        return QString::number(n) + hubRemotesWord(n) + QStringLiteral(" · all");
    return QStringLiteral("%1 of %2 selected").arg(selected).arg(n);
}

void MainPage::setBusy(bool busy, Redraw redraw)
{
    // The controls go off while busy, which moves the keyboard focus away;
    // it comes back to where it was (the key just sent) afterwards.
    if (busy && !m_busy) {
        // Remembered only on the step from idle to busy, so a second setBusy(true) cannot
        // overwrite it with wherever the focus has moved since. Focus outside the page is not
        // recorded and so is never pulled in.
        QWidget *focused = QApplication::focusWidget();
        m_focusBeforeBusy = focused && isAncestorOf(focused) ? focused : nullptr;
    }
    m_busy = busy;
    // Only the flag has changed when the caller does its own drawing: the controls look as before
    // until then, and the focus is not handed back by this call.
    if (redraw == Redraw::byCaller)
        return;
    // The redraw comes first because it turns the controls on again, and a disabled widget cannot
    // take the focus. The saved widget is a QPointer, so one deleted meanwhile reads as null.
    rebuild();
    if (!busy && m_focusBeforeBusy && m_focusBeforeBusy->isEnabled() && m_focusBeforeBusy->isVisible())
        m_focusBeforeBusy->setFocus(Qt::OtherFocusReason);
    if (!busy)
        m_focusBeforeBusy = nullptr;
}

void MainPage::showMessage(const QString &text)
{
    m_messages->post(text);
}

FailureNotice MainPage::failureNotice()
{
    // The weak pointer lets detached work fail after the page has closed; the message is then
    // dropped.
    return [self = QPointer<MainPage>(this)](const QString &message) {
        if (self)
            self->showMessage(message);
    };
}

void MainPage::toggleSelected(qint64 id)
{
    if (m_busy)
        return;
    m_selection.toggle(id, members());
    rebuild();
}

void MainPage::selectAllMembers()
{
    if (m_busy)
        return;
    m_selection.selectAll(members());
    rebuild();
}

void MainPage::clearSelection()
{
    if (m_busy)
        return;
    m_selection.clear();
    rebuild();
}

void MainPage::applyGroup(const RemoteHubGroup &group)
{
    if (m_busy)
        return;
    // The group is judged against the hub as stored now, since its members may have changed since
    // the strip was drawn. When none of them fits, the page says so and skips the redraw.
    refreshHubFromStore();
    if (!m_selection.applyGroup(group, m_hub)) {
        showMessage(QStringLiteral("\u201c%1\u201d has no remotes on this hub").arg(group.name));
        return;
    }
    rebuild();
}

QCoro::Task<> MainPage::reload()
{
    QPointer<MainPage> self(this);
    refreshHubFromStore();
    m_selection.syncToMembers(members());
    // Pruning runs on a copy first, and its result tells whether anything would change; a hub
    // whose groups are in order causes no write.
    DeviceItem probe = m_hub;
    if (RemoteHubStore::pruneGroupsToMembers(probe)) {
        // Pruned in the record as stored, which the page's record takes.
        const DeviceData::DeviceEdit prune = [](DeviceItem &stored) { RemoteHubStore::pruneGroupsToMembers(stored); };
        QCoro::Task<bool> pruning = RemoteHubStore::editHub(m_provider.devices(), m_hub, prune);
        const QString problem = m_provider.devices().lastWriteProblem();
        const bool saved = co_await std::move(pruning);
        if (!self)
            co_return;
        // A failed save is reported but does not end the reload: the page is still redrawn and the
        // members are still probed.
        if (!saved)
            showMessage(problem.isEmpty()
                            ? QStringLiteral("Could not save the hub's groups — check the device list storage and try again")
                            : problem);
    }
    // Drawn before the probes, so the new member list does not wait for slow remotes. Nothing of
    // the page is touched after the last await, which is why no guard follows it.
    rebuild();
    co_await probeMembers();
}

void MainPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the page appears again, for example after being hidden, but
    // the first look must run only once.
    if (m_started)
        return;
    m_started = true;
    // After the first frame, so the page shows before any probe waits.
    QTimer::singleShot(0, this, [this] { detach(start(), QStringLiteral("[hub] reachability"), failureNotice()); });
}

QCoro::Task<> MainPage::start()
{
    QPointer<MainPage> self(this);
    // Opened other than from the demo's list, the demo's hub reads it first.
    if (m_hub.isDemo() && m_provider.devices().allDemoDevices.isEmpty()) {
        // The demo devices are made from the product catalogue, so that is loaded first if it is
        // still empty. The page may close during either wait, hence a check after each.
        ProductData &catalog = m_provider.catalog();
        if (catalog.allProducts.isEmpty())
            co_await catalog.getAllProduct();
        if (!self)
            co_return;
        co_await m_provider.devices().getAllDemoDevice(catalog.allProducts);
        if (!self)
            co_return;
    }
    refreshHubFromStore();
    m_selection.syncToMembers(members());
    rebuild();
    co_await probeMembers();
}

void MainPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyRailWidth();
}

void MainPage::applyRailWidth()
{
    // A resize can arrive before the constructor has made the rail.
    if (!m_rail)
        return;
    const int width = railWidthFor(this->width());
    m_rail->setFixedWidth(width);
    // Only the widths 148 and 112 fall under 160, so this agrees with kCompactBelow. Resizing
    // within one band just changes the rail's width; the full redraw waits until the state flips.
    const bool compact = width < 160;
    if (compact != m_compact) {
        m_compact = compact;
        rebuild();
    }
}

// Many calls within one turn of the event loop end in a single redraw. The page is the timer's
// context object, so a closed page never gets the call.
void MainPage::scheduleRebuild()
{
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildScheduled)
            rebuild();
    });
}

void MainPage::rebuild()
{
    // Cleared first, so that a timer still pending from scheduleRebuild() finds nothing left to do
    // after a direct redraw.
    m_rebuildScheduled = false;
    if (!m_rail)
        return;
    // For a stored hub this replaces m_hub with the store's record, so a change made to m_hub
    // alone is lost at the next redraw. Changes have to go through the store.
    refreshHubFromStore();
    const QList<DeviceItem> all = members();
    const std::optional<qint64> defaultId = RemoteHubStore::defaultMemberIdOf(m_hub);
    QList<RemoteHubGroup> groups;
    // The groups are handed on as copies holding only the ids liveMemberIds() gives for this hub,
    // and the same copies serve for finding the active group, so the strip and that test agree.
    for (const RemoteHubGroup &group : RemoteHubStore::visibleGroupsOf(m_hub))
        groups << group.copyWith(RemoteHubStore::liveMemberIds(group, m_hub));
    const QList<DeviceItem> targets = m_selection.targetPool(all);
    const bool allSelected = m_selection.isAllSelected(all);
    const std::optional<qint64> activeGroup = m_selection.activeGroupId(groups, all);
    const bool enabled = !m_busy;

    m_title->setText(title());
    m_subtitle->setText(subtitle());
    m_removeSelected->setVisible(!targets.isEmpty());
    for (QToolButton *button : {m_removeSelected, m_add, m_settings})
        button->setEnabled(enabled);
    // The demo's members are its samples: adding would claim the user's own
    // records or search the LAN, which a demo never does.
    if (m_hub.isDemo()) {
        // This has to follow the loop above, which would otherwise turn the button on again.
        m_add->setEnabled(false);
        m_add->setToolTip(QStringLiteral("Remotes cannot be added to the demo's hub"));
    }

    HubMemberRailInputs rail;
    rail.members = all;
    rail.selectedIds = m_selection.selected();
    // The rail's callbacks look up marks, colours and outcomes on the page when they are called,
    // so they give the state of that moment and not of this redraw.
    rail.onToggle = [this](qint64 id) { toggleSelected(id); };
    rail.onSelectAll = [this] { selectAllMembers(); };
    rail.onClear = [this] { clearSelection(); };
    rail.brandColor = [](const DeviceItem &member) { return brandColor(member); };
    rail.onlineDotColor = [this](const DeviceItem &member) { return onlineDotColor(member); };
    rail.onlineLabel = [this](const DeviceItem &member) { return onlineLabel(member); };
    rail.sendOutcome = [this](const DeviceItem &member) { return m_sendOutcomes.of(memberIdOf(member)); };
    rail.defaultMemberId = defaultId;
    rail.onGroups = [this] { runOperation(openManageGroups(), QStringLiteral("[hub] managing groups")); };
    rail.onOpenPad = [this](const DeviceItem &member) {
        runOperation(openPad(member), QStringLiteral("[hub] opening a member's pad"));
    };
    rail.onSetDefault = [this](const DeviceItem &member) {
        runOperation(setDefault(member), QStringLiteral("[hub] setting the default member"));
    };
    rail.onForgetPairing = [this](const DeviceItem &member) {
        runOperation(forgetPairing(member), QStringLiteral("[hub] forgetting a pairing"));
    };
    rail.onRemove = [this](const DeviceItem &member) {
        runOperation(removeMember(member), QStringLiteral("[hub] removing a member"));
    };
    rail.compact = m_compact;
    rail.enabled = enabled;
    m_rail->setInputs(std::move(rail));

    const bool hasMembers = !all.isEmpty();
    m_strip->setVisible(hasMembers);
    m_verifyRow->setVisible(hasMembers);
    if (hasMembers) {
        HubTargetStripInputs strip;
        strip.memberCount = int(all.size());
        strip.selectedCount = int(targets.size());
        strip.allSelected = allSelected;
        strip.groups = groups;
        strip.activeGroupId = activeGroup;
        strip.onSelectAll = [this] { selectAllMembers(); };
        strip.onClear = [this] { clearSelection(); };
        strip.onApplyGroup = [this](const RemoteHubGroup &group) { applyGroup(group); };
        strip.onManage = [this] { runOperation(openManageGroups(), QStringLiteral("[hub] managing groups")); };
        // Offered only for a partial selection that no group matches yet: with 2 of 5 targeted and
        // no active group the callback is set. With none or all targeted, or a group active, it
        // stays empty.
        if (!targets.isEmpty() && !allSelected && !activeGroup)
            strip.onSaveAsGroup = [this] {
                runOperation(saveSelectionAsGroup(), QStringLiteral("[hub] saving the selection as a group"));
            };
        strip.enabled = enabled;
        m_strip->setInputs(std::move(strip));
    }
    m_retry->setText(m_compact ? QStringLiteral("Retry") : QStringLiteral("Retry failed"));
    m_verify->setEnabled(enabled);
    m_retry->setEnabled(enabled);
    m_progress->setVisible(m_busy);

    m_board->setVisible(hasMembers);
    // Set even when the board is hidden, so it never keeps targets that have left. With nothing
    // targeted it is disabled, and no key goes out.
    m_board->setInputs(targets, enabled && !targets.isEmpty());
    m_ip694Panel->setVisible(hasMembers);
    if (hasMembers) {
        HubIp694ScenePanelInputs panel;
        // The panel gets a pointer to the page's own record, not a copy. Later refreshes assign
        // into the same object, so the address stays good as long as the page lives.
        panel.hub = &m_hub;
        panel.members = targets;
        panel.enabled = enabled && !targets.isEmpty();
        // Unlike the rail's callbacks, these sends hand their task back to the panel instead of
        // detaching it here.
        panel.onApplyScene = [this](kv751::SceneRecipe recipe) { return applyIp694Scene(std::move(recipe)); };
        panel.onClear = [this] { return clearIp694(); };
        panel.onSetCanvas = [this](kv751::Ip694Canvas canvas) { return setIp694Canvas(canvas); };
        panel.onEditHub = [this](std::function<void(DeviceItem &)> edit) { return editHubAndRefresh(std::move(edit)); };
        panel.onMessage = [this](const QString &text) { showMessage(text); };
        m_ip694Panel->setInputs(std::move(panel));
    }
    m_hint->setVisible(hasMembers);
    m_hint->setText(targets.isEmpty()
                        ? QStringLiteral("Select remotes in the sidebar or click All, then use the command board. "
                                         "Clear means nothing is sent.")
                        : QStringLiteral("N/M = selected remotes that map this command. Press and hold a remote, or "
                                         "right-click it, to open its pad. IP694 scenes fan out below the TV keys."));
    m_empty->setVisible(!hasMembers);
    // The notice fills at least 40 percent of the visible height, so its centred text does not
    // cling to the top: a view 500 high gives 200. It is worked out at each redraw, not at each
    // resize.
    m_empty->setMinimumHeight(int(0.4 * m_scroll->viewport()->height()));
}

} // namespace kelzo::hub
