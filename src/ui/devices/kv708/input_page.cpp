/*
 * Filters the device's presenters into lists and places those lists by the shape of the window.
 * Each list listens to the device's changed signal, drops its rows and builds new ones from
 * presenters(), so a row is a snapshot that is not updated in place. A cast button passes its
 * snapshot to startGesture(), and the row stays as it is until the next redraw. The page places
 * the lists by index, which ties their order to the order of the Kind values.
 */
#include "ui/devices/kv708/input_page.h"

#include "core/devices/kv708/device.h"
#include "core/devices/kv708/device_tables.h"
#include "ui/base/theme.h"
#include "ui/devices/kv708/sharing_gesture.h"
#include "ui/widgets/material_icon.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

namespace kelzo::kv708 {

namespace {

const QColor kGreen{0xFF4CAF50u};

QString kindLabel(InputListView::Kind kind)
{
    // With no default case, a compiler can point out a kind that was added without a label.
    switch (kind) {
    case InputListView::Kind::connected: return QStringLiteral("Connected");
    case InputListView::Kind::mobile: return QStringLiteral("Mobile");
    case InputListView::Kind::disconnected: return QStringLiteral("Disconnected");
    }
    return QString();
}

// The icon of the presenter's hardware type; its "reserved" number stands in when it has no type.
QString inputIcon(const Presenter &presenter)
{
    return hardwareIcon(presenter.listedType(), QStringLiteral("input"));
}

} // namespace

InputListView::InputListView(std::shared_ptr<Device> device, Kind kind, QWidget *parent)
    : QWidget(parent), m_device(std::move(device)), m_kind(kind)
{
    // The name is built from the label, as in "inputList_Connected", so a change to a label
    // changes the object name too.
    setObjectName(QStringLiteral("inputList_") + kindLabel(kind));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QFrame *panel = new QFrame(this);
    if (kind == Kind::connected)
        setCard(panel);
    outer->addWidget(panel);
    auto *column = new QVBoxLayout(panel);
    m_header = new QLabel(panel);
    setTextRole(m_header, TextRole::strong);
    column->addWidget(m_header);
    m_none = new QLabel(QStringLiteral("No devices"), panel);
    m_none->setAlignment(Qt::AlignCenter);
    column->addWidget(m_none, 1);
    m_scroll = new QScrollArea(panel);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The row widget follows the width of the viewport, so long titles wrap instead of running out
    // sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Created without a parent because setWidget() below takes ownership of it.
    m_rows = new QWidget;
    m_rowLayout = new QVBoxLayout(m_rows);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    // Keeps a few rows together at the top instead of spreading them over the height.
    m_rowLayout->setAlignment(Qt::AlignTop);
    m_rowLayout->setSpacing(kind == Kind::connected ? 6 : 0);
    m_scroll->setWidget(m_rows);
    setTransparent(m_scroll);
    column->addWidget(m_scroll, 1);
    connect(m_device.get(), &DeviceObject::changed, this, &InputListView::redraw);
    // The signal reports only later changes, so the first filling is done here.
    redraw();
}

// The lists overlap: an app that is sharing but not connected is in both Connected and Mobile,
// while an app that is connected but not sharing is only in Connected. Disconnected is the exact
// opposite of Connected, so each presenter is in one of those two.
bool InputListView::admits(Kind kind, const Presenter &presenter)
{
    switch (kind) {
    case Kind::connected: return presenter.connected || presenter.sharing;
    case Kind::mobile: return presenter.isApp() && presenter.sharing;
    case Kind::disconnected: return !presenter.connected && !presenter.sharing;
    }
    return false;
}

void InputListView::redraw()
{
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately.
    while (QLayoutItem *item = m_rowLayout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // The widget lives on until the event loop deletes it, so it is hidden now to keep it
            // from showing under the new rows. Deletion is deferred because a redraw can begin
            // inside the click of a cast button in this very row.
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    int count = 0;
    for (const Presenter &presenter : m_device->presenters()) {
        if (!admits(m_kind, presenter))
            continue;
        QWidget *line = row(presenter);
        m_rowLayout->addWidget(line);
        line->show(); // at once, also when the list is already on screen
        ++count;
    }
    // Counts the admitted rows only, giving for example "Mobile (2)".
    m_header->setText(QStringLiteral("%1 (%2)").arg(kindLabel(m_kind)).arg(count));
    m_none->setVisible(count == 0);
    m_scroll->setVisible(count > 0);
}

// Builds one row for redraw(). Connected rows get margins, wider spacing and a cast button; rows
// of the other kinds are flush and show no button.
QWidget *InputListView::row(const Presenter &presenter)
{
    auto *line = new QWidget(m_rows);
    line->setObjectName(QStringLiteral("inputRow"));
    line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(line);
    const bool wide = m_kind == Kind::connected;
    layout->setContentsMargins(wide ? 12 : 0, wide ? 4 : 0, wide ? 8 : 0, wide ? 4 : 0);
    layout->setSpacing(wide ? 16 : 4);
    const bool active = presenter.connected || presenter.sharing;
    auto *icon = new QLabel(line);
    icon->setPixmap(materialIconPixmap(inputIcon(presenter), 24, active ? kGreen : kIdleGrey, devicePixelRatioF()));
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    const QString &name = presenter.name;
    // A presenter without a name shows its address as the title, and the address line below is
    // then left out.
    auto *title = new QLabel(name.isEmpty() ? presenter.ip : name, line);
    title->setObjectName(QStringLiteral("inputTitle"));
    title->setWordWrap(true);
    // Room for two wrapped lines and 4 pixels more: a line spacing of 16 gives at most 36.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 4);
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    texts->addWidget(title);
    if (!name.isEmpty()) {
        auto *address = new QLabel(presenter.ip, line);
        setTextRole(address, TextRole::secondary);
        texts->addWidget(address);
    }
    layout->addLayout(texts, 1);
    if (m_kind == Kind::connected) {
        auto *cast = new QToolButton(line);
        cast->setObjectName(QStringLiteral("castButton"));
        const bool sharing = presenter.sharing;
        cast->setIcon(materialIcon(sharing ? QStringLiteral("cast_connected") : QStringLiteral("cast"),
                                   sharing ? kSharingBlue : QColor(Qt::white)));
        cast->setIconSize(QSize(24, 24));
        cast->setToolTip(sharing ? QStringLiteral("Stop sharing") : QStringLiteral("Share"));
        cast->setAccessibleName(cast->toolTip());
        setButtonKind(cast, ButtonKind::bare);
        // The presenter is captured by copy, since the reference is to an element of the loop in
        // redraw() and the click comes long after it.
        connect(cast, &QToolButton::clicked, this, [this, presenter] {
            startGesture(m_device, this, SharingOrigin::input, std::nullopt, presenter);
        });
        layout->addWidget(cast);
    }
    return line;
}

// Goes through the layout and not through the children of m_rows, because rows replaced by
// redraw() remain children until they are deleted but have already left the layout.
QStringList InputListView::rowTitles() const
{
    QStringList titles;
    for (int i = 0; i < m_rowLayout->count(); ++i)
        if (QWidget *line = m_rowLayout->itemAt(i)->widget())
            if (auto *title = line->findChild<QLabel *>(QStringLiteral("inputTitle")))
                titles << title->text();
    return titles;
}

// Empty for the Mobile and Disconnected lists, whose rows are built without a button.
QList<QToolButton *> InputListView::castButtons() const
{
    QList<QToolButton *> buttons;
    for (int i = 0; i < m_rowLayout->count(); ++i)
        if (QWidget *line = m_rowLayout->itemAt(i)->widget())
            if (auto *cast = line->findChild<QToolButton *>(QStringLiteral("castButton")))
                buttons << cast;
    return buttons;
}

bool InputListView::showsNoDevices() const
{
    // isHidden() tells what redraw() set on the label itself; isVisible() would also be false
    // whenever the page or its window is not shown.
    return !m_none->isHidden();
}

InputPage::InputPage(std::shared_ptr<Device> device, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kv708InputPage"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 8, 0, 8);
    m_grid->setSpacing(12);
    // The order must match the Kind values: list() uses the value as an index, and arrange() takes
    // 0, 1 and 2 to be Connected, Mobile and Disconnected.
    for (auto kind : {InputListView::Kind::connected, InputListView::Kind::mobile, InputListView::Kind::disconnected})
        m_lists << new InputListView(device, kind, this);
    arrange();
}

InputListView *InputPage::list(InputListView::Kind kind) const
{
    return m_lists.value(int(kind));
}

// Places the lists for a wide or a narrow window, and does the work only when that changes.
void InputPage::arrange()
{
    const QWidget *frame = window();
    // Judged by the top-level window and not by this page. 1280 by 720 gives 1.78 and is wide; a
    // square window gives 1.0 and is not. The height test keeps the division from meeting a zero.
    const bool wide = frame && frame->height() > 0 && double(frame->width()) / frame->height() > 1.0;
    // m_orientation starts at -1, which matches neither shape, so the first call goes through.
    if (int(wide) == m_orientation)
        return;
    m_orientation = int(wide);
    for (InputListView *list : std::as_const(m_lists))
        m_grid->removeWidget(list);
    // The grid keeps stretch factors after its widgets are removed, so without this the second row
    // would keep its stretch from the wide arrangement.
    for (int i = 0; i < 2; ++i) {
        m_grid->setRowStretch(i, 0);
        m_grid->setColumnStretch(i, 0);
    }
    // Connected fills the left column over both rows, with Mobile above Disconnected on the right.
    if (wide) {
        m_grid->addWidget(m_lists[0], 0, 0, 2, 1);
        m_grid->addWidget(m_lists[1], 0, 1);
        m_grid->addWidget(m_lists[2], 1, 1);
        m_grid->setColumnStretch(0, 1);
        m_grid->setColumnStretch(1, 1);
        m_grid->setRowStretch(0, 1);
        m_grid->setRowStretch(1, 1);
        // Lifts the height limit that the narrow arrangement puts on the two smaller lists.
        for (InputListView *list : std::as_const(m_lists))
            list->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        m_grid->addWidget(m_lists[0], 0, 0, 1, 2);
        m_grid->addWidget(m_lists[1], 1, 0);
        m_grid->addWidget(m_lists[2], 1, 1);
        m_grid->setRowStretch(0, 1);
        m_grid->setColumnStretch(0, 1);
        m_grid->setColumnStretch(1, 1);
        // Connected is on top across both columns; the two lists below it are limited to 30
        // percent of the window's height, so 1000 pixels give 300.
        const int cap = frame ? int(frame->height() * 0.3) : QWIDGETSIZE_MAX;
        m_lists[1]->setMaximumHeight(cap);
        m_lists[2]->setMaximumHeight(cap);
    }
}

// The window may take its real size only after the constructor ran, so the shape is tested again
// with each resize.
void InputPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

} // namespace kelzo::kv708
