/*
 * Builds the remote screen shared by the TV families: a top bar, a pairing coach, a status banner
 * and the key pad. State flows one way: signals from the controller, the pad settings and the
 * optional extra notifier all end in refresh, which decides what is shown and lets rebuildPad
 * replace the pad when its inputs changed. Keys flow the other way, from the pad or the keyboard
 * through send to the controller, as detached coroutines whose failures become short messages. The
 * scaffold owns the controller, starts the connection on first show and disposes of it after the
 * screen is gone. A demo record blocks connecting and sending.
 */
#include "ui/remotes/remote_main_scaffold.h"

#include "core/services/service_provider.h"
#include "core/common/detach.h"
#include "core/remotes/remote_error_text.h"
#include "core/remotes/remote_pad_settings.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/remotes/remote_pairing_coach.h"
#include "ui/remotes/remote_shortcuts_sheet.h"
#include "ui/remotes/remote_status_banner.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/base/popup_menu.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStyleHints>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo {

namespace {

// A missing controller matches no state, so callers need no null check of their own.
bool isState(const RemoteController *c, std::initializer_list<RemoteConnectionState> states)
{
    if (!c)
        return false;
    for (RemoteConnectionState s : states)
        if (c->connectionState() == s)
            return true;
    return false;
}

// The pad keys of the desktop keyboard.
std::optional<RemoteKey> keyboardKey(const QKeyEvent *event)
{
    // Equal and Underscore are listed beside Plus and Minus because they share keys on common
    // layouts, so volume works with or without Shift.
    switch (event->key()) {
    case Qt::Key_Up:
        return RemoteKey::up;
    case Qt::Key_Down:
        return RemoteKey::down;
    case Qt::Key_Left:
        return RemoteKey::left;
    case Qt::Key_Right:
        return RemoteKey::right;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return RemoteKey::select;
    case Qt::Key_Backspace:
        return RemoteKey::back;
    case Qt::Key_Home:
        return RemoteKey::home;
    case Qt::Key_Space:
        return RemoteKey::playPause;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return RemoteKey::volUp;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return RemoteKey::volDown;
    case Qt::Key_M:
        return RemoteKey::mute;
    default:
        break;
    }
    // Some layouts type the true minus sign, which has no case above and is recognised by its
    // text.
    if (event->text() == QStringLiteral("\u2212"))
        return RemoteKey::volDown;
    return std::nullopt;
}

// Repeating is limited to volume, so holding an arrow or Select on the keyboard sends one key
// press.
bool repeats(RemoteKey key)
{
    return key == RemoteKey::volUp || key == RemoteKey::volDown;
}

// Runs detached, so the arguments are taken by value: they live in the coroutine while the screen
// or the controller may be deleted.
QCoro::Task<> sendKey(QPointer<RemoteMainScaffold> screen, QPointer<RemoteController> controller, RemoteKey key,
                      QString brand)
{
    if (!controller)
        co_return;
    try {
        co_await controller->send(key);
    } catch (const std::exception &e) {
        // The screen may have closed during the wait, so it is checked again before the message is
        // shown.
        if (screen && screen->isVisible())
            showNSnackbar(screen, friendlyRemoteError(e, brand));
    }
}

// The function object is taken by value so that what it captured stays alive until the action has
// finished.
QCoro::Task<> runAction(QPointer<RemoteMainScaffold> screen, std::function<QCoro::Task<>()> run, QString brand)
{
    if (!run)
        co_return;
    try {
        co_await run();
    } catch (const std::exception &e) {
        if (screen && screen->isVisible())
            showNSnackbar(screen, friendlyRemoteError(e, brand));
    }
}

// Dispose has to finish before the object goes away. The pointer is checked again afterwards
// because the controller could have been deleted during the wait.
QCoro::Task<> disposeAndDelete(QPointer<RemoteController> controller)
{
    if (!controller)
        co_return;
    co_await controller->dispose();
    if (controller)
        controller->deleteLater();
}

} // namespace

// The page must not have a layout yet, since a widget takes only one. The focus proxy passes focus
// given to the page on to the scaffold, where the pad keys are handled.
RemoteMainScaffold *RemoteMainScaffold::fill(QWidget *page, ServiceProvider &services, RemoteController *controller,
                                             RemoteScaffoldOptions options)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scaffold = new RemoteMainScaffold(services, controller, std::move(options), page);
    layout->addWidget(scaffold);
    page->setFocusProxy(scaffold);
    return scaffold;
}

RemoteMainScaffold::RemoteMainScaffold(ServiceProvider &services, RemoteController *controller, RemoteScaffoldOptions options,
                                       QWidget *parent)
    : QWidget(parent), m_services(services), m_controller(controller), m_options(std::move(options))
{
    setObjectName(QStringLiteral("remoteMainScaffold"));
    setFocusPolicy(Qt::StrongFocus);
    // As a child, the controller belongs to this screen; the destructor undoes this before
    // releasing it.
    if (m_controller)
        m_controller->setParent(this);
    const QVariantMap args = m_options.routeArgs.value_or(QVariantMap());
    const QVariant item = args.value(QStringLiteral("deviceItem"));
    // The type is compared exactly, so a missing or different value leaves the record empty
    // instead of filled with defaults.
    if (item.metaType() == QMetaType::fromType<DeviceItem>())
        m_record = item.value<DeviceItem>();
    // A missing argument reads as false, which gives the full page with its own back button and
    // title.
    m_embedded = args.value(QStringLiteral("embedded")).toBool();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("remoteTopBar"));
    bar->setFixedHeight(m_embedded ? 40 : 56);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(m_embedded ? 12 : 4, 0, 12, 0);
    barRow->setSpacing(8);
    // An embedded screen gets no back button, title or address, so those labels stay null and
    // title() returns an empty string.
    if (!m_embedded) {
        auto *back = new QToolButton(bar);
        back->setObjectName(QStringLiteral("remoteBack"));
        back->setIcon(materialIcon(QStringLiteral("arrow_back"), colorScheme().onSurface, 24));
        back->setToolTip(QStringLiteral("Back"));
        setButtonKind(back, ButtonKind::bare);
        connect(back, &QToolButton::clicked, this, [this] {
            if (Navigator *navigator = Navigator::of(this))
                navigator->maybePop();
        });
        barRow->addWidget(back);
        auto *titles = new QVBoxLayout;
        titles->setSpacing(0);
        // A tag set on the record wins over the family title; an unset or empty tag falls back to
        // it.
        const bool hasTag = m_record && m_record->tag.isSet() && !m_record->tag.get().isEmpty();
        m_titleLabel = new QLabel(hasTag ? m_record->tag.get() : m_options.title, bar);
        m_titleLabel->setObjectName(QStringLiteral("remoteTitle"));
        setTextRole(m_titleLabel, TextRole::titleMedium);
        titles->addWidget(m_titleLabel);
        const QString address = m_record && m_record->ipaddr.isSet() ? m_record->ipaddr.get() : QString();
        if (!address.isEmpty()) {
            m_addressLabel = new QLabel(address, bar);
            m_addressLabel->setObjectName(QStringLiteral("remoteAddress"));
            setTextRole(m_addressLabel, TextRole::small);
            QColor dim = colorScheme().onSurface;
            dim.setAlphaF(0.7);
            setTextColor(m_addressLabel, dim);
            titles->addWidget(m_addressLabel);
        }
        barRow->addLayout(titles, 1);
    } else {
        barRow->addStretch(1);
    }
    m_chip = new RemoteConnectionChip(bar);
    barRow->addWidget(m_chip, 0, Qt::AlignVCenter);
    m_options_button = new QToolButton(bar);
    m_options_button->setObjectName(QStringLiteral("remotePadOptions"));
    m_options_button->setIcon(materialIcon(QStringLiteral("tune"), colorScheme().onSurface, 22));
    m_options_button->setToolTip(QStringLiteral("Pad options"));
    setButtonKind(m_options_button, ButtonKind::bare);
    connect(m_options_button, &QToolButton::clicked, this, [this] { openOptionsMenu(); });
    barRow->addWidget(m_options_button);
    outer->addWidget(bar);

    if (!m_embedded) {
        auto *line = new QFrame(this);
        line->setObjectName(QStringLiteral("remoteAccentLine"));
        line->setFixedHeight(3);
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, m_options.accentColor);
        line->setPalette(palette);
        outer->addWidget(line);
    }

    auto *body = new QWidget(this);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 12, 16, 12);
    bodyColumn->setSpacing(12);

    m_coachScroll = new QScrollArea(body);
    m_coachScroll->setObjectName(QStringLiteral("remoteCoachScroll"));
    m_coachScroll->setFrameShape(QFrame::NoFrame);
    m_coachScroll->setFocusPolicy(Qt::NoFocus);
    m_coachScroll->setWidgetResizable(true);
    setTransparent(m_coachScroll);
    auto *coachHost = new QWidget(m_coachScroll);
    auto *coachColumn = new QVBoxLayout(coachHost);
    coachColumn->setContentsMargins(0, 12, 0, 12);
    m_coach = new RemotePairingCoach(coachHost);
    // The stretches of 1, 100 and 1 give the coach nearly the whole width and centre it once it
    // can grow no further.
    auto *coachRow = new QHBoxLayout;
    coachRow->addStretch(1);
    coachRow->addWidget(m_coach, 100);
    coachRow->addStretch(1);
    coachColumn->addLayout(coachRow);
    coachColumn->addStretch(1);
    m_coachScroll->setWidget(coachHost);
    bodyColumn->addWidget(m_coachScroll, 1);

    m_banner = new RemoteStatusBanner(body);
    m_banner->setMaximumWidth(720);
    m_banner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Centred in the same way. In a body with 968 pixels inside its margins, the banner stops at
    // 720 and about 124 remain on each side.
    auto *bannerRow = new QHBoxLayout;
    bannerRow->addStretch(1);
    bannerRow->addWidget(m_banner, 100);
    bannerRow->addStretch(1);
    bodyColumn->addLayout(bannerRow);
    // The pad has a layout of its own, so rebuildPad can swap it without disturbing the widgets
    // around it.
    m_padSlot = new QVBoxLayout;
    m_padSlot->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addLayout(m_padSlot, 1);
    outer->addWidget(body, 1);

    // Two timers make a held key act like a held button: this one waits once for the hold delay,
    // then starts the repeating one.
    m_keyHold = new QTimer(this);
    m_keyHold->setSingleShot(true);
    m_keyRepeat = new QTimer(this);
    connect(m_keyHold, &QTimer::timeout, this, [this] {
        // The key may have been let go already, in which case there is nothing to repeat.
        if (!m_heldKey)
            return;
        send(*m_heldKey);
        m_keyRepeat->start(RemotePad::kRepeatInterval_ms);
    });
    connect(m_keyRepeat, &QTimer::timeout, this, [this] {
        // Each tick checks the pad again, so a connection that drops while the key is held ends
        // the repeat.
        if (m_heldKey && padEnabled())
            send(*m_heldKey);
        else
            stopKeyRepeat();
    });

    if (m_controller) {
        connect(m_controller, &RemoteController::connectionStateChanged, this, [this] { refresh(); });
        connect(m_controller, &RemoteController::statusTextChanged, this, [this] { refresh(); });
    }
    connect(&RemotePadSettings::of(m_services), &RemotePadSettings::revisionChanged, this, [this] { refresh(); });
    if (m_options.extraListenable)
        connect(m_options.extraListenable, &RemoteRefreshNotifier::changed, this, [this] {
            // Counted up before the refresh, because rebuildPad compares this number to see that
            // the pad is out of date.
            ++m_extraRevision;
            refresh();
        });
    // Has to come last: refresh uses the chip, coach, banner and pad slot created above.
    refresh();
}

RemoteMainScaffold::~RemoteMainScaffold()
{
    if (m_controller) {
        // The controller outlives the screen until its own release is done.
        m_controller->disconnect(this);
        // Without this, the QWidget destructor would delete the controller as a child while its
        // disposal is still running.
        m_controller->setParent(nullptr);
        detach(disposeAndDelete(m_controller), QStringLiteral("Closing the remote connection"));
    }
}

// Without an address the text begins "The LG TV does not answer. Check" for the brand "LG TV";
// with one, " at " and the address come before the full stop. Both values go into one arg call, so
// a percent sign in the brand is not taken for a placeholder.
QString RemoteMainScaffold::unreachedText() const
{
    const QString brand = m_options.brandLabel.value_or(m_options.title);
    const QString address = m_record && m_record->ipaddr.isSet() ? m_record->ipaddr.get().trimmed() : QString();
    return QStringLiteral("The %1 does not answer%2. Check that it is switched on and on the same network as this "
                          "computer, and that the address is right, then click Retry.")
        .arg(brand, address.isEmpty() ? QString() : QStringLiteral(" at ") + address);
}

QString RemoteMainScaffold::title() const
{
    return m_titleLabel ? m_titleLabel->text() : QString();
}

// A failed connection still counts as enabled, so the user can press a key after a failure. The
// other states, such as connecting or waiting for approval, disable the pad.
bool RemoteMainScaffold::padEnabled() const
{
    return isState(m_controller, {RemoteConnectionState::ready, RemoteConnectionState::failed});
}

void RemoteMainScaffold::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus is taken on every show, since the pad keys arrive only while the scaffold has it.
    // Connecting happens just on the first show, guarded by m_started.
    setFocus(Qt::OtherFocusReason);
    if (m_started)
        return;
    m_started = true;
    // After the first paint, so the page is on screen before any network wait.
    QTimer::singleShot(0, this, [this] { ensureReady(); });
}

// Without a record the screen is treated as a real device.
bool RemoteMainScaffold::demo() const
{
    return m_record && m_record->isDemo();
}

void RemoteMainScaffold::ensureReady()
{
    // A demo sample names no TV: nothing is connected or sent.
    if (m_controller && !demo())
        detach(m_controller->ensureReady(), QStringLiteral("Connecting the remote"));
}

// Shares the demo guard of ensureReady, as both would reach out to the network.
void RemoteMainScaffold::rePair()
{
    if (m_controller && !demo())
        detach(m_controller->rePair(), QStringLiteral("Pairing the remote again"));
}

// Pad, keyboard and key repeat all come through here, so the demo check in this one place covers
// them. It returns at once; the outcome is handled in sendKey.
void RemoteMainScaffold::send(RemoteKey key)
{
    if (demo())
        return;
    detach(sendKey(this, m_controller, key, m_options.title), QStringLiteral("Sending a remote key"));
}

void RemoteMainScaffold::runExtra(const RemotePadAction &action)
{
    if (demo())
        return;
    detach(runAction(this, action.run, m_options.title), QStringLiteral("Running a remote shortcut"));
}

// Derives the whole display from the current state rather than from what changed, so it can be
// called for a signal of either kind and repeated without harm.
void RemoteMainScaffold::refresh()
{
    // A demo shows the pad whatever the controller reports, and returns before the coach or a
    // Retry button can be offered.
    if (demo()) {
        m_chip->setState(RemoteConnectionState::idle);
        m_coachScroll->hide();
        m_banner->setStatus(RemoteConnectionState::idle,
                            QStringLiteral("This is a demo: no %1 is connected, so the keys are shown but send nothing.")
                                .arg(m_options.brandLabel.value_or(m_options.title)),
                            {});
        rebuildPad(false);
        if (m_pad)
            m_pad->setVisible(true);
        return;
    }
    const RemoteConnectionState state = m_controller ? m_controller->connectionState() : RemoteConnectionState::idle;
    const QString status = m_controller ? m_controller->statusText() : QString();
    m_chip->setState(state);

    // A set that never answered did not fail to pair: the page says what to
    // check, keeps its pad and offers Retry, and Re-pair would change nothing.
    const bool unreached = state == RemoteConnectionState::failed && m_controller && m_controller->tvUnreached();
    const bool coach = m_options.supportsPairing && !unreached
                       && (state == RemoteConnectionState::awaitingTvApproval || state == RemoteConnectionState::failed);
    // The inputs are filled even when the coach stays hidden, so it never keeps the text or
    // handlers of an earlier state.
    RemotePairingCoachInputs inputs;
    inputs.state = state;
    inputs.prompt = m_options.pairingPrompt;
    inputs.brandLabel = m_options.brandLabel.value_or(m_options.title);
    inputs.accentColor = m_options.accentColor;
    inputs.timeout = m_options.approvalTimeout;
    inputs.detail = status;
    // Retry connects again, while Re-pair starts the pairing over. In other states both handlers
    // stay empty.
    if (state == RemoteConnectionState::failed) {
        inputs.onRetry = [this] { ensureReady(); };
        inputs.onRePair = [this] { rePair(); };
    }
    m_coach->setInputs(std::move(inputs));
    m_coachScroll->setVisible(coach);

    // Coach and banner are never shown together, as the coach already carries the status text in
    // its detail.
    if (coach) {
        m_banner->hide();
    } else if (unreached) {
        m_banner->setStatus(state, unreachedText(), [this] { ensureReady(); });
    } else if (!status.isEmpty() || state == RemoteConnectionState::connecting) {
        m_banner->setStatus(state, status,
                            state == RemoteConnectionState::failed ? std::function<void()>([this] { ensureReady(); })
                                                                   : std::function<void()>());
    } else {
        m_banner->hide();
    }
    // Comes after the coach is decided, because a newly built pad must get its visibility from the
    // lines below.
    rebuildPad(false);
    if (m_pad)
        m_pad->setVisible(!coach);
}

// Keeps the current pad unless the enabled flag, the settings revision or the extra revision
// differs from what it was built with. Going from {true, 3, 0} to {true, 4, 0} rebuilds it; a new
// status text alone does not, so the pad is not replaced under the user's finger. Passing force
// skips the comparison.
void RemoteMainScaffold::rebuildPad(bool force)
{
    const RemotePadSettings &settings = RemotePadSettings::of(m_services);
    const bool enabled = padEnabled();
    const std::tuple<bool, int, int> wanted{enabled, settings.revision(), m_extraRevision};
    if (m_pad && !force && wanted == m_padBuiltWith)
        return;
    m_padBuiltWith = wanted;
    if (m_pad) {
        // Deletion waits for the event loop, because the rebuild may have been set off by a click
        // inside this very pad. Hiding it now keeps the old pad from showing beside the new one.
        m_pad->hide();
        m_pad->deleteLater();
        m_pad = nullptr;
    }
    // The pad's callbacks hold the screen weakly, so a call that comes after the screen is gone
    // does nothing.
    QPointer<RemoteMainScaffold> self(this);
    auto onSend = [self](RemoteKey key) {
        if (self)
            self->send(key);
    };
    // A custom builder gets the send callback, the enabled flag, the accent and the power hints,
    // but not zoom, layout or extras. If it returns null the slot stays empty, and the next
    // refresh asks it again.
    if (m_options.padBuilder) {
        RemotePadBuildArgs args{onSend, enabled, m_options.accentColor, m_options.powerOnHint, m_options.powerOffHint};
        m_pad = m_options.padBuilder(this, args);
    } else {
        RemotePadOptions pad;
        pad.onSend = onSend;
        pad.enabled = enabled;
        pad.accentColor = m_options.accentColor;
        pad.powerOnHint = m_options.powerOnHint;
        pad.powerOffHint = m_options.powerOffHint;
        pad.zoom = settings.zoom();
        pad.layout = settings.layout();
        pad.extras = m_options.extras;
        pad.onExtra = [self](const RemotePadAction &action) {
            if (self)
                self->runExtra(action);
        };
        m_pad = new RemotePad(std::move(pad), this);
    }
    if (m_pad)
        m_padSlot->addWidget(m_pad, 1);
}

// Returns null when there is no pad, and also when a custom builder made a widget that is not a
// RemotePad.
RemotePad *RemoteMainScaffold::pad() const
{
    return qobject_cast<RemotePad *>(m_pad);
}

// An entry with an empty value stands for a separator. The values are the contract with choose, so
// a renamed one has to change in both places.
QList<RemoteMenuEntry> RemoteMainScaffold::menuEntries() const
{
    const RemotePadSettings &settings = RemotePadSettings::of(m_services);
    QList<RemoteMenuEntry> entries{
        {QStringLiteral("Fit to screen"), QStringLiteral("zoom-fit"), settings.zoom() == RemotePadZoom::fit},
        {QStringLiteral("100%"), QStringLiteral("zoom-full"), settings.zoom() == RemotePadZoom::full},
        {QStringLiteral("Compact"), QStringLiteral("zoom-compact"), settings.zoom() == RemotePadZoom::compact},
        {QString(), QString(), false},
    };
    // A family's own layout entries replace the two standard ones rather than adding to them.
    if (m_options.layoutMenuItems) {
        entries += m_options.layoutMenuItems();
    } else {
        entries << RemoteMenuEntry{QStringLiteral("Graphic remote"), QStringLiteral("layout-graphic"),
                                   settings.layout() == RemotePadLayout::graphic}
                << RemoteMenuEntry{QStringLiteral("Grid"), QStringLiteral("layout-grid"),
                                   settings.layout() == RemotePadLayout::grid};
    }
    if (!m_options.extras.isEmpty())
        entries << RemoteMenuEntry{} << RemoteMenuEntry{QStringLiteral("Shortcuts\u2026"), QStringLiteral("shortcuts")};
    // Re-pairing is offered when ready or failed, not while a connection or an approval is still
    // under way.
    if (m_options.supportsPairing && padEnabled())
        entries << RemoteMenuEntry{} << RemoteMenuEntry{QStringLiteral("Re-pair this TV"), QStringLiteral("repair")};
    return entries;
}

void RemoteMainScaffold::choose(const QString &value)
{
    // A family handler takes every value starting with "layout-", including the standard ones, so
    // the cases below then see just zoom, shortcuts and re-pairing.
    if (value.startsWith(QLatin1String("layout-")) && m_options.onLayoutMenu) {
        m_options.onLayoutMenu(value);
        return;
    }
    // A value that matches no case is ignored. Pairing support and the pad state are tested again
    // for "repair", since the connection can change while the menu is open.
    RemotePadSettings &settings = RemotePadSettings::of(m_services);
    if (value == QLatin1String("zoom-fit"))
        detach(settings.setZoom(RemotePadZoom::fit), QStringLiteral("Saving the pad zoom"));
    else if (value == QLatin1String("zoom-full"))
        detach(settings.setZoom(RemotePadZoom::full), QStringLiteral("Saving the pad zoom"));
    else if (value == QLatin1String("zoom-compact"))
        detach(settings.setZoom(RemotePadZoom::compact), QStringLiteral("Saving the pad zoom"));
    else if (value == QLatin1String("layout-graphic"))
        detach(settings.setLayout(RemotePadLayout::graphic), QStringLiteral("Saving the pad layout"));
    else if (value == QLatin1String("layout-grid"))
        detach(settings.setLayout(RemotePadLayout::grid), QStringLiteral("Saving the pad layout"));
    else if (value == QLatin1String("shortcuts") && isVisible())
        openShortcuts();
    else if (value == QLatin1String("repair") && m_options.supportsPairing && padEnabled())
        rePair();
}

QMenu *RemoteMainScaffold::openOptionsMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("remotePadOptionsMenu"));
    // The menu deletes itself on closing, so a caller must not keep the returned pointer beyond
    // that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const RemoteMenuEntry &entry : menuEntries()) {
        if (entry.value.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(entry.label);
        action->setData(entry.value);
        // Just the current choice is made checkable, so the other entries appear as plain actions
        // without an empty check mark.
        action->setCheckable(entry.checked);
        action->setChecked(entry.checked);
        // The entry belongs to a list that lasts only as long as the loop, so the handler keeps
        // its own copy of the value.
        const QString value = entry.value;
        connect(action, &QAction::triggered, this, [this, value] { choose(value); });
    }
    popupInWindow(menu, m_options_button);
    return menu;
}

// Returns null and opens nothing when the family has no shortcuts. Otherwise the sheet is modal
// and a child of this screen, and a chosen action goes through runExtra like one from the pad.
RemoteShortcutsSheet *RemoteMainScaffold::openShortcuts()
{
    if (m_options.extras.isEmpty())
        return nullptr;
    QPointer<RemoteMainScaffold> self(this);
    auto *sheet = new RemoteShortcutsSheet(m_options.extras, [self](const RemotePadAction &action) {
        if (self)
            self->runExtra(action);
    }, this);
    sheet->setModal(true);
    sheet->show();
    return sheet;
}

bool RemoteMainScaffold::event(QEvent *event)
{
    // The pad's keys are the pad's, even where the window binds one of them
    // (Backspace goes back on some desktops); Escape is left to the window.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the override makes Qt deliver an ordinary key press instead of firing the
        // shortcut. Combinations with Ctrl, Alt or Meta stay with the window; Shift is allowed
        // because a plus sign often needs it.
        if (keyboardKey(key) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void RemoteMainScaffold::keyPressEvent(QKeyEvent *event)
{
    const std::optional<RemoteKey> key = keyboardKey(event);
    // Keys that are not the pad's go to the base class, which lets the parent widgets have them.
    if (!key || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted even if the pad is disabled, so a pad key does not wander on to a parent and act
    // there.
    event->accept();
    // The system's own key repeat is not used: a held key repeats like a held button.
    if (event->isAutoRepeat() || !padEnabled())
        return;
    // A new press ends an earlier hold: pressing Up while volume up is held sends Up and stops the
    // volume.
    stopKeyRepeat();
    send(*key);
    // A held volume key sends once now, again when the platform's hold delay ends, and then at the
    // pad's repeat interval.
    if (repeats(*key)) {
        m_heldKey = key;
        m_keyHold->start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    }
}

void RemoteMainScaffold::keyReleaseEvent(QKeyEvent *event)
{
    const std::optional<RemoteKey> key = keyboardKey(event);
    if (!key) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // Some platforms report releases during automatic repeat, and those must not end the hold.
    // Releasing a different key leaves the held one repeating.
    if (!event->isAutoRepeat() && m_heldKey == key)
        stopKeyRepeat();
}

void RemoteMainScaffold::focusOutEvent(QFocusEvent *event)
{
    // Once focus is lost, the release event goes to another widget, and without this the volume
    // would keep changing.
    stopKeyRepeat();
    QWidget::focusOutEvent(event);
}

// Clears the key and both timers together, so neither stage of the hold can send afterwards.
// Calling it with nothing held is harmless.
void RemoteMainScaffold::stopKeyRepeat()
{
    m_heldKey.reset();
    m_keyHold->stop();
    m_keyRepeat->stop();
}

} // namespace kelzo
