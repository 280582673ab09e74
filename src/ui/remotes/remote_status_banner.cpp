#include "ui/remotes/remote_status_banner.h"

#include "ui/base/theme.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo {

namespace {

QColor container(const QColor &role, const QColor &surface)
{
    // A container colour: the role mixed into the dark surface.
    const qreal a = 0.32;
    return QColor::fromRgbF(role.redF() * a + surface.redF() * (1 - a), role.greenF() * a + surface.greenF() * (1 - a),
                            role.blueF() * a + surface.blueF() * (1 - a));
}

} // namespace

QColor remoteStateColor(RemoteConnectionState state)
{
    const ColorScheme c = colorScheme();
    const QColor base = c.surfaceContainer;
    switch (state) {
    case RemoteConnectionState::idle:
        return base.lighter(190);
    case RemoteConnectionState::connecting:
        return container(c.primary, base);
    case RemoteConnectionState::awaitingTvApproval:
        return container(c.tertiary, base);
    case RemoteConnectionState::ready:
        return container(c.secondary, base);
    case RemoteConnectionState::failed:
        return c.errorContainer;
    }
    return base;
}

QString remoteChipLabel(RemoteConnectionState state)
{
    switch (state) {
    case RemoteConnectionState::idle:
        return QStringLiteral("Idle");
    case RemoteConnectionState::connecting:
        return QStringLiteral("Connecting");
    case RemoteConnectionState::awaitingTvApproval:
        return QStringLiteral("Pairing");
    case RemoteConnectionState::ready:
        return QStringLiteral("Connected");
    case RemoteConnectionState::failed:
        return QStringLiteral("Offline");
    }
    return {};
}

RemoteConnectionChip::RemoteConnectionChip(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("remoteConnectionChip"));
    setAlignment(Qt::AlignCenter);
    setTextRole(this, TextRole::small);
    setState(RemoteConnectionState::idle);
}

void RemoteConnectionChip::setState(RemoteConnectionState state)
{
    m_state = state;
    setText(remoteChipLabel(state));
    updateGeometry();
    update();
}

QSize RemoteConnectionChip::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    return {text.width() + 20, std::max(24, text.height() + 8)};
}

void RemoteConnectionChip::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(remoteStateColor(m_state));
    const QRectF r = QRectF(rect()).adjusted(0, 2, 0, -2);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.end();
    QLabel::paintEvent(event);
}

RemoteStatusBanner::RemoteStatusBanner(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("remoteStatusBanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(24, 24);
    m_spinner = new BusySpinner(this, colorScheme().onSurface, 3);
    m_spinner->setFixedSize(20, 20);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_spinner, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("remoteStatusText"));
    m_text->setWordWrap(true);
    setTextRole(m_text, TextRole::body);
    column->addWidget(m_text);
    m_retry = new QPushButton(QStringLiteral("Retry"), this);
    m_retry->setObjectName(QStringLiteral("remoteStatusRetry"));
    column->addWidget(m_retry, 0, Qt::AlignLeft);
    row->addLayout(column, 1);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_onRetry)
            m_onRetry();
    });
}

void RemoteStatusBanner::setStatus(RemoteConnectionState state, const QString &statusText, std::function<void()> onRetry)
{
    m_state = state;
    m_onRetry = std::move(onRetry);
    if (state == RemoteConnectionState::ready && statusText.isEmpty()) {
        hide();
        return;
    }
    QString text = statusText;
    if (text.isEmpty()) {
        switch (state) {
        case RemoteConnectionState::idle:
            text = QStringLiteral("Idle");
            break;
        case RemoteConnectionState::connecting:
            text = QStringLiteral("Connecting\u2026");
            break;
        case RemoteConnectionState::awaitingTvApproval:
            text = QStringLiteral("Allow this app on the TV");
            break;
        case RemoteConnectionState::ready:
            text = QStringLiteral("Connected");
            break;
        case RemoteConnectionState::failed:
            text = QStringLiteral("Connection failed");
            break;
        }
    }
    m_text->setText(text);
    const bool busy = state == RemoteConnectionState::connecting || state == RemoteConnectionState::awaitingTvApproval;
    m_spinner->setVisible(busy);
    m_icon->setVisible(!busy);
    if (!busy) {
        const QString icon = state == RemoteConnectionState::idle    ? QStringLiteral("sensors")
                             : state == RemoteConnectionState::ready ? QStringLiteral("check_circle")
                                                                     : QStringLiteral("error_outline");
        m_icon->setPixmap(materialIconPixmap(icon, 24, colorScheme().onSurface, devicePixelRatioF()));
    }
    m_retry->setVisible(bool(m_onRetry));
    show();
    update();
}

QString RemoteStatusBanner::text() const
{
    return isVisibleTo(parentWidget()) ? m_text->text() : QString();
}

void RemoteStatusBanner::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(remoteStateColor(m_state));
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    p.end();
    QFrame::paintEvent(event);
}

} // namespace kelzo
