#include "ui/layout/runtime/layout_slider.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/layout/exec/templates/placeholder_resolution.h"
#include "ui/base/theme.h"
#include "ui/layout/runtime/button_feedback.h"
#include "ui/layout/runtime/label_text_style.h"
#include "ui/layout/runtime/slider_value_mapping.h"

#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace kelzo::layout {

namespace sm = slider_mapping;

namespace {

constexpr qreal kThumbRadius = 9;
constexpr qreal kGrooveThickness = 4;
// Stops of a track that has none of its own.
constexpr int kContinuousPositions = 1000;
constexpr int kMaxPositions = 100000;

bool hasSliderText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

SliderTrack::SliderTrack(QWidget *parent) : QAbstractSlider(parent)
{
    setObjectName(QStringLiteral("sliderTrack"));
    setFocusPolicy(Qt::StrongFocus);
    setOrientation(Qt::Horizontal);
    const ColorScheme scheme = colorScheme();
    QColor inactive = scheme.onSurface;
    inactive.setAlphaF(0.3f);
    m_look = {scheme.primary, inactive, scheme.primary};
}

void SliderTrack::setLook(Look look)
{
    m_look = std::move(look);
    update();
}

void SliderTrack::setIndicatorText(const QString &text)
{
    if (text != m_indicator) {
        m_indicator = text;
        update();
    }
}

QSize SliderTrack::sizeHint() const
{
    return orientation() == Qt::Horizontal ? QSize(120, 32) : QSize(32, 120);
}

QSize SliderTrack::minimumSizeHint() const
{
    return QSize(int(kThumbRadius * 2), int(kThumbRadius * 2));
}

QRectF SliderTrack::grooveRect() const
{
    const QRectF box(rect());
    if (orientation() == Qt::Horizontal)
        return QRectF(box.left() + kThumbRadius, box.center().y() - kGrooveThickness / 2,
                      std::max<qreal>(0, box.width() - 2 * kThumbRadius), kGrooveThickness);
    return QRectF(box.center().x() - kGrooveThickness / 2, box.top() + kThumbRadius, kGrooveThickness,
                  std::max<qreal>(0, box.height() - 2 * kThumbRadius));
}

QPointF SliderTrack::thumbCenter() const
{
    const QRectF groove = grooveRect();
    const int span = maximum() - minimum();
    const qreal share = span > 0 ? qreal(sliderPosition() - minimum()) / span : 0;
    if (orientation() == Qt::Horizontal)
        return QPointF(groove.left() + share * groove.width(), groove.center().y());
    // The lowest value at the bottom.
    return QPointF(groove.center().x(), groove.bottom() - share * groove.height());
}

int SliderTrack::positionAt(const QPoint &point) const
{
    const QRectF groove = grooveRect();
    qreal share = 0;
    if (orientation() == Qt::Horizontal)
        share = groove.width() > 0 ? (point.x() - groove.left()) / groove.width() : 0;
    else
        share = groove.height() > 0 ? (groove.bottom() - point.y()) / groove.height() : 0;
    share = std::clamp<qreal>(share, 0, 1);
    return minimum() + int(std::lround(share * (maximum() - minimum())));
}

void SliderTrack::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF groove = grooveRect();
    const QPointF thumb = thumbCenter();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_look.inactive);
    painter.drawRoundedRect(groove, kGrooveThickness / 2, kGrooveThickness / 2);
    QRectF active = groove;
    if (orientation() == Qt::Horizontal)
        active.setRight(thumb.x());
    else
        active.setTop(thumb.y());
    painter.setBrush(m_look.active);
    painter.drawRoundedRect(active, kGrooveThickness / 2, kGrooveThickness / 2);
    if (hasFocus()) {
        QColor halo = m_look.thumb;
        halo.setAlphaF(0.25f);
        painter.setBrush(halo);
        painter.drawEllipse(thumb, kThumbRadius + 5, kThumbRadius + 5);
    }
    painter.setBrush(m_look.thumb);
    painter.drawEllipse(thumb, kThumbRadius, kThumbRadius);
    if (isSliderDown() && !m_indicator.isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(12);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const qreal width = metrics.horizontalAdvance(m_indicator) + 12;
        const qreal height = metrics.height() + 6;
        QRectF bubble(thumb.x() - width / 2, thumb.y() - kThumbRadius - 4 - height, width, height);
        if (orientation() == Qt::Vertical)
            bubble.moveTo(thumb.x() + kThumbRadius + 4, thumb.y() - height / 2);
        bubble.moveLeft(std::clamp(bubble.left(), 0.0, std::max(0.0, rect().width() - bubble.width())));
        // Only where the track has room for it; the value line shows it too.
        if (!QRectF(rect()).contains(bubble))
            return;
        painter.setBrush(m_look.active);
        painter.drawRoundedRect(bubble, 4, 4);
        painter.setPen(relativeLuminance(m_look.active) > 0.5 ? Qt::black : Qt::white);
        painter.drawText(bubble, Qt::AlignCenter, m_indicator);
    }
}

void SliderTrack::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    event->accept();
    setFocus(Qt::MouseFocusReason);
    setSliderDown(true);
    setSliderPosition(positionAt(event->position().toPoint()));
}

void SliderTrack::mouseMoveEvent(QMouseEvent *event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    event->accept();
    setSliderPosition(positionAt(event->position().toPoint()));
}

void SliderTrack::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isSliderDown()) {
        event->ignore();
        return;
    }
    event->accept();
    setSliderPosition(positionAt(event->position().toPoint()));
    setSliderDown(false);
}

LayoutSlider::LayoutSlider(SliderComponent component, LayoutSliderBinding binding, ControlRuntime runtime,
                           QWidget *parent)
    : QWidget(parent), m_component(std::move(component)), m_binding(std::move(binding)),
      m_runtime(std::move(runtime))
{
    setObjectName(QStringLiteral("slider_") + m_component.id);
    m_liveTimer = m_runtime.timer(this);
    m_liveTimer->onTimeout = [this] {
        const std::optional<double> pending = std::exchange(m_pendingLive, std::nullopt);
        if (pending)
            runCommand(*pending);
    };
    m_keyEndTimer = m_runtime.timer(this);
    m_keyEndTimer->onTimeout = [this] { onChangeEnd(trackValueAt(m_track->value())); };

    const ColorScheme scheme = colorScheme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(0);
    column->addStretch(0);
    if (hasSliderText(m_component.label)) {
        m_label = new QLabel(*m_component.label, this);
        m_label->setObjectName(QStringLiteral("sliderLabel"));
        setTextRole(m_label, TextRole::small);
        setTextColor(m_label, m_component.labelColor.value_or(scheme.onSurface));
        m_label->setProperty("kelzoElides", true);
        m_label->setMinimumWidth(0);
        column->addWidget(m_label);
    }
    if (m_component.showValue && !m_component.vertical) {
        m_value = new QLabel(this);
        m_value->setObjectName(QStringLiteral("sliderValue"));
        m_value->setAlignment(Qt::AlignCenter);
        setTextRole(m_value, TextRole::small);
        setTextColor(m_value, m_component.valueColor.value_or(scheme.onSurfaceVariant));
        column->addWidget(m_value);
    }
    m_track = new SliderTrack(this);
    m_track->setOrientation(m_component.vertical ? Qt::Vertical : Qt::Horizontal);
    const QColor active = m_component.activeTrackColor.value_or(scheme.primary);
    QColor inactive = scheme.onSurface;
    inactive.setAlphaF(0.3f);
    m_track->setLook({active, m_component.inactiveTrackColor.value_or(inactive), m_component.thumbColor.value_or(active)});
    column->addWidget(m_track, 1, m_component.vertical ? Qt::AlignHCenter : Qt::Alignment());

    const auto divisions = sm::trackDivisions(m_component);
    const bool empty = !(sm::trackMax(m_component) > sm::trackMin(m_component));
    m_positions = empty ? 0 : std::clamp(divisions.value_or(kContinuousPositions), 1, kMaxPositions);
    m_track->setRange(0, m_positions);
    m_track->setSingleStep(1);
    m_track->setPageStep(std::max(1, m_positions / 10));
    m_track->setEnabled(!m_runtime.isEditMode);
    m_track->setFocusPolicy(m_runtime.isEditMode ? Qt::NoFocus : Qt::StrongFocus);
    if (!m_runtime.isEditMode)
        m_track->setCursor(Qt::PointingHandCursor);

    connect(m_track, &QAbstractSlider::sliderMoved, this, [this](int position) {
        onChanged(trackValueAt(position));
    });
    connect(m_track, &QAbstractSlider::sliderReleased, this, [this] { onChangeEnd(trackValueAt(m_track->value())); });
    // Keys and the wheel move the value without a held thumb.
    connect(m_track, &QAbstractSlider::valueChanged, this, [this](int position) {
        if (m_track->isSliderDown())
            return;
        onChanged(trackValueAt(position));
        m_keyEndTimer->start(int(m_component.liveCommandDebounce()));
    });
    m_listener.bind(m_binding.variable, this, [this] { refresh(); });
    refresh();
}

void LayoutSlider::paintEvent(QPaintEvent *)
{
    if (!m_component.backgroundColor)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(*m_component.backgroundColor);
    const qreal radius = std::clamp<qreal>(m_component.borderRadius, 0, std::min(width(), height()) / 2.0);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

double LayoutSlider::trackValueAt(int position) const
{
    const double lo = sm::trackMin(m_component);
    const double hi = sm::trackMax(m_component);
    if (m_positions <= 0)
        return lo;
    return lo + (hi - lo) * double(position) / m_positions;
}

int LayoutSlider::positionFor(double trackValue) const
{
    const double lo = sm::trackMin(m_component);
    const double hi = sm::trackMax(m_component);
    if (m_positions <= 0 || !(hi > lo))
        return 0;
    return int(std::clamp(std::lround((trackValue - lo) / (hi - lo) * m_positions), 0L, long(m_positions)));
}

double LayoutSlider::currentDomain() const
{
    const Json raw = m_binding.variable ? m_binding.variable->value()
                                        : (m_localValue ? Json(*m_localValue) : Json());
    return sm::parseDomainValue(raw, m_component).value_or(sm::defaultDomain(m_component));
}

QString LayoutSlider::valueText() const
{
    return sm::formatDomainForDisplay(m_component, currentDomain());
}

void LayoutSlider::refresh()
{
    const double domain = currentDomain();
    const QString text = sm::formatDomainForDisplay(m_component, domain);
    if (m_value)
        m_value->setText(text);
    m_track->setIndicatorText(m_component.showValue ? text : QString());
    // The thumb the user holds stays under the pointer.
    if (!m_track->isSliderDown()) {
        const QSignalBlocker quiet(m_track);
        m_track->setValue(positionFor(sm::domainToTrack(m_component, domain)));
        m_track->update();
    }
}

void LayoutSlider::onChanged(double trackValue)
{
    if (m_runtime.isEditMode)
        return;
    const double x = sm::trackToDomain(m_component, trackValue);
    setDomainValue(x);
    if (!m_component.commandOnDragEnd)
        scheduleLive(x);
}

void LayoutSlider::onChangeEnd(double trackValue)
{
    if (m_runtime.isEditMode)
        return;
    m_keyEndTimer->stop();
    const double x = sm::trackToDomain(m_component, trackValue);
    setDomainValue(x);
    if (m_component.commandOnDragEnd)
        runCommand(x);
    else
        flushLive(x);
}

void LayoutSlider::setDomainValue(double x)
{
    const double s = sm::snapDomain(m_component, x);
    if (!m_binding.variable) {
        m_localValue = s;
        refresh();
    } else if (m_binding.variable->type == VariableType::number) {
        m_binding.variable->setValue(Json(s));
    } else {
        m_binding.variable->setValue(Json(sm::formatDomainForCommand(m_component, s).toStdString()));
    }
}

void LayoutSlider::scheduleLive(double x)
{
    m_pendingLive = x;
    m_liveTimer->stop();
    m_liveTimer->start(int(m_component.liveCommandDebounce()));
}

void LayoutSlider::flushLive(double x)
{
    m_liveTimer->stop();
    m_pendingLive.reset();
    if (!m_lastSent || *m_lastSent != x)
        runCommand(x);
}

void LayoutSlider::runCommand(double x)
{
    m_lastSent = x;
    const QString value = sm::formatDomainForCommand(m_component, x);
    if (hasSliderText(m_component.macroId) && m_runtime.macroEngine) {
        detach(runMacro(*m_component.macroId), QStringLiteral("Slider macro"));
        return;
    }
    if (hasSliderText(m_component.commandId) && m_binding.command)
        detach(sendCommand(*m_binding.command, value), QStringLiteral("Slider command"));
}

QCoro::Task<> LayoutSlider::runMacro(QString macroId)
{
    QPointer<LayoutSlider> self(this);
    const bool feedback = m_runtime.showFeedbackBubbles;
    const QString logPrefix = QStringLiteral("LayoutSlider macro error: ");
    const bool success = co_await runControlMacro(m_runtime, macroId, logPrefix);
    // A macro that reports failure shows as one.
    if (self)
        ButtonFeedback::showOutcome(self, feedback, success);
}

QCoro::Task<> LayoutSlider::sendCommand(LayoutCommand command, QString value)
{
    const QPointer<QWidget> control(this);
    const bool feedback = m_runtime.showFeedbackBubbles;
    const ControlRuntime runtime = m_runtime;
    const Json custom = m_component.customValueMappings;
    const auto showOutcome = [control, feedback](bool success) {
        if (control)
            ButtonFeedback::showOutcome(control, feedback, success);
    };
    if (!runtime.executor) {
        qInfo().noquote() << QStringLiteral("LayoutSlider command error: The command queue is not available");
        showOutcome(false);
        co_return;
    }
    const ResultCallback onResult = [showOutcome](const QString &) { showOutcome(true); };
    const ResultCallback onError = [showOutcome](const QString &error) {
        qInfo().noquote() << QStringLiteral("LayoutSlider command error: ") + error;
        showOutcome(false);
    };
    const Json selected(value.toStdString());
    const bool sent = co_await queueStandaloneDropdownCommand(*runtime.executor, std::move(command), custom,
                                                              runtime.deviceIp, selected, runtime.variables, onError,
                                                              onResult, runtime.commandContext);
    if (!sent)
        showOutcome(false);
}

} // namespace kelzo::layout
