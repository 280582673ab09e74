/*
 * Builds a section's header and an empty body, which the owner fills through body(). The header is
 * a plain widget, so eventFilter() catches its clicks and keys, flips m_open and emits
 * openChanged(). The arrow and the body's visibility are set once from the inputs, so showing the
 * new state is up to the receiver of that signal. The selection box and the actions button
 * likewise only ask, through signals of their own.
 */
#include "ui/layout/commands/command_section.h"

#include "ui/base/theme.h"
#include "ui/layout/commands/elided_label.h"
#include "ui/widgets/material_icon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

CommandSection::CommandSection(const Inputs &inputs, QWidget *parent) : QFrame(parent), m_open(inputs.open)
{
    setObjectName(inputs.objectName);
    setCard(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("sectionHeader"));
    // The header needs the focus for its key presses to reach eventFilter().
    m_header->setFocusPolicy(Qt::StrongFocus);
    m_header->setAccessibleName(inputs.title);
    m_header->installEventFilter(this);
    m_header->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(8, 6, 4, 6);
    row->setSpacing(10);
    // An empty label means no box at all, and selectBox() then returns null.
    if (!inputs.selectLabel.isEmpty()) {
        m_select = new QCheckBox(m_header);
        m_select->setObjectName(QStringLiteral("sectionSelectBox"));
        m_select->setAccessibleName(inputs.selectLabel);
        // Needed to show a section of which only a part is selected.
        m_select->setTristate(true);
        m_select->setCheckState(inputs.selectState);
        // Keeps Space and Enter with the header, where they open and close the section.
        m_select->setFocusPolicy(Qt::NoFocus);
        // The box shows the section's state; a click asks the tab to change it.
        connect(m_select, &QCheckBox::clicked, this, [this] { Q_EMIT selectClicked(); });
        row->addWidget(m_select);
    }
    auto *icon = new QLabel(m_header);
    icon->setPixmap(materialIconPixmap(inputs.icon, 24, inputs.iconColor, devicePixelRatioF()));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *title = new ElidedLabel(inputs.title, m_header);
    title->setObjectName(QStringLiteral("sectionTitle"));
    if (inputs.boldTitle)
        setTextRole(title, TextRole::strong);
    texts->addWidget(title);
    auto *count = new QLabel(inputs.countText, m_header);
    count->setObjectName(QStringLiteral("sectionCount"));
    count->setWordWrap(true);
    setTextRole(count, TextRole::caption);
    texts->addWidget(count);
    row->addLayout(texts, 1);
    if (inputs.folderActions) {
        auto *actions = new QToolButton(m_header);
        actions->setObjectName(QStringLiteral("folderActionsMenu"));
        actions->setIcon(materialIcon(QStringLiteral("more_vert")));
        actions->setToolTip(QStringLiteral("Folder actions"));
        actions->setAccessibleName(QStringLiteral("Folder actions"));
        actions->setAutoRaise(true);
        connect(actions, &QToolButton::clicked, this, [this, actions] { Q_EMIT folderActionsRequested(actions); });
        row->addWidget(actions);
    }
    auto *arrow = new QLabel(m_header);
    arrow->setObjectName(QStringLiteral("sectionArrow"));
    arrow->setPixmap(materialIconPixmap(m_open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 24,
                                        Qt::white, devicePixelRatioF()));
    row->addWidget(arrow);
    column->addWidget(m_header);

    auto *bodyWidget = new QWidget(this);
    bodyWidget->setObjectName(QStringLiteral("sectionBody"));
    m_body = new QVBoxLayout(bodyWidget);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    // A closed section still has its body widget and layout, so body() is valid in both states.
    bodyWidget->setVisible(m_open);
    column->addWidget(bodyWidget);
}

bool CommandSection::eventFilter(QObject *watched, QEvent *event)
{
    // Clicks on the title, icon or count labels pass up to the header and arrive here too; the
    // selection box and the actions button handle their own.
    if (watched == m_header) {
        // The type test comes first, so the cast happens only for a mouse event; the key test
        // below works the same way.
        const bool click = event->type() == QEvent::MouseButtonRelease
                           && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        const bool key = event->type() == QEvent::KeyPress
                         && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
                             || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
                             || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter);
        if (click || key) {
            // Flipped before the signal, so a receiver that reads isOpen() already sees the new
            // state.
            m_open = !m_open;
            Q_EMIT openChanged(m_open);
            // Stops the event here, so the header does not handle it again.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace kelzo::layout
