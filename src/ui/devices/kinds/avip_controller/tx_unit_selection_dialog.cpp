/*
 * Builds a dialog in which the user picks an input for one output, with everything it shows coming
 * from the OutputDialogModel. The cards are made once in the constructor, and reload() only
 * refills them. A tapped card goes to choose(), which hands the index to the model and closes the
 * dialog if the model returns true. The canvas is laid out by hand in placeCards(), driven by an
 * event filter on the scroll area's viewport. Tab order is worked out afresh on each key press.
 */
#include "ui/devices/kinds/avip_controller/tx_unit_selection_dialog.h"
#include "ui/widgets/device_text.h"

#include "ui/base/focus_ring.h"
#include "ui/base/popup_menu.h"
#include "ui/base/theme.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>

namespace kelzo::avip {

// Size and orientation come from the parent's window, or 1024 by 768 without a parent, which gives
// a landscape dialog of 922 by 691. m_screenWidth is taken once, so the number of columns stays
// the same when the dialog is resized later.
TxUnitSelectionDialog::TxUnitSelectionDialog(OutputDialogModel &model, QWidget *parent)
    : QDialog(parent), m_model(model), m_screenWidth(parent ? parent->window()->width() : 1024)
{
    setObjectName(QStringLiteral("txUnitSelectionDialog"));
    const QSize screen = parent ? parent->window()->size() : QSize(1024, 768);
    // A square window counts as portrait and gets the controls above the grid.
    const bool landscape = screen.height() > 0 && screen.width() > screen.height();
    resize(screen * 0.9);

    auto *layout = new QVBoxLayout(this);
    // The title names the output as the controller does.
    m_title = plainLabel(new QLabel(this));
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    setTextRole(m_title, TextRole::titleLarge);
    layout->addWidget(m_title);

    auto *body = new QBoxLayout(landscape ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    body->setSpacing(landscape ? 20 : 0);
    m_controls = m_model.makeControls(this);
    auto *grid = new QWidget(this);
    auto *gridLayout = new QVBoxLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(QStringLiteral("Input Selection"), grid);
    setTextRole(heading, TextRole::section);
    gridLayout->addWidget(heading);
    m_scroll = new QScrollArea(grid);
    // The scroll area must not stretch the canvas, because placeCards() sets its size from the
    // rows.
    m_scroll->setWidgetResizable(false);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cards take the focus themselves; the area around them is no stop.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_canvas = new QWidget();
    m_scroll->setWidget(m_canvas);
    setTransparent(m_scroll);
    setTransparent(m_scroll->viewport());
    setTransparent(m_canvas);
    // The viewport's width, unlike the dialog's, already leaves out a vertical scroll bar, so its
    // resizes are what the cards follow.
    m_scroll->viewport()->installEventFilter(this);
    gridLayout->addWidget(m_scroll, 1);
    if (landscape) {
        // Stretch 1 to 2 gives the controls about a third of the room and the grid the rest, in
        // both orientations.
        body->addWidget(m_controls, 1);
        body->addWidget(grid, 2);
    } else {
        body->addSpacing(12);
        body->addWidget(m_controls, 1);
        body->addSpacing(20);
        body->addWidget(grid, 2);
    }
    layout->addLayout(body, 1);

    const DialogButtons buttons = addDialogButtons(this, layout, QString(), QStringLiteral("Close"));
    m_close = buttons.reject;
    m_close->setObjectName(QStringLiteral("closeButton"));

    // The index can be captured by value because cards are neither added, removed nor reordered
    // after this loop.
    for (int i = 0; i < m_model.inputCount(); ++i) {
        auto *card = new InputCard(m_canvas);
        connect(card, &InputCard::tapped, this, [this, i] { choose(i); });
        connect(card, &InputCard::nameLongPressed, this, [this, i] { m_model.inputRenameRequested(i); });
        m_cards << card;
    }
    reload();
}

// Collects the widgets that can take Tab at this moment; hidden or disabled ones, and those
// without a Tab focus policy, are left out. The model makes the controls, so their order is read
// from Qt's focus chain, which is circular and ends when it comes back to the dialog.
QList<QWidget *> TxUnitSelectionDialog::tabStops() const
{
    const auto stops = [](const QWidget *widget) {
        return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled();
    };
    QList<QWidget *> order;
    for (QWidget *widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain())
        if (m_controls->isAncestorOf(widget) && stops(widget))
            order << widget;
    for (InputCard *card : m_cards)
        if (stops(card))
            order << card;
    if (stops(m_close))
        order << m_close;
    return order;
}

bool TxUnitSelectionDialog::focusNextPrevChild(bool next)
{
    // Tab walks the output's controls, then the cards in the grid's order, then "Close", round again.
    const QList<QWidget *> order = tabStops();
    const qsizetype at = order.indexOf(focusWidget());
    // The focus is on none of the stops, or there are none. Leaving this to Qt also keeps the
    // modulo below from dividing by zero.
    if (at < 0)
        return QDialog::focusNextPrevChild(next);
    // Adding size - 1 steps back without going negative: with 5 stops, back from 0 gives 4, and
    // forward from 4 gives 0.
    QWidget *target = order[(at + (next ? 1 : order.size() - 1)) % order.size()];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Only the cards lie on the canvas, and one of them may be scrolled out of view when it gets
    // the focus.
    if (m_canvas->isAncestorOf(target))
        m_scroll->ensureWidgetVisible(target);
    return true;
}

void TxUnitSelectionDialog::reload()
{
    m_title->setText(m_model.title());
    setWindowTitle(m_model.title());
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setTile(m_model.input(i), [this, i](QWidget *parent) { return m_model.makeInputPicture(i, parent); });
}

// Asks the model to route input `index`. When the model offers choices, a menu at the card asks
// for one first and its position is passed on; otherwise -1 stands for "no choice". A false answer
// leaves the dialog open, and dismissing the menu tells the model nothing.
void TxUnitSelectionDialog::choose(int index)
{
    const QStringList choices = m_model.inputChoices();
    if (choices.isEmpty()) {
        if (m_model.inputChosen(index, -1))
            accept();
        return;
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("inputChoiceMenu"));
    // The menu would otherwise stay a child of the dialog after closing, one more for each tap.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int k = 0; k < choices.size(); ++k)
        connect(menu->addAction(choices[k]), &QAction::triggered, this, [this, index, k] {
            if (m_model.inputChosen(index, k))
                accept();
        });
    popupInWindow(menu, m_cards.value(index));
}

// Only watches the viewport; the event itself goes on to the base class.
bool TxUnitSelectionDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        placeCards();
    return QDialog::eventFilter(watched, event);
}

// Fits the cards to the viewport's width. With a margin of 5, a width of 620 and 3 columns, a card
// is (620 - 10 - 20) / 3 = 196 wide and 110 high, and the columns start at 5, 211 and 417.
void TxUnitSelectionDialog::placeCards()
{
    const int columns = this->columns();
    const int width = m_scroll->viewport()->width();
    // A margin all round keeps a focused card's ring inside the canvas.
    const int margin = FocusRing::kWidth + FocusRing::kGap;
    const int cardWidth = std::max(40, (width - 2 * margin - (columns - 1) * kSpacing) / columns);
    const int cardHeight = cardWidth * 9 / 16;
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        m_cards[i]->setGeometry(margin + column * (cardWidth + kSpacing), margin + row * (cardHeight + kSpacing), cardWidth,
                                cardHeight);
        m_cards[i]->show();
    }
    // Rounds up, so a partly filled last row counts: 7 cards in 3 columns make 3 rows. The
    // trailing spacing is taken off again, and without cards the canvas has no height.
    const int rows = (int(m_cards.size()) + columns - 1) / columns;
    m_canvas->resize(width, rows > 0 ? 2 * margin + rows * (cardHeight + kSpacing) - kSpacing : 0);
}

} // namespace kelzo::avip
