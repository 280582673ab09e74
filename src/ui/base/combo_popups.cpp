#include "ui/base/combo_popups.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QListView>
#include <QScreen>
#include <QTimer>

namespace kelzo {

namespace {

// The list window of a combo box (the toolkit's own container of its view).
QComboBox *comboOfPopup(QObject *object)
{
    if (!object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    auto *combo = widget->isWindow() ? qobject_cast<QComboBox *>(widget->parentWidget()) : nullptr;
    return combo && combo->view() && combo->view()->window() == widget ? combo : nullptr;
}

// The height the list's entries take, as many as the combo box shows.
int entriesHeight(QComboBox *combo)
{
    QAbstractItemView *view = combo->view();
    const auto *list = qobject_cast<QListView *>(view);
    int height = 0;
    int shown = 0;
    for (int row = 0; row < combo->count() && shown < combo->maxVisibleItems(); ++row) {
        if (list && list->isRowHidden(row))
            continue;
        height += view->visualRect(combo->model()->index(row, combo->modelColumn(), combo->rootModelIndex())).height();
        ++shown;
    }
    if (list && shown > 1)
        height += list->spacing() * (shown - 1);
    return height;
}

// A combo box that keeps the toolkit's ten lists every entry; one that chose
// its own number keeps it.
void listAll(QObject *object)
{
    constexpr int kToolkitDefault = 10;
    if (auto *combo = qobject_cast<QComboBox *>(object); combo && combo->maxVisibleItems() == kToolkitDefault)
        combo->setMaxVisibleItems(ComboPopupFit::kVisibleEntries);
}

} // namespace

ComboPopupFit::ComboPopupFit(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("comboPopupFit"));
}

ComboPopupFit *ComboPopupFit::install()
{
    if (auto *existing = qApp->findChild<ComboPopupFit *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    auto *fit = new ComboPopupFit(qApp);
    qApp->installEventFilter(fit);
    for (QWidget *widget : QApplication::allWidgets())
        listAll(widget);
    return fit;
}

void ComboPopupFit::fit(QComboBox *combo)
{
    QAbstractItemView *view = combo->view();
    QWidget *popup = view ? view->window() : nullptr;
    if (!popup || popup == combo->window() || !popup->isVisible())
        return;
    const int entries = entriesHeight(combo);
    const int shown = view->viewport()->height();
    if (entries <= shown)
        return;
    QList<QWidget *> arrows;
    int arrowsHeight = 0;
    for (QWidget *child : popup->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child != view && child->isVisible()) {
            arrows << child;
            arrowsHeight += child->height();
        }
    const QRect screen = (combo->screen() ? combo->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const int frame = popup->height() - shown - arrowsHeight;
    const int wanted = entries + frame;
    QRect placed = popup->geometry();
    placed.setHeight(qMax(placed.height(), qMin(wanted, screen.height())));
    // Down as far as the screen goes, then up.
    if (placed.bottom() > screen.bottom())
        placed.moveBottom(screen.bottom());
    if (placed.top() < screen.top())
        placed.moveTop(screen.top());
    popup->setGeometry(placed);
    // Every entry shows: the scroll arrows have nothing left to scroll.
    if (placed.height() >= wanted)
        for (QWidget *arrow : std::as_const(arrows))
            arrow->hide();
}

bool ComboPopupFit::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
        listAll(watched);
        break;
    case QEvent::Show:
        // Once the toolkit has placed the list and its arrows.
        if (QComboBox *combo = comboOfPopup(watched))
            QTimer::singleShot(0, combo, [combo] { fit(combo); });
        break;
    default:
        break;
    }
    return false;
}

} // namespace kelzo
