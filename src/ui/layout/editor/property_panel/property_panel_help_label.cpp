/*
 * Lays out a wrapping label and a help button in one row, passing the help texts on to the button.
 */
#include "ui/layout/editor/property_panel/property_panel_help_label.h"

#include "ui/layout/editor/property_panel/property_panel_field_help.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kelzo::layout {

PropertyPanelHelpLabel::PropertyPanelHelpLabel(const QString &label, const QString &helpTitle,
                                               const QString &helpBody, TextRole role, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_label = new QLabel(label, this);
    m_label->setWordWrap(true);
    setTextRole(m_label, role);
    // The label takes all the spare width and the button keeps its own size, so long text wraps
    // before reaching the button.
    row->addWidget(m_label, 1);
    m_help = new PropertyPanelFieldHelp(helpTitle, helpBody, this);
    row->addWidget(m_help, 0, Qt::AlignVCenter);
}

} // namespace kelzo::layout
