#pragma once

// The key surface of the TV remotes: the graphic remote (direction ring, OK,
// power, home, back, playback, volume) or a four-column grid of tiles with
// the brand's extra actions. It only turns presses into calls of its two
// callbacks; the page sends and shows errors.
#include "core/remotes/remote_key.h"
#include "core/remotes/remote_pad_settings.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>

class QScrollArea;

namespace kelzo {

// One brand shortcut ("guide", "input", "app-" + key).
struct RemotePadAction {
    QString id;
    QString label;
    QString icon;
    std::function<QCoro::Task<>()> run;
};

// Runs one of a page's shortcuts on its brand controller: nothing once the
// controller is gone; a failure goes to `failed` (which checks that its page
// is still there), never to the caller.
template <typename Controller>
QCoro::Task<> runRemoteShortcut(QPointer<Controller> controller, std::function<QCoro::Task<>(Controller &)> operation,
                                std::function<void(const std::exception &)> failed)
{
    if (!controller)
        co_return;
    try {
        QCoro::Task<> running = operation(*controller);
        co_await std::move(running);
    } catch (const std::exception &error) {
        failed(error);
    }
}

struct RemotePadOptions {
    std::function<void(RemoteKey)> onSend;
    bool enabled = true;
    QColor accentColor{0xFF1565C0u};
    QString powerOnHint;
    QString powerOffHint;
    RemotePadZoom zoom = RemotePadZoom::fit;
    RemotePadLayout layout = RemotePadLayout::graphic;
    QList<RemotePadAction> extras;
    std::function<void(const RemotePadAction &)> onExtra;
};

// The scroll area a pad fills itself with, edge to edge: no frame, no
// horizontal scrolling, the pad's background showing through.
QScrollArea *fillWithPadScrollArea(QWidget *pad, const QString &objectName);

// The sizes of one zoom.
struct RemotePadMetrics {
    int dpadSize, buttonSize, smallButtonSize;
    bool showLabels;
    int sectionGap, groupGap, labelGap;
    static RemotePadMetrics forZoom(RemotePadZoom zoom);
};

namespace remote_pad {
class PadSurface;
}

class RemotePad : public QWidget
{
    Q_OBJECT
public:
    explicit RemotePad(RemotePadOptions options, QWidget *parent = nullptr);

    const RemotePadOptions &options() const { return m_options; }
    // The painted keys, for tests and keyboard focus: the centre of a key in
    // this widget's coordinates, and its tooltip; nothing for a key not shown.
    std::optional<QPoint> keyCentre(RemoteKey key) const;
    std::optional<QPoint> extraCentre(int index) const;
    QString keyTooltip(RemoteKey key) const;
    int tileCount() const;
    // The graphic remote's scale and whether the pad scrolls now.
    qreal graphicScale() const;
    bool scrolls() const;
    QScrollArea *scrollArea() const { return m_scroll; }

    static constexpr qreal kDisabledOpacity = 0.42;
    static constexpr int kRepeatInterval_ms = 140;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    RemotePadOptions m_options;
    QScrollArea *m_scroll;
    remote_pad::PadSurface *m_surface;
};

} // namespace kelzo
