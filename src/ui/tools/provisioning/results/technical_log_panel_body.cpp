/*
 * Shows log lines in a selectable text box with a count above it, or a short notice while there
 * are none. Given a commit step, it takes the current lines at once and reads them again each time
 * the step reports a change. Both constructors and later updates go through setLines, which
 * compares with the cached text and count before doing any work.
 */
#include "ui/tools/provisioning/results/technical_log_panel_body.h"

#include "core/tools/provisioning/wizard/commit_step_controller.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/results/results_tinted_card.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelzo::provisioning {

TechnicalLogPanelBody::TechnicalLogPanelBody(CommitStepController &commit, QWidget *parent)
    : TechnicalLogPanelBody(commit.job().logLines, parent)
{
    // The guarded pointer turns null when the step is destroyed, so the handler never reads a dead
    // step. Having this widget as the connection's context ends the connection when the widget
    // goes.
    QPointer<CommitStepController> source(&commit);
    connect(&commit, &CommitStepController::changed, this, [this, source] {
        if (source)
            setLines(source->job().logLines);
    });
}

TechnicalLogPanelBody::TechnicalLogPanelBody(const QStringList &lines, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("technicalLogPanelBody"));
    // The labels must exist before setLines, which writes to them without a null check.
    build();
    setLines(lines);
}

void TechnicalLogPanelBody::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_empty = new QLabel(QStringLiteral("No log lines yet."), this);
    m_empty->setObjectName(QStringLiteral("logEmpty"));
    setTextRole(m_empty, TextRole::muted);
    column->addWidget(m_empty);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("logLineCount"));
    setTextRole(m_count, TextRole::muted);
    column->addWidget(m_count);
    // The highest surface container tone of the dark scheme.
    auto *box = new ResultsTintedCard(QColor(0xFF363636u), std::nullopt, this);
    box->setObjectName(QStringLiteral("logBox"));
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(12, 10, 12, 10);
    m_text = new QLabel(box);
    m_text->setObjectName(QStringLiteral("technicalLogText"));
    // Log lines are shown literally; with automatic detection, a line containing tags could be
    // rendered as rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont mono = monospaceFont();
    mono.setPointSize(10);
    m_text->setFont(mono);
    inner->addWidget(m_text);
    m_box = box;
    column->addWidget(box);
    column->addStretch(1);
}

void TechnicalLogPanelBody::setLines(const QStringList &lines)
{
    // The last line as well: a new job's log may have as many lines as the last one's.
    if (lines.size() == m_cachedLineCount && (lines.isEmpty() || m_cachedText.endsWith(lines.constLast())))
        return;
    m_cachedText = lines.join(QLatin1Char('\n'));
    m_cachedLineCount = lines.size();
    ++m_joins;
    const bool none = lines.isEmpty();
    // The notice and the pair of count and box are shown in turn, never together.
    m_empty->setVisible(none);
    m_count->setVisible(!none);
    m_box->setVisible(!none);
    m_count->setText(QString::number(m_cachedLineCount) + QStringLiteral(" lines"));
    m_text->setText(m_cachedText);
}

} // namespace kelzo::provisioning
