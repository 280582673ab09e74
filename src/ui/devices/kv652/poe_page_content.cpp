/*
 * Shows the ports of one switch as a picture, a list of favourites and a grid of cards, and sends
 * their PoE changes. A toggle goes to switchPort(), which changes the local state, announces it
 * and then sends it; state from the device comes in through refreshView(), which sets the switches
 * with signals blocked so that it is not sent again. arrange() chooses the layout from the
 * window's shape and the presence of favourites, and leaves the columns to placeCards(). The cards
 * have to exist before arrange() runs.
 */
#include "ui/devices/kv652/poe_page_content.h"

#include "core/common/detach.h"
#include "core/devices/kv652/device.h"
#include "ui/base/theme.h"
#include "ui/devices/kv652/poe_widgets.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"

#include <functional>
#include <QBoxLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kelzo::kv652 {

namespace {

constexpr int kCardHeight = 90;
constexpr int kGap = 8;
constexpr int kFavoritesWidth = 260;

// The ignored width policy keeps a long name from widening its row; 40 pixels is the least the
// label shrinks to.
QLabel *poeElided(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(40);
    return label;
}

// The label holds the shortened text, so this must be called again with the full name when the
// width changes. A label narrower than 40, as before its first layout, is cut for 40; the tooltip
// has the whole name.
void poeSetElided(QLabel *label, const QString &text)
{
    label->setToolTip(text);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, std::max(label->width(), 40)));
}

QFrame *poeRule(QWidget *parent, bool vertical = false)
{
    auto *rule = new QFrame(parent);
    rule->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    setDivider(rule);
    return rule;
}

QString poeFailure(const QString &switchId)
{
    return QStringLiteral("Switch %1 did not confirm the PoE change. Check that it is on and that its address and "
                          "password are right; the next refresh shows its state.")
        .arg(switchId);
}

} // namespace

PortButtonCard::PortButtonCard(const QString &portKey, QWidget *parent) : QFrame(parent), m_key(portKey)
{
    setObjectName(QStringLiteral("portCard_") + portKey);
    setOutlined(this);
    setFixedHeight(kCardHeight);
    setMinimumWidth(120);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    auto *top = new QHBoxLayout;
    m_number = new QLabel(this);
    setChipTone(m_number, ChipTone::neutral);
    m_name = poeElided(this);
    QFont font = m_name->font();
    font.setPixelSize(TextSizes::bodySmall);
    m_name->setFont(font);
    top->addWidget(m_number);
    top->addWidget(m_name, 1);
    auto *bottom = new QHBoxLayout;
    m_star = new FavoriteStar(this);
    m_switch = new PoeSwitch(this);
    m_switch->setObjectName(QStringLiteral("poeSwitch"));
    bottom->addWidget(m_star);
    bottom->addStretch(1);
    bottom->addWidget(m_switch);
    column->addLayout(top);
    column->addLayout(bottom);
}

// Fills the card from the port and leaves its visibility alone. The switch's toggled signal leads
// to switchPort(), so without the blocker a refresh that changes the switch would go out to the
// device as a command.
void PortButtonCard::show(const PoePort &port)
{
    m_number->setText(QString::number(port.number));
    poeSetElided(m_name, port.name);
    m_star->setFavorite(port.favorite);
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(port.poeEnabled);
    m_switch->setDrawingPower(port.powerDraw);
    m_switch->setAccessibleName(QStringLiteral("PoE port ") + QString::number(port.number));
}

PoePageContent::PoePageContent(Device *device, const QString &switchId, QWidget *parent)
    : QWidget(parent), m_device(device), m_switchId(switchId)
{
    setObjectName(QStringLiteral("poePageContent"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 0);
    outer->setSpacing(6);

    // The front panel, scrolling sideways when the window is narrower.
    auto *panel = new QFrame(this);
    setOutlined(panel);
    auto *panelRow = new QHBoxLayout(panel);
    panelRow->setContentsMargins(4, 4, 4, 4);
    m_graphicScroll = new QScrollArea(panel);
    m_graphicScroll->setFrameShape(QFrame::NoFrame);
    m_graphicScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_graphicScroll->setAlignment(Qt::AlignCenter);
    setTransparent(m_graphicScroll);
    m_graphic = new SwitchPoeStatusGraphic(m_graphicScroll);
    m_graphic->setObjectName(QStringLiteral("poeStatusGraphic"));
    m_graphicScroll->setWidget(m_graphic);
    panelRow->addWidget(m_graphicScroll);
    outer->addWidget(panel);
    outer->addWidget(poeRule(this));

    m_lower = new QBoxLayout(QBoxLayout::LeftToRight);
    m_lower->setSpacing(8);
    outer->addLayout(m_lower, 1);

    m_favorites = new QWidget(this);
    m_favorites->setObjectName(QStringLiteral("poeFavorites"));
    auto *favoritesColumn = new QVBoxLayout(m_favorites);
    favoritesColumn->setContentsMargins(0, 0, 0, 0);
    auto *favoritesTitle = new QLabel(QStringLiteral("Favourites"), m_favorites);
    setTextRole(favoritesTitle, TextRole::section);
    favoritesColumn->addWidget(favoritesTitle);
    auto *favoritesScroll = new QScrollArea(m_favorites);
    favoritesScroll->setWidgetResizable(true);
    favoritesScroll->setFrameShape(QFrame::NoFrame);
    favoritesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(favoritesScroll);
    auto *rows = new QWidget(favoritesScroll);
    m_favoriteRows = new QVBoxLayout(rows);
    m_favoriteRows->setContentsMargins(0, 0, 4, 0);
    m_favoriteRows->setSpacing(2);
    // This stretch stays the last item and keeps the rows at the top; rebuildFavorites() relies on
    // it and counts the rows as count() - 1.
    m_favoriteRows->addStretch(1);
    favoritesScroll->setWidget(rows);
    favoritesColumn->addWidget(favoritesScroll, 1);
    m_favoritesRule = poeRule(this);

    m_gridHolder = new QWidget(this);
    auto *gridColumn = new QVBoxLayout(m_gridHolder);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    auto *ports = new QLabel(QStringLiteral("Ports"), m_gridHolder);
    setTextRole(ports, TextRole::section);
    m_allOff = new QPushButton(QStringLiteral("All Off"), m_gridHolder);
    m_allOff->setObjectName(QStringLiteral("allOff"));
    setButtonKind(m_allOff, ButtonKind::destructive);
    m_allOn = new QPushButton(QStringLiteral("All On"), m_gridHolder);
    m_allOn->setObjectName(QStringLiteral("allOn"));
    setAccent(m_allOn);
    buttons->addWidget(ports);
    buttons->addStretch(1);
    buttons->addWidget(m_allOff);
    buttons->addWidget(m_allOn);
    gridColumn->addLayout(buttons);
    auto *gridScroll = new QScrollArea(m_gridHolder);
    gridScroll->setObjectName(QStringLiteral("poePortGrid"));
    gridScroll->setWidgetResizable(true);
    gridScroll->setFrameShape(QFrame::NoFrame);
    gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(gridScroll);
    auto *cells = new QWidget(gridScroll);
    m_grid = new QGridLayout(cells);
    m_grid->setContentsMargins(0, 0, 6, 0);
    m_grid->setHorizontalSpacing(kGap);
    m_grid->setVerticalSpacing(kGap);
    gridScroll->setWidget(cells);
    gridColumn->addWidget(gridScroll, 1);
    m_lowerRule = poeRule(this, true);

    // The cards are made once for this switch and later just moved and filled. The PoE switch is
    // wired by toggled, which setChecked() also emits, so code that sets it has to block its
    // signals.
    for (const QString &key : device->portKeysOf(switchId)) {
        auto *card = new PortButtonCard(key, cells);
        connect(card->poeSwitch(), &QAbstractButton::toggled, this, [this, key](bool on) { switchPort(key, on); });
        connect(card->star(), &QToolButton::clicked, this,
                [this, key] { detachShown(this, toggleFavorite(key), QStringLiteral("Favourite")); });
        m_cards << card;
    }
    connect(m_allOn, &QPushButton::clicked, this, [this] { detachShown(this, switchAll(true), QStringLiteral("All On")); });
    connect(m_allOff, &QPushButton::clicked, this,
            [this] { detachShown(this, switchAll(false), QStringLiteral("All Off")); });
    m_landscape = landscape();
    arrange();
    refreshView();
}

// Judged by the window, not this widget: 1280 by 800 gives 1.6 and is landscape, while a square
// window gives 1.0 and is not. A height of 0 counts as not landscape, which also avoids the
// division.
bool PoePageContent::landscape() const
{
    const QWidget *w = window();
    return w && w->height() > 0 && double(w->width()) / w->height() > 1.0;
}

bool PoePageContent::anyFavorite() const
{
    return m_device && m_device->anyFavorite();
}

void PoePageContent::arrange()
{
    // Deletes the layout items alone; the widgets belong to their parent and are added again
    // below.
    while (m_lower->count() > 0)
        delete m_lower->takeAt(0);
    const bool favorites = anyFavorite();
    m_favorites->setVisible(favorites);
    if (m_landscape) {
        m_lower->setDirection(QBoxLayout::LeftToRight);
        // Lifts the height limit left by the upright layout before fixing the width; the other
        // branch lifts the fixed width in turn. Without this the limits of both layouts would add
        // up.
        m_favorites->setMinimumHeight(0);
        m_favorites->setMaximumHeight(QWIDGETSIZE_MAX);
        m_favorites->setFixedWidth(kFavoritesWidth);
        m_lower->addWidget(m_favorites);
        m_lower->addWidget(m_lowerRule);
        m_lowerRule->setVisible(favorites);
        m_favoritesRule->hide();
    } else {
        m_lower->setDirection(QBoxLayout::TopToBottom);
        m_favorites->setMinimumWidth(0);
        m_favorites->setMaximumWidth(QWIDGETSIZE_MAX);
        const QWidget *w = window();
        // A fifth of the window's height but at least 80: 1000 gives 200, 300 gives 60 and so 80.
        // Without a window 600 is assumed, giving 120.
        m_favorites->setMaximumHeight(std::max(80, int((w ? w->height() : 600) * 0.2)));
        m_lower->addWidget(m_favorites);
        m_lower->addWidget(m_favoritesRule);
        m_favoritesRule->setVisible(favorites);
        m_lowerRule->hide();
    }
    m_lower->addWidget(m_gridHolder, 1);
    // A low window shows the picture smaller so the ports keep their room.
    const QWidget *w = window();
    m_graphic->setScale(m_landscape && w && w->height() < 500 ? 0.6 : 1.0);
    m_graphicScroll->setFixedHeight(std::min(100, m_graphic->sizeHint().height() + 4));
    placeCards();
    // Placed now, not on a later turn of the event loop: the change shows at once.
    layout()->activate();
}

void PoePageContent::placeCards()
{
    // Five columns in landscape when no favourites take up width, otherwise three. Card index 7
    // lands on row 1, column 2 of five, or on row 2, column 1 of three.
    const int columns = m_landscape && !anyFavorite() ? 5 : 3;
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (PortButtonCard *card : std::as_const(m_cards))
        m_grid->removeWidget(card);
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards[i], int(i / columns), int(i % columns));
    // Rounded up to count a part-filled row: 8 cards in 3 columns give (8 + 2) / 3 = 3, the first
    // row below the cards.
    m_grid->setRowStretch(int((m_cards.size() + columns - 1) / columns), 1);
}

// Works in two steps: the rows are made anew when the list of keys has changed, its order
// included, and their names and states are filled in on each call. An ordinary refresh thus keeps
// the widgets.
void PoePageContent::rebuildFavorites()
{
    // Without a device the list is empty, so old rows are removed and the loop at the end, which
    // uses m_device, has none to fill.
    const QStringList keys = m_device ? m_device->favoriteKeysOf(m_switchId) : QStringList();
    if (keys != m_favoriteKeys) {
        while (m_favoriteRows->count() > 1) {
            QLayoutItem *row = m_favoriteRows->takeAt(0);
            delete row->widget();
            delete row;
        }
        m_favoriteKeys = keys;
        QWidget *rows = m_favoriteRows->parentWidget();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString key = keys[i];
            auto *row = new QWidget(rows);
            row->setObjectName(QStringLiteral("favorite_") + key);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto *star = new FavoriteStar(row);
            star->setFavorite(true);
            auto *name = poeElided(row);
            name->setObjectName(QStringLiteral("favoriteName"));
            auto *toggle = new PoeSwitch(row);
            toggle->setObjectName(QStringLiteral("poeSwitch"));
            line->addWidget(star);
            line->addWidget(name, 1);
            line->addWidget(toggle);
            connect(star, &QToolButton::clicked, this,
                    [this, key] { detachShown(this, toggleFavorite(key), QStringLiteral("Favourite")); });
            connect(toggle, &QAbstractButton::toggled, this, [this, key](bool on) { switchPort(key, on); });
            // Goes in at position i, before the closing stretch, so row i matches
            // m_favoriteKeys[i]; the loop below depends on that.
            m_favoriteRows->insertWidget(int(i), row);
        }
    }
    for (int i = 0; i < m_favoriteRows->count() - 1; ++i) {
        QWidget *row = m_favoriteRows->itemAt(i)->widget();
        const PoePort port = m_device->poePort(m_favoriteKeys[i]);
        poeSetElided(row->findChild<QLabel *>(QStringLiteral("favoriteName")), port.name);
        auto *toggle = row->findChild<PoeSwitch *>();
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(port.poeEnabled);
        toggle->setDrawingPower(port.powerDraw);
    }
}

void PoePageContent::refreshView()
{
    if (!m_device)
        return;
    QList<PoePort> shown;
    for (PortButtonCard *card : std::as_const(m_cards)) {
        const PoePort port = m_device->poePort(card->portKey());
        card->show(port);
        shown << port;
    }
    m_graphic->setPorts(shown);
    rebuildFavorites();
    const bool favorites = anyFavorite();
    // Lays out again when the favourites appear or vanish, or when the column count no longer
    // fits. isVisible() is also false while the page itself is hidden, so with favourites
    // arrange() may then run again without a change.
    if (favorites != m_favorites->isVisible() || (m_landscape && (favorites ? 3 : 5) != m_columns))
        arrange();
}

void PoePageContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (landscape() != m_landscape) {
        m_landscape = landscape();
        // Zero matches no column count, so placeCards() places the cards again even if their
        // number of columns stays the same.
        m_columns = 0;
        arrange();
    }
    for (PortButtonCard *card : std::as_const(m_cards))
        if (m_device)
            card->show(m_device->poePort(card->portKey()));
}

// Shows the change first and sends it second: the announcement lets the card and the favourite row
// agree before the switch has answered. On a failure the local state is not taken back here, and
// the message points to the next refresh.
void PoePageContent::switchPort(const QString &portKey, bool enable)
{
    if (!m_device)
        return;
    QPointer<Device> device = m_device;
    device->setLocalPoe(portKey, enable);
    const PoePort port = device->poePort(portKey);
    const int number = port.number;
    // The id counts from 1 and the index from 0: switch 2 has index 1.
    const int switchIndex = port.switchId.toInt() - 1;
    device->announce(DeviceChange::status);
    const QString switchId = port.switchId;
    QPointer<PoePageContent> self(this);
    // The values go in as parameters, which the coroutine copies into its own frame. Captures
    // would live in the lambda, a temporary that is gone at the end of this statement while
    // setPoe() may still be running.
    detach(
        [](QPointer<Device> device, QPointer<PoePageContent> self, int number, bool enable, int switchIndex,
           QString switchId) -> QCoro::Task<> {
            if (!device)
                co_return;
            const bool sent = co_await device->setPoe(number, enable, switchIndex);
            if (!sent && self)
                showNSnackbar(self, poeFailure(switchId));
        }(device, self, number, enable, switchIndex, switchId),
        QStringLiteral("setPoe"));
}

// Flips the favourite in the device, waits for it to be stored and announces it whether or not
// that worked, so the view follows the flip even when it will not last.
QCoro::Task<void> PoePageContent::toggleFavorite(QString portKey)
{
    QPointer<PoePageContent> self(this);
    QPointer<Device> device = m_device;
    if (!device || !device->hasPort(portKey))
        co_return;
    device->toggleFavorite(portKey);
    const bool stored = co_await device->storeState(false);
    if (!device)
        co_return;
    if (!stored && self)
        showNSnackbar(self, QStringLiteral("The favourite could not be saved; it stays until the page closes."));
    device->announce(DeviceChange::status);
}

QCoro::Task<void> PoePageContent::switchAll(bool enable)
{
    QPointer<PoePageContent> self(this);
    QPointer<Device> device = m_device;
    if (!device)
        co_return;
    const QString question = enable ? QStringLiteral("Turn on PoE for all ports?") : QStringLiteral("Turn off PoE for all ports?");
    const QString switchId = m_switchId;
    // Set by reference from the action, which returns nothing. It starts as true, so a device that
    // is gone before the action can send gives no failure message.
    bool sent = true;
    std::function<QCoro::Task<>()> action = [device, switchId, enable, &sent]() -> QCoro::Task<> {
        if (!device)
            co_return;
        // Changes the switch's ports in the local state first, as switchPort() does for one, and
        // passes the list it gets back to batchSetPoe().
        const QList<int> all = device->setLocalPoeOfSwitch(switchId, enable);
        device->announce(DeviceChange::status);
        const int switchIndex = switchId.toInt() - 1;
        const bool done = co_await device->batchSetPoe(all, enable, switchIndex);
        sent = done;
    };
    const bool ran = co_await showConfirmationModal(this, question, action);
    if (ran && !sent && self)
        showNSnackbar(self, poeFailure(switchId));
}

} // namespace kelzo::kv652
