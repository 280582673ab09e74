#pragma once

// A screen piece without state of its own: it builds its body from the
// wizard controller and builds it again, one turn of the loop after each
// change notification (a button's own press may be what notified). The
// control that had the keyboard focus keeps it across a rebuild.
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace kelzo::provisioning {

class AvBulkProvisionWizard;

class BenchRebuildHost : public QWidget
{
    Q_OBJECT
public:
    explicit BenchRebuildHost(AvBulkProvisionWizard &controller, QWidget *parent = nullptr);

    AvBulkProvisionWizard &controller() const { return m_controller; }
    QWidget *body() const { return m_body; }
    int buildCount() const { return m_builds; }
    // Builds the body now; derived classes call it once at the end of their constructor.
    void rebuild();

protected:
    virtual QWidget *buildBody(QWidget *parent) = 0;

private:
    AvBulkProvisionWizard &m_controller;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_body;
    int m_builds = 0;
};

} // namespace kelzo::provisioning
