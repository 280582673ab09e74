/*
 * Combines a headline, a strip of squares and a detail area for the selected square. New cells go
 * to the strip first; the headline and the details are then derived from what the strip holds. The
 * strip owns the selection and reports changes by signal, and the band only reads it back.
 */
#include "ui/tools/provisioning/bench/ip_pool_bench_band.h"

#include "ui/tools/provisioning/bench/bench_stage_style.h"
#include "ui/tools/provisioning/bench/bench_text.h"
#include "ui/tools/provisioning/bench/ip_pool_bench_strip.h"
#include "ui/tools/provisioning/results/av_ip_link.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::provisioning {

namespace {

bool benchCellDone(const BenchMapCell &cell)
{
    return cell.stage == BenchStage::provisioned || cell.stage == BenchStage::verified;
}

} // namespace

IpPoolBenchBand::IpPoolBenchBand(const QString &title, Kind kind, QWidget *parent)
    : QWidget(parent), m_title(title), m_kind(kind)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    m_headline = BenchText::line(QString(), TextRole::small, this, QStringLiteral("bandHeadline"));
    m_headline->setWordWrap(false);
    // Rich text is needed for the italic scroll hint, which is why the title is escaped before it
    // is shown.
    m_headline->setTextFormat(Qt::RichText);
    column->addWidget(m_headline);
    m_strip = new IpPoolBenchStrip(this);
    m_strip->setObjectName(QStringLiteral("bandStrip"));
    m_strip->setAccessibleName(title);
    column->addWidget(m_strip);
    m_selection = new QWidget(this);
    m_selectionColumn = new QVBoxLayout(m_selection);
    m_selectionColumn->setContentsMargins(0, 0, 0, 0);
    m_selectionColumn->setSpacing(1);
    m_selectedLabel = BenchText::line(QString(), TextRole::small, m_selection, QStringLiteral("selectedLabel"));
    m_selectionColumn->addWidget(m_selectedLabel);
    m_selection->hide();
    column->addWidget(m_selection);
    connect(m_strip, &IpPoolBenchStrip::selectionChanged, this, &IpPoolBenchBand::refreshSelection);
}

// Scans for the lowest and highest octet, so the cells may come in any order. Octets 57 to 126
// with three done cells give ".57–.126 · 3", or ".57+ · 3" in narrow content.
QString IpPoolBenchBand::headlineFor(const QString &title, Kind kind, const QList<BenchMapCell> &cells, bool narrow)
{
    if (kind == Kind::factory || cells.isEmpty())
        return title;
    int low = cells.first().lastOctet;
    int high = low;
    for (const BenchMapCell &cell : cells) {
        low = std::min(low, cell.lastOctet);
        high = std::max(high, cell.lastOctet);
    }
    const QString range = narrow ? QStringLiteral(".%1+").arg(low) : QStringLiteral(".%1–.%2").arg(low).arg(high);
    const auto done = std::count_if(cells.cbegin(), cells.cend(), benchCellDone);
    return title + QLatin1Char(' ') + range + QStringLiteral(" · ") + QString::number(done);
}

void IpPoolBenchBand::setCells(const QList<BenchMapCell> &cells, bool narrow)
{
    m_narrow = narrow;
    const int size = m_kind == Kind::factory ? 14 : (narrow ? 8 : 10);
    const int gap = m_kind == Kind::factory ? 2 : 1;
    m_strip->setCells(cells, size, gap);
    // The strip must have its cells by now, because the scroll hint depends on whether they
    // overflow.
    m_headlineText = headlineFor(m_title, m_kind, cells, narrow);
    refreshHeadline();
    // The strip signals only a changed selection. The same index may now stand for another address
    // or stage, so the details are read again here.
    refreshSelection();
}

void IpPoolBenchBand::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshHeadline();
}

void IpPoolBenchBand::refreshHeadline()
{
    QString text = m_headlineText.toHtmlEscaped();
    if (m_strip->overflows())
        text += QStringLiteral(" <i>drag for more →</i>");
    if (m_headline->text() != text)
        m_headline->setText(text);
}

// The link widget is kept after a deselection, so its existence alone does not mean that a square
// is selected. Visibility is tested relative to the band, which also works while the band itself
// is hidden.
AvIpLink *IpPoolBenchBand::selectedAddress() const
{
    return m_selection->isVisibleTo(this) ? m_selectedIp : nullptr;
}

void IpPoolBenchBand::refreshSelection()
{
    const std::optional<int> at = m_strip->selected();
    m_selection->setVisible(at.has_value());
    if (!at)
        return;
    // The index is in range, since the strip drops a selection that lies beyond its cells.
    const BenchMapCell &cell = m_strip->cells().at(*at);
    // The link is rebuilt only for another address; updates of the same square keep the widget.
    if (!m_selectedIp || m_selectedIp->address() != cell.ip) {
        delete m_selectedIp;
        m_selectedIp = new AvIpLink(cell.ip, TextSizes::bodySmall, false, 12, m_selection);
        m_selectedIp->setObjectName(QStringLiteral("selectedIp"));
        m_selectionColumn->insertWidget(0, m_selectedIp, 0, Qt::AlignLeft);
    }
    // At most two lines; the whole label stays in the tool tip.
    const QString label = BenchStageStyle::label(cell);
    const QFontMetrics metrics(m_selectedLabel->font());
    // The floor of 40 keeps the text budget usable while the band is very narrow: a width of 20
    // still allows 80 pixels over two lines.
    const int width = std::max(40, this->width());
    QString shown = label;
    // Word wrap leaves unused room at a line's end, so two average characters are held back. At a
    // width of 300, a label over 600 pixels is cut to 600 less that reserve.
    if (metrics.horizontalAdvance(label) > 2 * width)
        shown = metrics.elidedText(label, Qt::ElideRight, 2 * width - metrics.averageCharWidth() * 2);
    m_selectedLabel->setText(shown);
    m_selectedLabel->setToolTip(label);
}

} // namespace kelzo::provisioning
