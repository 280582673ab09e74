#pragma once

// A top-level loop step on the macro editor page: a header (drag handle,
// title, step count, chevron, "Duplicate", "Remove") and, when expanded, its
// parameters edited in place and its body as tiles of their own. The block
// only reports; the page changes the step and draws the block again.
#include "core/layout/model/layout_macro.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace kelzo::layout {

class MacroEditorStepTiles;
class MacroStepTitles;

class MacroLoopBlock : public QFrame
{
    Q_OBJECT
public:
    MacroLoopBlock(const MacroStep &loop, const MacroStepTitles &titles, const QList<MacroVariable> &macroVariables,
                   bool selected, bool expanded, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    QString subtitle() const;
    bool isExpanded() const { return m_expanded; }
    QToolButton *chevron() const { return m_chevron; }
    MacroEditorStepTiles *bodyTiles() const { return m_bodyTiles; }

Q_SIGNALS:
    void tapped();
    void toggleRequested();
    void duplicateRequested();
    void removeRequested();
    void countEdited(qint64 value);
    void startEdited(qint64 value);
    void stepEdited(qint64 value);
    void variableChosen(const QString &id);
    void addBodyStepRequested();
    void bodyStepMoved(int oldPosition, int dropPosition);
    void bodyDuplicateRequested(int position);
    void bodyEditRequested(int position);
    void bodyRemoveRequested(int position);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *buildBody(const MacroStep &loop, const MacroStepTitles &titles,
                       const QList<MacroVariable> &macroVariables);

    QWidget *m_header;
    QLabel *m_handle;
    QLabel *m_title;
    QLabel *m_subtitle;
    QToolButton *m_chevron;
    MacroEditorStepTiles *m_bodyTiles = nullptr;
    bool m_expanded;
    bool m_pressed = false;
};

} // namespace kelzo::layout
