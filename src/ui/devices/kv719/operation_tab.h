#pragma once

// The KV-719's Operation tab: the shared tab, with output chips that grow
// into cards filling the room beside the inputs. The columns are those with
// which the largest cards (a 16:9 picture over the name lines) show all at
// once; a live preview takes the card's picture area, a chip without one
// centres its lines in the card. When even cards of the narrowest width
// that their texts need cannot all show, the chips take as many columns as
// the width holds and their own height (up to twice it while the room
// allows; a preview above), and the outputs scroll.
#include "ui/devices/framework/matrix_operation_tab.h"

class QScrollArea;

namespace kelzo::kv719 {

class OperationTab : public MatrixOperationTab
{
    Q_OBJECT
public:
    OperationTab(MatrixDevice *device, MatrixOperationLook look, QWidget *parent = nullptr);

    struct Fit
    {
        int columns = 1;
        int cardWidth = 0;
        // Every card shows without scrolling, each a picture's height taller than the lines.
        bool filled = false;
    };
    // The cards for `count` outputs in `width` by `height`, with `gap`s
    // between them, lines `lines` high, none narrower than `narrowest`.
    static Fit fit(int count, int width, int height, int hGap, int vGap, int lines, int narrowest);

    // The widest any output chip's texts need.
    int narrowestCard() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitCards();

    QScrollArea *m_outputScroll;
    bool m_fitting = false;
};

} // namespace kelzo::kv719
