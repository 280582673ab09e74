#pragma once

// The editor's typed edits aimed at an outside writer's draft: each report
// takes the place of the draft's component, group or command of its id on
// one page and is noted in the session as what changed, so an open layout
// hears it component by component. A report the draft cannot take (its
// component or group is not there) changes nothing and answers false.
#include "core/layout/document/layout_edit_session.h"
#include "core/layout/editor/edit_sink.h"

namespace kelzo::layout {

class LayoutSessionSink final : public EditSink
{
public:
    LayoutSessionSink(LayoutEditSession &session, QString pageId) : m_session(session), m_pageId(std::move(pageId)) {}

    bool componentUpdated(ComponentPtr component) override;
    bool componentsUpdated(QList<ComponentPtr> components) override;
    bool groupUpdated(ButtonGroup group) override;
    bool componentUpdatedWithCommands(ComponentPtr component, QList<LayoutCommand> commands) override;
    bool groupUpdatedWithCommands(ButtonGroup group, QList<LayoutCommand> commands) override;

private:
    void putCommands(QList<LayoutCommand> commands);

    LayoutEditSession &m_session;
    QString m_pageId;
};

} // namespace kelzo::layout
