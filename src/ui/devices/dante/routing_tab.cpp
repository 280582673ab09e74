// The Routing tab of the Dante page and every operation that makes, clears
// or records routes: one row at a time, bulk runs, route sheets, presets, the
// last-known snapshot and the diff against it.
#include "ui/devices/dante/main_page.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/dante/dante_route_diff.h"
#include "core/dante/dante_route_sheet.h"
#include "core/dante/dante_routing_model.h"
#include "core/remotes/remote_error_text.h"
#include "ui/base/theme.h"
#include "ui/devices/dante/dante_page_looks.h"
#include "ui/devices/dante/route_sheet_dialogs.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace kelzo::dante {

namespace {

// Routing commands go to a receiver's IP, so devices without one are left out before the routing
// model is built. The order of the devices is kept.
QList<DanteDiscoveredDevice> withAddress(const QList<DanteDiscoveredDevice> &devices)
{
    QList<DanteDiscoveredDevice> kept;
    for (const DanteDiscoveredDevice &device : devices)
        if (device.hasAddress())
            kept << device;
    return kept;
}

// Tells a stopped run from a finished one by the exact error text "Cancelled" on at least one
// item. The text is a contract with the code that fills in the results: if it changes there,
// _runBulk reports a stopped run as done.
bool anyCancelled(const DanteRouteApplyResult &result)
{
    for (const DanteRouteApplyItemResult &item : result.items)
        if (item.error == QStringLiteral("Cancelled"))
            return true;
    return false;
}

} // namespace

// The words shown differ from the enum names in two places: unknown reads "unverified" and replied
// reads "acked". A value outside the enum gives an empty string.
QString MainPage::confidenceWord(DanteSubConfidence confidence)
{
    switch (confidence) {
    case DanteSubConfidence::unknown: return QStringLiteral("unverified");
    case DanteSubConfidence::sent: return QStringLiteral("sent");
    case DanteSubConfidence::replied: return QStringLiteral("acked");
    case DanteSubConfidence::verified: return QStringLiteral("verified");
    case DanteSubConfidence::mismatch: return QStringLiteral("mismatch");
    }
    return QString();
}

// Unknown and sent share the neutral colour, since neither means that a device has answered; the
// other three each have their own.
QColor MainPage::confidenceColor(DanteSubConfidence confidence) const
{
    const ColorScheme scheme = colorScheme();
    switch (confidence) {
    case DanteSubConfidence::replied: return scheme.tertiary;
    case DanteSubConfidence::verified: return danteAccent();
    case DanteSubConfidence::mismatch: return scheme.error;
    case DanteSubConfidence::unknown:
    case DanteSubConfidence::sent: break;
    }
    return scheme.onSurfaceVariant;
}

// Either half may be absent. A recheck has only a query, and a subscribe or clear whose follow-up
// query failed has only a write. With neither the result is empty, and routingRow shows no debug
// text for an empty string.
QString MainPage::_formatArcDebug(const std::optional<DanteArcExchangeResult> &write,
                                  const std::optional<DanteArcExchangeResult> &query)
{
    QStringList lines;
    if (write)
        lines << QStringLiteral("write[") + DanteArcFramingX::name(write->framing) + QStringLiteral("]: ")
                     + write->debugHex();
    if (query)
        lines << QStringLiteral("query[") + DanteArcFramingX::name(query->framing) + QStringLiteral("]: ")
                     + query->debugHex();
    return lines.join(QLatin1Char('\n'));
}

// Built from what filtered() returns, so "clear all visible" reaches the rows the current filter
// leaves and no others.
QList<DanteRxEndpoint> MainPage::routingRows() const
{
    return DanteRoutingModel(withAddress(filtered())).rxEndpoints();
}

// Senders come from the same filtered, addressed devices as the rows, so one that is filtered out
// is not offered either.
QList<DanteTxEndpoint> MainPage::routingChoices() const
{
    return DanteRoutingModel(withAddress(filtered())).txEndpoints();
}

// Counts the operations on a row instead of keeping a flag, because they can overlap. With two at
// once the count runs 1, 2, 1, 0, and the signal goes out only at the first step and the last.
// Each call with true needs one matching call with false, or the row stays busy.
void MainPage::markRowBusy(const QString &key, bool busy)
{
    if (busy) {
        // A key not yet in the map starts at 0, so the first increment gives 1.
        if (++m_busyRows[key] == 1)
            Q_EMIT rowBusyChanged(key, true);
        return;
    }
    // The entry is removed at zero, so the map holds busy rows only. A release without a matching
    // start would reach -1 and is removed too, so no negative count stays behind to swallow the
    // next start.
    if (--m_busyRows[key] <= 0) {
        m_busyRows.remove(key);
        Q_EMIT rowBusyChanged(key, false);
    }
}

// ---- the tab -----------------------------------------------------------------

QWidget *MainPage::makeRoutingTab(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("routingTab"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("routingContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 8);
    column->setSpacing(8);
    scroll->setWidget(content);
    setTransparent(scroll);
    // Set only once the content has its layout, and before the first fill: fillRouting returns at
    // once without a host and takes its layout for granted.
    m_routingHost = content;
    fillRouting();
    return scroll;
}

// Empties the tab and builds it again from the current fields, instead of updating widgets in
// place. Row widgets therefore last only until the next fill, and anything that has to survive
// belongs in the page's members, keyed by row.
void MainPage::fillRouting()
{
    if (!m_routingHost)
        return;
    // The cast is unchecked and relies on makeRoutingTab having given the host a QVBoxLayout.
    // Changing the layout type there means changing it here.
    auto *column = static_cast<QVBoxLayout *>(m_routingHost->layout());
    clearDanteLayout(column);
    // One model serves the rows, the sender choices and the missing-channel check, so all three
    // describe the same set of devices.
    const DanteRoutingModel model(withAddress(filtered()));
    const QList<DanteRxEndpoint> rows = model.rxEndpoints();
    if (rows.isEmpty()) {
        // Two situations end in an empty list and call for different advice: devices that are
        // known but have no receive channels yet, and no addressed devices at all.
        const bool missing = !model.devicesMissingRxChannels().isEmpty();
        auto *empty = new QLabel(
            missing ? QStringLiteral("Devices are online but CHAN channel ids are missing.\nKeep scanning until "
                                     "_netaudio-chan ads arrive \u2014 synthetic channel guesses are disabled to "
                                     "avoid silent fails.")
                    : QStringLiteral("No routable devices with an IP yet.\nDiscover or add devices on the Devices tab first."),
            m_routingHost);
        empty->setObjectName(QStringLiteral("routingEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        setTextRole(empty, TextRole::muted);
        column->addSpacing(24);
        column->addWidget(empty);
        // A child added to a parent that is already visible is not shown at once by itself, and
        // this function also runs while the tab is on screen.
        empty->show();
        column->addStretch(1);
        return;
    }
    // Grows piece by piece into one sentence, for example "... Dialect: <label> (auto) · frame
    // 27ff · 2 preset(s) · Import apply 3/10 · <key>." The "(auto)" appears only while the version
    // is not pinned.
    QString info = QStringLiteral("RX-centric routing: pick a TX for each receive channel, or clear. Presets / bulk / "
                                  "import are experimental. Dialect: ")
                   + DanteProtocolVersionX::label(m_version) + (m_versionPinned ? QString() : QStringLiteral(" (auto)"));
    // The demo sends nothing: no framing was ever tried.
    if (isDemo())
        info += QStringLiteral(" \u00B7 demo: routes reach the sample devices only");
    else
        info += QStringLiteral(" \u00B7 frame ")
                + (m_device->client().framing() == DanteArcFraming::wrap2830 ? QStringLiteral("2830")
                                                                              : QStringLiteral("27ff"));
    if (!m_presets.isEmpty())
        info += QStringLiteral(" \u00B7 ") + QString::number(m_presets.size()) + QStringLiteral(" preset(s)");
    // The info box doubles as the progress display: _runBulk changes this text and rebuilds at
    // each step.
    if (m_bulkProgress)
        info += QStringLiteral(" \u00B7 ") + *m_bulkProgress;
    info += QLatin1Char('.');
    auto *box = new QFrame(m_routingHost);
    box->setObjectName(QStringLiteral("routingInfo"));
    setOutlined(box);
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(10, 8, 10, 8);
    auto *infoText = new QLabel(info, box);
    infoText->setObjectName(QStringLiteral("routingInfoText"));
    infoText->setWordWrap(true);
    setTextRole(infoText, TextRole::small);
    boxColumn->addWidget(infoText);
    column->addWidget(box);
    const QList<DanteTxEndpoint> choices = model.txEndpoints();
    box->show();
    for (const DanteRxEndpoint &row : rows) {
        QWidget *card = routingRow(row, choices, m_routingHost);
        column->addWidget(card);
        card->show();
    }
    // Keeps the cards together at the top when they don't fill the tab.
    column->addStretch(1);
}

// Builds the card for one receive channel from the row and the page's state at this moment. The
// card does not follow later changes; a rebuild replaces it. Its handlers capture copies of the
// row, so they stay valid however the device list changes.
QWidget *MainPage::routingRow(const DanteRxEndpoint &row, const QList<DanteTxEndpoint> &choices, QWidget *parent)
{
    // The same key looks up the route, the debug text and the busy count of this row.
    const QString key = row.key();
    const bool busy = isRowBusy(key);
    const ColorScheme scheme = colorScheme();
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("routingRow_") + key);
    setCard(card);
    // With Maximum as the vertical policy the card is no taller than its content, so spare height
    // goes to the stretch below the cards.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 8, 8);
    column->setSpacing(4);

    auto *head = new QHBoxLayout;
    auto *title = new QLabel(row.title(), card);
    title->setObjectName(QStringLiteral("rowTitle"));
    setTextRole(title, TextRole::strong);
    head->addWidget(title, 1);
    auto *ip = new QLabel(row.device.ip.value_or(QString()), card);
    setTextRole(ip, TextRole::small);
    head->addWidget(ip);
    column->addLayout(head);

    // This iterator points into m_optimistic and holds only while the card is being built. It must
    // not be captured by the handlers, since the operations they start change that map.
    const auto subscription = m_optimistic.constFind(key);
    if (subscription != m_optimistic.cend()) {
        auto *line = new QHBoxLayout;
        auto *state = new QLabel(QStringLiteral("\u2190 ") + subscription->label() + QStringLiteral(" \u00B7 ")
                                     + confidenceWord(subscription->confidence),
                                 card);
        state->setObjectName(QStringLiteral("rowSubscription"));
        QFont font = state->font();
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        state->setFont(font);
        setTextColor(state, confidenceColor(subscription->confidence));
        line->addWidget(state, 1);
        // Rechecking compares a reply with a known route, so the button exists only on rows that
        // have one.
        auto *recheck = new QToolButton(card);
        recheck->setObjectName(QStringLiteral("recheckRow"));
        recheck->setAutoRaise(true);
        recheck->setIcon(materialIcon(QStringLiteral("fact_check"), scheme.onSurface));
        recheck->setToolTip(QStringLiteral("Recheck via ARC query"));
        recheck->setEnabled(!busy);
        connect(recheck, &QToolButton::clicked, this,
                [this, row] { detachShown(this, _reverifyRow(row), QStringLiteral("Recheck")); });
        line->addWidget(recheck);
        column->addLayout(line);
    }
    const QString debug = m_arcDebug.value(key);
    if (m_showArcDebug && !debug.isEmpty()) {
        auto *hex = new QLabel(debug, card);
        hex->setObjectName(QStringLiteral("rowDebug"));
        hex->setTextInteractionFlags(Qt::TextSelectableByMouse);
        hex->setWordWrap(true);
        setMonospace(hex);
        setTextRole(hex, TextRole::muted);
        column->addWidget(hex);
    }

    auto *controls = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("TX source"), card);
    setTextRole(caption, TextRole::fieldCaption);
    controls->addWidget(caption);
    auto *combo = new QComboBox(card);
    combo->setObjectName(QStringLiteral("txSource"));
    combo->setAccessibleName(QStringLiteral("TX source"));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(16);
    combo->setPlaceholderText(QStringLiteral("TX source"));
    // Stays -1 when the row has no route or its sender is not among the choices. The combo then
    // shows its placeholder, while the line above still names the stored sender.
    int shown = -1;
    for (qsizetype i = 0; i < choices.size(); ++i) {
        combo->addItem(choices[i].deviceName + QStringLiteral(" / ") + choices[i].channelName);
        // Device and channel must both match, because channel names can repeat between devices: a
        // "Left" on one device must not select the "Left" of another.
        if (subscription != m_optimistic.cend() && choices[i].deviceName == subscription->txDevice
            && choices[i].channelName == subscription->txChannel)
            shown = int(i);
    }
    combo->setCurrentIndex(shown);
    combo->setEnabled(!busy);
    // The activated signal comes only from the user, so setting the index while building sends
    // nothing. It also fires when the entry already shown is picked again, which sends that route
    // once more. The choices are captured by value, so the index still refers to the list the
    // combo was filled from.
    connect(combo, &QComboBox::activated, this, [this, row, choices](int index) {
        if (index >= 0 && index < choices.size())
            detachShown(this, _subscribeRow(row, choices[index]), QStringLiteral("Subscribe"));
    });
    controls->addWidget(combo, 1);
    if (busy) {
        auto *ring = new BusySpinner(card, scheme.onSurface, 2);
        ring->setObjectName(QStringLiteral("rowBusy"));
        ring->setFixedSize(20, 20);
        controls->addWidget(ring);
    }
    auto *clear = new QToolButton(card);
    clear->setObjectName(QStringLiteral("clearRow"));
    clear->setIcon(materialIcon(QStringLiteral("link_off"), scheme.onSurface));
    clear->setToolTip(QStringLiteral("Clear subscription"));
    clear->setEnabled(!busy);
    // While the row is busy, the spinner takes the place of this button.
    clear->setVisible(!busy);
    connect(clear, &QToolButton::clicked, this,
            [this, row] { detachShown(this, _clearRow(row), QStringLiteral("Clear subscription")); });
    controls->addWidget(clear);
    column->addLayout(controls);
    return card;
}

// ---- one row ------------------------------------------------------------------

QCoro::Task<> MainPage::_subscribeRow(DanteRxEndpoint rx, DanteTxEndpoint tx)
{
    // The address is checked before the row is marked busy, so this early return leaves no count
    // to undo, and the address parsing further down relies on it.
    if (!rx.device.hasAddress()) {
        _snack(QStringLiteral("RX ") + rx.device.name + QStringLiteral(" has no IP yet."));
        co_return;
    }
    // Differing sample rates only produce a warning; the route is still sent.
    if (const std::optional<QString> warning = sampleRateMismatchWarning(m_devices, rx, tx))
        _snack(*warning + QStringLiteral(" \u2014 sending anyway"));
    // The page can be destroyed during any of the awaits below. The QPointer shows whether it
    // still exists, and the shared pointers keep the device and the store alive, so the route can
    // be stored even when nobody is left to see it. After an await, members may be used only once
    // self has been checked.
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    std::shared_ptr<DanteSessionStore> store = m_store;
    const QString key = rx.key();
    const DanteProtocolVersion version = m_version;
    // Released at the bottom of the function. Success and a caught exception both lead there, so a
    // failed send does not leave the row locked.
    markRowBusy(key, true);
    rebuild();
    try {
        const QHostAddress address = parseDanteAddress(*rx.device.ip);
        QCoro::Task<DanteArcExchangeResult> make = device->client().makeSubscription(
            int(rx.channelId), address, tx.channelName, tx.deviceName, version);
        const DanteArcExchangeResult write = co_await std::move(make);
        std::optional<DanteArcExchangeResult> query;
        // A failing status query does not fail the subscribe, because the write has already gone
        // out. The confidence is then worked out without a query result.
        try {
            QCoro::Task<DanteArcExchangeResult> status = device->client().queryRxStatus(address);
            query = co_await std::move(status);
        } catch (const std::exception &) {
            query.reset();
        }
        const DanteSubConfidence confidence = arc::confidenceForMake(query, tx.channelName, tx.deviceName, write);
        const DanteSubscription s{rx.device.name, rx.channelId, tx.deviceName, tx.channelName, confidence};
        // The route appears in the grid before it is stored, so the row doesn't wait for the save.
        if (self) {
            m_optimistic[s.key()] = s;
            m_arcDebug[key] = _formatArcDebug(write, query);
            rebuild();
        }
        // The one route, into the grid as stored: routes others stored meanwhile stay.
        SubMap route;
        route.insert(s.key(), s);
        QCoro::Task<bool> save = store->changeOptimisticSubs(route);
        const bool saved = co_await std::move(save);
        // Loading after a successful save also brings in routes stored by others in the meantime.
        // If the save reports false, the grid in memory stays as it is.
        if (self && saved)
            m_optimistic = store->loadOptimisticSubs();
        if (self)
            _snack(QStringLiteral("Subscribed ") + rx.title() + QStringLiteral(" \u2190 ") + tx.deviceName
                   + QStringLiteral(" / ") + tx.channelName + QStringLiteral(" (") + confidenceWord(confidence)
                   + QStringLiteral(")"));
    } catch (const std::exception &e) {
        if (self)
            _snack(QStringLiteral("Subscribe failed: ") + friendlyRemoteError(e));
    }
    if (!self)
        co_return;
    // Balances the call made before the first await. A page that has gone has no count left to
    // correct.
    markRowBusy(key, false);
    rebuild();
}

QCoro::Task<> MainPage::_clearRow(DanteRxEndpoint rx)
{
    // Same order of steps as _subscribeRow: check the address, mark the row busy, write, query,
    // update the grid, store, release. What differs is that the route is taken out and that the
    // confidence is judged against the sender it had.
    if (!rx.device.hasAddress()) {
        _snack(QStringLiteral("RX ") + rx.device.name + QStringLiteral(" has no IP yet."));
        co_return;
    }
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    std::shared_ptr<DanteSessionStore> store = m_store;
    const QString key = rx.key();
    const DanteProtocolVersion version = m_version;
    markRowBusy(key, true);
    rebuild();
    // Copied before the first await, since the entry is removed further down and could also change
    // while the device is answering. A row without a known route is still cleared, with both names
    // left empty for the confidence check.
    const std::optional<DanteSubscription> prior =
        m_optimistic.contains(key) ? std::optional<DanteSubscription>(m_optimistic.value(key)) : std::nullopt;
    try {
        const QHostAddress address = parseDanteAddress(*rx.device.ip);
        QCoro::Task<DanteArcExchangeResult> clearing = device->client().clearSubscription(int(rx.channelId), address, version);
        const DanteArcExchangeResult write = co_await std::move(clearing);
        std::optional<DanteArcExchangeResult> query;
        // As with a subscribe, a failed query leaves the clear itself standing.
        try {
            QCoro::Task<DanteArcExchangeResult> status = device->client().queryRxStatus(address);
            query = co_await std::move(status);
        } catch (const std::exception &) {
            query.reset();
        }
        const DanteSubConfidence confidence =
            arc::confidenceForClear(prior ? std::optional<QString>(prior->txChannel) : std::nullopt,
                                    prior ? std::optional<QString>(prior->txDevice) : std::nullopt, query, write);
        // The route leaves the grid whatever the confidence turned out to be, so the message at
        // the end is where that word is seen.
        if (self) {
            m_optimistic.remove(key);
            m_arcDebug[key] = _formatArcDebug(write, query);
            rebuild();
        }
        // An empty set of changes and a single key to remove: other routes in the stored grid are
        // not touched.
        QCoro::Task<bool> save = store->changeOptimisticSubs(SubMap(), QStringList(key));
        const bool saved = co_await std::move(save);
        if (self && saved)
            m_optimistic = store->loadOptimisticSubs();
        if (self)
            _snack(QStringLiteral("Cleared ") + rx.title() + QStringLiteral(" (") + confidenceWord(confidence)
                   + QStringLiteral(")"));
    } catch (const std::exception &e) {
        if (self)
            _snack(QStringLiteral("Clear failed: ") + friendlyRemoteError(e));
    }
    if (!self)
        co_return;
    markRowBusy(key, false);
    rebuild();
}

QCoro::Task<> MainPage::_reverifyRow(DanteRxEndpoint rx)
{
    // Asks the device again without sending a route. The row may have lost its route since the
    // button was drawn, in which case this ends without a message.
    const QString key = rx.key();
    if (!m_optimistic.contains(key) || !rx.device.hasAddress())
        co_return;
    // A copy, so the comparison after the await uses the route as it was when the recheck began.
    const DanteSubscription s = m_optimistic.value(key);
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    std::shared_ptr<DanteSessionStore> store = m_store;
    markRowBusy(key, true);
    rebuild();
    try {
        const QHostAddress address = parseDanteAddress(*rx.device.ip);
        QCoro::Task<DanteArcExchangeResult> status = device->client().queryRxStatus(address);
        const DanteArcExchangeResult result = co_await std::move(status);
        // No reply at all drops the route back to "sent". Replies that contain both the sender's
        // device and its channel make it "verified". Anything else is a mismatch: for a route from
        // "Stage" / "Left", replies with "Stage" but without "Left" end there.
        DanteSubConfidence confidence = DanteSubConfidence::mismatch;
        if (result.replies.isEmpty())
            confidence = DanteSubConfidence::sent;
        else if (arc::repliesContainAscii(result.replies, s.txDevice) && arc::repliesContainAscii(result.replies, s.txChannel))
            confidence = DanteSubConfidence::verified;
        // Only the confidence changes; device and channel names stay as they were.
        const DanteSubscription checked = s.copyWith(confidence);
        if (self) {
            m_optimistic[key] = checked;
            // Replaces the row's earlier debug text, so the bytes of a previous write are gone
            // after a recheck.
            m_arcDebug[key] = _formatArcDebug(std::nullopt, result);
            rebuild();
        }
        SubMap route;
        route.insert(key, checked);
        QCoro::Task<bool> save = store->changeOptimisticSubs(route);
        const bool saved = co_await std::move(save);
        if (self && saved)
            m_optimistic = store->loadOptimisticSubs();
        if (self)
            _snack(QStringLiteral("Recheck ") + rx.title() + QStringLiteral(": ") + confidenceWord(confidence));
    } catch (const std::exception &e) {
        if (self)
            _snack(QStringLiteral("Recheck failed: ") + friendlyRemoteError(e));
    }
    if (!self)
        co_return;
    markRowBusy(key, false);
    rebuild();
}

// ---- bulk runs ------------------------------------------------------------------

QCoro::Task<> MainPage::_runBulk(bool clearing, QString label, BulkRun run)
{
    // One bulk run at a time: two would share the progress and the stop
    // request, and the first to end would clear them for both.
    if (m_bulkProgress) {
        // A refused run never calls run, so nothing is sent and the run in progress keeps its text
        // and its stop request.
        _snack(QStringLiteral("A bulk run is still going \u2014 wait for it to end or press Stop."));
        co_return;
    }
    QPointer<MainPage> self(this);
    std::shared_ptr<DanteSessionStore> store = m_store;
    // Cleared before the start, so a stop meant for an earlier run can't end this one.
    m_bulkStop = false;
    // The text is also the marker that a run is active. It is set before the first await, so a
    // second call can't slip in between the check above and this line.
    m_bulkProgress = label + QStringLiteral("\u2026");
    rebuild();
    // Called by the run as it moves along, with texts such as "Import apply 3/10 · <key>". The run
    // may outlast the page, hence the check before anything is touched.
    const DanteRouteApplier::OnProgress onProgress = [self, label](int position, int total, const DanteRouteEntry &entry) {
        if (!self)
            return;
        self->m_bulkProgress = label + QLatin1Char(' ') + QString::number(position) + QLatin1Char('/')
                               + QString::number(total) + QStringLiteral(" \u00B7 ") + entry.key();
        self->rebuild();
    };
    // A page that has gone asks no further route: the one in flight still
    // ends and is stored with the others.
    const DanteRouteApplier::IsCancelled isCancelled = [self] { return !self || self->m_bulkStop; };
    try {
        QCoro::Task<DanteRouteApplyResult> running = run(onProgress, isCancelled);
        const DanteRouteApplyResult result = co_await std::move(running);
        // Called whether or not the page still exists, because routes already sent have to be
        // stored either way. That is why it is given self and the store and doesn't use members
        // directly.
        QCoro::Task<> merge = _mergeApplyResult(self, store, result, clearing);
        co_await std::move(merge);
        if (self) {
            // After a stop, the failures also include routes that were not tried, which is why the
            // wording becomes "failed/skipped".
            if (anyCancelled(result))
                _snack(QStringLiteral("Stopped: ") + QString::number(result.okCount()) + QStringLiteral(" ok, ")
                       + QString::number(result.failCount()) + QStringLiteral(" failed/skipped"));
            else
                _snack(label + QStringLiteral(" done: ") + QString::number(result.okCount()) + QStringLiteral(" ok, ")
                       + QString::number(result.failCount()) + QStringLiteral(" failed"));
        }
    } catch (const std::exception &e) {
        if (self)
            _snack(label + QStringLiteral(" failed: ") + friendlyRemoteError(e));
    }
    if (!self)
        co_return;
    // Reached after success and after a caught exception. If the marker stayed set, every later
    // bulk run would be refused.
    m_bulkProgress.reset();
    m_bulkStop = false;
    rebuild();
}

// Also runs when the page closed during the run: the grid is then the one saved last.
QCoro::Task<> MainPage::_mergeApplyResult(QPointer<MainPage> self, std::shared_ptr<DanteSessionStore> store,
                                          DanteRouteApplyResult result, bool clearing)
{
    // This merged copy is the fallback for when the store doesn't confirm the save; after a good
    // save it is replaced by what the store holds.
    SubMap next = self ? self->m_optimistic : store->loadOptimisticSubs();
    SubMap set;
    QStringList removed;
    QMap<QString, QString> debug;
    // Failed and cancelled items are skipped, so the grid keeps whatever it had for those channels
    // and their debug text is left as it was.
    for (const DanteRouteApplyItemResult &item : std::as_const(result.items)) {
        if (!item.ok)
            continue;
        const DanteRouteEntry &entry = item.entry;
        const QString key = rxKey(entry.rxDevice, entry.rxChannelId);
        // One of the two collections stays empty: a clearing run fills only removed, an applying
        // run only set. The store call below can therefore serve both.
        if (clearing) {
            next.remove(key);
            removed << key;
        } else {
            next[key] = DanteSubscription{entry.rxDevice, entry.rxChannelId, entry.txDevice, entry.txChannel,
                                          item.confidence};
            set[key] = next[key];
        }
        // Not every result carries debug text, and a missing one must not blank what the row
        // already shows.
        if (item.debug)
            debug[key] = *item.debug;
    }
    // The routes of the run, into the grid as stored.
    QCoro::Task<bool> saveGrid = store->changeOptimisticSubs(set, removed);
    // Only the channels of this run are passed on, so routes stored by others while it was going
    // are kept.
    const bool savedGrid = co_await std::move(saveGrid);
    if (savedGrid)
        next = store->loadOptimisticSubs();
    if (self) {
        self->m_optimistic = next;
        // A bulk run also moves the last-known snapshot. A diff opened right afterwards compares
        // two equal grids.
        self->m_lastKnown = next;
        // Overwrites the texts of the rows in this run and leaves those of other rows in place.
        self->m_arcDebug.insert(debug);
    }
    // The snapshot is stored after the grid, also when the page has gone, so it matches the grid
    // just merged.
    QCoro::Task<bool> saveLastKnown = store->saveLastKnownSubs(next);
    co_await std::move(saveLastKnown);
    if (self)
        self->rebuild();
}

QCoro::Task<bool> MainPage::confirm(QString title, QString text, QString yes, bool emphasised)
{
    // Shows a question and gives true only when the accept button was pressed; Cancel or closing
    // the window gives false. The wait can outlast the page, so callers test their own QPointer
    // along with the answer before going on.
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("danteConfirmDialog"));
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    auto *heading = new QLabel(title, dialog);
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);
    auto *body = new QLabel(text, dialog);
    body->setObjectName(QStringLiteral("messageText"));
    body->setWordWrap(true);
    body->setMinimumWidth(360);
    column->addWidget(body);
    // The emphasised question is the one that clears routes.
    DialogButtons buttons = addDialogButtons(dialog, column, yes, QStringLiteral("Cancel"),
                                             emphasised ? DialogTone::destructive : DialogTone::plain);
    connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    co_return co_await execAsync(dialog) == QDialog::Accepted;
}

QCoro::Task<> MainPage::_clearAllVisibleRx()
{
    // The rows are fixed before the question is asked, so the number in the text is the number
    // cleared, even if devices come or go while the dialog is open.
    const QList<DanteRxEndpoint> rows = routingRows();
    if (rows.isEmpty()) {
        _snack(QStringLiteral("No RX endpoints to clear."));
        co_return;
    }
    QPointer<MainPage> self(this);
    QCoro::Task<bool> asking = confirm(QStringLiteral("Clear all visible RX?"),
                                       QStringLiteral("Clears ") + QString::number(rows.size())
                                           + QStringLiteral(" receive channel(s) on the LAN. Experimental \u2014 verify "
                                                            "in Dante Controller."),
                                       QStringLiteral("Clear"), true);
    const bool yes = co_await std::move(asking);
    if (!yes || !self)
        co_return;
    // The senders are looked up after the answer, so they reflect the grid at that point. A row
    // without a known route gets empty sender names and is cleared all the same.
    QList<DanteRouteEntry> entries;
    for (const DanteRxEndpoint &row : rows) {
        const DanteSubscription s = m_optimistic.value(row.key());
        const bool has = m_optimistic.contains(row.key());
        entries << DanteRouteEntry{row.device.name, row.channelId, row.channelName, has ? s.txDevice : QString(),
                                   has ? s.txChannel : QString()};
    }
    std::shared_ptr<Device> device = m_device;
    QCoro::Task<> bulk = _runBulk(true, QStringLiteral("Clearing RX"),
                                  [device, entries](DanteRouteApplier::OnProgress progress,
                                                    DanteRouteApplier::IsCancelled stop) {
                                      // The two callbacks change places here: a bulk run passes
                                      // progress first, while the device call takes the stop check
                                      // first. The other bulk callers do the same.
                                      return device->clearRoutes(entries, stop, progress);
                                  });
    co_await std::move(bulk);
}

QCoro::Task<> MainPage::_importRoutes()
{
    // The prompt can stay open for a long time, so the page is checked again before anything of it
    // is used.
    QPointer<MainPage> self(this);
    const std::optional<QString> text = co_await promptPasteRouteSheet(this);
    if (!text || !self)
        co_return;
    std::shared_ptr<Device> device = m_device;
    std::shared_ptr<DanteSessionStore> store = m_store;
    try {
        // If parsing throws, the catch below reports it, and the grid has not been touched yet.
        const DanteRouteSheet sheet = DanteRouteSheet::parse(*text);
        if (sheet.routes.isEmpty()) {
            _snack(QStringLiteral("Import contained no valid routes."));
            co_return;
        }
        const QString count = QString::number(sheet.routes.size());
        auto *dialog = new QDialog(window());
        dialog->setObjectName(QStringLiteral("danteImportChoiceDialog"));
        dialog->setWindowTitle(QStringLiteral("Import ") + count + QStringLiteral(" route(s)"));
        auto *column = new QVBoxLayout(dialog);
        column->setContentsMargins(24, 20, 24, 16);
        auto *heading = new QLabel(dialog->windowTitle(), dialog);
        setTextRole(heading, TextRole::titleMedium);
        column->addWidget(heading);
        auto *body = new QLabel(QStringLiteral("Load into the grid only, or apply to the LAN now?"), dialog);
        body->setObjectName(QStringLiteral("messageText"));
        body->setWordWrap(true);
        column->addWidget(body);
        DialogButtons buttons = addDialogButtons(dialog, column, QStringLiteral("Apply"));
        buttons.accept->setObjectName(QStringLiteral("applyButton"));
        setAccent(buttons.accept);
        // A button with the action role does not close the dialog by itself, so it gets its own
        // handler that accepts.
        QPushButton *loadOnly = buttons.box->addButton(QStringLiteral("Load only"), QDialogButtonBox::ActionRole);
        loadOnly->setObjectName(QStringLiteral("loadOnlyButton"));
        auto answer = std::make_shared<QString>();
        connect(buttons.accept, &QPushButton::clicked, dialog, [dialog, answer] {
            *answer = QStringLiteral("apply");
            dialog->accept();
        });
        connect(loadOnly, &QPushButton::clicked, dialog, [dialog, answer] {
            *answer = QStringLiteral("load");
            dialog->accept();
        });
        co_await execAsync(dialog);
        // An empty answer means the dialog was closed without a choice. The dialog's result code
        // is not needed, since both choices accept it and differ only in this text.
        if (answer->isEmpty() || !self)
            co_return;
        // Checked here although _runBulk checks it too: by then the grid would already have been
        // replaced. Loading without applying is allowed during a run.
        if (*answer == QLatin1String("apply") && m_bulkProgress) {
            _snack(QStringLiteral("A bulk run is still going \u2014 wait for it to end or press Stop."));
            co_return;
        }
        // Keyed by receive channel, so when a sheet names the same channel twice the later line
        // wins in the grid. The routes start as "unverified", because no device has been asked
        // yet.
        SubMap grid;
        for (const DanteRouteEntry &route : sheet.routes)
            grid[route.key()] = DanteSubscription{route.rxDevice, route.rxChannelId, route.txDevice, route.txChannel,
                                                  DanteSubConfidence::unknown};
        // Unlike a single-row change, an import replaces the whole grid, in memory and in the
        // store. Routes missing from the sheet disappear from the grid, but nothing is sent to
        // clear them on the devices.
        m_optimistic = grid;
        rebuild();
        QCoro::Task<bool> save = store->saveOptimisticSubs(grid);
        co_await std::move(save);
        if (!self)
            co_return;
        if (*answer == QLatin1String("apply")) {
            const QList<DanteRouteEntry> routes = sheet.routes;
            // Routes that succeed get their confidence from the merge at the end of the run; those
            // that fail remain in the grid as "unverified".
            QCoro::Task<> bulk = _runBulk(false, QStringLiteral("Import apply"),
                                          [device, routes](DanteRouteApplier::OnProgress progress,
                                                           DanteRouteApplier::IsCancelled stop) {
                                              return device->applyRoutes(routes, stop, progress);
                                          });
            co_await std::move(bulk);
        } else {
            _snack(QStringLiteral("Loaded ") + count + QStringLiteral(" route(s) into the grid"));
        }
    } catch (const std::exception &e) {
        if (self)
            _snack(QStringLiteral("Import failed: ") + errorText(e));
    }
}

QCoro::Task<> MainPage::_exportRoutes()
{
    // An empty grid is answered with a message before any dialog opens.
    if (m_optimistic.isEmpty()) {
        _snack(QStringLiteral("No routes to export."));
        co_return;
    }
    QPointer<MainPage> self(this);
    const std::optional<DanteRouteSheetFormat> format = co_await pickExportFormat(this);
    if (!format || !self)
        co_return;
    const QString tag = m_device->item.tag.isSet() ? m_device->item.tag.get() : QString();
    // Built after the format was chosen, so the export holds the grid as it is then, not as it was
    // when the dialog opened.
    const DanteRouteSheet sheet = DanteRouteSheet::fromSubscriptions(m_optimistic, tag);
    const QString text = sheet.toText(*format);
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    _snack(QStringLiteral("Copied ") + QString::number(sheet.routes.size()) + QStringLiteral(" route(s) as ")
           + DanteRouteSheet::formatName(*format));
}

QCoro::Task<> MainPage::_reapplyCurrentSheet()
{
    if (m_optimistic.isEmpty()) {
        _snack(QStringLiteral("No current routes to re-apply."));
        co_return;
    }
    QPointer<MainPage> self(this);
    // Taken before the question, so the count the user agrees to is the count that is sent, even
    // if the grid changes in the meantime.
    const DanteRouteSheet sheet = DanteRouteSheet::fromSubscriptions(m_optimistic);
    QCoro::Task<bool> asking = confirm(QStringLiteral("Re-apply current sheet?"),
                                       QStringLiteral("Sends ") + QString::number(sheet.routes.size())
                                           + QStringLiteral(" subscription(s) again. Useful after reboot / lost routes."),
                                       QStringLiteral("Apply"), false);
    const bool yes = co_await std::move(asking);
    if (!yes || !self)
        co_return;
    std::shared_ptr<Device> device = m_device;
    // A copy for the run to own, so it does not depend on the grid, which can change while routes
    // are being sent.
    const QList<DanteRouteEntry> routes = sheet.routes;
    QCoro::Task<> bulk = _runBulk(false, QStringLiteral("Re-applying sheet"),
                                  [device, routes](DanteRouteApplier::OnProgress progress,
                                                   DanteRouteApplier::IsCancelled stop) {
                                      return device->applyRoutes(routes, stop, progress);
                                  });
    co_await std::move(bulk);
}

QCoro::Task<> MainPage::_applyPresetFlow()
{
    if (m_presets.isEmpty()) {
        _snack(QStringLiteral("No presets yet \u2014 save the current routing grid first."));
        co_return;
    }
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    std::shared_ptr<DanteSessionStore> store = m_store;
    // The dialog works on its own copy of the presets, so a reload of m_presets while it is open
    // doesn't disturb it.
    QCoro::Task<std::optional<DantePresetChoice>> picking = pickDantePreset(this, m_presets);
    const std::optional<DantePresetChoice> answer = co_await std::move(picking);
    if (!answer || !self)
        co_return;
    const DanteRoutePreset preset = answer->preset;
    // Deleting takes effect straight from the chooser without a further question; only applying
    // asks again. The store finds the preset by its name.
    if (answer->action == DantePresetChoice::Action::remove) {
        QCoro::Task<bool> removing = store->deletePreset(preset.name);
        co_await std::move(removing);
        if (!self)
            co_return;
        // Read back from the store instead of edited in memory, so the page shows what is really
        // stored.
        m_presets = store->loadPresets();
        rebuild();
        _snack(QStringLiteral("Deleted preset \"") + preset.name + QStringLiteral("\""));
        co_return;
    }
    QCoro::Task<bool> asking = confirm(QStringLiteral("Apply \"") + preset.name + QStringLiteral("\"?"),
                                       QStringLiteral("Will send ") + QString::number(preset.routes.size())
                                           + QStringLiteral(" subscription(s) over ARC. Experimental \u2014 verify in "
                                                            "Dante Controller."),
                                       QStringLiteral("Apply"), false);
    // Declining ends the whole flow; the chooser is not opened again.
    const bool yes = co_await std::move(asking);
    if (!yes || !self)
        co_return;
    // The preset's name becomes part of the label, so the progress reads for example "Applying
    // Evening 2/8 · <key>".
    QCoro::Task<> bulk = _runBulk(false, QStringLiteral("Applying ") + preset.name,
                                  [device, preset](DanteRouteApplier::OnProgress progress,
                                                   DanteRouteApplier::IsCancelled stop) {
                                      return device->applyPresetRoutes(preset, stop, progress);
                                  });
    co_await std::move(bulk);
}

QCoro::Task<> MainPage::_savePresetFromCurrent()
{
    if (m_optimistic.isEmpty()) {
        _snack(QStringLiteral("No routes to save."));
        co_return;
    }
    QPointer<MainPage> self(this);
    std::shared_ptr<DanteSessionStore> store = m_store;
    // The name comes back trimmed and not empty, or not at all.
    const std::optional<QString> name = co_await promptDantePresetName(this);
    if (!name || !self)
        co_return;
    DanteRoutePreset preset;
    preset.name = *name;
    // The routes are taken from the grid after the name has been entered, so changes made up to
    // then are included.
    preset.routes = DanteRouteSheet::fromSubscriptions(m_optimistic).routes;
    preset.savedAt = danteTimestampNow();
    // The one preset, into the presets as stored: those another writer saved stay.
    QCoro::Task<bool> saving = store->upsertPreset(preset);
    co_await std::move(saving);
    if (!self)
        co_return;
    m_presets = store->loadPresets();
    rebuild();
    _snack(QStringLiteral("Saved preset \"") + preset.name + QStringLiteral("\" (") + QString::number(preset.routes.size())
           + QStringLiteral(" routes)"));
}

QCoro::Task<> MainPage::_snapshotLastKnown()
{
    QPointer<MainPage> self(this);
    std::shared_ptr<DanteSessionStore> store = m_store;
    // The snapshot changes in memory at once, so a diff opened while the save is still running
    // already compares against it. An empty grid is accepted too and gives a snapshot of 0 routes.
    m_lastKnown = m_optimistic;
    // A local copy, so the count in the message matches what was saved even if the member changes
    // during the wait.
    const SubMap snapshot = m_lastKnown;
    QCoro::Task<bool> saving = store->saveLastKnownSubs(snapshot);
    co_await std::move(saving);
    if (self)
        _snack(QStringLiteral("Saved last-known snapshot (") + QString::number(snapshot.size())
               + QStringLiteral(" routes)"));
}

QCoro::Task<> MainPage::_showDiffVsLastKnown()
{
    // The last-known grid goes in first and the current one second. Swapping them would show new
    // routes as removed and lost ones as added.
    const DanteRouteDiff diff = DanteRouteDiff::compare(DanteRouteDiff::mapFromSubscriptions(m_lastKnown),
                                                        DanteRouteDiff::mapFromSubscriptions(m_optimistic));
    // The dialog gets its own copy of the diff, and no member is used after the wait, so no check
    // of the page is needed here.
    QCoro::Task<> showing = showDanteRouteDiffDialog(this, diff);
    co_await std::move(showing);
}

} // namespace kelzo::dante
