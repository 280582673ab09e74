#include "ui/home/home_device_view.h"

#include "core/app/startup.h"
#include "ui/base/theme.h"
#include "ui/home/home_device_delegate.h"
#include "ui/home/home_device_model.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kelzo {

namespace {

constexpr int kHomeLongPress_ms = 500;
// Rows laid out before the first paint; the rest follow between events.
constexpr int kLayoutBatch = 20;

} // namespace

HomeDeviceView::HomeDeviceView(HomeDeviceModel *model, const AppPaths &paths, QWidget *parent)
    : QListView(parent), m_model(model), m_delegate(new HomeDeviceDelegate(paths, this))
{
    setObjectName(QStringLiteral("deviceRows"));
    setAccessibleName(QStringLiteral("Devices"));
    // The delegate rings the current row; the application's ring stays off the list.
    setProperty("ringsItsRows", true);
    setModel(m_model);
    setItemDelegate(m_delegate);
    m_delegate->setRowDrawn([this](int row) { m_model->rowShown(row); });
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::Batched);
    setBatchSize(kLayoutBatch);
    setMouseTracking(true);
    setTransparent(this);
    viewport()->setAutoFillBackground(false);

    m_pressTimer.setSingleShot(true);
    m_pressTimer.setInterval(kHomeLongPress_ms);
    connect(&m_pressTimer, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        if (m_longPress)
            m_longPress();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { hideEmptyRows(first, last); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { hideEmptyRows(0, m_model->rowCount() - 1); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                hideEmptyRows(topLeft.row(), bottomRight.row());
                // The online mark changes no height; a new text or product may.
                if (!(roles.size() <= 2 && roles.contains(HomeDeviceModel::OnlineRole)))
                    scheduleDelayedItemsLayout();
            });
    hideEmptyRows(0, m_model->rowCount() - 1);
}

void HomeDeviceView::setActions(OpenAction open, EditAction edit, std::function<void()> longPress, DropAction drop)
{
    m_open = std::move(open);
    m_edit = std::move(edit);
    m_longPress = std::move(longPress);
    m_drop = std::move(drop);
}

void HomeDeviceView::setEditMode(bool on)
{
    if (on == m_editMode)
        return;
    m_editMode = on;
    m_delegate->setEditMode(on);
    if (!on)
        viewport()->unsetCursor();
    scheduleDelayedItemsLayout();
    viewport()->update();
}

QRect HomeDeviceView::trailingRect(int row) const
{
    return HomeDeviceDelegate::parts(visualRect(m_model->index(row)), m_editMode).trailing;
}

QRect HomeDeviceView::handleRect(int row) const
{
    return m_editMode ? HomeDeviceDelegate::parts(visualRect(m_model->index(row)), true).handle : QRect();
}

void HomeDeviceView::hideEmptyRows(int first, int last)
{
    for (int row = qMax(0, first); row <= last && row < m_model->rowCount(); ++row) {
        const bool empty = m_model->isEmptyRow(row);
        if (empty != isRowHidden(row))
            setRowHidden(row, empty);
    }
}

void HomeDeviceView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    m_keyboardFocus = false;
    m_pressPos = at;
    m_longPressed = false;
    m_pressRow = -1;
    m_pressOnTrailing = false;
    const QModelIndex index = indexAt(at);
    const bool onRow = index.isValid() && !m_model->isEmptyRow(index.row());
    if (onRow && m_editMode && handleRect(index.row()).contains(at)) {
        // The handle drags at once; its press is no long press.
        m_dragging = index.row();
        m_dropY = at.y();
        viewport()->setCursor(Qt::ClosedHandCursor);
        viewport()->update();
        return;
    }
    m_pressTimer.start();
    if (onRow && HomeDeviceDelegate::parts(visualRect(index), m_editMode).card.contains(at)) {
        m_pressRow = index.row();
        m_pressOnTrailing = trailingRect(m_pressRow).contains(at);
        QListView::mousePressEvent(event);
        return;
    }
    // Beside the rows: only the long press counts there.
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void HomeDeviceView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (m_dragging >= 0) {
        m_dropY = at.y();
        viewport()->update();
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && (at - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        m_pressTimer.stop();
    if (m_editMode && event->buttons() == Qt::NoButton) {
        const QModelIndex index = indexAt(at);
        if (index.isValid() && handleRect(index.row()).contains(at))
            viewport()->setCursor(Qt::OpenHandCursor);
        else
            viewport()->unsetCursor();
    }
    QListView::mouseMoveEvent(event);
}

void HomeDeviceView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const bool wasPending = m_pressTimer.isActive();
    m_pressTimer.stop();
    if (event->button() == Qt::LeftButton && m_dragging >= 0) {
        const int from = m_dragging;
        m_dragging = -1;
        m_dropY = -1;
        viewport()->setCursor(Qt::OpenHandCursor);
        viewport()->update();
        if (m_drop)
            m_drop(from, dropIndexAt(at.y(), from));
        return;
    }
    const int pressed = m_pressRow;
    const bool onTrailing = m_pressOnTrailing;
    m_pressRow = -1;
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !wasPending || m_longPressed || pressed < 0)
        return;
    const QModelIndex index = indexAt(at);
    if (!index.isValid() || index.row() != pressed
        || !HomeDeviceDelegate::parts(visualRect(index), m_editMode).card.contains(at))
        return;
    const bool releasedOnTrailing = trailingRect(pressed).contains(at);
    if (onTrailing && releasedOnTrailing)
        editRow(pressed);
    else if (!onTrailing && !releasedOnTrailing)
        openRow(pressed);
}

void HomeDeviceView::keyPressEvent(QKeyEvent *event)
{
    m_keyboardFocus = true;
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row >= 0) {
            openRow(row);
            event->accept();
            return;
        }
        break;
    case Qt::Key_F2:
        if (row >= 0) {
            editRow(row);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
    viewport()->update();
}

void HomeDeviceView::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
        m_keyboardFocus = true;
        if (!currentIndex().isValid()) {
            for (int row = 0; row < m_model->rowCount(); ++row) {
                if (!isRowHidden(row)) {
                    setCurrentIndex(m_model->index(row));
                    break;
                }
            }
        }
    }
    QListView::focusInEvent(event);
}

void HomeDeviceView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (!m_paintMarked && m_model->rowCount() > 0) {
        m_paintMarked = true;
        startupMark(QStringLiteral("home list painted, %1 rows").arg(m_model->rowCount()));
    }
    if (m_dragging < 0)
        return;
    // Where the dragged row would land.
    const int to = dropIndexAt(m_dropY, m_dragging);
    int y = -1;
    int seen = 0;
    int lastBottom = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (row == m_dragging || isRowHidden(row))
            continue;
        const QRect box = visualRect(m_model->index(row));
        if (seen == to) {
            y = box.top();
            break;
        }
        lastBottom = box.bottom() + 1;
        ++seen;
    }
    if (y < 0)
        y = lastBottom;
    const HomeDeviceDelegate::Parts p = HomeDeviceDelegate::parts(QRect(0, y, viewport()->width(), 0), m_editMode);
    QPainter painter(viewport());
    painter.fillRect(QRect(p.handle.left(), y - 1, p.card.right() - p.handle.left(), 3), colorScheme().primary);
}

int HomeDeviceView::dropIndexAt(int y, int dragged) const
{
    // A hidden row goes with the visible row before it.
    int index = 0;
    bool pastPrevious = true;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (row == dragged)
            continue;
        if (!isRowHidden(row))
            pastPrevious = y > visualRect(m_model->index(row)).center().y();
        if (pastPrevious)
            ++index;
    }
    return index;
}

void HomeDeviceView::openRow(int row)
{
    if (m_open && !m_model->isEmptyRow(row))
        m_open(this, m_model->record(row));
}

void HomeDeviceView::editRow(int row)
{
    if (m_edit && !m_model->isEmptyRow(row))
        m_edit(m_model->record(row));
}

} // namespace kelzo
