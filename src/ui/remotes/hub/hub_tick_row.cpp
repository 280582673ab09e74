/*
 * Makes a whole row act as one tick box. The check box holds the only state: a click on the row
 * flips it, and its toggled signal is passed on as the row's own, so mouse and keyboard reach
 * listeners by the same path.
 */
#include "ui/remotes/hub/hub_tick_row.h"

#include "ui/base/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kelzo::hub {

HubTickRow::HubTickRow(const QString &title, const QString &secondLine, QWidget *parent)
    : QFrame(parent), m_box(new QCheckBox(this)), m_title(new QLabel(title, this)), m_second(new QLabel(secondLine, this))
{
    setObjectName(QStringLiteral("hubTickRow"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(12);
    m_box->setObjectName(QStringLiteral("hubTickBox"));
    // The box has no text of its own, so assistive tools get the title from here.
    m_box->setAccessibleName(title);
    row->addWidget(m_box, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setObjectName(QStringLiteral("hubTickTitle"));
    setTextRole(m_title, TextRole::body);
    m_second->setObjectName(QStringLiteral("hubTickSecond"));
    setTextRole(m_second, TextRole::small);
    m_second->setVisible(!secondLine.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_second);
    row->addLayout(texts, 1);
    connect(m_box, &QCheckBox::toggled, this, &HubTickRow::toggled);
}

bool HubTickRow::isTicked() const
{
    return m_box->isChecked();
}

void HubTickRow::setTicked(bool ticked)
{
    // Blocks the box's signal until the function returns, so ticks set from code do not look like
    // the user's.
    const QSignalBlocker quiet(m_box);
    m_box->setChecked(ticked);
}

QString HubTickRow::title() const
{
    return m_title->text();
}

QString HubTickRow::secondLine() const
{
    return m_second->text();
}

void HubTickRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the row leaves the tick alone, so a press can be abandoned by dragging
    // away.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint())) {
        m_box->toggle();
        // Moves the focus to the box, so that Space then flips the same row.
        m_box->setFocus(Qt::MouseFocusReason);
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

} // namespace kelzo::hub
