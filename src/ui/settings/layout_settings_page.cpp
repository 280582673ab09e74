#include "ui/settings/layout_settings_page.h"

#include "core/app/app_context.h"
#include "core/data/app_data.h"
#include "ui/base/theme.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kelzo {

namespace {

const QString kHomeLayoutModeKey = QStringLiteral("home_layout_mode");

struct LayoutOption {
    HomeLayoutMode mode;
    const char *icon;
    const char *title;
    const char *description;
};

constexpr LayoutOption kLayoutOptions[] = {
    {HomeLayoutMode::default_, "view_list", "Default (device list + top bar)",
     "Device list on home, top bar navigation. Great for setup and intuitive for installers."},
    {HomeLayoutMode::bottomBar, "apps", "Devices on bottom bar",
     "Devices appear in a bottom bar so you can switch focus quickly without going back to the main device list."},
    {HomeLayoutMode::inputsOutputsOnly, "input", "Inputs / outputs only",
     "Show only inputs and outputs so the device layer fades away once configured. Focus on what you need to see."},
};

} // namespace

QString homeLayoutModeName(HomeLayoutMode mode)
{
    switch (mode) {
    case HomeLayoutMode::bottomBar:
        return QStringLiteral("bottomBar");
    case HomeLayoutMode::inputsOutputsOnly:
        return QStringLiteral("inputsOutputsOnly");
    case HomeLayoutMode::default_:
        break;
    }
    return QStringLiteral("default_");
}

HomeLayoutMode homeLayoutModeFromName(const QString &name)
{
    for (const LayoutOption &option : kLayoutOptions)
        if (homeLayoutModeName(option.mode) == name)
            return option.mode;
    return HomeLayoutMode::default_;
}

LayoutSettingsPage::LayoutSettingsPage(AppContext &context, const QVariantMap &, QWidget *parent)
    : PageScaffold(QStringLiteral("Home layout"), parent), m_context(context)
{
    setObjectName(QStringLiteral("layoutSettingsPage"));
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 12, 16, 12);
    auto *intro = new QLabel(QStringLiteral("Choose how devices and navigation are shown. Change applies after you leave "
                                            "settings."),
                             body);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_options = new QButtonGroup(this);
    for (const LayoutOption &option : kLayoutOptions) {
        auto *row = new QWidget(body);
        auto *rowLayout = new QHBoxLayout(row);
        auto *radio = new QRadioButton(row);
        radio->setObjectName(QStringLiteral("mode:") + homeLayoutModeName(option.mode));
        m_options->addButton(radio, int(option.mode));
        rowLayout->addWidget(radio, 0, Qt::AlignTop);
        auto *icon = new QLabel(row);
        icon->setPixmap(materialIconPixmap(QString::fromLatin1(option.icon), 24, colorScheme().primary, devicePixelRatioF()));
        rowLayout->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        auto *title = new QLabel(QString::fromUtf8(option.title), row);
        setTextRole(title, TextRole::strong);
        title->setBuddy(radio);
        auto *description = new QLabel(QString::fromUtf8(option.description), row);
        description->setWordWrap(true);
        setTextRole(description, TextRole::muted);
        texts->addWidget(title);
        texts->addWidget(description);
        rowLayout->addLayout(texts, 1);
        layout->addWidget(row);
    }
    layout->addStretch();
    setBody(body);
    m_options->button(int(m_mode))->setChecked(true);
    connect(m_options, &QButtonGroup::idClicked, this, [this](int id) {
        if (id >= 0)
            choose(HomeLayoutMode(id));
    });
    detachShown(this, loadSavedMode(), QStringLiteral("Reading the home layout"));
}

QCoro::Task<> LayoutSettingsPage::loadSavedMode()
{
    QPointer<LayoutSettingsPage> self(this);
    const std::optional<QString> stored = co_await m_context.settings().get(kHomeLayoutModeKey);
    if (!self)
        co_return;
    m_loaded = true;
    if (m_chosen)
        co_return; // the user's choice is newer than what was stored
    m_mode = homeLayoutModeFromName(stored.value_or(QString()));
    m_options->button(int(m_mode))->setChecked(true);
}

void LayoutSettingsPage::choose(HomeLayoutMode mode)
{
    m_chosen = true;
    m_mode = mode;
    m_options->button(int(mode))->setChecked(true);
    // Not awaited: the choice shows at once and the store keeps the last write.
    detachShown(this, m_context.settings().set(kHomeLayoutModeKey, homeLayoutModeName(mode)),
                QStringLiteral("Saving the home layout"));
}

} // namespace kelzo
