/*
 * Builds a step's row of handle, icon, texts and buttons, and turns mouse input into signals
 * without changing the step itself. The buttons forward their clicks straight to the matching
 * signal. A tap takes two events: mousePressEvent() notes a left press in m_pressed, and
 * mouseReleaseEvent() emits tapped() if the release still falls on the tile. The selected state is
 * set once at construction, so showing another state takes a new tile.
 */
#include "ui/layout/macros/macro_step_tile.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::layout {

MacroStepTile::MacroStepTile(const QString &iconName, const QString &title, const QString &subtitle, bool selected,
                             QWidget *parent)
    : QFrame(parent), m_selected(selected)
{
    setObjectName(QStringLiteral("stepTile"));
    setOutlined(this);
    setCurrentRow(this, selected);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    const QColor iconColor = colorScheme().onSurface;
    m_handle = new QLabel(this);
    m_handle->setObjectName(QStringLiteral("dragHandle"));
    m_handle->setPixmap(materialIconPixmap(QStringLiteral("drag_indicator"), 20, colorScheme().outline));
    m_handle->setCursor(Qt::OpenHandCursor);
    m_handle->setToolTip(tr("Drag to reorder (Alt+Up / Alt+Down)"));
    row->addWidget(m_handle);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("stepIcon"));
    icon->setPixmap(materialIconPixmap(iconName, 20, iconColor));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("stepTitle"));
    setTextRole(m_title, TextRole::strong);
    texts->addWidget(m_title);
    m_subtitle = new QLabel(subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("stepSubtitle"));
    setTextRole(m_subtitle, TextRole::small);
    // An empty subtitle is hidden so that the layout gives it no height.
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    const auto addButton = [this, row](const QString &name, const QString &text, void (MacroStepTile::*signal)()) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(name);
        // Otherwise a button inside a QDialog is auto-default and Enter could press it.
        button->setAutoDefault(false);
        setButtonKind(button, ButtonKind::compact);
        connect(button, &QPushButton::clicked, this, signal);
        row->addWidget(button);
        return button;
    };
    addButton(QStringLiteral("duplicateButton"), tr("Duplicate"), &MacroStepTile::duplicateRequested);
    addButton(QStringLiteral("editButton"), tr("Edit"), &MacroStepTile::editRequested);
    QPushButton *remove = addButton(QStringLiteral("removeButton"), tr("Remove"), &MacroStepTile::removeRequested);
    // Set after addButton(), which gives each button the compact kind first.
    setButtonKind(remove, ButtonKind::destructive);
}

QString MacroStepTile::title() const
{
    return m_title->text();
}

QString MacroStepTile::subtitle() const
{
    return m_subtitle->text();
}

void MacroStepTile::mousePressEvent(QMouseEvent *event)
{
    // The list under the tile starts the drag from the handle.
    if (m_handle->geometry().contains(event->position().toPoint())) {
        // An ignored event travels on to the parent widget. m_pressed is not set on this path, so
        // a drag from the handle does not end as a tap.
        event->ignore();
        return;
    }
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void MacroStepTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A press on the title followed by a release outside the tile gives false here, so moving away
    // cancels the tap.
    const bool tap = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tap)
        emit tapped();
}

} // namespace kelzo::layout
