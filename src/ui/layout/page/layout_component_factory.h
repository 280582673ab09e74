#pragma once

// Makes the live control of each component of a layout page: the control of
// its kind with the inputs the page holds (commands by id, macros, the
// variables, the page's runtime), a row or column of option buttons for a
// radio group, a tinted "Broken" box for a component that could not be read
// and a grey box naming any kind this build does not know. The caller places
// the control at the component's box.
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_macro.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/variable_manager.h"
#include "ui/layout/runtime/control_runtime.h"
#include "ui/layout/runtime/layout_button.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace kelzo {
class AppContext;
}

namespace kelzo::layout {

struct ComponentFactoryInputs
{
    AppContext *context = nullptr;
    // The whole layout: page jumps list and reach every page of it.
    std::shared_ptr<const LayoutModel> layout;
    VariableManager *variables = nullptr;
    // The device's own commands overlaid by the layout's, by id.
    QHash<QString, LayoutCommand> commands;
    QHash<QString, LayoutMacro> macros;
    ControlRuntime runtime;
    // Told a stream's natural size while its component knows none; none: not asked.
    std::function<void(const QString &componentId, int width, int height)> onStreamSourceSize;
};

// The control of the component, a child of `parent`, sized to the component.
QWidget *buildLayoutComponent(const ComponentFactoryInputs &inputs, const ComponentPtr &component, QWidget *parent);

// Hands a control the factory built the component's new content in place;
// false when the control cannot take it and is to be built anew.
bool updateLayoutComponent(const ComponentFactoryInputs &inputs, QWidget *control, const ComponentPtr &component);

// The inputs a grouped or single button gets from its layout.
LayoutButtonInputs layoutButtonInputs(const ComponentFactoryInputs &inputs, const ButtonComponent &button);

} // namespace kelzo::layout
