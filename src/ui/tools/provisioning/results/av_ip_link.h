#pragma once

// An endpoint's IPv4 address as a link: in the primary colour, monospace and
// underlined, optionally followed by an open-in-new icon. A click (or Enter,
// Space) opens "http://" and the address in the browser; a long press, a
// right click or the context-menu key copies the address. An address that is
// not launchable is plain text with no action.
#include "ui/base/theme.h"

#include <QTimer>
#include <QWidget>

namespace kelzo::provisioning {

class AvIpLink : public QWidget
{
    Q_OBJECT
public:
    explicit AvIpLink(const QString &address, int pixelSize = TextSizes::bodySmall, bool showIcon = false,
                      int iconSize = 12, QWidget *parent = nullptr);

    const QString &address() const { return m_address; }
    bool isLaunchable() const { return m_launchable; }
    bool showsIcon() const { return m_showIcon && m_launchable; }
    // Bold, for an address that heads its line.
    void setBold(bool bold);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFont textFont() const;

    QString m_address;
    int m_pixelSize;
    bool m_showIcon;
    int m_iconSize;
    bool m_launchable;
    bool m_bold = false;
    QTimer m_hold;
    bool m_held = false;
};

} // namespace kelzo::provisioning
