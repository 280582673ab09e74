#include "ui/layout/runtime/control_menu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::layout {

namespace {

const char *const kMenuAnchorProperty = "kelzoControlMenuAnchor";

// An entry with room on its left and right, cut with an ellipsis.
class MenuEntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QRect box = opt.rect.adjusted(kPadding, 0, -kPadding, 0);
        const bool current = opt.state & QStyle::State_Selected;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(current ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, opt.fontMetrics.elidedText(text, Qt::ElideRight, box.width()));
        painter->restore();
    }

private:
    static constexpr int kPadding = 12;
};

int keptClear(int edge, int extent)
{
    return std::max(0, std::min(edge, extent - kControlMenuEdgeClearance));
}

} // namespace

QRect controlMenuRect(const QRect &control, const QSize &window, int entries, int maxHeight)
{
    const int left = keptClear(control.left(), window.width());
    const int top = keptClear(control.bottom() + 1, window.height());
    const int height = std::clamp(entries * kControlMenuEntryHeight, kControlMenuMinHeight,
                                  std::max(kControlMenuMinHeight, maxHeight));
    return QRect(left, top, control.width(), height);
}

ControlMenu::ControlMenu(QWidget *anchor, const QStringList &entries, int maxHeight, ControlMenuLook look,
                         int current)
    : QFrame(nullptr, Qt::Popup)
{
    setObjectName(QStringLiteral("controlMenu"));
    setProperty(kMenuAnchorProperty, QVariant::fromValue(static_cast<QObject *>(anchor)));
    setAttribute(Qt::WA_DeleteOnClose);
    m_promise.start();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("controlMenuList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMinimumSize(1, 1);
    m_list->setItemDelegate(new MenuEntryDelegate(m_list));
    QFont font = m_list->font();
    font.setPixelSize(look.fontSize);
    m_list->setFont(font);
    QPalette palette = m_list->palette();
    if (look.background.isValid()) {
        palette.setColor(QPalette::Base, look.background);
        palette.setColor(QPalette::Window, look.background);
    }
    palette.setColor(QPalette::Text, look.text);
    m_list->setPalette(palette);
    setPalette(palette);
    for (const QString &entry : entries) {
        auto *item = new QListWidgetItem(entry, m_list);
        item->setSizeHint(QSize(0, kControlMenuEntryHeight));
        item->setToolTip(entry);
    }
    m_list->setCurrentRow(std::clamp(current, 0, std::max(0, int(entries.size()) - 1)));
    column->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { pick(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { pick(m_list->row(item)); });
    // A control that goes away takes its menu along, once it is gone.
    connect(anchor, &QObject::destroyed, this, &QWidget::close, Qt::QueuedConnection);

    QWidget *window = anchor->window();
    const QRect box(anchor->mapTo(window, QPoint(0, 0)), anchor->size());
    const QRect inWindow = controlMenuRect(box, window->size(), int(entries.size()), maxHeight);
    setFixedSize(inWindow.size());
    setGeometry(QRect(window->mapToGlobal(inWindow.topLeft()), inWindow.size()));
    show();
    m_list->setFocus(Qt::PopupFocusReason);
}

ControlMenu::~ControlMenu()
{
    finish(-1);
}

ControlMenu *ControlMenu::openFor(const QWidget *anchor)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<ControlMenu *>(widget))
            if (menu->isVisible() && menu->property(kMenuAnchorProperty).value<QObject *>() == anchor)
                return menu;
    return nullptr;
}

void ControlMenu::pick(int index)
{
    if (index < 0 || index >= m_list->count())
        return;
    finish(index);
    close();
}

void ControlMenu::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void ControlMenu::hideEvent(QHideEvent *event)
{
    finish(-1);
    QFrame::hideEvent(event);
}

void ControlMenu::finish(int index)
{
    if (m_finished)
        return;
    m_finished = true;
    m_promise.addResult(index);
    m_promise.finish();
}

} // namespace kelzo::layout
