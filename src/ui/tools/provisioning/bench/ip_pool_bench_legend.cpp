/*
 * Builds one swatch and label for each row of a fixed table and arranges them in a grid. The
 * entries are created once, in the constructor; later resizes only move them between grid cells.
 * The narrow and dense settings are fixed at construction, so a change of either needs a new
 * legend.
 */
#include "ui/tools/provisioning/bench/ip_pool_bench_legend.h"

#include "ui/tools/provisioning/av_wizard_expandable_section.h"
#include "ui/tools/provisioning/bench/bench_legend_dot.h"
#include "ui/tools/provisioning/bench/bench_stage_style.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::provisioning {

namespace {

struct BenchLegendEntry {
    QString label;
    BenchStage stage;
    bool pulses = false;
};

// The order here is the order on screen and in labels(). Only the "Working" entry sets the pulse
// flag, which is handed to its dot.
QList<BenchLegendEntry> benchLegendEntries()
{
    return {{QStringLiteral("Empty"), BenchStage::empty},
            {QStringLiteral("Factory"), BenchStage::factoryOnline},
            {QStringLiteral("Working"), BenchStage::changing, true},
            {QStringLiteral("Done"), BenchStage::provisioned},
            {QStringLiteral("Verified"), BenchStage::verified},
            {QStringLiteral("Issue"), BenchStage::failed},
            {QStringLiteral("Paused"), BenchStage::errorPaused},
            {QStringLiteral("New"), BenchStage::identified},
            {QStringLiteral("Conflict"), BenchStage::conflict},
            {QStringLiteral("Ignored"), BenchStage::acknowledged},
            {QStringLiteral("Offline"), BenchStage::offline}};
}

} // namespace

// Reads the same table as the constructor, so the names cannot drift from the entries shown.
QStringList IpPoolBenchLegend::labels()
{
    QStringList out;
    for (const BenchLegendEntry &entry : benchLegendEntries())
        out << entry.label;
    return out;
}

IpPoolBenchLegend::IpPoolBenchLegend(bool narrow, bool dense, QWidget *parent)
    : QWidget(parent), m_narrow(narrow), m_spacing(dense ? 6 : 10)
{
    setObjectName(QStringLiteral("benchMapLegend"));
    const BenchPalette palette = BenchPalette::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // In narrow content the entries are children of the section's body, so they show and hide with
    // it.
    QWidget *holder = this;
    AvWizardExpandableSection *section = nullptr;
    if (narrow) {
        section = new AvWizardExpandableSection(QStringLiteral("Color legend"), QStringLiteral("Click to expand"), this);
        column->addWidget(section);
        holder = section->body();
    }
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(narrow ? 8 : m_spacing);
    m_grid->setVerticalSpacing(4);
    const int swatch = narrow ? 8 : 10;
    for (const BenchLegendEntry &entry : benchLegendEntries()) {
        auto *item = new QWidget(holder);
        item->setObjectName(QStringLiteral("legendEntry"));
        auto *row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        // Only the verified swatch gets a visible outline; the others pass a transparent one.
        const bool verified = entry.stage == BenchStage::verified;
        row->addWidget(new BenchLegendDot(BenchStageStyle::fill(entry.stage, palette),
                                          verified ? palette.legendVerifiedOutline : QColor(Qt::transparent), 1.5,
                                          entry.pulses, swatch, item));
        auto *label = new QLabel(entry.label, item);
        setTextRole(label, TextRole::small);
        if (narrow) {
            QFont font = label->font();
            font.setPixelSize(10);
            label->setFont(font);
        }
        row->addWidget(label, 1);
        m_entries << item;
    }
    if (section)
        section->bodyLayout()->addLayout(m_grid);
    else
        column->addLayout(m_grid);
    // The entries are not in the grid until this first call, which works because m_columns starts
    // at 0 and so differs from any computed count.
    flow();
}

void IpPoolBenchLegend::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    flow();
}

// Picks the number of columns and puts the entries into the grid row by row. Narrow content has
// two columns at any width.
void IpPoolBenchLegend::flow()
{
    int columns = 2;
    if (!m_narrow) {
        int widest = 1;
        for (QWidget *entry : std::as_const(m_entries))
            widest = std::max(widest, entry->sizeHint().width());
        // The last column has no gap after it, so one spacing is added to the width before
        // dividing. With width 500, spacing 10 and a widest entry of 70, 510 / 80 gives 6 columns.
        // The clamp keeps at least one column when even a single entry does not fit, and no more
        // columns than entries.
        columns = std::clamp((width() + m_spacing) / (widest + m_spacing), 1, int(m_entries.size()));
    }
    // Most resizes leave the count unchanged, and the grid then needs no rebuilding.
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QWidget *entry : std::as_const(m_entries))
        m_grid->removeWidget(entry);
    // With 6 columns, entry 7 lands in row 1, column 1.
    for (int i = 0; i < m_entries.size(); ++i)
        m_grid->addWidget(m_entries.at(i), i / columns, i % columns);
    // The empty column after the last used one takes the spare width, which keeps the entries
    // packed to the left. The others are reset because an earlier flow may have stretched one:
    // going from 6 to 4 columns, column 6 returns to 0 and column 4 gets the stretch. The loop
    // includes the entry count itself, since all entries may stand in one row.
    for (int c = 0; c <= int(m_entries.size()); ++c)
        m_grid->setColumnStretch(c, c == columns ? 1 : 0);
}

} // namespace kelzo::provisioning
