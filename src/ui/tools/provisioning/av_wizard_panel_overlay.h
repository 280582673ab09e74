#pragma once

// A wizard panel laid over its host behind a dimmed layer: the bottom sheet
// (the whole window's width, 0.92 of its height at first, dragged by its
// handle between 0.45 and 0.96) or the end drawer (at the right edge of the
// page, AvWizardLayout::sidePanelExtent wide). A tap on the dimmed layer,
// Escape or the close button closes it: closed() is emitted once and the
// overlay deletes itself.
#include "ui/tools/provisioning/av_wizard_panel_controller.h"

#include <QWidget>

class QFrame;

namespace kelzo::provisioning {

class AvWizardPanelHeader;

class AvWizardPanelOverlay : public QWidget
{
    Q_OBJECT
public:
    enum class Form { sheet, drawer };
    static constexpr double kSheetStart = 0.92;
    static constexpr double kSheetMin = 0.45;
    static constexpr double kSheetMax = 0.96;

    // host: the window for a sheet, the page for a drawer.
    AvWizardPanelOverlay(Form form, QWidget *host, const QString &title, const AvWizardPanelBuilder &builder);

    Form form() const { return m_form; }
    QFrame *panel() const { return m_panel; }
    AvWizardPanelHeader *header() const { return m_header; }
    // Of the window's height; the sheet only.
    double extent() const { return m_extent; }
    void setExtent(double fraction);
    void dismiss();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void place();

    Form m_form;
    QFrame *m_panel = nullptr;
    AvWizardPanelHeader *m_header = nullptr;
    QWidget *m_handle = nullptr;
    double m_extent = kSheetStart;
    double m_dragStartExtent = 0;
    int m_dragStartY = 0;
    bool m_closed = false;
};

} // namespace kelzo::provisioning
