/*
 * Lays out a fixed grid with one row per output and refills it from the device's port lists on
 * every change. `sync()` sets badges and names, and `showStatusName()` keeps each full name as a
 * property of its label beside the elided text. The event filter cuts the name anew from that
 * property when a label is resized, and `sourceText()` reads the same property.
 */
#include "ui/devices/framework/routed_status_tab.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/device_text.h"

#include <QFrame>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo {

namespace {

constexpr int kBadge = 36;
constexpr int kRowsWidth = 960;
const QColor kInputColour(0xFF, 0x98, 0x00);

// A number over a shape: the output's screen or the input's dot.
QPixmap statusBadge(int number, bool output, qreal ratio)
{
    // The pixmap is sized in physical pixels but painted in logical ones: at a ratio of 2 it holds
    // 72 x 72 pixels, while the drawing below still works in 36 x 36.
    QPixmap pixmap(QSize(kBadge, kBadge) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QRect numberArea(0, 0, kBadge, kBadge);
    if (output) {
        painter.drawPixmap(0, 0, materialIconPixmap(QStringLiteral("tv"), kBadge, colorScheme().primary, ratio));
        // Moves the number up into the screen of the icon: the bottom edge becomes 36 * 3 / 4 =
        // 27, so the text is centred in the upper part and not over the stand.
        numberArea.setBottom(kBadge * 3 / 4);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kInputColour);
        painter.drawEllipse(QRect(4, 4, kBadge - 8, kBadge - 8));
    }
    QFont font = painter.font();
    font.setPixelSize(TextSizes::labelMedium);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(output ? QColor(Qt::white) : QColor(Qt::black));
    painter.drawText(numberArea, Qt::AlignCenter, QString::number(number));
    return pixmap;
}

// The name a label shows elided, in full.
constexpr char kFullName[] = "fullName";

QLabel *statusName(QWidget *parent)
{
    auto *label = plainLabel(new QLabel(parent));
    label->setMinimumWidth(60);
    // With the width policy Ignored, the text's own length has no say in the layout. Otherwise
    // setting an elided text could change the width it was just cut to.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

void showStatusName(QLabel *label, const QString &text)
{
    // The full name has to be stored, since the label's text may be cut and could not be widened
    // again from itself.
    label->setProperty(kFullName, text);
    label->setToolTip(plainToolTip(text));
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, std::max(label->width(), 60)));
}

} // namespace

// `device` must not be null and must outlive the tab, which keeps a plain pointer. The number of
// rows is settled here by `ports`; later changes only refill them.
RoutedStatusTab::RoutedStatusTab(MatrixDevice *device, int ports, int arrowSize, QWidget *parent)
    : QWidget(parent), m_device(device)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    setTransparent(scroll);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // In a wide window the rows stay in the middle, no wider than they read well.
    auto *holder = new QWidget(scroll);
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(holder);
    content->setMaximumWidth(kRowsWidth);
    centre->addWidget(content);
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(12);
    auto *outputHeading = new QLabel(QStringLiteral("Output"), content);
    setTextRole(outputHeading, TextRole::section);
    auto *inputHeading = new QLabel(QStringLiteral("Input"), content);
    setTextRole(inputHeading, TextRole::section);
    grid->addWidget(outputHeading, 0, 0, 1, 2);
    grid->addWidget(inputHeading, 0, 4, 1, 2);
    grid->setColumnMinimumWidth(2, 50);
    auto *rule = new QFrame(content);
    setDivider(rule);
    grid->addWidget(rule, 1, 0, 1, 6);
    for (int o = 1; o <= ports; ++o) {
        // Rows 0 and 1 hold the headings and the rule, then each output takes two: output 1 has
        // its names in row 2 and its divider in row 3, output 8 has rows 16 and 17.
        const int line = 2 * o;
        Row row{new QLabel(content), statusName(content), new QLabel(content), statusName(content)};
        row.outputName->setObjectName(QStringLiteral("outputName%1").arg(o));
        row.inputName->setObjectName(QStringLiteral("sourceName%1").arg(o));
        row.outputName->installEventFilter(this);
        row.inputName->installEventFilter(this);
        auto *arrow = new QLabel(content);
        arrow->setPixmap(materialIconPixmap(QStringLiteral("arrow_back"), arrowSize, colorScheme().onSurface, devicePixelRatioF()));
        grid->addWidget(row.outputBadge, line, 0);
        grid->addWidget(row.outputName, line, 1);
        grid->addWidget(arrow, line, 2, Qt::AlignCenter);
        grid->addWidget(row.inputBadge, line, 4);
        grid->addWidget(row.inputName, line, 5);
        auto *divider = new QFrame(content);
        setDivider(divider);
        grid->addWidget(divider, line + 1, 0, 1, 6);
        m_rows << row;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(5, 1);
    // The first row after the last divider takes the spare height, so the outputs stay together at
    // the top. For 8 ports that is row 18.
    grid->setRowStretch(2 * ports + 2, 1);
    scroll->setWidget(holder);
    outer->addWidget(scroll);
    // Which part changed is ignored: every row is filled again.
    connect(device, &DeviceObject::changed, this, [this](DeviceChanges) { sync(); });
    sync();
}

bool RoutedStatusTab::eventFilter(QObject *watched, QEvent *event)
{
    // Only the event is watched, not consumed: the label still gets its resize through the base
    // class result.
    if (event->type() == QEvent::Resize)
        if (auto *label = qobject_cast<QLabel *>(watched))
            showStatusName(label, label->property(kFullName).toString());
    return QWidget::eventFilter(watched, event);
}

QString RoutedStatusTab::sourceText(int output) const
{
    // An output outside the rows, such as 0, yields a `Row` of null pointers, hence the test and
    // the empty string.
    const QLabel *label = m_rows.value(output - 1).inputName;
    return label ? label->property(kFullName).toString() : QString();
}

void RoutedStatusTab::sync()
{
    const qreal ratio = devicePixelRatioF();
    const PortList &outputs = m_device->outputPorts();
    const PortList &inputs = m_device->inputPorts();
    for (int o = 0; o < m_rows.size(); ++o) {
        const Row &row = m_rows.at(o);
        const MatrixPort output = outputs.value(o);
        row.outputBadge->setPixmap(statusBadge(o + 1, true, ratio));
        showStatusName(row.outputName, output.name);
        // `feed` counts inputs from 1: with 8 inputs, a feed of 3 reads index 2, while 0 or 9
        // counts as unknown, hides the badge and shows "No Data".
        const bool known = output.feed >= 1 && output.feed <= inputs.size();
        row.inputBadge->setVisible(known);
        if (known) {
            row.inputBadge->setPixmap(statusBadge(output.feed, false, ratio));
            showStatusName(row.inputName, inputs.at(output.feed - 1).name);
        } else {
            showStatusName(row.inputName, QStringLiteral("No Data"));
        }
    }
}

} // namespace kelzo
