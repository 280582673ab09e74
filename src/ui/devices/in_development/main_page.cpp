/*
 * Shows a placeholder page with the record's tag as title, a note and a button home. The public
 * constructor obtains the device and restores it from its record, then delegates to the private
 * one, which starts polling and builds the single tab. The title is set once and again on each
 * change of the device.
 */
#include "ui/devices/in_development/main_page.h"

#include "core/devices/in_development/device.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/page_scaffold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::in_development {

namespace {

// The device the route hands over, or a new one, with the record of the route.
std::shared_ptr<Device> deviceFrom(ServiceProvider &services, const DevicePageArguments &arguments)
{
    std::shared_ptr<Device> device = pageDevice<Device>(services, arguments);
    device->restoreFromRecord();
    return device;
}

// An unset tag counts as an empty title.
QString recordTag(const DeviceItem &record)
{
    return record.tag.isSet() ? record.tag.get() : QString();
}

} // namespace

// Delegating lets one device serve both the base class and `m_device`; it is restored before the
// page reads its tag.
MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(services, deviceFrom(services, arguments), parent)
{
}

// The base class is initialized first and gets a copy of the pointer, then the member takes the
// original. `device` is empty after that, so the body uses `m_device`.
MainPage::MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent)
    : DevicePage(services, device, parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("inDevelopmentPage"));
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    // Nothing to offer beyond the way back.
    menuButton()->hide();
    startPolling(recordTag(m_device->item));
    // One tab with neither of its two texts set; its content comes from `makeBody()` when the
    // builder is called.
    setTabs({Tab{QString(), QString(), [this](QWidget *parent) { return makeBody(parent); }}});
    scaffold()->setTitle(recordTag(m_device->item));
    connect(m_device.get(), &DeviceObject::changed, this, [this] { scaffold()->setTitle(recordTag(m_device->item)); });
}

MainPage::~MainPage() = default;

QWidget *MainPage::makeBody(QWidget *parent)
{
    auto *body = new QWidget(parent);
    auto *column = new QVBoxLayout(body);
    column->setSpacing(24);

    auto *note = new QLabel(QStringLiteral("This feature is in development."), body);
    note->setObjectName(QStringLiteral("inDevelopmentNote"));
    setTextRole(note, TextRole::titleMedium);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);

    auto *back = new QPushButton(QStringLiteral("Back to Home"), body);
    back->setObjectName(QStringLiteral("inDevelopmentBackToHome"));
    back->setMinimumWidth(200);
    connect(back, &QPushButton::clicked, this, [this] { backToHome(); });

    // Equal stretches above and below keep the note and the button in the middle of the height.
    column->addStretch(1);
    column->addWidget(note);
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return body;
}

// Does nothing when the page is not inside a navigator. The other routes are popped only after
// this one has agreed to go, and from then on only the local `navigator` is used, not the page.
void MainPage::backToHome()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // A locked route asks for the password first and closes itself once it is given.
    if (navigator->maybePop())
        navigator->popUntilRoot();
}

} // namespace kelzo::in_development
