#pragma once

// The live stream preview of a layout page. The stream follows the bound
// variable through the component's value-to-URL table and plays in the
// shared preview switcher, inside the frame the component's style asks
// for. Nothing plays in edit mode, for an empty address or for an mDNS
// ".local" host; a placeholder says so. Tap actions run through the
// tap-action menu, from the whole box or from a corner button. While the
// stream fails or reconnects, "Retry now" is offered: a small menu button,
// a long press (a held mouse button) anywhere on the box, a right click or
// the context-menu key.
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_variable.h"
#include "core/layout/model/rtsp_component.h"
#include "ui/layout/runtime/control_runtime.h"
#include "ui/streams/stream_preview_switcher.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace kelzo::layout {

// The stream for the variable's value: the table entry for it, a numeric
// match for a number variable, the default (empty key) entry, an index into
// the table's stream addresses, and without a bound variable the first
// address of the table.
QString effectiveStreamUrl(const StreamUrlMap &table, const LayoutVariable *variable, bool hasVariableId);
// The keys and values of the table that are stream addresses, first ones first.
QStringList inferredStreamUrls(const StreamUrlMap &table);
// Whether "Retry now" is offered for that status and playing flag.
bool offerRetryNow(const QString &status, bool playing);

struct RtspBoundary
{
    bool shown = false;
    double width = 1;
    QColor color = QColor(0xFF9E9E9Eu);
};
// "rtspShowBoundary" (a real boolean only), "rtspBoundaryWidth" (0..12),
// "rtspBoundaryColor" (ARGB, decimal or "0x" text).
RtspBoundary rtspBoundaryFromStyle(const std::optional<Json> &style);

struct LayoutRTSPInputs
{
    RTSPComponent component;
    // The variable the component is bound to, from the page's variables.
    std::shared_ptr<LayoutVariable> variable;
    // The layout's commands, for the tap actions.
    QHash<QString, LayoutCommand> commands;
    // Given while the component does not know its source size yet: told the
    // video's natural size once it is known.
    std::function<void(int width, int height)> onSourceSize;
};

class LayoutRTSP : public QWidget
{
    Q_OBJECT
public:
    enum class Content { editPlaceholder, emptyPlaceholder, localPlaceholder, live };

    static constexpr int kCrossfadeMs = 320;
    static constexpr int kHoldBeforeCrossfadeMs = 2000;
    static constexpr int kLongPressMs = 500;
    static constexpr int kMinPlaceholderSide = 64;

    LayoutRTSP(LayoutRTSPInputs inputs, ControlRuntime runtime, streams::StreamEngineRegistry &engines,
               QWidget *parent = nullptr);
    ~LayoutRTSP() override;

    // New inputs from the page: the listener moves to a new variable object.
    void setInputs(LayoutRTSPInputs inputs);

    const RTSPComponent &component() const { return m_inputs.component; }
    QString effectiveUrl() const;
    Content content() const { return m_content; }
    // The placeholder's text; empty for the live preview and a placeholder without text.
    QString placeholderText() const;
    streams::StreamPreviewSwitcher *switcher() const { return m_switcher; }
    QString lastStatus() const { return m_lastStatus; }
    bool isPlaying() const { return m_playing; }
    bool offersRetry() const;
    // How often the control was laid out again (URL, layers, frame).
    int rebuildCount() const { return m_rebuilds; }
    QToolButton *retryButton() const { return m_retryButton; }
    QToolButton *cornerTapButton() const { return m_cornerButton; }

    void handleTap();
    void openRetryMenu();
    void retryNow();
    // What the switcher reports.
    void onStreamStatus(const QString &status);
    void onStreamPlaying(bool playing);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rebuild();
    void placeChildren();
    void dropSwitcher();
    void ensureSwitcher(const QString &url);
    bool hasTapActions() const;
    bool cornerTrigger() const;
    bool fullAreaTaps() const;
    void onLongPress();
    void showFeedback(bool success);

    LayoutRTSPInputs m_inputs;
    ControlRuntime m_runtime;
    streams::StreamEngineRegistry &m_engines;
    VariableBinding m_binding;
    Content m_content = Content::emptyPlaceholder;
    QString m_url;
    QPointer<streams::StreamPreviewSwitcher> m_switcher;
    int m_switcherFit = -1;
    bool m_sizeReported = false;
    QString m_lastStatus;
    bool m_playing = false;
    int m_rebuilds = 0;
    QToolButton *m_cornerButton;
    QToolButton *m_retryButton;
    QLabel *m_hint;
    std::unique_ptr<ControlTimer> m_longPress;
    std::unique_ptr<ControlTimer> m_buttonHold;
    bool m_pressing = false;
    bool m_longPressFired = false;
    bool m_buttonHoldFired = false;
};

} // namespace kelzo::layout
