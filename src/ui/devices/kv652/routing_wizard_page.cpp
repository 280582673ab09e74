/*
 * Builds the wizard's frame once, then swaps a single step view in and out of it as the wizard
 * moves. Tabs, Back, Continue and the step views themselves all end in goToStep, where the
 * RoutingWizard working copy answers with stay, moved or submit. That copy holds currentStep,
 * completed and changed, so each new view is built from it rather than from the view before.
 * Leaving from the first step and submitting after the last run as coroutines that wait on a
 * dialog, and m_submitting keeps Back and Continue quiet meanwhile.
 */
#include "ui/devices/kv652/routing_wizard_page.h"

#include "core/devices/kv652/device.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/kv652/routing_wizard_steps.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QApplication>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv652 {

// The working copy is made from *device, so the device must not be null here. Later it may go away
// before the page does, which is why m_device is a QPointer and is tested before use.
RoutingWizardPage::RoutingWizardPage(Device *device, QWidget *parent)
    : QWidget(parent), m_device(device), m_wizard(std::make_unique<RoutingWizard>(*device))
{
    setObjectName(QStringLiteral("kv652RoutingWizard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scaffold = new PageScaffold(QStringLiteral("Routing Wizard"), this);
    outer->addWidget(scaffold);
    auto *page = new QWidget(scaffold);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *strip = new QHBoxLayout;
    strip->setSpacing(0);
    for (int i = 0; i < RoutingWizard::kSteps; ++i) {
        auto *tab = new QToolButton(page);
        tab->setObjectName(QStringLiteral("stepTab_%1").arg(i + 1));
        tab->setText(QStringLiteral("Step %1").arg(i + 1));
        tab->setCheckable(true);
        tab->setAutoRaise(true);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tab->setMinimumHeight(40);
        strip->addWidget(tab);
        // A tab's place in m_tabs is its step number; updateTabs compares that index with
        // currentStep.
        m_tabs << tab;
        // The tapped step shows; the move's own rules then decide where the wizard stands.
        connect(tab, &QToolButton::clicked, this, [this, i] { goToStep(i, m_wizard->changed[size_t(i)]); });
    }
    column->addLayout(strip);
    auto *rule = new QFrame(page);
    setDivider(rule);
    column->addWidget(rule);

    m_body = new QWidget(page);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body, 1);

    auto *footer = new QWidget(page);
    auto *actions = new QHBoxLayout(footer);
    actions->setContentsMargins(16, 8, 16, 8);
    actions->addStretch(1);
    m_back = new QPushButton(QStringLiteral("Back"), footer);
    m_back->setObjectName(QStringLiteral("wizardBack"));
    setButtonKind(m_back, ButtonKind::link);
    m_continue = new QPushButton(QStringLiteral("Continue"), footer);
    m_continue->setObjectName(QStringLiteral("wizardContinue"));
    setAccent(m_continue);
    for (QPushButton *button : {m_back, m_continue}) {
        button->setAutoDefault(false);
        actions->addWidget(button);
    }
    setFooter(footer);
    column->addWidget(footer);
    connect(m_back, &QPushButton::clicked, this, &RoutingWizardPage::pressBack);
    connect(m_continue, &QPushButton::clicked, this, &RoutingWizardPage::pressContinue);

    scaffold->setBody(page);
    // This comes last because showStep uses the tabs and the layout of m_body.
    showStep();
}

RoutingWizardPage::~RoutingWizardPage() = default;

bool RoutingWizardPage::tabLit(int index) const
{
    if (index == m_wizard->currentStep)
        return true;
    // The first tab has no step before it and goes by its own flag. With step 2 shown and only
    // steps 0 and 1 complete, tabs 0 and 1 are lit by completed[0], tab 2 because it is shown, and
    // tab 3 stays dim because completed[2] is false.
    return m_wizard->completed[size_t(index == 0 ? 0 : index - 1)];
}

void RoutingWizardPage::updateTabs()
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        // A click toggles a checkable button before the clicked signal arrives, so the checked
        // state is set again from currentStep even when the move was refused.
        m_tabs[i]->setChecked(i == m_wizard->currentStep);
        setTextColor(m_tabs[i], tabLit(i) ? colorScheme().onSurface : colorScheme().outline);
    }
}

void RoutingWizardPage::showStep()
{
    const int step = m_wizard->currentStep;
    updateTabs();
    if (m_view) {
        // The old view may be the one whose handler asked for this move.
        m_view->hide();
        // Deletion waits for the event loop, so a handler of the old view can still return through
        // it. Text that was not saved into the working copy goes with the view.
        m_view->deleteLater();
    }
    // The callback holds a bare page pointer, which is enough because the views are children of
    // m_body and die with the page.
    auto go = [this](int requested, bool changedFlag) { goToStep(requested, changedFlag); };
    switch (step) {
    case 0:
        m_view = new SwitchCountStep(*m_wizard, go, m_body);
        break;
    case 1:
        m_view = new SwitchPropertiesStep(*m_wizard, go, m_body);
        break;
    case 2:
        m_view = new SwitchPortsStep(*m_wizard, go, m_body);
        break;
    default:
        // The last view gets the device in place of the callback: it works on the switches and
        // does not ask for a further step.
        m_view = new SwitchVlansStep(*m_wizard, m_device, m_body);
        break;
    }
    m_body->layout()->addWidget(m_view);
    m_view->show();
    // No field keeps the keyboard after a move.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
}

void RoutingWizardPage::goToStep(int requested, bool changedFlag)
{
    switch (m_wizard->goToStep(requested, changedFlag)) {
    case RoutingWizard::Move::submit:
        detachShown(this, submit(), QStringLiteral("Applying the routing setup"));
        return;
    case RoutingWizard::Move::moved:
        showStep();
        return;
    case RoutingWizard::Move::stay:
        break;
    }
    // A refused move keeps the step and what was typed in its form.
    updateTabs();
}

void RoutingWizardPage::pressContinue()
{
    if (!m_view || m_submitting)
        return;
    const int step = m_wizard->currentStep;
    if (!m_view->validate())
        return;
    // The order matters: the flag is set before goToStep, which recolours the tabs from it, and
    // save() reads the fields before the move replaces their view.
    m_wizard->completed[size_t(step)] = true;
    m_view->save();
    // On the last step, index 3, this requests 4, which is one past the end and leads to submit().
    goToStep(m_wizard->currentStep + 1, m_wizard->changed[size_t(step)]);
}

void RoutingWizardPage::pressBack()
{
    if (m_submitting)
        return;
    if (m_wizard->currentStep == 0) {
        detachShown(this, confirmDiscard(), QStringLiteral("Leaving the routing wizard"));
        return;
    }
    // Going back neither validates nor saves the step shown.
    goToStep(m_wizard->currentStep - 1, m_wizard->changed[size_t(m_wizard->currentStep)]);
}

QCoro::Task<void> RoutingWizardPage::confirmDiscard()
{
    // The page can be destroyed while the dialog is open, so it is tested again before leave()
    // touches it.
    QPointer<RoutingWizardPage> self(this);
    const bool discard = co_await showConfirmationModal(
        this, QStringLiteral("Are you sure you want to discard changes and return to the previous page?"), {},
        DialogTone::destructive);
    if (discard && self)
        leave();
}

void RoutingWizardPage::leave()
{
    // Popping only when this page is on top keeps the call from removing some other page.
    if (Navigator *navigator = Navigator::of(this); navigator && navigator->top() == this)
        navigator->pop();
}

QCoro::Task<void> RoutingWizardPage::submit()
{
    QPointer<RoutingWizardPage> self(this);
    qInfo().noquote() << QStringLiteral("continue, case 4");
    if (m_submitting)
        co_return;
    // A local pointer is kept because m_device cannot be read once the page is gone.
    QPointer<Device> device = m_device;
    // With no step changed there is nothing to confirm or store, so the page closes at once, and
    // the device still announces its status.
    if (!m_wizard->anyChanged()) {
        leave();
        if (device) {
            device->markSummaryDue();
            device->announce(DeviceChange::status);
        }
        co_return;
    }
    m_submitting = true;
    const bool apply = co_await showConfirmationModal(this, QStringLiteral("Are you sure you want to apply these settings?"), {});
    if (!self)
        co_return;
    // Cleared so that a declined dialog leaves Back and Continue usable; it is set again below for
    // the time the device takes the setup.
    m_submitting = false;
    if (!apply || !device)
        co_return;
    m_submitting = true;
    // The device takes the setup: the port map over all switches (names and
    // favourites kept by switch and port number), default pages until the
    // switches are read, and the record's fields; passwords go to the secret store.
    const bool stored = co_await device->takeRoutingSetup(*m_wizard);
    if (!stored)
        qInfo().noquote() << QStringLiteral("Routing Wizard: the record could not be stored");
    if (!self)
        co_return;
    // Looked up before leave(), since a popped page may no longer find its navigator, and the
    // advice below has to appear on the page that is then on top.
    Navigator *navigator = Navigator::of(this);
    leave();
    if (device) {
        device->markSummaryDue();
        device->announce(DeviceChange::status);
    }
    if (!stored && navigator && navigator->top())
        showAdvice(navigator->top(), QStringLiteral("The routing setup is in use but could not be saved; it is lost when the "
                                                    "device page closes. Run the Routing Wizard again to save it."));
}

} // namespace kelzo::kv652
