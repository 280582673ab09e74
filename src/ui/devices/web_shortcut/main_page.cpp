/*
 * Builds a web shortcut's page from its device record and launches the link through openInBrowser.
 * The constructor reads the address once, for the label and the button's enabled state, while the
 * launch passes on the device's item. Showing the page queues an automatic opening on a zero
 * timer; the button calls the same method without the once-only limit. m_autoOpenScheduled covers
 * the wait for the timer and m_autoOpened the time after it, so together they keep repeated shows
 * to one automatic opening.
 */
#include "ui/devices/web_shortcut/main_page.h"

#include "core/remotes/web_link_data.h"
#include "core/remotes/web_shortcut/device.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/web_link_launcher.h"
#include "ui/widgets/material_icon.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo::web_shortcut {

namespace {

std::shared_ptr<Device> shortcutDevice(ServiceProvider &services, const DevicePageArguments &arguments)
{
    return pageDevice<Device>(services, arguments);
}

QString shortcutTitle(const DeviceItem &record)
{
    // An unset tag is never read; the page then has an empty title.
    return record.tag.isSet() ? record.tag.get() : QString();
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : PageScaffold(QString(), parent), m_services(services), m_device(shortcutDevice(services, arguments))
{
    setObjectName(QStringLiteral("webShortcutPage"));
    setTitle(shortcutTitle(m_device->item));
    titleLabel()->setAlignment(Qt::AlignCenter);

    const std::optional<QUrl> address = m_device->address();
    const ColorScheme colors = colorScheme();

    auto *body = new QWidget(this);
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(24, 24, 24, 24);
    auto *column = new QWidget(body);
    column->setMaximumWidth(560);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(16);

    auto *icon = new QLabel(column);
    icon->setObjectName(QStringLiteral("webShortcutIcon"));
    icon->setPixmap(materialIconPixmap(QStringLiteral("language"), 96, colors.primary, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    auto *heading = new QLabel(QStringLiteral("Web shortcut"), column);
    heading->setObjectName(QStringLiteral("webShortcutHeading"));
    setTextRole(heading, TextRole::titleLarge);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);

    // A password in the address stays off the screen; the browser still gets it.
    m_address = new QLabel(address ? address->toString(QUrl::RemovePassword) : QStringLiteral("No URL configured"), column);
    m_address->setObjectName(QStringLiteral("webShortcutAddress"));
    setTextRole(m_address, address ? TextRole::body : TextRole::secondary);
    m_address->setAlignment(Qt::AlignCenter);
    m_address->setWordWrap(true);
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_address);

    m_open = new QPushButton(materialIcon(QStringLiteral("open_in_new"), colors.onPrimary, 20),
                             QStringLiteral("Open in browser"), column);
    m_open->setObjectName(QStringLiteral("webShortcutOpen"));
    setButtonKind(m_open, ButtonKind::prominent);
    m_open->setMinimumWidth(260);
    // Without an address the page still appears, with a notice in the label and this button
    // disabled.
    m_open->setEnabled(address.has_value());
    connect(m_open, &QPushButton::clicked, this, [this] { openInBrowser(false); });
    layout->addWidget(m_open, 0, Qt::AlignHCenter);

    m_back = new QPushButton(QStringLiteral("Back to devices"), column);
    m_back->setObjectName(QStringLiteral("webShortcutBack"));
    m_back->setMinimumWidth(260);
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    layout->addWidget(m_back, 0, Qt::AlignHCenter);

    auto *row = new QHBoxLayout;
    // The column takes nearly all the width until its 560 px maximum; beyond that the equal
    // stretches centre it.
    row->addStretch(1);
    row->addWidget(column, 100);
    row->addStretch(1);
    // Spare height is split one to two, so 300 px puts 100 above the column and 200 below it.
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(2);
    setBody(body);
}

MainPage::~MainPage() = default;

void MainPage::showEvent(QShowEvent *event)
{
    PageScaffold::showEvent(event);
    // A page can be shown many times, and a second show may come before the timer of the first has
    // fired.
    if (m_autoOpened || m_autoOpenScheduled)
        return;
    m_autoOpenScheduled = true;
    // After the first paint: the page is on screen before the browser takes the focus.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the attempt: if the page was hidden meanwhile, openInBrowser returns
        // early and the next show can queue again.
        m_autoOpenScheduled = false;
        openInBrowser(true);
    });
}

void MainPage::openInBrowser(bool automatic)
{
    if (!isVisible())
        return;
    if (automatic) {
        if (m_autoOpened)
            return;
        // Set only past the visibility test, so a hidden page keeps its automatic opening. A press
        // of the button leaves the flag alone.
        m_autoOpened = true;
    }
    WebLinkLauncher::openDevice(m_services, this, m_device->item);
}

} // namespace kelzo::web_shortcut
