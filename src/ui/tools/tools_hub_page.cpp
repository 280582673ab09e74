#include "ui/tools/tools_hub_page.h"

#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo {

namespace {

// A card that is one tap target; Enter or Space opens it too.
class ToolCard : public QFrame
{
public:
    ToolCard(const ToolEntry &entry, QWidget *parent) : QFrame(parent), m_route(entry.route)
    {
        setObjectName(QStringLiteral("toolCard_") + entry.id);
        setCard(this);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(entry.title);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(14);
        auto *icon = new QLabel(this);
        icon->setPixmap(materialIconPixmap(entry.icon, 32, colorScheme().primary, devicePixelRatioF()));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(entry.title, this);
        setTextRole(title, TextRole::strong);
        auto *subtitle = new QLabel(entry.subtitle, this);
        setTextRole(subtitle, TextRole::muted);
        subtitle->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        auto *chevron = new QLabel(this);
        chevron->setPixmap(materialIconPixmap(QStringLiteral("chevron_right"), 24, colorScheme().outline, devicePixelRatioF()));
        row->addWidget(chevron);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            open();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            open();
        else
            QFrame::keyPressEvent(event);
    }

private:
    void open()
    {
        if (Navigator *navigator = Navigator::of(this))
            navigator->pushNamed(m_route);
    }
    QString m_route;
};

} // namespace

QList<ToolEntry> ToolsHubPage::tools()
{
    return {
        {QStringLiteral("av_bulk_provision"), QStringLiteral("AV Bulk Provisioning"),
         QStringLiteral("Sequential onboarding for switches and AV-over-IP encoders/decoders"),
         QStringLiteral("/tools/av-bulk-provision"), QStringLiteral("settings_input_hdmi")},
        {QStringLiteral("network_scanner"), QStringLiteral("Network IP Scanner"),
         QStringLiteral("Find devices on your subnet and import them into the device list"),
         QStringLiteral("/tools/network-scanner"), QStringLiteral("radar")},
    };
}

ToolsHubPage::ToolsHubPage(AppContext &, const QVariantMap &, QWidget *parent) : PageScaffold(QStringLiteral("Tools"), parent)
{
    setObjectName(QStringLiteral("toolsHubPage"));
    auto *area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    setTransparent(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    auto *heading = new QLabel(QStringLiteral("Installer utilities"), content);
    setTextRole(heading, TextRole::section);
    column->addWidget(heading);
    auto *subheading = new QLabel(QStringLiteral("Field workflows that work across devices"), content);
    setTextRole(subheading, TextRole::muted);
    column->addWidget(subheading);
    // Two cards side by side on a wide window, one over the other otherwise.
    auto *cards = new QWidget(content);
    auto *grid = new QBoxLayout(QBoxLayout::TopToBottom, cards);
    grid->setContentsMargins(0, 8, 0, 0);
    grid->setSpacing(12);
    for (const ToolEntry &entry : tools())
        grid->addWidget(new ToolCard(entry, cards));
    column->addWidget(cards);
    column->addStretch(1);
    area->setWidget(content);
    setTransparent(area);
    setBody(area);
    m_cardsLayout = grid;
}

void ToolsHubPage::resizeEvent(QResizeEvent *event)
{
    PageScaffold::resizeEvent(event);
    if (m_cardsLayout)
        m_cardsLayout->setDirection(width() >= 1100 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

} // namespace kelzo
