#pragma once

// The live page-jump controls of a layout page: a button bound to one target
// page and a selector of pages. Both change the shown page through the page's
// jump callback, then, one turn of the event loop later, may run a macro;
// the outcome shows as a feedback frame.
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/layout_model.h"
#include "ui/layout/runtime/button_surface.h"
#include "ui/layout/runtime/control_runtime.h"

#include <QCoro/QCoroTask>

class QComboBox;
class QLabel;

namespace kelzo::layout {

// True only for a non-empty id that a page of the layout has exactly.
bool layoutHasPage(const LayoutModel &layout, const QString &pageId);

class LayoutPageJumpButton : public ButtonSurface
{
    Q_OBJECT
public:
    LayoutPageJumpButton(PageJumpButtonComponent component, std::shared_ptr<const LayoutModel> layout,
                         ControlRuntime runtime, QWidget *parent = nullptr);

    void handlePress();

private:
    QCoro::Task<> jump(QString pageId);

    PageJumpButtonComponent m_component;
    std::shared_ptr<const LayoutModel> m_layout;
    ControlRuntime m_runtime;
};

class LayoutPageJumpDropdown : public QWidget
{
    Q_OBJECT
public:
    LayoutPageJumpDropdown(PageJumpDropdownComponent component, std::shared_ptr<const LayoutModel> layout,
                           ControlRuntime runtime, QWidget *parent = nullptr);

    // The pages offered: those of pageIds in the layout's order, or all.
    QList<PagePtr> offeredPages() const;
    std::optional<QString> rememberedPageId() const { return m_remembered; }
    QComboBox *selector() const { return m_selector; }
    // Fills the selector from the layout and the remembered page.
    void rebuild();

    void onPageSelected(const QString &pageId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> jump(QString pageId);

    PageJumpDropdownComponent m_component;
    std::shared_ptr<const LayoutModel> m_layout;
    ControlRuntime m_runtime;
    std::optional<QString> m_remembered;
    QLabel *m_label = nullptr;
    QComboBox *m_selector = nullptr;
};

} // namespace kelzo::layout
