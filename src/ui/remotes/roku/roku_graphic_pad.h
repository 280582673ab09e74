#pragma once

// The drawn Roku remote: power, home, back and mute; the volume rocker, the
// direction pad and the playback rocker; info, replay, search, find and
// type; then the pinned channels. Logical keys go through the scaffold's
// send handler, "Search" and "FindRemote" by ECP name.
#include "core/remotes/remote_key.h"
#include "core/remotes/roku/roku_app.h"

#include <QColor>
#include <QHash>
#include <QWidget>
#include <functional>

class QScrollArea;

namespace kelzo::roku {

class RokuIconButton;
class RokuIconCache;
class RokuServicesStrip;

struct RokuGraphicPadOptions {
    std::function<void(RemoteKey)> onSend;
    std::function<void(const QString &name)> onKeypressName;
    std::function<void()> onType;
    QList<RokuApp> favorites;
    QString iconBaseUrl;
    std::function<void(const RokuApp &)> onLaunch;
    std::function<void()> onEditChannels;
    bool enabled = false;
    QColor accentColor;
    QString powerOnHint;
    QString powerOffHint;
    RokuIconCache *icons = nullptr;
};

class RokuGraphicPad : public QWidget
{
    Q_OBJECT
public:
    explicit RokuGraphicPad(RokuGraphicPadOptions options, QWidget *parent = nullptr);

    // The key labelled so ("On", "Vol +", "OK", "Type", ...); nullptr for none.
    RokuIconButton *key(const QString &label) const { return m_keys.value(label); }
    RokuServicesStrip *strip() const { return m_strip; }
    QScrollArea *scrollArea() const { return m_scroll; }

private:
    RokuIconButton *addKey(QWidget *parent, const QString &icon, const QString &label, int diameter,
                           std::function<void()> action);
    // One press: nothing while keys are not accepted.
    void tap(const std::function<void()> &action);

    RokuGraphicPadOptions m_options;
    QHash<QString, RokuIconButton *> m_keys;
    QScrollArea *m_scroll;
    RokuServicesStrip *m_strip = nullptr;
};

} // namespace kelzo::roku
