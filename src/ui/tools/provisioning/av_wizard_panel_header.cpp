/*
 * Puts an elided title and a close button in a row above a divider. The button only emits
 * closeClicked(); the owner has to connect it and do the closing.
 */
#include "ui/tools/provisioning/av_wizard_panel_header.h"

#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_elided_label.h"
#include "ui/widgets/material_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::provisioning {

AvWizardPanelHeader::AvWizardPanelHeader(const QString &title, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 4, 8, 4);
    auto *label = new AvWizardElidedLabel(title, this);
    label->setObjectName(QStringLiteral("panelTitle"));
    setTextRole(label, TextRole::titleMedium);
    // The title takes the leftover width and is cut when long, so it does not push the close
    // button out.
    row->addWidget(label, 1);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("panelClose"));
    m_close->setToolTip(QStringLiteral("Close"));
    // The button shows only an icon, so a screen reader needs this name.
    m_close->setAccessibleName(QStringLiteral("Close"));
    // The colour is read once, when the header is built.
    m_close->setIcon(materialIcon(QStringLiteral("close"), colorScheme().onSurface));
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, &AvWizardPanelHeader::closeClicked);
    row->addWidget(m_close);
    column->addLayout(row);
    auto *rule = new QFrame(this);
    setDivider(rule);
    column->addWidget(rule);
}

} // namespace kelzo::provisioning
