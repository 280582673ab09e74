/*
 * Shows a live stream, chosen from a table by a variable's value, or a placeholder when none can
 * play. rebuild() is the centre: variable changes, new inputs and a change in whether a retry is
 * offered all lead there, and it picks the content, creates, updates or drops the stream switcher
 * and places the buttons. The switcher reports its status and playing state back, and these two
 * values decide whether a retry is offered. Taps open the action menu, while a long press or the
 * retry button asks the switcher to try again. In edit mode no stream runs and input does nothing.
 */
#include "ui/layout/runtime/layout_rtsp.h"

#include "core/layout/model/layout_json.h"
#include "core/streams/stream_status.h"
#include "core/streams/stream_url.h"
#include "ui/layout/runtime/button_feedback.h"
#include "ui/layout/runtime/elided_lines.h"
#include "ui/layout/runtime/layout_action_menu.h"
#include "ui/streams/stream_preview_switcher.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace kelzo::layout {

namespace {

constexpr int kButtonSize = 28;
constexpr int kButtonMargin = 4;

// Reads whole numbers first and decimals second, both as double, so "5" and "5.0" compare equal.
// Text that is neither gives none.
std::optional<double> numberOf(const QString &text)
{
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok)
        return double(whole);
    const double real = text.toDouble(&ok);
    return ok ? std::optional<double>(real) : std::nullopt;
}

streams::BoxFit streamFit(ImageFit fit)
{
    // The stream views place a picture by contain, cover or fill; the
    // other fits keep the whole picture in view.
    switch (fit) {
    case ImageFit::cover: return streams::BoxFit::cover;
    case ImageFit::fill: return streams::BoxFit::fill;
    default: return streams::BoxFit::contain;
    }
}

// A small round three-dot button that stays readable over any picture.
class DotsButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The backing darkens from idle (140) over hovered (180) to pressed (210). Pressed is
        // tested first because a pressed button is usually hovered too.
        painter.setBrush(QColor(0, 0, 0, isDown() ? 210 : underMouse() ? 180 : 140));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        const QSize glyph = iconSize();
        const QPoint corner((width() - glyph.width()) / 2, (height() - glyph.height()) / 2);
        painter.drawPixmap(QRect(corner, glyph), icon().pixmap(glyph, devicePixelRatioF()));
    }
};

// The button starts hidden, and placeChildren() decides when it shows. It has no text, so the tip
// doubles as its accessible name.
QToolButton *dotsButton(const QString &name, const QString &tip, QWidget *parent)
{
    auto *button = new DotsButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIcon(materialIcon(QStringLiteral("more_horiz"), Qt::white, 20));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setCursor(Qt::PointingHandCursor);
    button->hide();
    return button;
}

} // namespace

// Collects addresses from both sides of the table, key before value, keeping the first of any
// duplicates. If A, B and C are all stream addresses, the entries (A, B) and (B, C) give A, B, C.
// effectiveStreamUrl() uses these positions as indexes, so the order matters.
QStringList inferredStreamUrls(const StreamUrlMap &table)
{
    QStringList urls;
    QSet<QString> seen;
    for (const auto &[key, value] : table) {
        for (const QString &candidate : {key.trimmed(), value.trimmed()}) {
            if (streams::StreamPreviewUrlTypes::looksLikeStreamUrl(candidate) && !seen.contains(candidate)) {
                seen.insert(candidate);
                urls << candidate;
            }
        }
    }
    return urls;
}

// Tries ever looser matches and returns the first non-blank address: the exact key, an equal
// number, the entry with an empty key, a position among the inferred addresses, and last any
// address at all. Changing the order of the steps changes which stream existing layouts show.
QString effectiveStreamUrl(const StreamUrlMap &table, const LayoutVariable *variable, bool hasVariableId)
{
    if (table.isEmpty())
        return QString();
    // A missing variable and a null value both give an empty key, which the exact pass below
    // already matches against an entry with an empty key.
    const QString key = variable && !variable->value().is_null() ? valueText(variable->value()).trimmed() : QString();
    for (const auto &[entryKey, value] : table)
        if (entryKey == key && !value.trimmed().isEmpty())
            return value.trimmed();
    // For number variables keys are compared by value, so "5.0" finds the entry "5". Entry keys
    // are trimmed here but not in the exact pass above.
    if (variable && variable->type == VariableType::number && !key.isEmpty()) {
        if (const std::optional<double> wanted = numberOf(key)) {
            for (const auto &[entryKey, value] : table) {
                const std::optional<double> number = numberOf(entryKey.trimmed());
                if (number && *number == *wanted && !value.trimmed().isEmpty())
                    return value.trimmed();
            }
        }
    }
    // The entry with an empty key serves as the default for a value that has no entry of its own.
    for (const auto &[entryKey, value] : table)
        if (entryKey.isEmpty() && !value.trimmed().isEmpty())
            return value.trimmed();
    const QStringList inferred = inferredStreamUrls(table);
    if (!inferred.isEmpty()) {
        // A whole number counts from zero: with inferred addresses A and B, the value 1 gives B
        // and the value 2 falls through. An empty key gives the first address, while other text
        // such as "door" selects nothing here.
        bool isIndex = false;
        const qlonglong index = key.toLongLong(&isIndex);
        if (isIndex && index >= 0 && index < inferred.size())
            return inferred.at(qsizetype(index));
        if (!isIndex && key.isEmpty())
            return inferred.first();
    }
    // A bound variable whose value matched nothing yields no address rather than an arbitrary
    // stream. Only an unbound control goes on to the first non-blank entry.
    if (variable && hasVariableId)
        return QString();
    for (const auto &[entryKey, value] : table)
        if (!value.trimmed().isEmpty())
            return value.trimmed();
    return QString();
}

// A playing stream is not offered a retry, whatever its last status says. Otherwise the status
// must be a retrying, reconnecting or terminal one, so an ordinary first connection shows no retry
// button.
bool offerRetryNow(const QString &status, bool playing)
{
    if (playing)
        return false;
    return streams::StreamPreviewRetryStatus::isRetrying(status) || status.startsWith(QLatin1String("Reconnecting"))
           || streams::isTerminalStreamPreviewStatus(status);
}

// Reads each setting on its own: one that is missing or malformed keeps its default in
// RtspBoundary and does not affect the others.
RtspBoundary rtspBoundaryFromStyle(const std::optional<Json> &style)
{
    RtspBoundary boundary;
    if (!style || !style->is_object())
        return boundary;
    const Json &shown = style->value("rtspShowBoundary", Json());
    // Only a real JSON true shows the frame; the text "true" does not.
    boundary.shown = shown.is_boolean() && shown.get<bool>();
    const Json &width = style->value("rtspBoundaryWidth", Json());
    std::optional<double> parsed;
    if (width.is_number())
        parsed = width.get<double>();
    else if (width.is_string()) {
        bool ok = false;
        const double value = QString::fromStdString(width.get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            parsed = value;
    }
    // The finite test comes first because clamp would let NaN through. After it 20 becomes 12 and
    // -3 becomes 0.
    if (parsed && std::isfinite(*parsed))
        boundary.width = std::clamp(*parsed, 0.0, 12.0);
    const Json &color = style->value("rtspBoundaryColor", Json());
    // The low 32 bits are read as alpha, red, green, blue. A negative number keeps its bit
    // pattern, so -1 becomes 0xFFFFFFFF, opaque white.
    if (color.is_number_integer()) {
        boundary.color = QColor::fromRgba(quint32(color.is_number_unsigned() ? color.get<quint64>()
                                                                            : quint64(color.get<qint64>())));
    } else if (color.is_string()) {
        const QString text = QString::fromStdString(color.get<std::string>()).trimmed();
        bool ok = false;
        // Only text with the 0x prefix is hexadecimal: "0xFF00FF00" is opaque green, while
        // "FF00FF00" fails as a decimal number and leaves the default colour.
        const qulonglong value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toULongLong(&ok, 16)
                                                                                             : text.toULongLong(&ok, 10);
        if (ok)
            boundary.color = QColor::fromRgba(quint32(value));
    }
    return boundary;
}

LayoutRTSP::LayoutRTSP(LayoutRTSPInputs inputs, ControlRuntime runtime, streams::StreamEngineRegistry &engines,
                       QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_runtime(std::move(runtime)), m_engines(engines)
{
    setObjectName(QStringLiteral("rtsp_") + m_inputs.component.id);
    m_cornerButton = dotsButton(QStringLiteral("rtsp_tap_corner"), QStringLiteral("Actions"), this);
    connect(m_cornerButton, &QToolButton::clicked, this, &LayoutRTSP::handleTap);
    m_retryButton = dotsButton(QStringLiteral("rtsp_retry_menu"), QStringLiteral("Retry now"), this);
    // Press, release and click work together: the press arms the hold timer and clears the flag,
    // the release stops the timer, and the click that follows opens the menu only if the hold has
    // not already retried. Clearing on press matters because a release outside the button gives no
    // click to consume the flag.
    connect(m_retryButton, &QToolButton::pressed, this, [this] {
        m_buttonHoldFired = false;
        m_buttonHold->start(kLongPressMs);
    });
    connect(m_retryButton, &QToolButton::released, this, [this] { m_buttonHold->stop(); });
    connect(m_retryButton, &QToolButton::clicked, this, [this] {
        if (!std::exchange(m_buttonHoldFired, false))
            openRetryMenu();
    });
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("rtsp_tap_hint"));
    // Lets a tap on the hint reach the control beneath it.
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hint->setPixmap(materialIconPixmap(QStringLiteral("more_horiz"), 18, QColor(255, 255, 255, 110), devicePixelRatioF()));
    m_hint->setFixedSize(kButtonSize, kButtonSize);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->hide();

    m_longPress = m_runtime.timer(this);
    m_longPress->onTimeout = [this] { onLongPress(); };
    m_buttonHold = m_runtime.timer(this);
    // The offer may lapse while the button is held. The flag then stays false, and the later click
    // ends in openRetryMenu(), which checks the offer again.
    m_buttonHold->onTimeout = [this] {
        if (!offersRetry())
            return;
        m_buttonHoldFired = true;
        retryNow();
    };
    m_binding.bind(m_inputs.variable, this, [this] { rebuild(); });
    // Needs the buttons, the hint and the timers to exist, because rebuild() stops the long-press
    // timer and moves the children.
    rebuild();
}

LayoutRTSP::~LayoutRTSP()
{
    // The switcher reports through queued calls; none may reach a half-gone control.
    if (m_switcher)
        m_switcher->disconnect(this);
}

void LayoutRTSP::setInputs(LayoutRTSPInputs inputs)
{
    // Must run before the move below overwrites the old inputs. The size is reported again only
    // when a callback appears where there was none; swapping one callback for another does not
    // repeat it.
    if (inputs.onSourceSize && !m_inputs.onSourceSize)
        m_sizeReported = false;
    m_inputs = std::move(inputs);
    setObjectName(QStringLiteral("rtsp_") + m_inputs.component.id);
    m_binding.bind(m_inputs.variable, this, [this] { rebuild(); });
    rebuild();
}

// An empty variable id counts as no binding, which lets the lookup fall back to the first
// non-blank address.
QString LayoutRTSP::effectiveUrl() const
{
    return effectiveStreamUrl(m_inputs.component.streamUrlByValue, m_inputs.variable.get(),
                              m_inputs.component.variableId.has_value() && !m_inputs.component.variableId->isEmpty());
}

bool LayoutRTSP::hasTapActions() const
{
    return !m_inputs.component.tapActions.isEmpty();
}

bool LayoutRTSP::cornerTrigger() const
{
    return m_inputs.component.tapTrigger == QLatin1String("corner");
}

// Taps count anywhere on the control unless the trigger is exactly "corner"; any other trigger
// text means the whole area.
bool LayoutRTSP::fullAreaTaps() const
{
    return !m_runtime.isEditMode && hasTapActions() && !cornerTrigger();
}

// Depends only on edit mode and the last reported status and playing state, so the stream handlers
// can compare it before and after a change.
bool LayoutRTSP::offersRetry() const
{
    return !m_runtime.isEditMode && offerRetryNow(m_lastStatus, m_playing);
}

QString LayoutRTSP::placeholderText() const
{
    switch (m_content) {
    case Content::editPlaceholder:
        return m_url.isEmpty() ? QStringLiteral("Stream preview (edit mode)\nrtsp · rtmp · http(s) · udp · HLS · DASH")
                               : QStringLiteral("Stream preview paused in edit mode");
    case Content::localPlaceholder: return QStringLiteral("Stream unavailable\nUse IP or DNS hostname (not .local)");
    case Content::emptyPlaceholder: return QStringLiteral("No stream URL");
    case Content::live: break;
    }
    return QString();
}

void LayoutRTSP::rebuild()
{
    ++m_rebuilds;
    // The former address is kept so that the mDNS message below is logged once per address, not on
    // every rebuild.
    const QString previousUrl = std::exchange(m_url, effectiveUrl());
    // Edit mode is tested first, so an editor does not start a stream even for a playable address.
    if (m_runtime.isEditMode)
        m_content = Content::editPlaceholder;
    else if (m_url.isEmpty())
        m_content = Content::emptyPlaceholder;
    else if (streams::isMdnsLocalStreamUrl(m_url))
        m_content = Content::localPlaceholder;
    else
        m_content = Content::live;

    // Comes before the interaction checks below, because dropping the switcher clears the status
    // and playing state that offersRetry() reads.
    if (m_content == Content::live)
        ensureSwitcher(m_url);
    else
        dropSwitcher();
    if (m_content == Content::localPlaceholder && m_url != previousUrl)
        qInfo().noquote() << QStringLiteral("LayoutRTSP: %1 not started: mDNS host in %2")
                                 .arg(objectName(), streams::redactStreamUrl(m_url));

    // Focus is also given when only a retry is offered: a context menu asked for by keyboard goes
    // to the focused widget.
    const bool interactive = fullAreaTaps() || offersRetry();
    setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
    if (fullAreaTaps())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    if (!offersRetry())
        m_longPress->stop();
    placeChildren();
    update();
}

// The fit is given to the switcher only when it is built, so a changed fit needs a new one. A
// changed address or option text is passed to the existing switcher, which stays in place.
void LayoutRTSP::ensureSwitcher(const QString &url)
{
    const streams::BoxFit fit = streamFit(m_inputs.component.fit);
    if (m_switcher && m_switcherFit != int(fit))
        dropSwitcher();
    if (!m_switcher) {
        qInfo().noquote() << QStringLiteral("LayoutRTSP: %1 plays %2").arg(objectName(), streams::redactStreamUrl(url));
        m_switcher = new streams::StreamPreviewSwitcher(m_engines, url, fit, m_inputs.component.mpvOptions, kCrossfadeMs,
                                                        kHoldBeforeCrossfadeMs, this);
        m_switcherFit = int(fit);
        // Taps and presses belong to the control, not to the picture.
        m_switcher->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(m_switcher, &streams::StreamPreviewSwitcher::statusChanged, this, &LayoutRTSP::onStreamStatus);
        connect(m_switcher, &streams::StreamPreviewSwitcher::playingChanged, this, &LayoutRTSP::onStreamPlaying);
        connect(m_switcher, &streams::StreamPreviewSwitcher::videoSize, this, [this](int width, int height) {
            // Reports the first positive size once. The flag is set before the call, so a callback
            // that leads back into this control does not cause a second report.
            if (m_inputs.onSourceSize && !m_sizeReported && width > 0 && height > 0) {
                m_sizeReported = true;
                // The report may give this control new inputs: it runs on a copy.
                const std::function<void(int, int)> report = m_inputs.onSourceSize;
                report(width, height);
            }
        });
        m_switcher->show();
        return;
    }
    // Logs only an address that the switcher is neither playing nor showing, which keeps ordinary
    // rebuilds out of the log.
    if (m_switcher->liveUrl() != url.trimmed() && m_switcher->shownUrl() != url.trimmed())
        qInfo().noquote() << QStringLiteral("LayoutRTSP: %1 switches to %2").arg(objectName(), streams::redactStreamUrl(url));
    m_switcher->setUrl(url);
    m_switcher->setOptionText(m_inputs.component.mpvOptions);
}

void LayoutRTSP::dropSwitcher()
{
    if (!m_switcher)
        return;
    // Disconnected before deletion, so that nothing the switcher emits while being destroyed
    // reaches this control.
    m_switcher->disconnect(this);
    delete m_switcher;
    // Matches no real fit, so no value is left over from the deleted switcher.
    m_switcherFit = -1;
    // What the gone stream last said no longer stands.
    m_lastStatus.clear();
    m_playing = false;
}

void LayoutRTSP::placeChildren()
{
    const RtspBoundary boundary = rtspBoundaryFromStyle(m_inputs.component.style);
    // Rounded up so that the picture, a child painted over this widget, does not cover part of the
    // frame: a width of 1.5 gives an inset of 2.
    const int inset = boundary.shown && boundary.width > 0 ? int(std::ceil(boundary.width)) : 0;
    if (m_switcher)
        m_switcher->setGeometry(rect().adjusted(inset, inset, -inset, -inset));
    const bool corner = !m_runtime.isEditMode && hasTapActions() && cornerTrigger();
    // At a width of 200 the right-hand place starts at 200 - 28 - 4 = 168.
    const QPoint right(width() - kButtonSize - kButtonMargin, kButtonMargin);
    const QPoint left(kButtonMargin, kButtonMargin);
    m_cornerButton->move(right);
    m_cornerButton->setVisible(corner);
    m_hint->move(right);
    // The hint appears only with two or more actions.
    m_hint->setVisible(fullAreaTaps() && m_inputs.component.tapActions.size() > 1);
    // The retry button takes the right corner unless the actions button is there, and then moves
    // to the left.
    m_retryButton->move(corner ? left : right);
    m_retryButton->setVisible(offersRetry());
    // A switcher created after the buttons would lie above them, so they are raised on each
    // placement, the retry button last.
    m_hint->raise();
    m_cornerButton->raise();
    m_retryButton->raise();
}

// Always stores the new status but rebuilds only when the retry offer appears or goes away, so a
// run of progress messages causes no repeated layout.
void LayoutRTSP::onStreamStatus(const QString &status)
{
    if (status == m_lastStatus)
        return;
    const bool before = offersRetry();
    m_lastStatus = status;
    if (offersRetry() != before)
        rebuild();
}

void LayoutRTSP::onStreamPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    // The offer is read before m_playing changes; read afterwards, the comparison could never see
    // a difference.
    const bool before = offersRetry();
    m_playing = playing;
    if (offersRetry() != before)
        rebuild();
}

void LayoutRTSP::showFeedback(bool success)
{
    ButtonFeedback::showOutcome(this, m_runtime.showFeedbackBubbles, success);
}

// The menu may outlive this control, so its callbacks hold a weak pointer and a copy of the
// runtime. Feedback for a control that is gone is dropped.
void LayoutRTSP::handleTap()
{
    if (m_runtime.isEditMode || !hasTapActions())
        return;
    const QPointer<LayoutRTSP> self(this);
    const ControlRuntime runtime = m_runtime;
    LayoutActionExecutor executor(m_inputs.commands, m_runtime, [runtime, self](qint64 deviceId) {
        return openLayoutDevicePanel(runtime, self.data(), deviceId);
    });
    const LayoutActionMenu::Feedback feedback = [self](bool success, const std::optional<QString> &) {
        if (self)
            self->showFeedback(success);
    };
    detachShown(this, LayoutActionMenu::handleTap(self.data(), std::move(executor), m_inputs.component.tapActions, feedback),
                QStringLiteral("Stream tap action"));
}

// Passes no tap actions, only the extra entry "Retry now". That entry tests the control again when
// chosen, as the control may have gone while the menu was open.
void LayoutRTSP::openRetryMenu()
{
    if (!offersRetry())
        return;
    const QPointer<LayoutRTSP> self(this);
    const ControlRuntime runtime = m_runtime;
    LayoutActionExecutor executor(m_inputs.commands, m_runtime, [runtime, self](qint64 deviceId) {
        return openLayoutDevicePanel(runtime, self.data(), deviceId);
    });
    const LayoutActionMenu::Feedback feedback = [self](bool success, const std::optional<QString> &) {
        if (self)
            self->showFeedback(success);
    };
    const QList<LayoutMenuExtra> extras{{QStringLiteral("Retry now"), [self] {
                                             if (self)
                                                 self->retryNow();
                                         }}};
    detachShown(this, LayoutActionMenu::handleTap(self.data(), std::move(executor), {}, feedback, true, extras),
                QStringLiteral("Stream retry menu"));
}

void LayoutRTSP::retryNow()
{
    if (m_switcher)
        m_switcher->retryNow();
}

// Acts only while the press lasts and a retry is still offered. The flag tells mouseReleaseEvent()
// that this press is used up and must not count as a tap as well.
void LayoutRTSP::onLongPress()
{
    if (!m_pressing || !offersRetry())
        return;
    m_longPressFired = true;
    // A desktop has no haptic pulse to give.
    retryNow();
}

void LayoutRTSP::mousePressEvent(QMouseEvent *event)
{
    // Other buttons and edit mode go to the base class, which ignores the press so that the parent
    // can handle it.
    if (event->button() != Qt::LeftButton || m_runtime.isEditMode) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressing = true;
    m_longPressFired = false;
    // Armed only if a retry is offered at the moment of pressing; an offer that appears during the
    // press waits for the next one.
    if (offersRetry())
        m_longPress->start(kLongPressMs);
    event->accept();
}

void LayoutRTSP::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressing) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressing = false;
    m_longPress->stop();
    // Reads and clears the flag in one step. A tap needs a release inside the control, so dragging
    // off it cancels the tap.
    const bool held = std::exchange(m_longPressFired, false);
    if (!held && rect().contains(event->position().toPoint()) && fullAreaTaps())
        handleTap();
    event->accept();
}

void LayoutRTSP::contextMenuEvent(QContextMenuEvent *event)
{
    // Ignored rather than swallowed, so the parent can show its own context menu.
    if (!offersRetry()) {
        event->ignore();
        return;
    }
    openRetryMenu();
    event->accept();
}

void LayoutRTSP::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier is allowed because the keypad's Enter key carries it; Ctrl, Shift and
    // the like rule the key out. Auto-repeat is refused below, so holding the key runs the action
    // once.
    const bool press = !(event->modifiers() & ~Qt::KeypadModifier)
                       && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
    if (press && fullAreaTaps() && !event->isAutoRepeat()) {
        handleTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A control hidden during a press may not get its release, so the press and both timers are
// cancelled here; otherwise a hold could trigger a retry on a hidden control.
void LayoutRTSP::hideEvent(QHideEvent *event)
{
    m_pressing = false;
    m_longPress->stop();
    m_buttonHold->stop();
    QWidget::hideEvent(event);
}

void LayoutRTSP::resizeEvent(QResizeEvent *)
{
    placeChildren();
}

QSize LayoutRTSP::sizeHint() const
{
    // Rounded to whole pixels and at least 1, so a width of 0.4 gives 1 rather than an empty size.
    return QSize(std::max(1, int(std::lround(m_inputs.component.width))),
                 std::max(1, int(std::lround(m_inputs.component.height))));
}

void LayoutRTSP::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool live = m_content == Content::live;
    painter.fillRect(rect(), live ? QColor(Qt::black) : QColor(0, 0, 0, int(std::lround(0.87 * 255))));
    const RtspBoundary boundary = rtspBoundaryFromStyle(m_inputs.component.style);
    if (boundary.shown && boundary.width > 0) {
        const qreal w = boundary.width;
        painter.setPen(QPen(boundary.color, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // A pen paints half its width on each side of the path, so the inset of w / 2 keeps the
        // frame inside: at width 4 it covers pixels 0 to 4, the strip placeChildren() leaves free.
        painter.drawRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2));
    } else if (m_runtime.isEditMode) {
        painter.setPen(QPen(QColor(255, 255, 255, int(std::lround(0.18 * 255))), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // A live picture needs no text, and a control too small on either side keeps only its
    // background and frame.
    if (live || width() < kMinPlaceholderSide || height() < kMinPlaceholderSide)
        return;
    const bool hasMessage = m_content != Content::emptyPlaceholder;
    const QString text = placeholderText();
    const int icon = 32;
    QFont font = this->font();
    font.setPixelSize(12);
    painter.setFont(font);
    const qreal lineHeight = QFontMetricsF(font).height();
    const QStringList lines = elidedLines(text, font, width() - 16, 4);
    // Icon, a gap of 6 and the text are centred as one block. At height 200 with two lines of 15,
    // textHeight is 36, top is (200 - 32 - 36) / 2 = 66 and the text starts at 104. Without any
    // lines the icon is centred alone.
    const qreal textHeight = lines.isEmpty() ? 0 : 6 + lines.size() * lineHeight;
    const qreal top = (height() - icon - textHeight) / 2;
    const QColor ink(255, 255, 255, 179);
    // The crossed-out camera marks a stream that is held back; the plain one means there is no
    // address.
    const QPixmap glyph = materialIconPixmap(hasMessage ? QStringLiteral("videocam_off") : QStringLiteral("videocam"),
                                             icon, ink, devicePixelRatioF());
    painter.drawPixmap(QRectF((width() - icon) / 2.0, top, icon, icon), glyph, QRectF(glyph.rect()));
    painter.setPen(ink);
    drawElidedLines(painter, QRectF(8, top + icon + 6, width() - 16, textHeight), text, 4);
}

} // namespace kelzo::layout
