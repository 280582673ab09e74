/*
 * Builds the frame of a page: a bar of fixed height with back button, title and a row for actions,
 * above one body that can be exchanged. A press on the back button is first announced by a signal
 * and then passed to the navigator around the page.
 */
#include "ui/widgets/page_scaffold.h"

#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo {

PageScaffold::PageScaffold(const QString &title, QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setFixedHeight(56);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 0, 8, 0);
    m_back = new QToolButton(bar);
    m_back->setObjectName(QStringLiteral("backButton"));
    setMaterialIconWhenShown(m_back, QStringLiteral("arrow_back"), colorScheme().onSurface);
    m_back->setIconSize(QSize(24, 24));
    m_back->setAutoRaise(true);
    m_back->setToolTip(QStringLiteral("Back"));
    m_title = new QLabel(title, bar);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    // A device page's title is the record's tag, which sync or an import may
    // have brought in: never read as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(4);
    barLayout->addWidget(m_back);
    barLayout->addWidget(m_title, 1);
    barLayout->addLayout(m_actions);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(bar);
    // An empty body to begin with; setBody() adds to m_layout, so the layout must exist by now.
    setBody(new QWidget(this));

    connect(m_back, &QToolButton::clicked, this, [this] {
        Q_EMIT backRequested();
        // Looked up at each press, since the page may join a navigator after it is built. Without
        // one, only the signal goes out.
        if (Navigator *nav = Navigator::of(this))
            nav->maybePop();
    });
}

void PageScaffold::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString PageScaffold::title() const
{
    return m_title->text();
}

// Takes over the new body, which must be neither null nor the current one, as that is marked for
// deletion. deleteLater() lets a handler inside the old body make this call and still return.
void PageScaffold::setBody(QWidget *body)
{
    if (m_body) {
        m_layout->removeWidget(m_body);
        m_body->deleteLater();
    }
    m_body = body;
    body->setParent(this);
    m_layout->addWidget(body, 1);
}

void PageScaffold::addAction(QWidget *action)
{
    action->setParent(this);
    m_actions->addWidget(action);
}

void PageScaffold::setBackVisible(bool visible)
{
    m_back->setVisible(visible);
}

} // namespace kelzo
