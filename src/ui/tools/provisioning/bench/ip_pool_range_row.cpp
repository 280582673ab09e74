/*
 * Lets the user edit the two bounds of one address range and keeps the fields in step with the
 * stored values. Typing goes out through the two callbacks, and the owner's answer comes back
 * through setState(), where take() decides for each field whether its text is replaced.
 * Separately, each resize picks one of two grid layouts through arrange().
 */
#include "ui/tools/provisioning/bench/ip_pool_range_row.h"

#include "ui/tools/provisioning/bench/bench_text.h"
#include "ui/tools/network_scanner/scanner_form_fields.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelzo::provisioning {

namespace {

QLineEdit *poolBoundField(const QString &text, const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->setMinimumWidth(IpPoolRangeRow::kFieldMinWidth);
    return field;
}

} // namespace

IpPoolRangeRow::IpPoolRangeRow(const QString &label, const QString &start, const QString &end, Edit onStart, Edit onEnd,
                               bool editable, QWidget *parent)
    : QWidget(parent), m_startText(start), m_endText(end), m_editable(editable)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(BenchText::line(label, TextRole::strong, this, QStringLiteral("rangeLabel")));
    m_start = poolBoundField(start, QStringLiteral("rangeStart"), this);
    m_end = poolBoundField(end, QStringLiteral("rangeEnd"), this);
    m_startBox = scanner::ScannerFormFields::decoration(QStringLiteral("Start"), m_start);
    m_endBox = scanner::ScannerFormFields::decoration(QStringLiteral("End"), m_end);
    m_dash = new QLabel(QStringLiteral("–"), this);
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(6);
    column->addLayout(m_grid);
    m_start->setEnabled(editable);
    m_end->setEnabled(editable);
    // textEdited fires for typing but not for setText(), so the texts written by take() do not
    // come back as edits.
    connect(m_start, &QLineEdit::textEdited, this, [onStart](const QString &text) { onStart(text.trimmed()); });
    connect(m_end, &QLineEdit::textEdited, this, [onEnd](const QString &text) { onEnd(text.trimmed()); });
    arrange(true);
}

// Without force, a field is replaced only if the stored text changed and differs from the trimmed
// field. Typing "12 " stores "12", which matches after trimming, so the space and the cursor stay.
// With force, any difference is overwritten, even if the stored text did not change.
void IpPoolRangeRow::take(QLineEdit *field, QString &previous, const QString &stored, bool force)
{
    if (force ? field->text() != stored : (stored != previous && stored != field->text().trimmed()))
        field->setText(stored);
    previous = stored;
}

void IpPoolRangeRow::setState(const QString &start, const QString &end, bool editable)
{
    // True only on the step from editable to locked, so it must be worked out before m_editable is
    // overwritten.
    const bool locking = m_editable && !editable;
    take(m_start, m_startText, start, locking);
    take(m_end, m_endText, end, locking);
    m_editable = editable;
    m_start->setEnabled(editable);
    m_end->setEnabled(editable);
}

void IpPoolRangeRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A width of 344 is side by side, 343 is stacked.
    arrange(width() >= kSideBySideWidth);
}

void IpPoolRangeRow::arrange(bool sideBySide)
{
    // m_arranged lets the first call through whatever its argument; later calls rebuild the grid
    // only when the mode flips.
    if (m_arranged && sideBySide == m_sideBySide)
        return;
    m_arranged = true;
    m_sideBySide = sideBySide;
    m_grid->removeWidget(m_startBox);
    m_grid->removeWidget(m_dash);
    m_grid->removeWidget(m_endBox);
    if (sideBySide) {
        m_grid->addWidget(m_startBox, 0, 0);
        m_grid->addWidget(m_dash, 0, 1, Qt::AlignBottom);
        m_grid->addWidget(m_endBox, 0, 2);
        m_grid->setColumnStretch(0, 1);
        m_grid->setColumnStretch(2, 1);
        m_dash->show();
    } else {
        m_grid->addWidget(m_startBox, 0, 0);
        m_grid->addWidget(m_endBox, 1, 0);
        // The third column is empty when stacked; with its old stretch it would still take a share
        // of the width.
        m_grid->setColumnStretch(2, 0);
        m_dash->hide();
    }
}

} // namespace kelzo::provisioning
