#include "ui/widgets/matrix/routing_chip.h"

#include "ui/app/theme.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kelzo {

namespace {

const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kLightBlue(0x90, 0xCA, 0xF9);
constexpr int kMarkSize = 24;
constexpr int kLabelHeight = 44;

} // namespace

RoutingChip::RoutingChip(Kind kind, int number, const QString &name, const QString &source, bool selected,
                         int labelWidth, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_number(number), m_selected(selected)
{
    setObjectName(kind == Kind::Input ? QStringLiteral("inputChip") : QStringLiteral("outputChip"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(8);
    row->addSpacing(kMarkSize);
    auto *labels = new QVBoxLayout;
    labels->setSpacing(0);
    labels->setContentsMargins(0, 0, 0, 0);
    m_name = new QLabel(name, this);
    m_name->setObjectName(QStringLiteral("chipName"));
    m_name->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    labels->addWidget(m_name);
    if (kind == Kind::Input) {
        m_name->setFixedWidth(labelWidth);
        m_name->setMaximumHeight(kLabelHeight);
        m_name->setWordWrap(true);
    } else {
        const int width = std::max(40, std::min(labelWidth, m_name->sizeHint().width()));
        m_source = new QLabel(QStringLiteral("\u2190 ") + source, this);
        m_source->setObjectName(QStringLiteral("chipSource"));
        QColor sourceColor = Qt::white;
        if (!selected)
            sourceColor.setAlphaF(0.5f);
        m_source->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-size: 11px;")
                                    .arg(sourceColor.name(QColor::HexArgb)));
        for (QLabel *label : {m_name, m_source}) {
            label->setMinimumWidth(std::max(40, std::min(labelWidth, std::max(width, label->sizeHint().width()))));
            label->setMaximumWidth(std::max(40, labelWidth));
        }
        labels->addWidget(m_source);
    }
    row->addLayout(labels);
}

QString RoutingChip::name() const
{
    return m_name->text();
}

QString RoutingChip::source() const
{
    return m_source ? m_source->text().mid(2) : QString();
}

QColor RoutingChip::kindColor() const
{
    return m_kind == Kind::Input ? kOrange : kBlue;
}

void RoutingChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(outline, m_selected ? kindColor() : colorScheme().primaryContainer);
    painter.setPen(QPen(kindColor(), 1));
    painter.drawPath(outline);

    const QRect mark(8, (height() - kMarkSize) / 2, kMarkSize, kMarkSize);
    QFont numberFont = font();
    numberFont.setPixelSize(12);
    numberFont.setBold(true);
    painter.setFont(numberFont);
    if (m_kind == Kind::Input) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_selected ? QColor(Qt::white) : kOrange);
        painter.drawEllipse(mark);
        painter.setPen(m_selected ? QColor(Qt::black) : QColor(Qt::white));
    } else {
        painter.drawPixmap(mark, materialIconPixmap(QStringLiteral("tv"), kMarkSize,
                                                    m_selected ? QColor(Qt::white) : kLightBlue, devicePixelRatioF()));
        numberFont.setPixelSize(10);
        painter.setFont(numberFont);
        painter.setPen(m_selected ? QColor(Qt::white) : kLightBlue);
    }
    painter.drawText(mark.adjusted(0, m_kind == Kind::Output ? -2 : 0, 0, 0), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::number(m_number));
}

void RoutingChip::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped(!m_selected);
}

} // namespace kelzo
