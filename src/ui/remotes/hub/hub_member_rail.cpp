/*
 * Draws a hub's members as a scrolling list of rows that can be ticked, opened, and acted on
 * through a menu, under a header with a selection summary and bulk buttons. State flows one way:
 * the rail's setInputs takes a full snapshot, matches its rows to the members by id, and hands
 * each row a snapshot of its own. Clicks, keys, long presses and menu entries change no selection
 * here; they run callbacks from the latest snapshot, and the display follows when new inputs
 * arrive. A row's widgets exist only once its setInputs has run, so a new row must be given inputs
 * before anything else uses it.
 */
#include "ui/remotes/hub/hub_member_rail.h"

#include "core/remotes/hub/remote_hub_store.h"
#include "ui/remotes/hub/hub_page_state.h"
#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/base/popup_menu.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::hub {

namespace {

// Runs a copy: the callback may lead to new inputs replacing the one running.
void invokeCopy(const std::function<void()> &callback)
{
    if (const std::function<void()> run = callback)
        run();
}

// One line cut with an ellipsis at whatever width the row gives it.
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // Keeps the uncut text apart from what the label displays, since text() holds the shortened
    // form after a refit. The tooltip carries the whole text.
    void setFullText(const QString &text)
    {
        m_full = text;
        setToolTip(text);
        refit();
    }
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        refit();
    }

private:
    // Cuts from m_full each time, not from the text on show, so a label that grows wider gets its
    // lost letters back. A negative width counts as 0.
    void refit() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, qMax(0, contentsRect().width()))); }
    QString m_full;
};

// Empties a layout and the layouts nested in it, but leaves the outer one in place for refilling.
// Widgets belong to their parent widget, not to the layout item, so deleting the item would not
// remove them. They go through deleteLater because one of them may still be handling an event, and
// are hidden first so they don't show beside their replacements meanwhile.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

} // namespace

HubMemberAvatar::HubMemberAvatar(QWidget *parent) : QWidget(parent)
{
    setFixedSize(30, 30);
    // Lets presses on the avatar reach the row, which does the tap and long-press handling.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HubMemberAvatar::set(const QString &initial, const QColor &brand, const QColor &dot)
{
    m_initial = initial;
    m_brand = brand;
    m_dot = dot;
    update();
}

void HubMemberAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(1, 1, 26, 26);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_brand);
    painter.drawEllipse(circle);
    QFont bold = font();
    bold.setPixelSize(13);
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter, m_initial);
    // The dot overlaps the circle's lower right edge. Its 2-pixel outline in the surface colour
    // sets it apart from the brand colour and reaches 1 pixel beyond the rectangle, from 18 to 30,
    // which just fits the fixed 30-pixel widget.
    const QRectF dot(19, 19, 10, 10);
    painter.setPen(QPen(colorScheme().surface, 2));
    painter.setBrush(m_dot);
    painter.drawEllipse(dot);
}

HubMemberRow::HubMemberRow(QWidget *parent) : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPress_ms);
    // Fires while the button is still down. The flag is set first so that the release that follows
    // isn't also taken as a tap. The inputs are tested again because they may have changed since
    // the press, and disabling the row doesn't stop the timer.
    connect(m_longPress, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        if (m_inputs.onOpen && m_inputs.enabled)
            invokeCopy(m_inputs.onOpen);
    });
    // Installed once and kept for the row's whole life: rebuild() empties and refills this same
    // layout.
    new QHBoxLayout(this);
}

// The tag wins over the display name, and an empty tag counts as none. With neither set the result
// is an empty string.
QString HubMemberRow::labelOf(const DeviceItem &item)
{
    const QString tag = item.tag.isSet() ? item.tag.get() : QString();
    if (!tag.isEmpty())
        return tag;
    return item.displayName.isSet() ? item.displayName.get() : QString();
}

// A paired default member reads as brand, "Paired", "Default", online label, in that order; one
// that is neither shows just the brand and the online label.
QString HubMemberRow::secondLine() const
{
    QStringList parts{m_inputs.brandLabel};
    if (m_inputs.paired)
        parts << QStringLiteral("Paired");
    if (m_inputs.isDefault)
        parts << QStringLiteral("Default");
    parts << m_inputs.onlineLabel;
    return parts.join(QStringLiteral(" · "));
}

QString HubMemberRow::sendLine() const
{
    return m_inputs.sendOutcome ? HubSendOutcomes::label(m_inputs.sendOutcome->state) : QString();
}

// Gives text for failed and skipped sends only. A failed send to an unpaired device that needs
// pairing gets advice in place of the raw reason, with a refusal by the TV coming before either
// hint on how to pair. A skipped send always shows its raw reason, which may be empty.
QString HubMemberRow::reasonLine() const
{
    if (!m_inputs.sendOutcome)
        return QString();
    const HubSendOutcomes::State state = m_inputs.sendOutcome->state;
    if (state != HubSendOutcomes::State::failed && state != HubSendOutcomes::State::skipped)
        return QString();
    const QString reason = m_inputs.sendOutcome->reason;
    if (state == HubSendOutcomes::State::failed && !m_inputs.paired && RemoteHubStore::requiresPairing(m_inputs.item)) {
        if (m_inputs.sendOutcome->refusal)
            return QStringLiteral("The TV refused the pairing: ") + *m_inputs.sendOutcome->refusal;
        if (RemoteHubStore::pairsOnOwnPage(m_inputs.item))
            return QStringLiteral("Pair this TV first: open its pad from this row's menu.");
        return QStringLiteral("Pair this TV first: click a key and accept the prompt on the TV.");
    }
    return reason;
}

void HubMemberRow::setInputs(HubMemberRowInputs inputs)
{
    m_inputs = std::move(inputs);
    // Widgets are rebuilt only on first use or when the compact flag flips; otherwise they are
    // updated in place. This must come before the lines below, which use the tick, avatar and menu
    // button unchecked.
    if (!m_built || m_builtCompact != m_inputs.compact)
        rebuild();
    setObjectName(QStringLiteral("hubMemberRow_%1").arg(memberIdOf(m_inputs.item)));
    setEnabled(m_inputs.enabled);
    m_tick->setChecked(m_inputs.selected);
    m_avatar->set(m_inputs.brandLabel.left(1).toUpper(), m_inputs.brandColor, m_inputs.dotColor);
    // With no action to offer, the button is hidden, and openMenu() takes that as its sign to do
    // nothing, so an empty menu never pops up.
    const bool hasMenu = m_inputs.onOpen || m_inputs.onSetDefault || m_inputs.onForget || m_inputs.onRemove;
    m_menuButton->setVisible(hasMenu);
    // m_title is set only in the wide layout, so it also tells which layout is built. The casts
    // hold because rebuild() creates both labels as ElidedLabel.
    if (m_title) {
        static_cast<ElidedLabel *>(m_title)->setFullText(labelOf(m_inputs.item));
        static_cast<ElidedLabel *>(m_second)->setFullText(secondLine());
        m_send->setText(sendLine());
        m_send->setVisible(m_inputs.sendOutcome.has_value());
        const bool failed = m_inputs.sendOutcome && m_inputs.sendOutcome->state == HubSendOutcomes::State::failed;
        setTextRole(m_send, failed ? TextRole::error : TextRole::small);
        m_send->setToolTip(m_inputs.sendOutcome ? m_inputs.sendOutcome->reason : QString());
        const QString reason = reasonLine();
        m_reason->setText(reason);
        // What the TV or the pool said, on hover, where the row tells what to do.
        const QString said = m_inputs.sendOutcome ? m_inputs.sendOutcome->reason : QString();
        m_reason->setToolTip(said != reason ? said : QString());
        m_reason->setVisible(!reason.isEmpty());
        // Clears the tip that the compact layout may have left on the row.
        setToolTip(QString());
    } else {
        // The compact row has no text labels, so its tooltip carries everything, including the
        // address and the send result.
        QStringList tip{labelOf(m_inputs.item), m_inputs.brandLabel};
        const QString ip = m_inputs.item.ipaddr.isSet() ? m_inputs.item.ipaddr.get() : QString();
        if (!ip.isEmpty())
            tip << ip;
        tip << m_inputs.onlineLabel;
        if (m_inputs.sendOutcome) {
            const QString line = reasonLine();
            // reasonLine() is empty for states other than failed and skipped, so the outcome's own
            // reason stands in. The part then reads as the state's label, a colon and the reason,
            // or the label alone if there is no reason.
            const QString reason = line.isEmpty() ? m_inputs.sendOutcome->reason : line;
            tip << sendLine() + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
        }
        if (m_inputs.selected)
            tip << QStringLiteral("selected");
        setToolTip(tip.join(QStringLiteral(" · ")));
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    // The effect is made once and reused; the widget owns it after setGraphicsEffect(). It dims
    // the whole row, children included, when the member isn't selected.
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(m_inputs.selected ? 1.0 : 0.45);
    setAccessibleName(labelOf(m_inputs.item) + (m_inputs.selected ? QStringLiteral(", selected") : QString()));
}

void HubMemberRow::rebuild()
{
    clearLayout(layout());
    // The compact layout doesn't create these four, so they must be null before it is built:
    // setInputs() would otherwise write to labels that are about to be deleted.
    m_title = nullptr;
    m_second = nullptr;
    m_send = nullptr;
    m_reason = nullptr;
    m_built = true;
    m_builtCompact = m_inputs.compact;
    auto *row = static_cast<QHBoxLayout *>(layout());
    m_tick = new QCheckBox(this);
    m_tick->setObjectName(QStringLiteral("hubMemberTick"));
    // The tick only displays the selection. Clicks pass through it to the row and it takes no
    // focus, so it can't flip itself out of step with the inputs.
    m_tick->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tick->setFocusPolicy(Qt::NoFocus);
    m_avatar = new HubMemberAvatar(this);
    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("hubMemberMenu"));
    m_menuButton->setIcon(materialIcon(QStringLiteral("more_vert"), colorScheme().onSurface, 20));
    m_menuButton->setToolTip(QStringLiteral("Member actions"));
    m_menuButton->setFocusPolicy(Qt::TabFocus);
    setButtonKind(m_menuButton, ButtonKind::bare);
    connect(m_menuButton, &QToolButton::clicked, this, [this] { openMenu(m_menuButton); });
    if (m_inputs.compact) {
        row->setContentsMargins(2, 4, 0, 4);
        row->setSpacing(2);
        m_tick->setFixedWidth(28);
        m_menuButton->setFixedWidth(28);
        row->addWidget(m_tick);
        row->addStretch(1);
        row->addWidget(m_avatar);
        row->addStretch(1);
        row->addWidget(m_menuButton);
    } else {
        row->setContentsMargins(6, 4, 2, 4);
        row->setSpacing(8);
        row->addWidget(m_tick);
        row->addWidget(m_avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        m_title = new ElidedLabel(this);
        m_title->setObjectName(QStringLiteral("hubMemberLabel"));
        // Ignoring the text's own width lets the label shrink below it, and keeps the text set
        // during a resize from influencing the width it was fitted to.
        m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setTextRole(m_title, TextRole::strong);
        m_second = new ElidedLabel(this);
        m_second->setObjectName(QStringLiteral("hubMemberDetail"));
        m_second->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setTextRole(m_second, TextRole::small);
        // Beside the name, so a send's outcome never moves the rows.
        m_send = new QLabel(this);
        m_send->setObjectName(QStringLiteral("hubMemberSendResult"));
        m_send->setTextFormat(Qt::PlainText);
        m_send->hide();
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(6);
        titleRow->addWidget(m_title, 1);
        titleRow->addWidget(m_send);
        texts->addLayout(titleRow);
        texts->addWidget(m_second);
        // Whole, over as many lines as it takes: it tells what to do.
        m_reason = new QLabel(this);
        m_reason->setObjectName(QStringLiteral("hubMemberSendReason"));
        m_reason->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_reason->setWordWrap(true);
        m_reason->setTextFormat(Qt::PlainText);
        setTextRole(m_reason, TextRole::error);
        m_reason->hide();
        texts->addWidget(m_reason);
        row->addLayout(texts, 1);
        row->addWidget(m_menuButton);
    }
}

// An action without a callback gets no entry, while one that doesn't apply now is shown disabled:
// "Set as default" on the default member, "Forget pairing" on an unpaired one. The entry's data
// holds a fixed key that doesn't depend on the wording.
QMenu *HubMemberRow::buildMenu(QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("hubMemberActions"));
    auto add = [menu](const QString &text, const QString &value, bool enabled, const std::function<void()> &run) {
        if (!run)
            return;
        QAction *action = menu->addAction(text);
        action->setData(value);
        action->setEnabled(enabled);
        // The connection holds its own copy of the callback, so an open menu keeps working with
        // the member it was built for even if the row gets new inputs.
        QObject::connect(action, &QAction::triggered, menu, [run] { run(); });
    };
    add(QStringLiteral("Open pad"), QStringLiteral("open"), true, m_inputs.onOpen);
    add(QStringLiteral("Set as default"), QStringLiteral("default"), !m_inputs.isDefault, m_inputs.onSetDefault);
    add(QStringLiteral("Forget pairing"), QStringLiteral("forget"), m_inputs.paired, m_inputs.onForget);
    add(QStringLiteral("Remove from hub"), QStringLiteral("remove"), true, m_inputs.onRemove);
    return menu;
}

// The button, the Menu key and the context-menu event all end here, so one check covers them. The
// menu is anchored to the button in each case and deletes itself on closing.
void HubMemberRow::openMenu(QWidget *anchor)
{
    if (!m_inputs.enabled || !m_menuButton->isVisible())
        return;
    QMenu *menu = buildMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    popupInWindow(menu, anchor);
}

void HubMemberRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_inputs.enabled) {
        m_longPressed = false;
        // The timer runs only if there is a pad to open. Without onOpen, a press held for any
        // length still counts as a tap on release.
        if (m_inputs.onOpen)
            m_longPress->start();
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void HubMemberRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Read before the flag is reset. A tap needs a release inside the row with no long press
        // fired: pressing and dragging off the row does nothing, and holding until the pad opens
        // doesn't toggle the selection too.
        const bool pressed = !m_longPressed;
        m_longPress->stop();
        m_longPressed = false;
        if (pressed && m_inputs.enabled && rect().contains(event->position().toPoint()) && m_inputs.onTap)
            invokeCopy(m_inputs.onTap);
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void HubMemberRow::keyPressEvent(QKeyEvent *event)
{
    // Space and Enter act as a tap. When the row is disabled or has no onTap, they fall through to
    // the base class.
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && m_inputs.enabled && m_inputs.onTap) {
        invokeCopy(m_inputs.onTap);
        return;
    }
    if (event->key() == Qt::Key_Menu) {
        openMenu(m_menuButton);
        return;
    }
    QFrame::keyPressEvent(event);
}

void HubMemberRow::contextMenuEvent(QContextMenuEvent *event)
{
    openMenu(m_menuButton);
    event->accept();
}

HubMemberRail::HubMemberRail(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hubMemberRail"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 10, 6, 8);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    auto *icon = new QLabel(this);
    icon->setPixmap(materialIconPixmap(QStringLiteral("devices"), 20, colorScheme().primary, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("hubRailSummary"));
    m_summary->setWordWrap(true);
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextRole(m_summary, TextRole::strong);
    header->addWidget(icon, 0, Qt::AlignTop);
    header->addWidget(m_summary, 1);
    column->addLayout(header);

    m_buttons = new QWidget(this);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    m_all = new QPushButton(QStringLiteral("All"), m_buttons);
    m_all->setObjectName(QStringLiteral("hubRailAll"));
    m_clear = new QPushButton(QStringLiteral("Clear"), m_buttons);
    m_clear->setObjectName(QStringLiteral("hubRailClear"));
    m_groups = new QPushButton(QStringLiteral("Groups…"), m_buttons);
    m_groups->setObjectName(QStringLiteral("hubRailGroups"));
    for (QPushButton *button : {m_all, m_clear, m_groups}) {
        setButtonKind(button, ButtonKind::compact);
        // Inside a dialog, an auto-default button could be triggered by Enter pressed elsewhere.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addWidget(m_buttons);
    // These handlers look up the callback at the time of the click, so connecting once is enough
    // however often the inputs are replaced.
    connect(m_all, &QPushButton::clicked, this, [this] {
        if (m_inputs.onSelectAll)
            invokeCopy(m_inputs.onSelectAll);
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (m_inputs.onClear)
            invokeCopy(m_inputs.onClear);
    });
    connect(m_groups, &QPushButton::clicked, this, [this] {
        if (m_inputs.onGroups)
            invokeCopy(m_inputs.onGroups);
    });

    auto *rule = new QFrame(this);
    setDivider(rule);
    column->addWidget(rule);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("hubRailList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(m_scroll);
    m_list = new QWidget(m_scroll);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(2);
    m_empty = new QLabel(QStringLiteral("Add remotes with +"), m_list);
    m_empty->setObjectName(QStringLiteral("hubRailEmpty"));
    m_empty->setWordWrap(true);
    setTextRole(m_empty, TextRole::secondary);
    m_listLayout->addWidget(m_empty);
    // The stretch takes up the spare height and keeps the rows at the top. Rows are later inserted
    // ahead of both the empty label and this stretch.
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_list);
    column->addWidget(m_scroll, 1);
}

// Counts members that are selected, not the size of the set, so ids of former members don't
// matter. With 2 of 3 selected it gives "2 of 3 selected", or "2/3" when compact. The empty case
// must be tested first, since 0 of 0 would also match the later ones.
QString HubMemberRail::summary(const QList<DeviceItem> &members, const QSet<qint64> &selectedIds, bool compact)
{
    const int n = int(members.size());
    int k = 0;
    for (const DeviceItem &member : members)
        if (selectedIds.contains(memberIdOf(member)))
            ++k;
    if (n == 0)
        return QStringLiteral("No remotes");
    if (k == 0)
        return compact ? QStringLiteral("0 selected") : QStringLiteral("Nothing selected");
    if (k == n)
        return compact ? QStringLiteral("All") : QStringLiteral("All · %1").arg(n);
    return compact ? QStringLiteral("%1/%2").arg(k).arg(n) : QStringLiteral("%1 of %2 selected").arg(k).arg(n);
}

QString HubMemberRail::summaryText() const
{
    return m_summary->text();
}

// Follows m_rowOrder because the hash that holds the rows has no order of its own.
QList<HubMemberRow *> HubMemberRail::rows() const
{
    QList<HubMemberRow *> list;
    for (const qint64 id : m_rowOrder)
        list << m_rows.value(id);
    return list;
}

void HubMemberRail::setInputs(HubMemberRailInputs inputs)
{
    m_inputs = std::move(inputs);
    const bool compact = m_inputs.compact;
    m_summary->setText(summary(m_inputs.members, m_inputs.selectedIds, compact));
    // Two lines at most.
    m_summary->setMaximumHeight(m_summary->fontMetrics().lineSpacing() * 2 + 2);
    m_buttons->setVisible(!m_inputs.members.isEmpty());
    m_all->setEnabled(m_inputs.enabled);
    // Counted over the members for the same reason as in summary(): leftover ids alone must not
    // enable "Clear".
    int selected = 0;
    for (const DeviceItem &member : std::as_const(m_inputs.members))
        if (m_inputs.selectedIds.contains(memberIdOf(member)))
            ++selected;
    m_clear->setEnabled(m_inputs.enabled && selected > 0);
    m_groups->setText(compact ? QStringLiteral("Groups") : QStringLiteral("Groups…"));
    m_groups->setVisible(bool(m_inputs.onGroups));
    m_groups->setEnabled(m_inputs.enabled);

    QList<qint64> order;
    for (const DeviceItem &member : std::as_const(m_inputs.members))
        order << memberIdOf(member);
    // Rows are touched only when the ids or their order change. Surviving rows keep their widget,
    // so focus and a press in progress outlast an ordinary refresh.
    if (order != m_rowOrder) {
        QHash<qint64, HubMemberRow *> kept;
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            if (order.contains(it.key()))
                kept.insert(it.key(), it.value());
            else {
                // Its menu may be what removed it.
                it.value()->hide();
                it.value()->deleteLater();
            }
        }
        m_rows = kept;
        for (int i = 0; i < order.size(); ++i) {
            HubMemberRow *row = m_rows.value(order[i]);
            if (!row) {
                row = new HubMemberRow(m_list);
                m_rows.insert(order[i], row);
            }
            // Taking the row out before inserting it makes i its final place, as rows 0 to i-1 are
            // already set. Going from 7, 9 to 9, 7: row 9 is put at 0, then row 7 at 1. Departed
            // rows not yet deleted are pushed behind, hidden.
            m_listLayout->removeWidget(row);
            m_listLayout->insertWidget(i, row);
        }
        m_rowOrder = order;
    }
    m_empty->setVisible(m_inputs.members.isEmpty());

    // Runs on every call, even with the order unchanged, since selection, online state or send
    // results may differ. By now m_rows has an entry for each member, so the lookup at the end
    // needs no null check.
    for (const DeviceItem &member : std::as_const(m_inputs.members)) {
        HubMemberRowInputs row;
        row.item = member;
        row.compact = compact;
        row.selected = m_inputs.selectedIds.contains(memberIdOf(member));
        row.enabled = m_inputs.enabled;
        row.brandLabel = RemoteHubStore::brandLabel(member);
        // The colour and label callbacks are optional; without them the row gets theme colours and
        // an empty online label.
        row.brandColor = m_inputs.brandColor ? m_inputs.brandColor(member) : colorScheme().primary;
        row.dotColor = m_inputs.onlineDotColor ? m_inputs.onlineDotColor(member) : colorScheme().outline;
        row.onlineLabel = m_inputs.onlineLabel ? m_inputs.onlineLabel(member) : QString();
        if (m_inputs.sendOutcome)
            row.sendOutcome = m_inputs.sendOutcome(member);
        row.isDefault = m_inputs.defaultMemberId && *m_inputs.defaultMemberId == memberIdOf(member);
        row.paired = RemoteHubStore::hasPairingCredentials(member);
        const qint64 id = memberIdOf(member);
        if (m_inputs.onToggle)
            row.onTap = [toggle = m_inputs.onToggle, id] { toggle(id); };
        // Ties an action to this member. The reference is used only within this pass; the returned
        // function holds copies of both the action and the member, as it runs long after the loop.
        // An unset action gives an empty function, which is how the row knows to leave out the
        // menu entry.
        auto bind = [&member](const MemberAction &action) -> std::function<void()> {
            if (!action)
                return {};
            return [action, member] { action(member); };
        };
        row.onOpen = bind(m_inputs.onOpenPad);
        row.onSetDefault = bind(m_inputs.onSetDefault);
        row.onForget = bind(m_inputs.onForgetPairing);
        row.onRemove = bind(m_inputs.onRemove);
        m_rows.value(id)->setInputs(std::move(row));
    }
}

} // namespace kelzo::hub
