/*
 * The checked state of the toggle is the only record of whether the section is open; the arrow and
 * the body follow it. Clicks and calls from code both pass through setExpanded().
 */
#include "ui/tools/provisioning/av_wizard_expandable_section.h"

#include "ui/base/theme.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::provisioning {

AvWizardExpandableSection::AvWizardExpandableSection(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
{
    auto *frame = new QFrame(this);
    setOutlined(frame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(2);
    m_toggle = new QToolButton(frame);
    m_toggle->setObjectName(QStringLiteral("sectionToggle"));
    m_toggle->setText(title);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setArrowType(Qt::RightArrow);
    m_toggle->setCheckable(true);
    m_toggle->setAutoRaise(true);
    m_toggle->setAccessibleName(title);
    column->addWidget(m_toggle);
    auto *sub = new QLabel(subtitle, frame);
    setTextRole(sub, TextRole::muted);
    sub->setContentsMargins(26, 0, 0, 0);
    column->addWidget(sub);
    m_body = new QWidget(frame);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(4, 6, 4, 4);
    // Matches the unchecked toggle and its right arrow, so the section starts closed without a
    // call to setExpanded().
    m_body->hide();
    column->addWidget(m_body);
    connect(m_toggle, &QToolButton::toggled, this, &AvWizardExpandableSection::setExpanded);
}

bool AvWizardExpandableSection::isExpanded() const
{
    return m_toggle->isChecked();
}

void AvWizardExpandableSection::setExpanded(bool expanded)
{
    // setChecked() emits toggled(), which enters this method again. On a closed section
    // setExpanded(true) checks the toggle, the inner call finds the state equal and updates arrow
    // and body, and the outer call repeats that without effect. After a click the state already
    // matches.
    if (m_toggle->isChecked() != expanded)
        m_toggle->setChecked(expanded);
    m_toggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_body->setVisible(expanded);
}

} // namespace kelzo::provisioning
