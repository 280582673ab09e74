/*
 * Paints the cells and input names itself and uses child widgets only for the output names.
 * rebuild() takes the shown port numbers and creates the name widgets, then measureNames() and
 * placeNames() fit them. Painting and mouse presses both go through cellRect(), so what is drawn
 * and what is hit agree. Mix states and levels are not stored here but read from the device when
 * needed, so a repaint shows a changed mix, while a changed set of ports needs rebuild(). Index i
 * of m_names belongs to index i of m_rows.
 */
#include "ui/devices/kv746/table_widget.h"

#include "core/devices/kv746/device.h"
#include "ui/base/theme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace kelzo::kv746 {

namespace {

const QColor kCellOff(0x9E, 0x9E, 0x9E);

// The numbers of the shown ports of one side, ascending.
QList<int> shownNumbers(const Device &device, AudioSide side)
{
    QList<int> numbers = device.shownPorts(side);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

TableWidget::TableWidget(std::shared_ptr<Device> device, bool outputNamesOpen, QWidget *parent)
    : QWidget(parent), m_device(std::move(device)), m_namesOpen(outputNamesOpen)
{
    setObjectName(QStringLiteral("mixGrid"));
    // The height follows the number of rows through sizeHint(), so only the width may stretch.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rebuild();
}

QString TableWidget::inputName(int input) const
{
    const std::optional<AudioPort> port = m_device->audioPort(AudioSide::inputs, input);
    const QString name = port ? port->name : QString();
    // A port that is missing or has no name still gets a label, such as "Input 3".
    return name.isEmpty() ? QStringLiteral("Input %1").arg(input) : name;
}

QString TableWidget::outputName(int output) const
{
    const std::optional<AudioPort> port = m_device->audioPort(AudioSide::outputs, output);
    const QString name = port ? port->name : QString();
    return name.isEmpty() ? QStringLiteral("Output %1").arg(output) : name;
}

void TableWidget::rebuild()
{
    m_columns = shownNumbers(*m_device, AudioSide::inputs);
    m_rows = shownNumbers(*m_device, AudioSide::outputs);
    const QWidget *frame = window();
    // The height check avoids a division by zero. 600 x 800 gives 0.75 and turns the headers, a
    // square window gives 1.0 and turns them too, 1280 x 800 gives 1.6 and leaves them level.
    m_turned = frame && frame->height() > 0 && double(frame->width()) / frame->height() <= 1.0;
    qDeleteAll(m_names);
    m_names.clear();
    for (const int output : std::as_const(m_rows)) {
        QWidget *name;
        if (m_namesOpen) {
            auto *button = new QPushButton(this);
            button->setObjectName(QStringLiteral("outputName%1").arg(output));
            setButtonKind(button, ButtonKind::link);
            // Captures the port number, not the row, because hidden ports leave gaps between the
            // two.
            connect(button, &QPushButton::clicked, this, [this, output] { Q_EMIT outputNameClicked(output); });
            name = button;
        } else {
            auto *label = new QLabel(this);
            label->setObjectName(QStringLiteral("outputName%1").arg(output));
            name = label;
        }
        name->setToolTip(outputName(output));
        m_names << name;
        // A child added to a parent that is already visible stays hidden until it is shown.
        name->show();
    }
    // Measuring comes first: sizeHint(), which updateGeometry() makes the layout ask for again,
    // and placeNames() both use m_nameWidth.
    measureNames();
    updateGeometry();
    placeNames();
    update();
}

int TableWidget::headerHeight() const
{
    if (!m_turned)
        return 32;
    int widest = 0;
    for (const int input : m_columns)
        widest = std::max(widest, fontMetrics().horizontalAdvance(inputName(input)));
    // A widest name of 70 pixels gives 82. One of 130 would give 142 and is held to 120, and
    // paintEvent() elides it.
    return std::clamp(widest + 12, 40, 120);
}

int TableWidget::columnWidth() const
{
    // Whole pixels: a width of 500 with a name column of 100 and 7 inputs gives 57, leaving 1
    // pixel over at the right.
    return m_columns.isEmpty() ? 0 : std::max(1, (width() - m_nameWidth) / int(m_columns.size()));
}

QSize TableWidget::sizeHint() const
{
    return {m_nameWidth + 40 * int(m_columns.size()), headerHeight() + kRowHeight * int(m_rows.size())};
}

QSize TableWidget::minimumSizeHint() const
{
    return {m_nameWidth + 16 * int(m_columns.size()), sizeHint().height()};
}

QRect TableWidget::cellRect(int output, int input) const
{
    // The position in the list places the cell, not the port number: with inputs 1 and 3 shown,
    // input 3 is column 1.
    const qsizetype row = m_rows.indexOf(output);
    const qsizetype column = m_columns.indexOf(input);
    if (row < 0 || column < 0)
        return {};
    const int w = columnWidth();
    return {m_nameWidth + int(column) * w, headerHeight() + int(row) * kRowHeight, w, kRowHeight};
}

bool TableWidget::isOn(int output, int input) const
{
    const std::optional<AudioPort> port = m_device->audioPort(AudioSide::outputs, output);
    // The mix is held by the output's port; without that port the cell counts as off.
    return port && port->mixes(input);
}

QString TableWidget::cellText(int output, int input) const
{
    if (!m_device->options().showMatrixDetails)
        return QString();
    // Levels are looked up by an input index from 0, while the output keeps its number from 1:
    // input 3 reads index 2.
    const int level = m_device->mixLevel(output, input - 1);
    // Zero gets a plus sign as well: "+0", "+4", "-6".
    return level >= 0 ? QStringLiteral("+%1").arg(level) : QString::number(level);
}

QAbstractButton *TableWidget::outputNameButton(int output) const
{
    const qsizetype row = m_rows.indexOf(output);
    // Null for an output that is not shown, and also when the names are plain labels, since the
    // cast then fails.
    return row < 0 ? nullptr : qobject_cast<QAbstractButton *>(m_names.value(row));
}

void TableWidget::measureNames()
{
    // As wide as the longest name needs in the font it is drawn in, beside
    // the button's own margins; on a narrow window at most two fifths of it.
    int widest = 0;
    for (qsizetype row = 0; row < m_names.size(); ++row) {
        QWidget *name = m_names.at(row);
        // Applies the style first, as it may change the font that is measured next.
        name->ensurePolished();
        widest = std::max(widest, name->fontMetrics().horizontalAdvance(outputName(m_rows.at(row))));
    }
    const int wanted = std::max(kMinNameWidth, widest + kNamePadding);
    // For a wanted width of 228, a widget 400 wide allows 160 and one 200 wide allows the minimum
    // of 100. Before there is a width, the names get what they want.
    const int room = width() > 0 ? std::max(kMinNameWidth, width() * 2 / 5) : wanted;
    m_nameWidth = std::min(wanted, room);
}

void TableWidget::placeNames()
{
    const int top = headerHeight();
    for (qsizetype row = 0; row < m_names.size(); ++row) {
        QWidget *name = m_names.at(row);
        // Only the displayed text is shortened; the tooltip set in rebuild() keeps the full name.
        const QString text = name->fontMetrics().elidedText(outputName(m_rows.at(row)), Qt::ElideRight,
                                                            m_nameWidth - kNamePadding);
        if (auto *button = qobject_cast<QPushButton *>(name))
            button->setText(text);
        else if (auto *label = qobject_cast<QLabel *>(name))
            label->setText(text);
        name->setGeometry(2, top + int(row) * kRowHeight + 2, m_nameWidth - 4, kRowHeight - 4);
    }
}

void TableWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The room for the names depends on the new width, so measure before placing.
    measureNames();
    placeNames();
}

void TableWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ColorScheme scheme = colorScheme();
    const int w = columnWidth();
    const int header = headerHeight();
    painter.setPen(scheme.onSurface);
    for (qsizetype column = 0; column < m_columns.size(); ++column) {
        const QRect cell(m_nameWidth + int(column) * w, 0, w, header);
        const QString name = inputName(m_columns.at(column));
        painter.save();
        if (m_turned) {
            // Read from bottom to top.
            painter.translate(cell.left() + cell.width() / 2, cell.bottom());
            // From the bottom centre of the header cell, x now runs up the window and y to the
            // right, so the cell's height becomes the text's length.
            painter.rotate(-90);
            const QRect turned(2, -cell.width() / 2, cell.height() - 4, cell.width());
            painter.drawText(turned, Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(name, Qt::ElideRight, turned.width()));
        } else {
            painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                             painter.fontMetrics().elidedText(name, Qt::ElideRight, cell.width() - 4));
        }
        painter.restore();
    }
    for (const int output : m_rows) {
        for (const int input : m_columns) {
            const QRect cell = cellRect(output, input).adjusted(2, 2, -2, -2);
            // Set again for each cell, because the level text of the one before may have left a
            // black pen that would outline this one.
            painter.setPen(Qt::NoPen);
            painter.setBrush(isOn(output, input) ? scheme.primary : kCellOff);
            painter.drawRoundedRect(cell, 4, 4);
            const QString text = cellText(output, input);
            if (!text.isEmpty()) {
                painter.setPen(Qt::black);
                painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, text);
            }
        }
    }
}

void TableWidget::mousePressEvent(QMouseEvent *event)
{
    for (const int output : std::as_const(m_rows)) {
        for (const int input : std::as_const(m_columns)) {
            // Tests the full cell, so a press in the 2 pixel gap around the painted box counts
            // too.
            if (cellRect(output, input).contains(event->position().toPoint())) {
                Q_EMIT cellPressed(output, input, isOn(output, input));
                return;
            }
        }
    }
    QWidget::mousePressEvent(event);
}

} // namespace kelzo::kv746
