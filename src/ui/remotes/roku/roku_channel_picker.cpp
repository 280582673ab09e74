/*
 * Builds a dialog that loads the channel list of a Roku, lets the user tick channels and passes
 * the ticked ones to a save handler. The constructor lays out the widgets and ends with load(),
 * whose coroutine delivers the list to showApps(). Ticks are kept in m_selected as channel ids, so
 * selection() filters the loaded list by them and orders the result by the earlier positions in
 * m_previous. save() starts a second coroutine that either accepts the dialog or calls
 * saveFailed(). Both coroutines hold the dialog through a QPointer, because it can be closed and
 * destroyed while they wait.
 */
#include "ui/remotes/roku/roku_channel_picker.h"

#include "core/common/detach.h"
#include "core/remotes/roku/roku_ecp_client.h"
#include "ui/base/theme.h"
#include "ui/remotes/roku/roku_icon_cache.h"
#include "ui/remotes/roku/roku_pad_parts.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace kelzo::roku {

namespace {

// Item data roles: the id ties a row to m_selected, the icon URL ties it to iconReady.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kIconUrlRole = Qt::UserRole + 2;

// The client is taken by value so that the coroutine keeps it alive across the await even when the
// picker is gone. done is skipped once the picker is destroyed, which is why the callback from
// load() can use its pointer without a test.
QCoro::Task<> loadApps(QPointer<RokuChannelPicker> picker, std::shared_ptr<RokuEcpClient> client,
                       std::function<void(QList<RokuApp>)> done)
{
    QList<RokuApp> apps = co_await client->queryApps();
    if (picker)
        done(std::move(apps));
}

// The handler and the list are by-value parameters because the coroutine must own them: the
// captures of a lambda handler have to outlive its suspended task. A std::exception thrown by the
// call or during the await ends in saveFailed(), otherwise the dialog is accepted.
QCoro::Task<> runSave(QPointer<RokuChannelPicker> picker, RokuChannelPicker::SaveHandler onSave, QList<RokuApp> apps)
{
    try {
        QCoro::Task<> saving = onSave(std::move(apps));
        co_await std::move(saving);
    } catch (const std::exception &error) {
        if (picker)
            picker->saveFailed(QString::fromUtf8(error.what()));
        co_return;
    }
    if (picker)
        picker->accept();
}

QIcon channelIcon(RokuIconCache *icons, const QString &url, qreal ratio)
{
    // Without a cache this is a null pixmap, and a cache may return no value; both cases fall
    // through to the generic icon.
    const std::optional<QPixmap> icon = icons ? icons->icon(url) : std::optional<QPixmap>(QPixmap());
    if (icon && !icon->isNull())
        return QIcon(roundedIcon(*icon, 36, 8, ratio));
    // The pixmap is sized in device pixels, 72 by 72 at a ratio of 2, while drawing uses logical
    // units: a 24 wide icon at offset 6 leaves 6 on the far side of the 36 square.
    QPixmap generic(QSize(36, 36) * ratio);
    generic.setDevicePixelRatio(ratio);
    generic.fill(Qt::transparent);
    QPainter painter(&generic);
    painter.drawPixmap(6, 6, materialIconPixmap(QStringLiteral("apps"), 24, colorScheme().onSurface, ratio));
    painter.end();
    return QIcon(generic);
}

} // namespace

QString RokuChannelPicker::emptyText()
{
    return QStringLiteral("Could not load channels from this Roku. Make sure it is reachable and try again.");
}

RokuChannelPicker::RokuChannelPicker(std::shared_ptr<RokuEcpClient> client, QList<RokuApp> favorites,
                                     SaveHandler onSave, RokuIconCache *icons, QWidget *parent)
    : QDialog(parent), m_client(std::move(client)), m_onSave(std::move(onSave)), m_icons(icons)
{
    setObjectName(QStringLiteral("rokuChannelPicker"));
    setWindowTitle(QStringLiteral("My channels"));
    for (int i = 0; i < favorites.size(); ++i) {
        if (!m_selected.contains(favorites[i].id))
            m_selected.append(favorites[i].id);
        m_previous.insert(favorites[i].id, i);
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("My channels"), this);
    setTextRole(title, TextRole::titleMedium);
    header->addWidget(title, 1);
    m_saveSpinner = new BusySpinner(this, colorScheme().primary, 2);
    m_saveSpinner->setFixedSize(16, 16);
    m_saveSpinner->hide();
    header->addWidget(m_saveSpinner);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("rokuChannelsSave"));
    m_save->setAutoDefault(false);
    setButtonKind(m_save, ButtonKind::link);
    connect(m_save, &QPushButton::clicked, this, &RokuChannelPicker::save);
    header->addWidget(m_save);
    column->addLayout(header);
    auto *description = new QLabel(
        QStringLiteral("Pick channels to pin on the remote. Click a channel to launch it, press and hold to reorder later."), this);
    description->setWordWrap(true);
    setTextRole(description, TextRole::small);
    setTextColor(description, secondaryTextColor());
    column->addWidget(description);
    column->addSpacing(8);

    // load() and showApps() select pages by index, so the order of the addWidget calls matters: 0
    // is the spinner, 1 the empty text, 2 the list.
    m_body = new QStackedWidget(this);
    auto *spinnerHost = new QWidget(m_body);
    auto *spinnerRow = new QHBoxLayout(spinnerHost);
    auto *spinner = new BusySpinner(spinnerHost, colorScheme().primary);
    spinner->setFixedSize(36, 36);
    spinnerRow->addWidget(spinner, 0, Qt::AlignCenter);
    m_body->addWidget(spinnerHost);
    auto *empty = new QLabel(emptyText(), m_body);
    empty->setObjectName(QStringLiteral("rokuChannelsEmpty"));
    empty->setWordWrap(true);
    empty->setAlignment(Qt::AlignCenter);
    m_body->addWidget(empty);
    m_list = new QListWidget(m_body);
    m_list->setObjectName(QStringLiteral("rokuChannelList"));
    m_list->setIconSize(QSize(36, 36));
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(2);
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const QString id = item->data(kIdRole).toString();
        const bool checked = item->checkState() == Qt::Checked;
        // A row changes too when its icon arrives: only a new check state is a toggle,
        // or the row's next click would be taken for the box's.
        if (checked == m_selected.contains(id))
            return;
        if (checked)
            m_selected.append(id);
        else
            m_selected.removeAll(id);
        if (!m_togglingRow) {
            // A click on the box: its own click signal follows at once.
            m_toggledByBox = item;
            // Drops the mark on the next pass of the event loop when no click followed, as after
            // setChecked(), so that a later click on this row is not swallowed.
            QTimer::singleShot(0, this, [this] { m_toggledByBox = nullptr; });
        }
    });
    // A click anywhere on the row ticks it, the box included.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (std::exchange(m_toggledByBox, nullptr) == item)
            return;
        // setCheckState() emits itemChanged before it returns; the flag tells that handler the
        // change came from the row and not from the box.
        m_togglingRow = true;
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        m_togglingRow = false;
    });
    if (m_icons)
        connect(m_icons, &RokuIconCache::iconReady, this, [this](const QString &url) {
            // Rows are matched by their stored URL, since the list may have been refilled between
            // the request for an icon and its arrival.
            for (int row = 0; row < m_list->count(); ++row) {
                QListWidgetItem *item = m_list->item(row);
                if (item->data(kIconUrlRole).toString() == url)
                    item->setIcon(channelIcon(m_icons, url, devicePixelRatioF()));
            }
        });
    m_body->addWidget(m_list);
    column->addWidget(m_body, 1);

    const QWidget *host = parent ? parent->window() : nullptr;
    const QSize room = host ? host->size() : QSize(800, 600);
    // With no parent the room is 800 by 600, which gives a dialog of 560 by 450; a host 400 wide
    // gives a width of 376.
    resize(std::min(560, room.width() - 24), int(room.height() * 0.75));
    refreshSave();
    // Must stay last: load() switches the pages of m_body and its result fills m_list, so both
    // have to exist.
    load();
}

void RokuChannelPicker::load()
{
    m_loading = true;
    m_body->setCurrentIndex(0);
    refreshSave();
    QPointer<RokuChannelPicker> self(this);
    detach(loadApps(self, m_client, [self](QList<RokuApp> apps) { self->showApps(std::move(apps)); }),
           QStringLiteral("Listing the Roku's channels"));
}

void RokuChannelPicker::showApps(QList<RokuApp> apps)
{
    m_apps = std::move(apps);
    m_loading = false;
    // Setting text, icon and check state would emit itemChanged for the new rows. Here m_selected
    // is the source of the ticks, so the handler must not run.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    const QString base = rokuIconBaseUrl(*m_client);
    for (const RokuApp &app : m_apps) {
        auto *item = new QListWidgetItem(app.type ? app.name + QStringLiteral("\n") + *app.type : app.name, m_list);
        item->setData(kIdRole, app.id);
        item->setData(kIconUrlRole, base + app.id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_selected.contains(app.id) ? Qt::Checked : Qt::Unchecked);
        item->setIcon(channelIcon(m_icons, base + app.id, devicePixelRatioF()));
        item->setToolTip(app.name);
    }
    m_body->setCurrentIndex(m_apps.isEmpty() ? 1 : 2);
    refreshSave();
}

void RokuChannelPicker::refreshSave()
{
    // Until the list is there the selection matches nothing: a save would unpin every channel.
    m_save->setEnabled(!m_loading && !m_saving && !m_apps.isEmpty());
    m_save->setVisible(!m_saving);
    m_saveSpinner->setVisible(m_saving);
}

// Changes the rows and leaves m_selected to the itemChanged handler. Before the list has loaded
// there are no rows, so the call has no effect.
void RokuChannelPicker::setChecked(const QString &id, bool checked)
{
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->data(kIdRole).toString() == id)
            m_list->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QList<RokuApp> RokuChannelPicker::selection() const
{
    QList<RokuApp> picked;
    // Walking the loaded list gives device order and leaves out a pinned id that the Roku no
    // longer lists.
    for (const RokuApp &app : m_apps)
        if (m_selected.contains(app.id))
            picked.append(app);
    // Two earlier pins compare by position, an earlier pin goes before a new pick, and two new
    // picks compare equal, so the stable sort leaves them in device order. With pins B, A and a
    // device list A, B, C, D, all ticked, the result is B, A, C, D.
    std::stable_sort(picked.begin(), picked.end(), [this](const RokuApp &a, const RokuApp &b) {
        const auto pa = m_previous.constFind(a.id);
        const auto pb = m_previous.constFind(b.id);
        if (pa != m_previous.constEnd() && pb != m_previous.constEnd())
            return *pa < *pb;
        return pa != m_previous.constEnd() && pb == m_previous.constEnd();
    });
    return picked;
}

void RokuChannelPicker::save()
{
    // The button state already covers most of this, but save() is public and can be called
    // directly. An empty selection passes: clearing all the ticks is a valid way to unpin
    // everything.
    if (m_loading || m_saving || m_apps.isEmpty() || !m_onSave)
        return;
    m_saving = true;
    refreshSave();
    // The selection is computed here, so ticks changed while the save runs do not alter what is
    // saved.
    detach(runSave(this, m_onSave, selection()), QStringLiteral("Saving the pinned Roku channels"));
}

void RokuChannelPicker::saveFailed(const QString &reason)
{
    // Must be cleared before refreshSave(), which then swaps the spinner for the Save button
    // again.
    m_saving = false;
    refreshSave();
    showNSnackbar(this, QStringLiteral("Could not save the pinned channels: ") + reason);
}

// Returns as soon as the dialog is shown, without waiting for a result. The dialog deletes itself
// when it closes, so a caller that keeps the pointer should hold it in a QPointer.
RokuChannelPicker *showRokuChannelPicker(QWidget *parent, std::shared_ptr<RokuEcpClient> client,
                                         QList<RokuApp> favorites, RokuChannelPicker::SaveHandler onSave,
                                         RokuIconCache *icons)
{
    auto *picker = new RokuChannelPicker(std::move(client), std::move(favorites), std::move(onSave), icons, parent);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setModal(true);
    picker->show();
    return picker;
}

} // namespace kelzo::roku
