#pragma once

// The step list of the macro editor: one tile per step, in order, reordered
// by dragging a tile's handle (the list's own internal move).
#include <QListWidget>

namespace kelzo::layout {

class MacroStepList;
class MacroStepTile;
class MacroStepTitles;

class MacroEditorStepTiles : public QListWidget
{
    Q_OBJECT
public:
    explicit MacroEditorStepTiles(QWidget *parent = nullptr);

    // Builds the tiles again from the list.
    void showSteps(const MacroStepList &list, const MacroStepTitles &titles);
    MacroStepTile *tile(int index) const;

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
};

} // namespace kelzo::layout
