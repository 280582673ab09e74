/*
 * Shows a decoder's windows, presets and sources, and turns user actions into calls on the page
 * controller, which holds the state. After construction, open() logs in, makes the controller,
 * draws and then starts it, in that order. From then on each change in the controller calls
 * rebuild(), which has the scene ask buildSlots() for new widgets. Until the controller exists the
 * slots and the menu stay empty. Callbacks hold the page weakly, and coroutines check it again
 * after a dialog, since the page can close meanwhile.
 */
#include "ui/remotes/decoders/main_page.h"

#include "core/services/service_provider.h"
#include "core/common/detach.h"
#include "core/devices/framework/user_lock.h"
#include "core/data/device_data.h"
#include "core/devices/framework/refresh_timer.h"
#include "core/remotes/remote_page_arguments.h"
#include "ui/base/theme.h"
#include "ui/remotes/decoders/page_dialogs.h"
#include "ui/remotes/decoders/presets_page.h"
#include "ui/widgets/scene/remote_source_visibility_dialog.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::decoders {

namespace {

// Uses the device passed in only when it is a decoder of the kind this route stands for. Otherwise
// it makes a new one and gives it the passed record, or a placeholder named after the model. Any
// kind other than kVlm581 becomes a Vlm4417Device.
std::shared_ptr<VlmDecoderDevice> decoderFrom(ServiceProvider &services, const DevicePageArguments &arguments,
                                              const QString &kind)
{
    if (auto given = std::dynamic_pointer_cast<VlmDecoderDevice>(arguments.device); given && given->kind() == kind)
        return given;
    std::shared_ptr<VlmDecoderDevice> device;
    if (kind == QLatin1String(kVlm581))
        device = std::make_shared<Vlm581Device>(services);
    else
        device = std::make_shared<Vlm4417Device>(services);
    device->item = arguments.deviceItem ? *arguments.deviceItem
                                        : placeholderRemoteItem(VlmDecoderCatalog::modelLabel(kind), kind);
    return device;
}

RemoteLayoutCatalogItem catalogItem(const VlmLayoutPreset &preset)
{
    return {preset.id, preset.label, preset.isBuiltIn};
}

} // namespace

// The device is chosen while the base class is being built, before this class has members, and is
// then read back from the base. The static cast holds because decoderFrom() returns nothing but
// decoders.
VlmDecoderMainPage::VlmDecoderMainPage(ServiceProvider &services, const DevicePageArguments &arguments, const QString &kind,
                                       QWidget *parent)
    : DevicePage(services, decoderFrom(services, arguments, kind), parent),
      m_device(std::static_pointer_cast<VlmDecoderDevice>(deviceObject()))
{
    setObjectName(QStringLiteral("vlmDecoderMainPage"));
    menuFollowsUserLock();
    // A missing or empty display name falls back to the model's label.
    const QString name = m_device->item.displayName.isSet() ? m_device->item.displayName.get() : QString();
    m_title = name.isEmpty() ? VlmDecoderCatalog::modelLabel(m_device->kind()) : name;
    scaffold()->setTitle(m_title);
    m_embedded = arguments.embedded;
    if (m_embedded) {
        // The screen around it names the decoder and closes it.
        scaffold()->setBackVisible(false);
        scaffold()->titleLabel()->hide();
    }

    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setToolTip(QStringLiteral("Refresh"));
    m_refresh->setIcon(materialIcon(QStringLiteral("refresh")));
    m_refresh->setAutoRaise(true);
    // The button exists before the controller does; a click during the login does nothing.
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        if (m_controller)
            detachShown(this, m_controller->refresh(), QStringLiteral("Refresh"));
    });
    scaffold()->addAction(m_refresh);
    menuButton()->setToolTip(QStringLiteral("More"));

    // The scene keeps this builder and calls it for each new set of widgets; buildSlots() must
    // therefore cope with a controller that is not there yet.
    m_scene = new RemoteSceneScaffold(
        QString(), true, {},
        [this](QWidget *host, const RemoteSceneLayoutInfo &info) { return buildSlots(host, info); }, body());
    body()->layout()->setContentsMargins(0, 0, 0, 0);
    body()->layout()->addWidget(m_scene);
    // The zero timer lets the constructor finish before the coroutine starts. With the page as its
    // context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { detachShown(this, open(), QStringLiteral("Open decoder")); });
}

QCoro::Task<> VlmDecoderMainPage::open()
{
    // Two different holds: the page is watched weakly, as it may close during the login, while the
    // device is kept alive by a shared pointer until the login has ended.
    QPointer<VlmDecoderMainPage> self(this);
    const std::shared_ptr<VlmDecoderDevice> device = m_device;
    // The page always works with a client of its own start; the login sends
    // nothing, but it reads the password from the secret store first, so the
    // controller that talks through the client is made once it is done.
    QCoro::Task<ConnResult> login = device->login(device->item);
    // The result is not looked at, so the page goes on to make its controller whatever the login
    // returns.
    co_await std::move(login);
    if (!self)
        co_return;
    // The controller must come first, because rebuild() draws nothing without it. Drawing before
    // start() gives the user the page at once, while the first exchange may still be running.
    makeController();
    rebuild();
    co_await m_controller->start();
}

// Makes the controller and connects it both ways: hooks let it show messages, ask questions and
// set the polling, and its changed signal redraws the page. Called once, from open(), after the
// login.
void VlmDecoderMainPage::makeController()
{
    QPointer<VlmDecoderMainPage> self(this);
    VlmDecoderPageController::Hooks hooks;
    hooks.toast = [self](const QString &text, std::optional<bool> ok) {
        if (self)
            self->showMessage(text, ok);
    };
    // The text is taken by value because the coroutine is suspended while the question is open. A
    // page that is gone answers false, so nothing is discarded without consent.
    hooks.confirmDiscard = [self](QString text) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await confirmVlmDiscard(self, text);
    };
    hooks.restartPolling = [self](int period_s) {
        if (self)
            self->setPollPeriod(period_s);
    };
    // openPresetsPage() makes a second store over the same device store; the two share what is
    // saved, not what is held in memory.
    const VlmLayoutPresetStore presets(VlmLayoutPresetStore::deviceStoreWriter(m_device->services().store));
    m_controller = new VlmDecoderPageController(m_device, m_device->client(), presets, std::move(hooks),
                                                &services().secrets(), this);
    // The device keeps a pointer to the controller, which the destructor has to take back.
    m_device->setPageController(m_controller);
    connect(m_controller, &VlmDecoderPageController::changed, this, &VlmDecoderMainPage::rebuild);
}

// The device is shared and may outlive the page, so its pointer to the controller is cleared here
// after the controller is closed. The refresh timer is looked up by device and is cancelled even
// when the login never got as far as a controller.
VlmDecoderMainPage::~VlmDecoderMainPage()
{
    if (m_controller) {
        m_controller->close();
        m_device->setPageController(nullptr);
    }
    cancelRefreshTimer(m_device.get());
}

// Asks the user lock silently and serves to decide which buttons to show; mayRun() is the variant
// for the moment of action and tells the user when the answer is no.
bool VlmDecoderMainPage::offered(const QString &functionKey) const
{
    return checkUserLock(services(), m_device->item, functionKey);
}

bool VlmDecoderMainPage::mayRun(const QString &functionKey)
{
    if (offered(functionKey))
        return true;
    showMessage(kLockedByInstaller, false);
    return false;
}

void VlmDecoderMainPage::showMessage(const QString &text, std::optional<bool> ok)
{
    // Blank texts are dropped, and so are messages that arrive while the page is hidden.
    if (text.trimmed().isEmpty() || !isVisible())
        return;
    // The previous message is removed first so that the newest one shows at once. No value for ok
    // means a neutral note, true a success and false an advice.
    clearNSnackBar(this);
    if (!ok)
        showNSnackbar(this, text);
    else if (*ok)
        showGreenSnackbar(text);
    else
        showAdvice(this, text);
}

void VlmDecoderMainPage::setPollPeriod(int period_s)
{
    // A period of zero or less turns polling off.
    if (period_s > 0)
        startPolling(QStringLiteral("VLM decoder"), period_s);
    else
        cancelRefreshTimer(m_device.get());
}

// Brings the whole page in line with the controller. Refresh and the menu are locked while a sync
// runs; without a controller the page counts as not syncing.
void VlmDecoderMainPage::rebuild()
{
    const bool syncing = m_controller && m_controller->syncing();
    m_refresh->setEnabled(!syncing);
    m_refresh->setIcon(materialIcon(syncing ? QStringLiteral("hourglass_empty") : QStringLiteral("refresh")));
    menuButton()->setEnabled(!syncing);
    if (m_scene)
        m_scene->rebuild();
}

// Turns the window geometry into panes for the canvas in three steps: collect the shown windows,
// fall back to a plain grid if there are none, then drop duplicates and scale to fractions of the
// screen. On 1920 by 1080, a window at (960, 0) of 960 by 540 becomes x 0.5, y 0, w 0.5, h 0.5.
QList<RemotePaneItem> VlmDecoderMainPage::paneItems(const std::optional<VlmVopos> &vopos, const QStringList &uris,
                                                    const std::array<bool, 4> &pending,
                                                    std::optional<int> selectedWindow,
                                                    const QMap<QString, QString> &uriAliases)
{
    const qreal width = vopos ? qreal(vopos->screenWidth) : 1920.0;
    const qreal height = vopos ? qreal(vopos->screenHeight) : 1080.0;
    struct Rect
    {
        int index;
        qreal x, y, w, h;
    };
    QList<Rect> rects;
    if (vopos) {
        // Only the first four windows count, as the pending flags have four places. The index
        // stays the decoder's window number even when hidden windows before it are skipped.
        for (int i = 0; i < 4 && i < vopos->windows.size(); ++i) {
            const VlmWindowGeom &window = vopos->windows.at(i);
            // Sizes are held between 1 and the screen's size, so a window reported with width 0
            // still gets a pane. The inner std::max keeps the upper bound from falling below 1,
            // where std::clamp would be undefined.
            if (window.show != 0)
                rects.append({i, qreal(window.x), qreal(window.y), std::clamp(qreal(window.w), 1.0, std::max(1.0, width)),
                              std::clamp(qreal(window.h), 1.0, std::max(1.0, height))});
        }
    }
    // Reached when there is no geometry or when every window is hidden. Without geometry the count
    // is 4 and the screen 1920 by 1080, so the last quadrant at (960, 540) becomes (0.5, 0.5).
    if (rects.isEmpty()) {
        // The reported count is held between 1 and 4, so a 0 still gives one full-screen pane and
        // the quadrant table is not read past its end.
        const int count = std::clamp(vopos ? vopos->wndnum : 4, 1, 4);
        if (count == 1) {
            rects.append({0, 0, 0, width, height});
        } else {
            const Rect quadrants[] = {{0, 0, 0, 960, 540}, {1, 960, 0, 960, 540}, {2, 0, 540, 960, 540},
                                      {3, 960, 540, 960, 540}};
            for (int i = 0; i < count; ++i)
                rects.append(quadrants[i]);
        }
    }
    QList<RemotePaneItem> items;
    QList<Rect> kept;
    // Windows with exactly the same rectangle would cover each other, so the first one stays and
    // the later ones are left out. If windows 0 and 2 both fill the screen, only pane 0 is drawn.
    for (const Rect &rect : rects) {
        bool twin = false;
        for (const Rect &earlier : kept)
            twin = twin || (earlier.x == rect.x && earlier.y == rect.y && earlier.w == rect.w && earlier.h == rect.h);
        if (twin)
            continue;
        kept.append(rect);
        RemotePaneItem item;
        item.index = rect.index;
        // The lower bound of 1 prevents a division by zero when the screen size is reported as 0.
        item.x = rect.x / std::max(1.0, width);
        item.y = rect.y / std::max(1.0, height);
        item.w = rect.w / std::max(1.0, width);
        item.h = rect.h / std::max(1.0, height);
        // A window beyond the end of the list gives an empty text here, and its label is left
        // unset.
        const QString uri = uris.value(rect.index).trimmed();
        // The alias wins over the shortened URI in the label; the subtitle shows the shortened URI
        // either way, so an aliased source can still be told apart.
        if (!uri.isEmpty())
            item.label = uriAliases.value(uri, VlmSourceDraft::shortUriLabel(uri));
        item.subtitle = rect.index < uris.size() ? VlmSourceDraft::shortUriLabel(uris.at(rect.index)) : QString();
        item.selected = selectedWindow && *selectedWindow == rect.index;
        // The range check comes before the array access, which does no checking of its own.
        item.pending = rect.index < 4 && pending[size_t(rect.index)];
        items.append(item);
    }
    return items;
}

// Builds one complete set of widgets from the controller's present state. Values such as syncing
// are read once here and stay fixed in the widgets until the next rebuild, while the callbacks go
// back to the controller at the moment of the click.
RemoteSceneSlots VlmDecoderMainPage::buildSlots(QWidget *parent, const RemoteSceneLayoutInfo &info)
{
    RemoteSceneSlots parts;
    // These pointers belong to the previous set of widgets. Clearing them all first leaves null
    // for the parts that this build does not make, such as the banner once a status is there.
    m_banner = nullptr;
    m_favorites = nullptr;
    m_canvas = nullptr;
    m_chips = nullptr;
    m_emptySources = nullptr;
    m_applyBar = nullptr;
    if (!m_controller)
        return parts;
    VlmDecoderPageController *state = m_controller;
    const bool compact = info.compact;
    const bool syncing = state->syncing();
    const ColorScheme scheme = colorScheme();
    QPointer<VlmDecoderMainPage> self(this);

    // During a sync the banner is held back, as its call to refresh would make no sense then.
    if (!state->status() && !syncing)
        parts.banner = m_banner = buildBanner(parent, compact);

    QList<RemoteLayoutCatalogItem> favorites;
    for (const VlmLayoutPreset &preset : state->favoritePresets())
        favorites.append(catalogItem(preset));
    QList<RemoteLayoutCatalogItem> all;
    for (const VlmLayoutPreset &preset : state->allPresets())
        all.append(catalogItem(preset));
    // Without a selected preset no chip is marked, and then any choice counts as new.
    const std::optional<QString> selectedId =
        state->selectedPreset() ? std::optional(state->selectedPreset()->id) : std::nullopt;
    m_favorites = new RemoteLayoutFavoriteBar(
        favorites, all, selectedId, scheme.primary,
        [self, selectedId](const RemoteLayoutCatalogItem &item) {
            // Choosing the preset that was selected when the bar was built stages nothing again.
            if (!self || !self->m_controller || selectedId == item.id)
                return;
            std::optional<VlmLayoutPreset> chosen;
            // The item carries only id, label and origin, so the full preset is looked up by id in
            // the current list. One that has been removed since the bar was built is not found,
            // and nothing is staged.
            for (const VlmLayoutPreset &preset : self->m_controller->allPresets())
                if (preset.id == item.id)
                    chosen = preset;
            if (chosen)
                self->m_controller->stagePreset(*chosen);
        },
        compact, !syncing, parent);
    m_favorites->setObjectName(QStringLiteral("favoriteBar"));
    // The chip row scrolls sideways: keep it tall enough for its chips and the bar.
    if (auto *chips = m_favorites->findChild<QScrollArea *>(QStringLiteral("favoriteChips")); chips && chips->widget())
        chips->setMinimumHeight(chips->widget()->sizeHint().height()
                                + chips->horizontalScrollBar()->sizeHint().height() + 4);
    parts.header = m_favorites;

    // The canvas draws the desired state, staged changes included, and marks the windows that
    // still wait to be applied.
    const std::optional<VlmVopos> vopos = state->desiredVopos();
    // A missing geometry or a height of 0 falls back to 16:9, which also avoids dividing by zero.
    const qreal aspect = vopos && vopos->screenHeight > 0 ? qreal(vopos->screenWidth) / qreal(vopos->screenHeight)
                                                          : 16.0 / 9.0;
    m_canvas = new RemotePaneCanvas(
        paneItems(vopos, state->desiredUris(), state->pendingByWindow(), state->selectedWindow(), state->uriAliases()),
        aspect, scheme.primary,
        [self](int index) {
            if (self && self->m_controller)
                self->m_controller->selectWindow(index);
        },
        {}, info.canvasMaxHeight(), false, parent);
    m_canvas->setObjectName(QStringLiteral("paneCanvas"));
    parts.canvas = m_canvas;

    parts.sources = buildSources(parent, compact);

    // The callbacks are told apart by position alone: apply with false, discard, apply with true.
    // Swapping the first and the third would compile and exchange the two ways of applying.
    m_applyBar = new RemoteStagedApplyBar(
        state->pendingChangeCount(), scheme.primary, syncing, compact,
        [self] {
            if (self && self->m_controller)
                detachShown(self, self->m_controller->applyDesired(false), QStringLiteral("Apply"));
        },
        [self] {
            if (self && self->m_controller)
                self->m_controller->discardStaged();
        },
        [self] {
            if (self && self->m_controller)
                detachShown(self, self->m_controller->applyDesired(true), QStringLiteral("Apply"));
        },
        parent);
    parts.applyBar = m_applyBar;
    return parts;
}

// The hint shown while no status has been loaded. Narrow pages get the text above the buttons,
// wide ones a single row with an icon and a longer text.
QWidget *VlmDecoderMainPage::buildBanner(QWidget *parent, bool compact)
{
    auto *banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("needsDeviceBanner"));
    setCard(banner);
    QPointer<VlmDecoderMainPage> self(this);
    auto *refresh = new QPushButton(QStringLiteral("Refresh"), banner);
    refresh->setObjectName(QStringLiteral("bannerRefresh"));
    setAccent(refresh);
    connect(refresh, &QPushButton::clicked, this, [self] {
        if (self && self->m_controller)
            detachShown(self, self->m_controller->refresh(), QStringLiteral("Refresh"));
    });
    QPushButton *samples = nullptr;
    // The button is left out when the user lock forbids it; addSampleUris() asks the lock again on
    // the click, in case it has changed.
    if (offered(QStringLiteral("loadSamples"))) {
        samples = new QPushButton(QStringLiteral("Samples"), banner);
        samples->setObjectName(QStringLiteral("bannerSamples"));
        connect(samples, &QPushButton::clicked, this, [self] {
            if (self)
                self->addSampleUris();
        });
    }
    if (compact) {
        auto *column = new QVBoxLayout(banner);
        column->setContentsMargins(12, 8, 12, 8);
        auto *text = new QLabel(QStringLiteral("Decoder not loaded yet"), banner);
        text->setObjectName(QStringLiteral("bannerText"));
        column->addWidget(text);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        if (samples)
            buttons->addWidget(samples);
        buttons->addWidget(refresh);
        column->addLayout(buttons);
    } else {
        auto *row = new QHBoxLayout(banner);
        row->setContentsMargins(12, 8, 12, 8);
        auto *icon = new QLabel(banner);
        icon->setPixmap(materialIcon(QStringLiteral("cloud_off"), colorScheme().primary).pixmap(24, 24));
        row->addWidget(icon);
        auto *text = new QLabel(QStringLiteral("Decoder not loaded — refresh to pull live windows & sources"), banner);
        text->setObjectName(QStringLiteral("bannerText"));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        if (samples)
            row->addWidget(samples);
        row->addWidget(refresh);
    }
    return banner;
}

// Returns either the empty state or the chip row, and sets only the matching one of m_emptySources
// and m_chips. The empty state depends on the full list: when sources exist but are all hidden,
// the result is a chip row without chips.
QWidget *VlmDecoderMainPage::buildSources(QWidget *parent, bool compact)
{
    VlmDecoderPageController *state = m_controller;
    const bool syncing = state->syncing();
    const bool loaded = state->status().has_value();
    QPointer<VlmDecoderMainPage> self(this);
    const QList<VlmSourceDraft> sources = state->sources();
    if (sources.isEmpty()) {
        auto *empty = new QWidget(parent);
        empty->setObjectName(QStringLiteral("sourceEmptyState"));
        auto *column = new QVBoxLayout(empty);
        column->setContentsMargins(0, 0, 0, 0);
        QString text;
        // The advice depends on whether a status is loaded: only before that does it suggest a
        // refresh, in step with the Refresh button below.
        if (loaded)
            text = compact ? QStringLiteral("Use ⋮ → Add / edit sources.")
                           : QStringLiteral("Use ⋮ → Add / edit sources to build the library.");
        else
            text = compact ? QStringLiteral("Refresh decoder or use ⋮ → Add / edit sources.")
                           : QStringLiteral("Refresh the decoder, or use ⋮ → Add / edit sources.");
        auto *label = new QLabel(text, empty);
        label->setObjectName(QStringLiteral("sourceEmptyText"));
        label->setWordWrap(true);
        setTextRole(label, compact ? TextRole::small : TextRole::secondary);
        column->addWidget(label);
        auto *buttons = new QHBoxLayout;
        // The captures by reference are fine only because the helper is used within this function;
        // the click handlers passed in capture the page weakly by value.
        const auto addButton = [&](const QString &name, const QString &objectName, std::function<void()> run) {
            auto *button = new QPushButton(name, empty);
            button->setObjectName(objectName);
            setButtonKind(button, compact ? ButtonKind::compact : ButtonKind::link);
            button->setEnabled(!syncing);
            connect(button, &QPushButton::clicked, this, std::move(run));
            buttons->addWidget(button);
        };
        if (!syncing && offered(QStringLiteral("editSources")))
            addButton(QStringLiteral("Add / edit sources"), QStringLiteral("emptyAddSources"), [self] {
                if (self)
                    detachShown(self, self->promptAddSource(), QStringLiteral("Add source"));
            });
        if (!syncing && !loaded)
            addButton(QStringLiteral("Refresh"), QStringLiteral("emptyRefresh"), [self] {
                if (self && self->m_controller)
                    detachShown(self, self->m_controller->refresh(), QStringLiteral("Refresh"));
            });
        if (!syncing && offered(QStringLiteral("loadSamples")))
            addButton(QStringLiteral("Load sample URIs"), QStringLiteral("emptyLoadSamples"), [self] {
                if (self)
                    self->addSampleUris();
            });
        buttons->addStretch(1);
        column->addLayout(buttons);
        m_emptySources = empty;
        return empty;
    }
    const std::optional<int> window = state->selectedWindow();
    // The URI wanted for the selected window, or an empty text when no window is selected or the
    // index lies beyond the list.
    const QString selected = window ? state->desiredUris().value(*window).trimmed() : QString();
    RemoteSourceChipBarOptions options;
    for (const VlmSourceDraft &source : sources) {
        if (!source.visible)
            continue;
        // A blank alias counts as none, and the chip then shows the shortened URI as its name.
        const QString alias = source.alias.trimmed();
        // The chip's detail is a tooltip: never the stream's credentials.
        options.items << RemoteSourceChipItem{source.id,
                                              alias.isEmpty() ? VlmSourceDraft::shortUriLabel(source.uri) : alias,
                                              VlmSourceDraft::shortUriLabel(source.uri),
                                              !selected.isEmpty() && selected == source.uri.trimmed(), false};
    }
    // Showing and hiding sources is reached from the page's menu instead.
    options.showFilter = false;
    options.alignment = Qt::AlignHCenter;
    options.onSelect = [self](const QString &id) {
        // A click during a sync is ignored, so the desired state does not change under a running
        // exchange.
        if (!self || !self->m_controller || self->m_controller->syncing())
            return;
        // The source is found by id in the current list and staged as it is now, not as it was
        // when the chip was drawn.
        for (const VlmSourceDraft &source : self->m_controller->sources())
            if (source.id == id) {
                self->m_controller->stageSource(source);
                return;
            }
    };
    m_chips = new RemoteSourceChipBar(options, parent);
    m_chips->setObjectName(QStringLiteral("sourceChips"));
    return m_chips;
}

// Builds the menu from the present state, with a header of model and address first. An entry whose
// action asks mayRun() carries the same function key here; the entries without such a check have
// an empty key. Key and check must be changed together.
QList<DevicePage::MenuEntry> VlmDecoderMainPage::menuEntries()
{
    if (!m_controller)
        return {};
    const bool syncing = m_controller->syncing();
    const QString address = m_device->item.ipaddr.isSet() ? m_device->item.ipaddr.get().trimmed() : QString();
    MenuEntry header{m_controller->capabilities().modelLabel + QStringLiteral(" · ")
                     + (address.isEmpty() ? QStringLiteral("—") : address)};
    header.name = QStringLiteral("menuHeader");
    QList<MenuEntry> entries{header};
    // Returns a reference to the entry just added so that the caller can adjust it. It is valid
    // only until the next add, as the list may move its entries when it grows.
    const auto add = [&](int group, const QString &key, const QString &text, const QString &name,
                         std::function<QCoro::Task<>()> run) -> MenuEntry & {
        MenuEntry entry{text, key, std::move(run), name};
        entry.enabled = !syncing;
        entry.group = group;
        entries << entry;
        return entries.last();
    };
    // Wraps a plain step as a coroutine, because an entry's action has to return a task.
    const auto now = [](std::function<void()> step) {
        return [step]() -> QCoro::Task<> {
            step();
            co_return;
        };
    };
    add(1, QStringLiteral("editSources"), QStringLiteral("Add / edit sources"), QStringLiteral("sources"),
        [this] { return manageSources(); });
    if (!m_controller->sources().isEmpty())
        add(1, QString(), QStringLiteral("Show / hide sources"), QStringLiteral("filter"),
            [this] { return openSourceVisibilityFilter(); });
    add(1, QStringLiteral("managePresets"), QStringLiteral("Presets"), QStringLiteral("presets"), [this] { return openPresetsPage(); });
    // The text follows the present favourite state, and the entry is usable only while a preset is
    // selected, overriding the value that add() has set.
    add(1, QStringLiteral("layoutFavorites"),
        m_controller->selectedIsFavorite() ? QStringLiteral("Remove from favorites") : QStringLiteral("Add to favorites"),
        QStringLiteral("favorite"), [this] { return toggleFavoriteSelected(); })
        .enabled = !syncing && m_controller->selectedPreset().has_value();
    add(2, QString(), QStringLiteral("Check status"), QStringLiteral("status"), now([this] { showDeviceStatus(); }));
    add(2, QStringLiteral("statusPolling"), QStringLiteral("Status polling…"), QStringLiteral("poll"), [this] { return editPollMode(); });
    add(2, QStringLiteral("loadSamples"), QStringLiteral("Load sample URIs"), QStringLiteral("samples"),
        now([this] { addSampleUris(); }));
    return entries;
}

// Takes the controller's own status line first. If that is blank it builds "module · version" from
// the loaded status, with a dash for a missing value, or says that nothing is loaded. Shown as a
// neutral message.
void VlmDecoderMainPage::showDeviceStatus()
{
    if (!m_controller)
        return;
    QString text = m_controller->statusLine().trimmed();
    if (text.isEmpty()) {
        const auto status = m_controller->status();
        if (!status)
            text = QStringLiteral("Not loaded — click Refresh");
        else
            text = status->module.value_or(QStringLiteral("—")) + QStringLiteral(" · ")
                   + status->version.value_or(QStringLiteral("—"));
    }
    showMessage(text, std::nullopt);
}

// Shared by the banner, the empty state and the menu, so the lock is asked here whichever way the
// user came.
void VlmDecoderMainPage::addSampleUris()
{
    if (m_controller && mayRun(QStringLiteral("loadSamples")))
        m_controller->addSampleUris();
}

// Adds a source, or edits one when an existing draft is given. The draft is taken by value because
// it is needed again after the dialog, when the caller's copy may be gone.
QCoro::Task<> VlmDecoderMainPage::promptAddSource(std::optional<VlmSourceDraft> existing)
{
    if (!mayRun(QStringLiteral("editSources")))
        co_return;
    QPointer<VlmDecoderMainPage> self(this);
    const std::optional<VlmSourceAnswer> answer = co_await showVlmSourceDialog(this, existing);
    // Covers a cancelled dialog, an empty URI and a page closed meanwhile. The page has to be
    // tested before m_controller, which is a member of it.
    if (!answer || answer->uri.isEmpty() || !self || !m_controller)
        co_return;
    if (existing)
        m_controller->editSource(*existing, answer->alias, answer->uri);
    else
        m_controller->addSource(answer->alias, answer->uri);
}

// The sheet gets functions and not a list, so it can read the current sources again after each
// change made through it.
QCoro::Task<> VlmDecoderMainPage::manageSources()
{
    if (!mayRun(QStringLiteral("editSources")))
        co_return;
    QPointer<VlmDecoderMainPage> self(this);
    VlmSourcesSheet::Actions actions;
    // Gives an empty list once the page or its controller is gone, so an open sheet has nothing
    // left to act on.
    actions.sources = [self] {
        return self && self->m_controller ? self->m_controller->sources() : QList<VlmSourceDraft>();
    };
    // Goes through promptAddSource(), so the lock is asked again for each single change made from
    // the sheet.
    actions.add = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->promptAddSource();
    };
    actions.edit = [self](VlmSourceDraft source) -> QCoro::Task<> {
        if (self)
            co_await self->promptAddSource(source);
    };
    // Removal goes by id, so it does not matter if the draft held by the sheet has an older alias
    // or URI.
    actions.remove = [self](VlmSourceDraft source) {
        if (self && self->m_controller)
            self->m_controller->removeSource(source.id);
    };
    co_await execAsync(new VlmSourcesSheet(std::move(actions), window()));
}

// Lets the user tick which sources appear as chips. The rows are a snapshot named by the same rule
// as the chips; the answer is applied in one call, and cancelling changes nothing.
QCoro::Task<> VlmDecoderMainPage::openSourceVisibilityFilter()
{
    if (!m_controller)
        co_return;
    QList<RemoteSourceVisibilityRow> rows;
    for (const VlmSourceDraft &source : m_controller->sources()) {
        const QString alias = source.alias.trimmed();
        rows.append({source.id, alias.isEmpty() ? VlmSourceDraft::shortUriLabel(source.uri) : alias, source.visible,
                     VlmSourceDraft::shortUriLabel(source.uri)});
    }
    QPointer<VlmDecoderMainPage> self(this);
    const auto answer = co_await showRemoteSourceVisibilityDialog(this, rows);
    if (!answer || !self || !m_controller)
        co_return;
    QMap<QString, bool> visible;
    for (auto it = answer->begin(); it != answer->end(); ++it)
        visible.insert(it.key(), it.value());
    m_controller->setSourceVisibility(visible);
}

QCoro::Task<> VlmDecoderMainPage::openPresetsPage()
{
    if (!m_controller || !mayRun(QStringLiteral("managePresets")))
        co_return;
    QPointer<VlmDecoderMainPage> self(this);
    const VlmLayoutPresetStore presets(VlmLayoutPresetStore::deviceStoreWriter(m_device->services().store));
    // The page receives the geometry, slots and sources as they are now; it is not given the
    // controller itself.
    auto *page = new VlmPresetsPage(m_device, presets, m_controller->voposForPresets(), m_controller->slotsForSave(),
                                    m_controller->sources());
    co_await openHeld(page, QStringLiteral("/VlmPresetsPage"));
    // The presets page saves through its own store object, so the controller has to read the
    // presets again afterwards for the favourites bar to match.
    if (self && m_controller)
        m_controller->reloadPresets();
}

QCoro::Task<> VlmDecoderMainPage::toggleFavoriteSelected()
{
    if (!m_controller || !mayRun(QStringLiteral("layoutFavorites")))
        co_return;
    // Nothing follows this await, so the page needs no check for having been closed meanwhile.
    co_await m_controller->toggleFavoriteSelected();
}

QCoro::Task<> VlmDecoderMainPage::editPollMode()
{
    if (!m_controller || !mayRun(QStringLiteral("statusPolling")))
        co_return;
    QPointer<VlmDecoderMainPage> self(this);
    const std::optional<VlmPollMode> mode = co_await showVlmPollModeDialog(this, m_controller->pollMode());
    // A cancelled dialog leaves the polling mode as it was; the page and the controller are
    // checked again, as both may have gone while it was open.
    if (!mode || !self || !m_controller)
        co_return;
    co_await m_controller->setPollMode(*mode);
}

} // namespace kelzo::decoders
