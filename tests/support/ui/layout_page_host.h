#pragma once

// A one-page host of a layout's runtime controls for tests: each page of the
// layout is a canvas on which every component's control sits in the
// component's box (x, y, width, height, stacked by zIndex). The controls get
// their inputs as the layout page gives them: the command, macro, group,
// index values, variable and selection value of a button, the edge and
// select commands of the toggles, the layout of the page jumps, the
// variable, command and group of a dropdown, the variable and command of a
// slider, the layout's commands for a popup menu and a stream preview, the
// context's image store and data folder for an image. Commands go
// through the context's queue; macros through the host's own engine; a page
// jump shows the page and is recorded.
#include "core/app/app_context.h"
#include "core/layout/exec/macros/macro_engine.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/variable_manager.h"
#include "ui/layout/runtime/control_runtime.h"
#include "ui/layout/runtime/layout_button.h"
#include "ui/layout/runtime/layout_dropdown.h"

#include <QHash>
#include <QStackedWidget>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace kelzo::test {

class LayoutPageHost : public QWidget
{
public:
    struct Options
    {
        QString deviceIp = QStringLiteral("127.0.0.1");
        bool editMode = false;
        // The layout's "showFeedbackBubbles" when it has none.
        std::optional<bool> feedback;
        // The controls' timers; none for the event loop's.
        layout::ControlTimerFactory makeTimer;
        // The page's device panel; none for a page without one.
        layout::OpenDevicePanel openDevicePanel;
    };

    LayoutPageHost(AppContext &context, std::shared_ptr<layout::LayoutModel> layout, Options options);
    LayoutPageHost(AppContext &context, std::shared_ptr<layout::LayoutModel> layout)
        : LayoutPageHost(context, std::move(layout), Options())
    {
    }
    ~LayoutPageHost() override;

    layout::LayoutModel &layout() { return *m_layout; }
    layout::VariableManager &variables() { return *m_variables; }
    layout::MacroEngine &macroEngine() { return *m_engine; }
    const layout::ControlRuntime &runtime() const { return m_runtime; }

    // The control of the component on any page; nullptr when none.
    QWidget *control(const QString &componentId) const { return m_controls.value(componentId); }
    template <typename T>
    T *control(const QString &componentId) const
    {
        return qobject_cast<T *>(control(componentId));
    }
    // The control of the component, on a page of its own, removed and built again.
    void rebuild(const QString &componentId);

    QString shownPageId() const;
    bool showPage(const QString &pageId);
    // Every page id the controls jumped to, in order.
    QStringList jumps;
    // The inputs the layout page gives a button.
    static layout::LayoutButtonInputs buttonInputs(layout::LayoutModel &layout, const layout::OperationPage &page,
                                                   const layout::ButtonComponent &button,
                                                   layout::VariableManager &variables);

private:
    QWidget *build(const layout::ComponentPtr &component, QWidget *canvas);
    // The variable, command, group and index values of a dropdown of that kind.
    layout::LayoutDropdownBinding dropdownBinding(const QString &componentId, layout::GroupChildType kind,
                                                  const std::optional<QString> &variableId,
                                                  const std::optional<QString> &commandId,
                                                  const std::optional<QString> &overrideCommandId,
                                                  const std::optional<layout::GroupIndexValues> &stored);

    AppContext &m_context;
    std::shared_ptr<layout::LayoutModel> m_layout;
    std::unique_ptr<layout::VariableManager> m_variables;
    std::unique_ptr<layout::MacroEngine> m_engine;
    layout::ControlRuntime m_runtime;
    QStackedWidget *m_pages = nullptr;
    QHash<QString, QWidget *> m_pageWidgets;
    QHash<QString, QWidget *> m_controls;
};

} // namespace kelzo::test
