/*
 * Draws an outlined frame with a heading on top and, below it, an empty margin-free layout that
 * takes the remaining height and is handed to the caller to fill with its own widgets or layouts.
 */
#include "ui/devices/kv717/splicer_panel.h"

#include "ui/base/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelzo::kv717 {

SplicerPanel::SplicerPanel(const QString &title, QWidget *parent, Qt::Alignment titleAlignment) : QFrame(parent)
{
    setOutlined(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("panelTitle"));
    heading->setAlignment(titleAlignment);
    setTextRole(heading, TextRole::section);
    layout->addWidget(heading);
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_content, 1);
}

} // namespace kelzo::kv717
