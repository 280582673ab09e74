/*
 * Builds a framed header over a body and reports taps and menu choices as signals. A tap only asks
 * for the opposite state through toggleRequested; nothing changes until someone calls setOpen,
 * which keeps the flag, the body and the arrow in step. The owner fills the body through the
 * layout that body() returns.
 */
#include "ui/layout/variables/variable_section.h"

#include "ui/base/popup_menu.h"
#include "ui/base/theme.h"
#include "ui/layout/shared/layout_tap_card.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

VariableSection::VariableSection(const QString &title, int variableCount, bool open, QWidget *parent)
    : QFrame(parent), m_open(open)
{
    setObjectName(QStringLiteral("variableSection"));
    setOutlined(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new LayoutTapCard(this);
    header->setObjectName(QStringLiteral("sectionHeader"));
    m_header = header;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 8, 8);
    m_arrow = new QLabel(header);
    m_arrow->setFixedSize(20, 20);
    row->addWidget(m_arrow);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *titleLabel = new QLabel(title, header);
    titleLabel->setObjectName(QStringLiteral("sectionTitle"));
    setTextRole(titleLabel, TextRole::titleMedium);
    texts->addWidget(titleLabel);
    auto *count = new QLabel(QString::number(variableCount) + QStringLiteral(" variable(s)"), header);
    count->setObjectName(QStringLiteral("sectionCount"));
    setTextRole(count, TextRole::secondary);
    texts->addWidget(count);
    row->addLayout(texts, 1);
    // An empty section gets no menu, so m_menu stays null there; code that uses it must check.
    if (variableCount > 0) {
        m_menu = new QToolButton(header);
        m_menu->setObjectName(QStringLiteral("sectionMenuButton"));
        m_menu->setIcon(materialIcon(QStringLiteral("more_vert"), colorScheme().onSurface, 20));
        m_menu->setToolTip(QStringLiteral("More"));
        setButtonKind(m_menu, ButtonKind::bare);
        row->addWidget(m_menu);
        connect(m_menu, &QToolButton::clicked, this, [this] {
            auto *menu = new QMenu(this);
            menu->setObjectName(QStringLiteral("variableBulkMenu"));
            menu->setAttribute(Qt::WA_DeleteOnClose);
            for (const auto &[label, value] : {std::pair{QStringLiteral("Bulk delete variables"), QStringLiteral("bulk_delete")},
                                               std::pair{QStringLiteral("Bulk clear values"), QStringLiteral("bulk_clear")}}) {
                QAction *action = menu->addAction(label);
                action->setData(value);
                connect(action, &QAction::triggered, this, [this, value] {
                    // Sent on the next turn of the event loop, once the menu has finished with the
                    // click, because a listener may open a dialog. With this as the context, the
                    // call is dropped if the section is destroyed first.
                    QTimer::singleShot(0, this, [this, value] { emit bulkChosen(value); });
                });
            }
            popupInWindow(menu, m_menu);
        });
    }
    column->addWidget(header);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("sectionBody"));
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(12, 4, 12, 12);
    m_bodyColumn->setSpacing(8);
    column->addWidget(m_body);
    connect(header, &LayoutTapCard::tapped, this, [this] { emit toggleRequested(!m_open); });
    // Must come last: setOpen uses both m_body and m_arrow.
    setOpen(open);
}

// Emits no signal, so a toggleRequested handler can call it without a loop.
void VariableSection::setOpen(bool open)
{
    m_open = open;
    m_body->setVisible(open);
    m_arrow->setPixmap(materialIconPixmap(open ? QStringLiteral("expand_more") : QStringLiteral("chevron_right"), 20,
                                          colorScheme().onSurfaceVariant, devicePixelRatioF()));
}

void VariableSection::addHeaderButton(QToolButton *button)
{
    // The cast relies on the constructor having given the header a QHBoxLayout.
    auto *row = static_cast<QHBoxLayout *>(m_header->layout());
    // With a menu the row holds arrow, texts and menu, so index 2 puts the button before the menu;
    // without one the row holds two items and index 2 appends it.
    row->insertWidget(m_menu ? row->count() - 1 : row->count(), button);
}

} // namespace kelzo::layout
