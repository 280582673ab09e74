#pragma once

// The wizard's device status drawer along the bottom of the step area: a
// 44 px handle with the pipeline summary while closed; open, it rises to
// 70 % of the height it has and shows the pipeline list under the handle.
// It places itself over the bottom of its parent and follows its size.
#include "ui/tools/provisioning/device_pipeline_panel_body.h"

#include <QFrame>

class QScrollArea;
class QToolButton;

namespace kelzo::provisioning {

class AvBulkProvisionWizard;
class AvWizardElidedLabel;
class AvWizardRedrawLatch;
class DeviceStatusDrawerController;

class DeviceStatusBottomDrawer : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kHandleHeight = 44;

    DeviceStatusBottomDrawer(AvBulkProvisionWizard &controller, DeviceStatusDrawerController &drawer,
                             QWidget *host);

    // The drawer's height in a host of the given height: the handle when
    // closed, 70 % when open, never more than the host has nor below zero.
    static int heightFor(bool expanded, int available);

    void refresh();
    // What a tap on a unit's tile opens (the registry entry's details).
    void setEntryOpener(DevicePipelinePanelBody::EntryOpener opener);
    QWidget *handle() const { return m_handle; }
    AvWizardElidedLabel *summaryLabel() const { return m_summary; }
    QToolButton *toggleButton() const { return m_toggle; }
    DevicePipelinePanelBody *body() const { return m_body; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    AvBulkProvisionWizard &m_controller;
    DeviceStatusDrawerController &m_drawer;
    AvWizardRedrawLatch *m_latch = nullptr;
    QFrame *m_handle = nullptr;
    AvWizardElidedLabel *m_summary = nullptr;
    QToolButton *m_toggle = nullptr;
    QFrame *m_divider = nullptr;
    QScrollArea *m_scroll = nullptr;
    DevicePipelinePanelBody *m_body = nullptr;
    bool m_bodyCompact = false;
    DevicePipelinePanelBody::EntryOpener m_opener;
};

} // namespace kelzo::provisioning
