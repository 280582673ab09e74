#pragma once

// The drawn Apple TV remote: On and Sleep; the round click pad with four
// directions and Select in its centre; Back and Home; Play/Pause; the volume
// rocker, whose halves repeat while held. Keys go through the scaffold's
// send handler; while keys are not accepted the pad is dimmed and inert.
#include "core/remotes/remote_key.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QScrollArea;

namespace kelzo::appletv {

class AppleTvRockerHalf;

struct AppleTvGraphicPadOptions {
    std::function<void(RemoteKey)> onSend;
    bool enabled = false;
    QString powerOnHint;
    QString powerOffHint;
};

class AppleTvGraphicPad : public QWidget
{
    Q_OBJECT
public:
    explicit AppleTvGraphicPad(AppleTvGraphicPadOptions options, QWidget *parent = nullptr);

    // The key labelled so ("On", "Sleep", "Up", "Select", "Back", "Home",
    // "Play/Pause", "Vol +", "Vol −", ...); nullptr for none.
    QAbstractButton *key(const QString &label) const { return m_keys.value(label); }
    AppleTvRockerHalf *rockerHalf(const QString &label) const;
    QWidget *clickPad() const { return m_clickPad; }
    QWidget *body() const { return m_body; }
    QScrollArea *scrollArea() const { return m_scroll; }
    bool acceptsKeys() const { return m_options.enabled; }

    static constexpr int kBodyMaxWidth = 268;
    static constexpr int kClickPadSize = 196;
    static constexpr qreal kDisabledOpacity = 0.42;
    static constexpr int kFade_ms = 180;

private:
    QAbstractButton *addKey(QAbstractButton *button, RemoteKey key);
    void tap(RemoteKey key);

    AppleTvGraphicPadOptions m_options;
    QHash<QString, QAbstractButton *> m_keys;
    QScrollArea *m_scroll;
    QWidget *m_body;
    QWidget *m_clickPad;
};

} // namespace kelzo::appletv
