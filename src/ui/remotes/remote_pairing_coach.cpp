#include "ui/remotes/remote_pairing_coach.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo {

namespace {

constexpr int kBadgeSize = 48;

QPixmap badgePixmap(const QString &icon, const QColor &accent, qreal dpr)
{
    QPixmap pixmap(QSize(kBadgeSize, kBadgeSize) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = accent;
    tint.setAlphaF(0.22);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawEllipse(QRectF(0, 0, kBadgeSize, kBadgeSize));
    p.drawPixmap(12, 12, materialIconPixmap(icon, 24, accent.lighter(150), dpr));
    return pixmap;
}

} // namespace

RemotePairingCoach::RemotePairingCoach(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("remotePairingCoach"));
    setMaximumWidth(560);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    m_badge = new QLabel(this);
    m_badge->setFixedSize(kBadgeSize, kBadgeSize);
    m_headline = new QLabel(this);
    m_headline->setObjectName(QStringLiteral("coachHeadline"));
    m_headline->setWordWrap(true);
    setTextRole(m_headline, TextRole::strong);
    top->addWidget(m_badge);
    top->addWidget(m_headline, 1);
    column->addLayout(top);

    m_body = new QLabel(this);
    m_body->setObjectName(QStringLiteral("coachBody"));
    m_body->setWordWrap(true);
    setTextRole(m_body, TextRole::body);
    column->addWidget(m_body);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("coachProgress"));
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    column->addWidget(m_progress);

    m_waiting = new QLabel(this);
    m_waiting->setObjectName(QStringLiteral("coachWaiting"));
    m_waiting->setAlignment(Qt::AlignCenter);
    setTextRole(m_waiting, TextRole::secondary);
    column->addWidget(m_waiting);

    m_tip = new QLabel(QStringLiteral("Tip: keep the physical remote nearby in case you need to dismiss other TV "
                                      "dialogs first."),
                       this);
    m_tip->setObjectName(QStringLiteral("coachTip"));
    m_tip->setWordWrap(true);
    setTextRole(m_tip, TextRole::caption);
    column->addWidget(m_tip);

    m_buttons = new QWidget(this);
    auto *row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 4, 0, 0);
    row->addStretch(1);
    m_rePair = new QPushButton(QStringLiteral("Re-pair"), m_buttons);
    m_rePair->setObjectName(QStringLiteral("coachRePair"));
    m_retry = new QPushButton(QStringLiteral("Try again"), m_buttons);
    m_retry->setObjectName(QStringLiteral("coachRetry"));
    setAccent(m_retry);
    row->addWidget(m_rePair);
    row->addWidget(m_retry);
    column->addWidget(m_buttons);
    connect(m_rePair, &QPushButton::clicked, this, [this] {
        if (m_inputs.onRePair)
            m_inputs.onRePair();
    });
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_inputs.onRetry)
            m_inputs.onRetry();
    });

    connect(&m_timer, &QTimer::timeout, this, &RemotePairingCoach::tick);
    m_timer.setInterval(1000);
    m_timer.setTimerType(Qt::PreciseTimer);
}

void RemotePairingCoach::setInputs(RemotePairingCoachInputs inputs)
{
    const bool wasWaiting = m_hasInputs && m_inputs.state == RemoteConnectionState::awaitingTvApproval;
    const bool timeoutChanged = m_hasInputs && m_inputs.timeout != inputs.timeout;
    m_inputs = std::move(inputs);
    m_hasInputs = true;
    if (m_inputs.state == RemoteConnectionState::awaitingTvApproval) {
        if (!wasWaiting || timeoutChanged)
            startCountdown();
    } else {
        m_timer.stop();
    }
    refresh();
}

void RemotePairingCoach::startCountdown()
{
    m_timer.stop();
    m_deadline = QDeadlineTimer(std::chrono::duration_cast<std::chrono::nanoseconds>(m_inputs.timeout),
                                Qt::PreciseTimer);
    tick();
    m_timer.start();
}

void RemotePairingCoach::tick()
{
    // Whole seconds, truncated: a moment after the start of 90 s shows 89.
    const qint64 left_ns = m_deadline.remainingTimeNSecs();
    m_remaining = int(std::max<qint64>(0, left_ns / 1000000000));
    refresh();
}

void RemotePairingCoach::refresh()
{
    const bool failed = m_inputs.state == RemoteConnectionState::failed;
    const bool waiting = m_inputs.state == RemoteConnectionState::awaitingTvApproval;
    setVisible(failed || waiting);
    if (!failed && !waiting)
        return;
    m_badge->setPixmap(badgePixmap(failed ? QStringLiteral("error_outline") : QStringLiteral("tv"), m_inputs.accentColor,
                                   devicePixelRatioF()));
    m_headline->setText(failed ? QStringLiteral("Pairing didn\u2019t finish") : QStringLiteral("Look at your TV"));
    const bool pin = m_inputs.prompt == RemotePairingPrompt::pinOnTv;
    if (failed) {
        const QString detail = m_inputs.detail.trimmed();
        if (!detail.isEmpty())
            m_body->setText(detail);
        else if (pin)
            m_body->setText(QStringLiteral("The PIN wasn\u2019t entered in time, or the TV refused it. Keep the TV on "
                                           "and on the same network, then try again. Re-pair asks the TV for a new "
                                           "PIN."));
        else
            m_body->setText(QStringLiteral("The TV didn\u2019t approve in time, or the prompt was denied. Keep the TV on "
                                           "the same network, then try again. Use Re-pair if you previously denied "
                                           "this app."));
    } else if (pin) {
        m_body->setText(QStringLiteral("A PIN should appear on the ") + m_inputs.brandLabel
                        + QStringLiteral(" screen. Type it into the PIN box here and click Pair. This only needs to "
                                         "happen once."));
    } else {
        m_body->setText(QStringLiteral("A prompt should appear on the ") + m_inputs.brandLabel
                        + QStringLiteral(" screen. Choose Allow or Accept there with the TV\u2019s remote to pair with "
                                         "Kelzo Control. This only needs to happen once."));
    }
    m_progress->setVisible(waiting);
    m_waiting->setVisible(waiting);
    m_tip->setVisible(waiting);
    if (waiting) {
        const qint64 total = m_inputs.timeout.count();
        const qreal share = total > 0 ? std::clamp(qreal(m_remaining) / qreal(total), 0.0, 1.0) : 0.0;
        m_progress->setValue(int(share * 1000));
        QPalette palette = m_progress->palette();
        palette.setColor(QPalette::Highlight, m_inputs.accentColor);
        m_progress->setPalette(palette);
        const QString waitingFor = pin ? QStringLiteral("Waiting for the PIN") : QStringLiteral("Waiting for TV approval");
        m_waiting->setText(m_remaining >= 1 ? waitingFor + QStringLiteral(" \u00B7 %1s").arg(m_remaining)
                                            : QStringLiteral("Almost out of time\u2026"));
    }
    m_buttons->setVisible(failed && (m_inputs.onRetry || m_inputs.onRePair));
    m_rePair->setVisible(failed && bool(m_inputs.onRePair));
    m_retry->setVisible(failed && bool(m_inputs.onRetry));
    update();
}

void RemotePairingCoach::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor border = m_inputs.accentColor.isValid() ? m_inputs.accentColor : colorScheme().primary;
    border.setAlphaF(0.7);
    p.setPen(QPen(border, 1));
    p.setBrush(colorScheme().surfaceContainer);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    QFrame::paintEvent(event);
}

} // namespace kelzo
