/*
 * Shows a column of check boxes for each side named in the look and writes each change straight to
 * the PortFiltering object. The constructor runs build, which has buildPortColumn make each column
 * and fill m_boxes, the map that flags, box and setAll read. The close button goes through finish
 * and accept to done, while a rejection reaches done directly, so only finish calls
 * keepPortFilter. m_device also tells whether m_ports may still be used: after construction the
 * code touches m_ports only while m_device is non-null.
 */
#include "ui/widgets/matrix/filter_dialog.h"

#include "ui/base/theme.h"
#include "ui/widgets/device_text.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo {

namespace {

constexpr int kSideBySideWidth = 450;

QFrame *divider(QFrame::Shape shape)
{
    auto *line = new QFrame;
    line->setFrameShape(shape);
    setDivider(line);
    // Set once more after the styling, so the requested shape holds whatever setDivider leaves
    // behind.
    line->setFrameShape(shape);
    return line;
}

// These names do double duty: they build the columns' object names and are what flags(kind)
// compares with, so changing one changes both.
QString sideName(PortSide side)
{
    switch (side) {
    case PortSide::inputs: return QStringLiteral("inputs");
    case PortSide::outputs: return QStringLiteral("outputs");
    case PortSide::scenes: return QStringLiteral("scenes");
    case PortSide::groups: return QStringLiteral("groups");
    case PortSide::videoWalls: return QStringLiteral("videoWalls");
    }
    return QString();
}

// The side's name with its first letter upper-cased.
QString sideTitle(PortSide side)
{
    // Only the first letter changes, so "videoWalls" becomes "VideoWalls".
    const QString name = sideName(side);
    return name.left(1).toUpper() + name.mid(1);
}

} // namespace

FilterDialog::FilterDialog(DeviceObject *device, PortFiltering *ports, FilterDialogLook look, QWidget *parent)
    : QDialog(parent), m_device(device), m_ports(ports), m_look(std::move(look))
{
    build(parent);
}

void FilterDialog::build(QWidget *parent)
{
    setObjectName(QStringLiteral("filterDialog"));
    setModal(true);
    if (!m_look.title.isEmpty())
        setWindowTitle(m_look.title);
    auto *layout = new QVBoxLayout(this);
    if (!m_look.title.isEmpty()) {
        auto *title = new QLabel(m_look.title, this);
        QFont font = title->font();
        font.setPixelSize(TextSizes::titleLarge);
        font.setBold(true);
        title->setFont(font);
        layout->addWidget(title);
    }

    QWidget *host = parent ? parent->window() : this;
    bool sideBySide = true;
    auto *content = new QWidget(this);
    int contentHeight = 0;
    // A positive screenWidth sizes the columns from the primary screen and keeps them side by
    // side; screenHeight counts only in this case. With no screen, 1280 by 800 is assumed.
    if (m_look.screenWidth > 0) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QSize area = screen ? screen->size() : QSize(1280, 800);
        contentHeight = int(area.height() * m_look.screenHeight);
        content->setFixedSize(int(area.width() * m_look.screenWidth), contentHeight);
    } else {
        // At the default share of 0.6 a window 600 high gives 360; small windows stop at 120.
        contentHeight = std::max(int(host->height() * m_look.windowHeight), 120);
        sideBySide = host->width() >= kSideBySideWidth;
        content->setFixedHeight(contentHeight);
    }
    QBoxLayout *columns = sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout(content))
                                     : static_cast<QBoxLayout *>(new QVBoxLayout(content));
    columns->setContentsMargins(0, 0, 0, 0);
    const qsizetype count = std::max<qsizetype>(m_look.sides.size(), 1);
    for (qsizetype i = 0; i < m_look.sides.size(); ++i) {
        if (i > 0)
            columns->addWidget(divider(sideBySide ? QFrame::VLine : QFrame::HLine));
        QWidget *column = buildPortColumn(m_look.sides[i]);
        columns->addWidget(column, 1);
        // Stacked columns share the fixed height: 360 with two sides gives (360 - 16) / 2 = 172
        // each, and never less than 40. Longer port lists scroll inside their column.
        if (!sideBySide)
            column->setFixedHeight(std::max(int((contentHeight - 16) / count), 40));
    }
    content->setProperty("sideBySide", sideBySide);
    content->setObjectName(QStringLiteral("filterContent"));
    layout->addWidget(content);
    auto *close = new QPushButton(m_look.closeText, this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Enter closes the dialog; "All" and "None" act only when focused.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &FilterDialog::finish);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Only for a dialog sized from its parent's window: a window 500 wide gives 468, and from 672
    // on the width stays at 640.
    if (parent && m_look.screenWidth <= 0)
        resize(std::min(host->width() - 32, 640), sizeHint().height());
}

QWidget *FilterDialog::buildPortColumn(PortSide side)
{
    auto *column = new QWidget;
    column->setObjectName(sideName(side) + QStringLiteral("Column"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QHBoxLayout;
    auto *title = new QLabel(sideTitle(side));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    heading->addWidget(title);
    heading->addStretch(1);
    for (const bool shown : {true, false}) {
        auto *button = new QPushButton(shown ? QStringLiteral("All") : m_look.noneText);
        button->setFlat(true);
        button->setAutoDefault(false);
        button->setObjectName(shown ? QStringLiteral("allButton") : QStringLiteral("noneButton"));
        setButtonKind(button, ButtonKind::compact);
        connect(button, &QPushButton::clicked, this, [this, side, shown] { setAll(side, shown); });
        heading->addWidget(button);
    }
    layout->addLayout(heading);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *rows = new QWidget;
    auto *rowLayout = new QVBoxLayout(rows);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // The reference stays valid through the loop because nothing else is inserted into the hash
    // meanwhile.
    QList<QPair<QString, QCheckBox *>> &boxes = m_boxes[side];
    for (const PortEntry &port : m_ports->filterablePorts(side)) {
        auto *box = new QCheckBox(buttonText(port.name));
        box->setObjectName(QStringLiteral("port_") + port.key);
        // Set before the signal is connected, so showing the current state does not write it back.
        box->setChecked(port.shown);
        // The lambda outlives the loop's port, so it takes a copy of the key.
        const QString key = port.key;
        connect(box, &QCheckBox::toggled, this, [this, side, key](bool value) {
            if (m_device)
                m_ports->setPortShown(side, key, value);
        });
        rowLayout->addWidget(box);
        boxes.append({port.key, box});
    }
    rowLayout->addStretch(1);
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
    return column;
}

// The flags follow the order in which filterablePorts listed the ports; a side without a column
// gives an empty list.
QList<bool> FilterDialog::flags(PortSide side) const
{
    QList<bool> list;
    for (const auto &[key, box] : m_boxes.value(side))
        list << box->isChecked();
    return list;
}

// The kind must match a sideName exactly, case included; any other text gives an empty list.
QList<bool> FilterDialog::flags(const QString &kind) const
{
    for (PortSide side : {PortSide::inputs, PortSide::outputs, PortSide::scenes, PortSide::groups, PortSide::videoWalls})
        if (sideName(side) == kind)
            return flags(side);
    return {};
}

QCheckBox *FilterDialog::box(PortSide side, const QString &key) const
{
    for (const auto &[each, box] : m_boxes.value(side))
        if (each == key)
            return box;
    return nullptr;
}

void FilterDialog::setAll(PortSide side, bool shown)
{
    for (const auto &[key, box] : m_boxes.value(side)) {
        // Keeps toggled from firing, which would store the flag a second time. The write below
        // covers each port of the side, also those whose box already had the wanted state.
        const QSignalBlocker quiet(box);
        box->setChecked(shown);
        if (m_device)
            m_ports->setPortShown(side, key, shown);
    }
}

void FilterDialog::finish()
{
    // Must come before accept(), which leads to done() and its announcement, so the family has
    // kept its flags by the time the pages are told to redraw.
    if (m_device)
        m_ports->keepPortFilter();
    accept();
}

// accept() and reject() both end here, which makes it the one place to announce from. m_closed
// limits the announcement to one, even if done() runs again.
void FilterDialog::done(int result)
{
    // Every way out makes the routing pages redraw with the new flags.
    if (!m_closed) {
        m_closed = true;
        if (m_device)
            m_device->announce(DeviceChange::selection);
    }
    QDialog::done(result);
}

} // namespace kelzo
