/*
 * Shows where the user is in a wizard: position, percentage, thin progress bar, title and, when a
 * tap callback is given, a row of step buttons. set() stores the state and calls rebuild(), which
 * replaces the whole content widget, but only when something visible differs. Positions count from
 * 0 inside and in the callback, while the texts shown count from 1. The compact form puts the
 * title on the first line, drops the subtitle and uses round markers in place of push buttons.
 */
#include "ui/tools/provisioning/wizard_step_header.h"

#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_elided_label.h"
#include "ui/widgets/material_icon.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kelzo::provisioning {

namespace {

// Steps before the position are done, the one at it is current, and those after it are later and
// cannot be clicked.
enum class Mark { done, current, later };

// A round step marker of the compact header.
class StepMarker : public QAbstractButton
{
public:
    StepMarker(int number, Mark mark, QWidget *parent) : QAbstractButton(parent), m_number(number), m_mark(mark)
    {
        setFixedSize(22, 22);
        // Later steps are disabled and also kept out of the tab order, so the keyboard reaches
        // only steps that can be opened.
        setFocusPolicy(mark == Mark::later ? Qt::NoFocus : Qt::StrongFocus);
        setEnabled(mark != Mark::later);
        setCursor(mark == Mark::later ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Step %1").arg(number));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme c = colorScheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The one-pixel inset leaves a 20-pixel circle in the 22-pixel widget, so the outline and
        // its smoothed edge are not cut off.
        const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
        QColor fill = c.surfaceContainer;
        QColor text = c.onSurfaceVariant;
        if (m_mark == Mark::done) {
            fill = c.primaryContainer;
            text = c.primary;
        } else if (m_mark == Mark::current) {
            fill = c.primary;
            text = c.onPrimary;
        }
        p.setPen(m_mark == Mark::later ? QPen(c.outline, 1) : Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(circle);
        if (m_mark == Mark::done) {
            // Three pixels off each side of 22 leaves 16, the size the icon is rendered at, so it
            // is not rescaled. The tick takes the place of the number, hence the early return.
            p.drawPixmap(rect().adjusted(3, 3, -3, -3), materialIconPixmap(QStringLiteral("check"), 16, text, devicePixelRatioF()));
            return;
        }
        QFont f = font();
        f.setPixelSize(TextSizes::labelSmall);
        f.setBold(true);
        p.setFont(f);
        p.setPen(text);
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    Mark m_mark;
};

// position counts from 0, so the first of 4 steps fills a quarter. With a count of 0 the range
// becomes 0 to 1 with value 0, an empty bar, where a 0 to 0 range would show as busy. The value is
// capped at count because QProgressBar ignores values outside its range.
QProgressBar *thinBar(int position, int count, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("stepProgress"));
    bar->setTextVisible(false);
    bar->setFixedHeight(2);
    bar->setRange(0, std::max(1, count));
    bar->setValue(std::min(position + 1, count));
    return bar;
}

} // namespace

WizardStepHeader::WizardStepHeader(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wizardStepHeader"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
}

// Counts the current step as reached: position 0 of 3 gives 33, position 1 gives 67 and position 2
// gives 100. An empty wizard gives 0 rather than dividing by zero.
int WizardStepHeader::percent(int position, int count)
{
    if (count <= 0)
        return 0;
    return int(std::lround(100.0 * (position + 1) / count));
}

void WizardStepHeader::set(int position, int count, const QString &title, const std::optional<QString> &subtitle,
                           StepTap onTap, bool compact)
{
    // Only whether a callback exists affects the layout, so only that is compared, and before
    // onTap is moved from. m_built forces the first build whatever the values.
    const bool same = m_built && position == m_position && count == m_count && title == m_title &&
                      subtitle == m_subtitle && compact == m_compact && bool(onTap) == bool(m_onTap);
    // Stored before the early return, so the existing buttons call the newest callback even
    // without a rebuild.
    m_onTap = std::move(onTap);
    if (same)
        return;
    m_position = position;
    m_count = count;
    m_title = title;
    m_subtitle = subtitle;
    m_compact = compact;
    rebuild();
}

void WizardStepHeader::rebuild()
{
    m_built = true;
    // The entries point to buttons inside m_content, so the list is emptied before that widget is
    // deleted.
    m_taps.clear();
    delete m_content;
    m_content = new QWidget(this);
    m_column->addWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, m_compact ? 6 : 12, 16, m_compact ? 6 : 10);
    column->setSpacing(m_compact ? 4 : 6);
    const ColorScheme c = colorScheme();
    const QString percentText = QString::number(percent(m_position, m_count)) + QStringLiteral("%");

    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    auto *where = new QLabel(m_compact ? QStringLiteral("%1/%2").arg(m_position + 1).arg(m_count)
                                       : QStringLiteral("Step %1 of %2").arg(m_position + 1).arg(m_count),
                             m_content);
    where->setObjectName(QStringLiteral("stepPosition"));
    setTextRole(where, TextRole::strong);
    setTextColor(where, c.primary);
    line->addWidget(where);
    if (m_compact) {
        auto *title = new AvWizardElidedLabel(m_title, m_content);
        title->setObjectName(QStringLiteral("stepTitle"));
        setTextRole(title, TextRole::strong);
        line->addWidget(title, 1);
    } else {
        // Takes up the room the title has in the compact form and pushes the percentage to the
        // right edge.
        line->addStretch(1);
    }
    auto *pct = new QLabel(percentText, m_content);
    pct->setObjectName(QStringLiteral("stepPercent"));
    setTextRole(pct, TextRole::secondary);
    line->addWidget(pct);
    column->addLayout(line);
    column->addWidget(thinBar(m_position, m_count, m_content));

    if (!m_compact) {
        auto *title = new QLabel(m_title, m_content);
        title->setObjectName(QStringLiteral("stepTitle"));
        setTextRole(title, TextRole::titleMedium);
        column->addWidget(title);
        if (m_subtitle) {
            auto *sub = new AvWizardElidedLabel(*m_subtitle, m_content);
            sub->setObjectName(QStringLiteral("stepSubtitle"));
            setTextRole(sub, TextRole::muted);
            column->addWidget(sub);
        }
    }

    if (m_onTap) {
        auto *taps = new QHBoxLayout;
        taps->setSpacing(m_compact ? 6 : 8);
        for (int i = 0; i < m_count; ++i) {
            // At position 2 of 5, steps 0 and 1 are done, 2 is current, and 3 and 4 are later.
            const Mark mark = i < m_position ? Mark::done : (i == m_position ? Mark::current : Mark::later);
            QAbstractButton *tap = nullptr;
            if (m_compact) {
                tap = new StepMarker(i + 1, mark, m_content);
            } else {
                auto *chip = new QPushButton(QString::number(i + 1), m_content);
                setButtonKind(chip, ButtonKind::compact);
                chip->setFixedHeight(28);
                chip->setCheckable(true);
                chip->setChecked(mark == Mark::current);
                setChosen(chip, mark == Mark::current);
                if (mark == Mark::done)
                    chip->setIcon(materialIcon(QStringLiteral("check"), c.primary, 16));
                chip->setEnabled(mark != Mark::later);
                chip->setAccessibleName(QStringLiteral("Step %1").arg(i + 1));
                tap = chip;
            }
            // Names count from 0 and labels from 1: the button showing 3 is stepTap2 and reports
            // step 2.
            tap->setObjectName(QStringLiteral("stepTap%1").arg(i));
            connect(tap, &QAbstractButton::clicked, this, [this, i] {
                // Checks again at click time against the present position, so a step ahead is not
                // reported even if its button were enabled.
                if (m_onTap && i <= m_position)
                    m_onTap(i);
            });
            taps->addWidget(tap);
            m_taps << tap;
        }
        taps->addStretch(1);
        auto *row = new QWidget(m_content);
        row->setFixedHeight(m_compact ? 24 : 28);
        // The buttons were created under m_content; setLayout moves them under row, whose fixed
        // height then holds them. The margins are zeroed because default ones would not leave room
        // for the buttons in that height.
        row->setLayout(taps);
        taps->setContentsMargins(0, 0, 0, 0);
        column->addWidget(row);
    }
}

} // namespace kelzo::provisioning
