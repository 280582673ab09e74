#include "ui/remotes/remote_shortcuts_sheet.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo {

namespace {

constexpr int kRowHeight = 48;
constexpr int kMaxWidth = 560;

// The short bar at the top of a sheet that says it belongs to the window's bottom edge.
class DragHandle : public QWidget
{
public:
    explicit DragHandle(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("sheetDragHandle"));
        setFixedHeight(12);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor colour = colorScheme().onSurface;
        colour.setAlpha(102);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(width() / 2.0 - 18, 4, 36, 4), 2, 2);
    }
};

} // namespace

RemoteShortcutsSheet::RemoteShortcutsSheet(const QList<RemotePadAction> &shortcuts,
                                           std::function<void(const RemotePadAction &)> run, QWidget *parent)
    : QDialog(parent), m_shortcuts(shortcuts), m_run(std::move(run))
{
    setObjectName(QStringLiteral("remoteShortcutsSheet"));
    setWindowTitle(QStringLiteral("Shortcuts"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(8);
    column->addWidget(new DragHandle(this));
    auto *heading = new QLabel(QStringLiteral("Shortcuts"), this);
    heading->setObjectName(QStringLiteral("shortcutsHeading"));
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("shortcutsList"));
    m_list->setIconSize(QSize(24, 24));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const RemotePadAction &shortcut : m_shortcuts) {
        auto *item = new QListWidgetItem(materialIcon(shortcut.icon, colorScheme().onSurface, 24), shortcut.label, m_list);
        item->setData(Qt::UserRole, shortcut.id);
        item->setSizeHint(QSize(0, kRowHeight));
    }
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    column->addWidget(m_list, 1);

    // Along the bottom edge of the window, as wide as a column of it.
    QWidget *host = parent ? parent->window() : nullptr;
    const QRect frame = host ? QRect(host->mapToGlobal(QPoint(0, 0)), host->size()) : QRect(0, 0, 800, 600);
    const int width = std::min(kMaxWidth, frame.width());
    const int height = std::min(int(m_shortcuts.size()) * kRowHeight + 96, frame.height() * 85 / 100);
    setGeometry(frame.left() + (frame.width() - width) / 2, frame.bottom() + 1 - height, width, height);
}

QListWidgetItem *RemoteShortcutsSheet::row(const QString &id) const
{
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->data(Qt::UserRole).toString() == id)
            return m_list->item(i);
    return nullptr;
}

void RemoteShortcutsSheet::choose(int index)
{
    if (index < 0 || index >= m_shortcuts.size() || !isVisible())
        return;
    const RemotePadAction shortcut = m_shortcuts.at(index);
    const std::function<void(const RemotePadAction &)> run = m_run;
    // The sheet goes first; the shortcut runs after it.
    accept();
    if (run)
        run(shortcut);
}

} // namespace kelzo
