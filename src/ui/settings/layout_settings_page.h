#pragma once

// The home layout mode, one of three, stored under "home_layout_mode" as
// soon as it is chosen.
#include "ui/widgets/page_scaffold.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>

class QButtonGroup;

namespace kelzo {

class AppContext;

enum class HomeLayoutMode { default_, bottomBar, inputsOutputsOnly };

QString homeLayoutModeName(HomeLayoutMode mode);
// Any text but the three names reads as the default mode.
HomeLayoutMode homeLayoutModeFromName(const QString &name);

class LayoutSettingsPage : public PageScaffold
{
    Q_OBJECT
public:
    explicit LayoutSettingsPage(AppContext &context, const QVariantMap &arguments = {}, QWidget *parent = nullptr);

    HomeLayoutMode mode() const { return m_mode; }
    bool loaded() const { return m_loaded; }

private:
    QCoro::Task<> loadSavedMode();
    void choose(HomeLayoutMode mode);

    AppContext &m_context;
    HomeLayoutMode m_mode = HomeLayoutMode::default_;
    bool m_loaded = false;
    bool m_chosen = false;
    QButtonGroup *m_options;
};

} // namespace kelzo
