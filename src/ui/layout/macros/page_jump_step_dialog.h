#pragma once

// A page-jump step: which operation page of the layout to show.
#include "core/layout/model/operation_page.h"
#include "ui/layout/macros/step_dialog_frame.h"

#include <functional>

namespace kelzo::layout {

class PageJumpStepDialog : public StepDialogFrame
{
    Q_OBJECT
public:
    PageJumpStepDialog(const QList<PagePtr> &pages, const std::optional<QString> &initialPageId,
                       std::function<void(const QString &)> onSave, QWidget *parent = nullptr);

protected:
    void answer() override;

private:
    std::function<void(const QString &)> m_onSave;
    std::optional<QString> m_selectedPageId;
};

} // namespace kelzo::layout
