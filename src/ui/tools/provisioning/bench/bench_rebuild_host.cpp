/*
 * Swaps a whole body widget for a freshly built one whenever the bench step changes, carrying the
 * focus over by object name.
 */
#include "ui/tools/provisioning/bench/bench_rebuild_host.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/bench_step_controller.h"
#include "ui/tools/provisioning/bench/bench_change_follower.h"

#include <QApplication>
#include <QVBoxLayout>

namespace kelzo::provisioning {

BenchRebuildHost::BenchRebuildHost(AvBulkProvisionWizard &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // Only schedules later rebuilds; buildBody is pure virtual here, so the first build has to
    // wait for the derived constructor.
    new BenchChangeFollower(m_controller.bench(), this, [this] { rebuild(); });
}

void BenchRebuildHost::rebuild()
{
    if (m_controller.isDisposed())
        return;
    QString focused;
    // Noted before the old body is deleted, which would lose the focus. A control without an
    // object name can't be found again and doesn't get it back.
    if (QWidget *focus = QApplication::focusWidget(); focus && m_body && m_body->isAncestorOf(focus))
        focused = focus->objectName();
    QWidget *old = m_body;
    m_body = buildBody(this);
    ++m_builds;
    if (old) {
        // Never inside one of the old body's own handlers: rebuilds run from the loop.
        m_column->replaceWidget(old, m_body);
        delete old;
    } else {
        m_column->addWidget(m_body);
    }
    // Shown first, because a hidden widget can't take the focus right away.
    m_body->show();
    if (!focused.isEmpty())
        if (auto *again = m_body->findChild<QWidget *>(focused); again && again->isEnabled())
            again->setFocus(Qt::OtherFocusReason);
}

} // namespace kelzo::provisioning
