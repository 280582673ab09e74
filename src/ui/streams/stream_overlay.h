#pragma once

// A tinted layer with the waiting chrome in its middle.
#include "ui/streams/stream_preview_waiting_chrome.h"

#include <QColor>
#include <QWidget>

namespace kelzo::streams {

class StreamOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit StreamOverlay(QColor background, QWidget *parent = nullptr);
    void setBackground(QColor background);
    // Shows the chrome with these values; an empty icon hides it.
    void setChrome(const QString &message, const QString &icon, bool isError);
    StreamPreviewWaitingChrome *chrome() const { return m_chrome; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_background;
    StreamPreviewWaitingChrome *m_chrome;
};

} // namespace kelzo::streams
