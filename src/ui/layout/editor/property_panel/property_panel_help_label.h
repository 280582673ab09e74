#pragma once

// A section's label with its help button at the end.
#include "ui/base/theme.h"

#include <QWidget>

class QLabel;

namespace kelzo::layout {

class PropertyPanelFieldHelp;

class PropertyPanelHelpLabel : public QWidget
{
    Q_OBJECT
public:
    PropertyPanelHelpLabel(const QString &label, const QString &helpTitle, const QString &helpBody,
                           TextRole role = TextRole::strong, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    PropertyPanelFieldHelp *help() const { return m_help; }

private:
    QLabel *m_label;
    PropertyPanelFieldHelp *m_help;
};

} // namespace kelzo::layout
