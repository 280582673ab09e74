/*
 * Wraps a panel's content in a transparent area that scrolls vertically only.
 */
#include "ui/tools/provisioning/av_wizard_panel_scroll_body.h"

#include "ui/base/theme.h"

#include <QVBoxLayout>

namespace kelzo::provisioning {

AvWizardPanelScrollBody::AvWizardPanelScrollBody(QWidget *content, QMargins margins, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("panelScrollBody"));
    // Makes the content follow the area's width; with no horizontal bar, anything wider would be
    // cut off.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    setTransparent(inner);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(margins);
    column->addWidget(content);
    // Keeps short content at the top instead of spreading it over the height.
    column->addStretch(1);
    setWidget(inner);
    setTransparent(this);
}

} // namespace kelzo::provisioning
