#pragma once

// "All ECP keys": the pinned channels, then every ECP key as a labelled chip
// in nine titled groups, and the chip that opens the keyboard. Every chip
// goes by ECP name; the volume and channel chips repeat while held.
#include "core/remotes/roku/roku_app.h"
#include "core/remotes/roku/roku_ecp_keys.h"

#include <QAbstractButton>
#include <QColor>
#include <QTimer>
#include <QWidget>
#include <functional>

class QScrollArea;

namespace kelzo::roku {

class RokuIconCache;
class RokuServicesStrip;

class RokuChipKey : public QAbstractButton
{
    Q_OBJECT
public:
    RokuChipKey(RokuEcpKeySpec spec, QColor accent, std::function<void()> action, QWidget *parent = nullptr);
    const RokuEcpKeySpec &spec() const { return m_spec; }
    QSize sizeHint() const override;
    bool repeating() const { return m_repeat.isActive(); }

    static constexpr int kRepeatInterval_ms = 140;

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void startRepeat();
    void stopRepeat();

    RokuEcpKeySpec m_spec;
    QColor m_accent;
    std::function<void()> m_action;
    QTimer m_hold;
    QTimer m_repeat;
    bool m_held = false;
};

struct RokuGridPadOptions {
    std::function<void(const RokuEcpKeySpec &)> onKeySpec;
    std::function<void()> onOpenKeyboard;
    QList<RokuApp> favorites;
    QString iconBaseUrl;
    std::function<void(const RokuApp &)> onLaunch;
    std::function<void()> onEditChannels;
    bool enabled = false;
    QColor accentColor;
    RokuIconCache *icons = nullptr;
};

class RokuGridPad : public QWidget
{
    Q_OBJECT
public:
    explicit RokuGridPad(RokuGridPadOptions options, QWidget *parent = nullptr);

    // The chip of an ECP name; the keyboard chip by the empty name.
    RokuChipKey *chip(const QString &ecp) const;
    QList<RokuChipKey *> chips() const;
    RokuServicesStrip *strip() const { return m_strip; }
    QScrollArea *scrollArea() const { return m_scroll; }

private:
    RokuGridPadOptions m_options;
    QScrollArea *m_scroll;
    RokuServicesStrip *m_strip;
};

} // namespace kelzo::roku
