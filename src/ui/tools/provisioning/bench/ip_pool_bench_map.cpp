/*
 * Turns a bench model into a legend, a phase banner, a scan time and three bands of squares.
 * Everything visible is set in apply(), which runs at construction, for each new model, on show,
 * and on a resize that changes the narrow or dense layout. The map also links the bands: it moves
 * the keyboard focus from one strip to the next and feeds all strips the opacity of one shared
 * animation. That animation depends on both the model and the map's visibility, so showing and
 * hiding update it too.
 */
#include "ui/tools/provisioning/bench/ip_pool_bench_map.h"

#include "core/tools/provisioning/bench/sweep_ui_labels.h"
#include "ui/tools/provisioning/av_wizard_layout.h"
#include "ui/tools/provisioning/bench/bench_palette.h"
#include "ui/tools/provisioning/bench/bench_text.h"
#include "ui/tools/provisioning/bench/ip_pool_bench_band.h"
#include "ui/tools/provisioning/bench/ip_pool_bench_legend.h"
#include "ui/tools/provisioning/bench/ip_pool_bench_strip.h"
#include "ui/tools/provisioning/bench/bench_tinted_box.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace kelzo::provisioning {

namespace {

// One way of the pulse; it runs forward and back.
constexpr int kPulseHalf_ms = 900;

} // namespace

IpPoolBenchMap::IpPoolBenchMap(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ipPoolBenchMap"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // This slot keeps the legend's place at the top, since the legend widget itself is replaced
    // when the layout mode changes.
    m_legendSlot = new QVBoxLayout;
    m_legendSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_legendSlot);
    m_banner = new BenchTintedBox(this, 6);
    m_banner->setObjectName(QStringLiteral("benchMapBanner"));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(8, 3, 8, 3);
    m_bannerText = BenchText::line(QString(), TextRole::small, m_banner, QStringLiteral("benchMapBannerText"));
    m_bannerText->setWordWrap(false);
    bannerRow->addWidget(m_bannerText);
    auto *bannerLine = new QHBoxLayout;
    bannerLine->addWidget(m_banner);
    // The stretch keeps the tinted box as wide as its text instead of the whole map.
    bannerLine->addStretch(1);
    column->addLayout(bannerLine);
    m_sweptAt = BenchText::line(QString(), TextRole::muted, this, QStringLiteral("benchMapSweptAt"));
    m_bands = new QWidget(this);
    m_bands->setObjectName(QStringLiteral("benchMapBands"));
    auto *bands = new QVBoxLayout(m_bands);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(8);
    m_factory = new IpPoolBenchBand(QStringLiteral("Factory"), IpPoolBenchBand::Kind::factory, m_bands);
    m_encoders = new IpPoolBenchBand(QStringLiteral("Encoders"), IpPoolBenchBand::Kind::pool, m_bands);
    m_decoders = new IpPoolBenchBand(QStringLiteral("Decoders"), IpPoolBenchBand::Kind::pool, m_bands);
    for (IpPoolBenchBand *band : {m_factory, m_encoders, m_decoders}) {
        bands->addWidget(band);
        // A strip knows nothing of its neighbours, so it asks the map to move the focus on.
        connect(band->strip(), &IpPoolBenchStrip::leaveRequested, this,
                [this, band](int direction) { moveFocus(band, direction); });
    }
    column->addWidget(m_sweptAt);
    column->addWidget(m_bands);
    m_factory->setObjectName(QStringLiteral("factoryBand"));
    m_encoders->setObjectName(QStringLiteral("encoderBand"));
    m_decoders->setObjectName(QStringLiteral("decoderBand"));
    setFocusPolicy(Qt::StrongFocus);
    // Applying the default model creates the legend and hides the parts that have no data, so
    // legend() is not null once the map is built.
    apply();
}

QString IpPoolBenchMap::accessibleLabelFor(const BenchSubnetMapModel &model)
{
    return QStringLiteral("Bench subnet map by IP address. %1 encoders assigned, %2 decoders assigned.")
        .arg(model.encoderSuccessCount())
        .arg(model.decoderSuccessCount());
}

// Eases t and maps it to an opacity between 0.45 and 1: t = 0 gives 0.45, t = 0.5 gives 0.725 and
// t = 1 gives 1.
qreal IpPoolBenchMap::pulseOpacityAt(qreal t)
{
    return 0.45 + 0.55 * QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(t);
}

void IpPoolBenchMap::setModel(const BenchSubnetMapModel &model)
{
    m_model = model;
    apply();
}

void IpPoolBenchMap::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize window = AvWizardLayout::windowSize(this);
    // The flags are compared with those last applied, so an ordinary resize does not refill the
    // bands; they follow their own width.
    if (AvWizardLayout::useNarrowContent(window.width()) != m_narrow ||
        AvWizardLayout::useDenseBenchMap(window) != m_dense)
        apply();
}

// Brings all widgets in line with m_model and the window size. It can be called repeatedly, and it
// must run after either of them changes.
void IpPoolBenchMap::apply()
{
    const QSize window = AvWizardLayout::windowSize(this);
    const bool narrow = AvWizardLayout::useNarrowContent(window.width());
    const bool dense = AvWizardLayout::useDenseBenchMap(window);
    if (!m_legend || narrow != m_narrow || dense != m_dense) {
        // A legend takes its layout mode in its constructor only, so it is replaced. Deleting it
        // also takes it out of the slot, and pointers obtained earlier from legend() become
        // invalid.
        delete m_legend;
        m_legend = new IpPoolBenchLegend(narrow, dense, this);
        m_legendSlot->addWidget(m_legend);
    }
    m_narrow = narrow;
    m_dense = dense;

    const BenchPalette p = BenchPalette::current();
    if (m_model.liveContext) {
        const BenchAutoPhase phase = m_model.liveContext->phase;
        // Phases not named below keep this neutral tint.
        QColor tint = p.surfaceHighest;
        if (phase == BenchAutoPhase::detected || phase == BenchAutoPhase::partialDetect ||
            phase == BenchAutoPhase::provisioning)
            tint = p.scheme.primaryContainer;
        else if (phase == BenchAutoPhase::waitingForSwap)
            tint = p.tertiaryContainer;
        else if (phase == BenchAutoPhase::error)
            tint = p.scheme.errorContainer;
        m_banner->setTint(tint, Qt::transparent);
        m_bannerText->setText(BenchText::phaseHeadline(phase));
    }
    // Without a live context the banner keeps its old text and tint but is hidden.
    m_banner->setVisible(m_model.liveContext.has_value());
    if (m_model.sweptAt)
        m_sweptAt->setText(SweepUiLabels::simulatedMark(m_model.simulated) + QStringLiteral("Reachability from scan ") +
                           m_model.sweptAt->toLocalTime().toString(QStringLiteral("HH:mm:ss")));
    m_sweptAt->setVisible(m_model.sweptAt.has_value());

    // Both factory lists share one band, encoders first, so a square's index there runs across the
    // two.
    m_factory->setCells(m_model.factoryEncoderCells + m_model.factoryDecoderCells, narrow);
    m_encoders->setCells(m_model.encoderPoolCells, narrow);
    m_decoders->setCells(m_model.decoderPoolCells, narrow);
    for (IpPoolBenchBand *band : {m_factory, m_encoders, m_decoders})
        band->setVisible(!band->strip()->cells().isEmpty());
    m_bands->setAccessibleName(accessibleLabelFor(m_model));
    const QList<IpPoolBenchBand *> shown = shownBands();
    // Focus given to the map goes to the first strip that has squares. With none, the map has no
    // proxy and keeps the focus itself.
    setFocusProxy(shown.isEmpty() ? nullptr : shown.first()->strip());
    refreshPulse();
}

// Tests the cells rather than the widgets' visibility, because bands count as invisible while the
// map is hidden.
QList<IpPoolBenchBand *> IpPoolBenchMap::shownBands() const
{
    QList<IpPoolBenchBand *> out;
    for (IpPoolBenchBand *band : {m_factory, m_encoders, m_decoders})
        if (!band->strip()->cells().isEmpty())
            out << band;
    return out;
}

// Moves the focus one shown band up (-1) or down (1), skipping empty bands. At the first or last
// band nothing happens; the focus does not wrap around.
void IpPoolBenchMap::moveFocus(IpPoolBenchBand *from, int direction)
{
    const QList<IpPoolBenchBand *> shown = shownBands();
    const qsizetype at = shown.indexOf(from);
    const qsizetype next = at + direction;
    if (at < 0 || next < 0 || next >= shown.size())
        return;
    IpPoolBenchStrip *target = shown.at(next)->strip();
    const int index = from->strip()->selected().value_or(0);
    target->setFocus(Qt::OtherFocusReason);
    // The position is carried over as far as the target reaches: from index 50 into a band of 20
    // squares it becomes 19. The target is never empty, so the result is not negative. The strip
    // that was left keeps its own selection.
    target->setSelected(std::min<int>(index, int(target->cells().size()) - 1));
}

bool IpPoolBenchMap::isPulsing() const
{
    return m_pulse && m_pulse->state() == QAbstractAnimation::Running;
}

// Answers 1 when nothing runs, so a stopped pulse cannot leave squares faded.
qreal IpPoolBenchMap::pulseOpacity() const
{
    return isPulsing() ? pulseOpacityAt(m_pulse->currentValue().toReal()) : 1.0;
}

void IpPoolBenchMap::refreshPulse()
{
    const QList<BenchMapCell> cells = m_model.allCells();
    // A hidden map needs no animation, even if its model has pulsing cells.
    const bool wanted = isVisible() && std::any_of(cells.cbegin(), cells.cend(), [](const BenchMapCell &c) { return c.pulse; });
    if (wanted) {
        if (!m_pulse) {
            m_pulse = new QVariantAnimation(this);
            // One loop is 1800 ms: the value climbs from 0 to 1 in 900 ms and falls back in the
            // next 900. It climbs evenly, and the easing is applied in pulseOpacityAt(), so 450 ms
            // gives 0.5 and an opacity of 0.725.
            m_pulse->setDuration(2 * kPulseHalf_ms);
            m_pulse->setKeyValueAt(0.0, 0.0);
            m_pulse->setKeyValueAt(0.5, 1.0);
            m_pulse->setKeyValueAt(1.0, 0.0);
            m_pulse->setLoopCount(-1);
            connect(m_pulse, &QVariantAnimation::valueChanged, this, &IpPoolBenchMap::pushPulse);
        }
        // A pulse already running continues in step when a new model arrives.
        if (m_pulse->state() != QAbstractAnimation::Running)
            m_pulse->start();
    } else if (m_pulse && m_pulse->state() != QAbstractAnimation::Stopped) {
        m_pulse->stop();
        m_pulse->setCurrentTime(0);
    }
    // Needed after a stop as well, to bring the squares back to full opacity.
    pushPulse();
}

void IpPoolBenchMap::pushPulse()
{
    const qreal opacity = pulseOpacity();
    for (IpPoolBenchBand *band : {m_factory, m_encoders, m_decoders})
        band->strip()->setPulseOpacity(opacity);
}

void IpPoolBenchMap::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window may have changed while the map was hidden, so the whole layout is applied again
    // and not just the pulse.
    apply();
}

void IpPoolBenchMap::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    refreshPulse();
}

} // namespace kelzo::provisioning
