#pragma once

// The step list of the macro editor: one tile per step, in order, reordered
// by dragging a tile's handle (the list's own internal move).
#include <QListWidget>

#include <functional>

namespace kelzo::layout {

class MacroStepList;
class MacroStepTile;
class MacroStepTitles;

class MacroEditorStepTiles : public QListWidget
{
    Q_OBJECT
public:
    explicit MacroEditorStepTiles(QWidget *parent = nullptr);

    // A loop's body: body titles, no subtitles, no selection, no taps.
    void setBodyList(bool body) { m_body = body; }
    // Draws the top-level loop step at an index in place of a tile.
    void setLoopBlockBuilder(std::function<QWidget *(int)> builder) { m_loopBlock = std::move(builder); }
    // Builds the tiles again from the list.
    void showSteps(const MacroStepList &list, const MacroStepTitles &titles);
    MacroStepTile *tile(int index) const;
    // The tile or loop block drawn for the step.
    QWidget *rowWidget(int index) const;

Q_SIGNALS:
    // dropIndex is counted in the list before the move.
    void stepMoved(int oldIndex, int dropIndex);
    void selectRequested(int index);
    void duplicateRequested(int index);
    void editRequested(int index);
    void removeRequested(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitItems();

    bool m_body = false;
    std::function<QWidget *(int)> m_loopBlock;
};

} // namespace kelzo::layout
