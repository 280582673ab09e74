#pragma once

// Draws the host's panel over the page it covers: a dimming layer that
// closes the panel on a click, and at the right edge, full height, a sheet
// with a header (the device's name, a spinner while opening, Close), a rule
// and the body of the session's phase. While it shows, Tab and Shift+Tab
// stay inside the sheet; when it goes, the keyboard focus returns to where it
// was when the panel opened (the button that opened it).
#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kelzo {
class BusySpinner;
}

namespace kelzo::layout {

class DevicePanelHost;

class DevicePanelOverlay : public QWidget
{
    Q_OBJECT
public:
    // Covers `parent` and follows its size.
    DevicePanelOverlay(DevicePanelHost *host, QWidget *parent);

    // 0 for no room; the whole width up to 236; 36 less up to 600; else 400.
    static int panelWidthFor(int screenWidth);

    QWidget *sheet() const { return m_sheet; }
    QLabel *titleLabel() const { return m_title; }
    QToolButton *closeButton() const { return m_close; }
    BusySpinner *headerSpinner() const { return m_headerSpinner; }
    QLabel *errorLabel() const { return m_error; }

protected:
    // Escape inside the panel closes it, before the window takes it for Back.
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void refresh();
    void placeSheet();
    QList<QWidget *> focusableInSheet() const;
    void focusIntoSheet();

    QPointer<DevicePanelHost> m_host;
    QWidget *m_sheet;
    QLabel *m_title;
    QString m_titleText;
    BusySpinner *m_headerSpinner;
    QToolButton *m_close;
    QWidget *m_body;
    QVBoxLayout *m_bodyColumn;
    BusySpinner *m_bodySpinner;
    QWidget *m_errorBox;
    QLabel *m_error;
    QPointer<QWidget> m_panel;
    // Where the focus goes back to when the panel closes.
    QPointer<QWidget> m_returnFocus;
};

} // namespace kelzo::layout
