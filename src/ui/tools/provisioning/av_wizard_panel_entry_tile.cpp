/*
 * Lays out an icon, two lines of text and a chevron in a frame that acts like a button. Mouse and
 * keyboard both run the one stored callback, and an empty callback leaves the tile without an
 * action.
 */
#include "ui/tools/provisioning/av_wizard_panel_entry_tile.h"

#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_elided_label.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace kelzo::provisioning {

AvWizardPanelEntryTile::AvWizardPanelEntryTile(const QString &icon, const QString &title, const QString &subtitle,
                                               std::function<void()> onTap, QWidget *parent)
    : QFrame(parent), m_onTap(std::move(onTap))
{
    setOutlined(this);
    // Lets the tile take focus by Tab and by click; without focus keyPressEvent() would get no
    // keys.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto *glyph = new QLabel(this);
    glyph->setPixmap(materialIconPixmap(icon, 22, colorScheme().primary, devicePixelRatioF()));
    row->addWidget(glyph);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = new QLabel(title, this);
    setTextRole(heading, TextRole::strong);
    texts->addWidget(heading);
    auto *sub = new AvWizardElidedLabel(subtitle, this);
    setTextRole(sub, TextRole::muted);
    texts->addWidget(sub);
    // The texts take the leftover width, which keeps the chevron at the right edge.
    row->addLayout(texts, 1);
    auto *chevron = new QLabel(this);
    chevron->setPixmap(materialIconPixmap(QStringLiteral("chevron_right"), 22, colorScheme().outline, devicePixelRatioF()));
    row->addWidget(chevron);
}

void AvWizardPanelEntryTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Runs on release, and only inside the tile, so a user can cancel by dragging off before
    // letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void AvWizardPanelEntryTile::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap) {
        m_onTap();
        return;
    }
    // Other keys, and the action keys when there is no callback, go to the base class so that a
    // parent can still handle them.
    QFrame::keyPressEvent(event);
}

} // namespace kelzo::provisioning
