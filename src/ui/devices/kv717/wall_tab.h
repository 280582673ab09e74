#pragma once

// The Wall tab of a KV-717: the wall grid on the left; the wall's shape
// (columns, rows, cascade group) and the input on the right.
#include "ui/devices/kv717/splicer_change.h"

#include <QWidget>

namespace kelzo::kv717 {

class ChoiceBox;
class Device;
class WallGrid;

class WallTab : public QWidget
{
    Q_OBJECT
public:
    // After a swap the splicer needs a while before it is read again.
    static constexpr int kSwapHold_ms = 3000;
    static constexpr int kHold_ms = 1000;

    WallTab(Device *device, SplicerChange change, QWidget *parent = nullptr);

    ChoiceBox *columnsBox() const { return m_columns; }
    ChoiceBox *rowsBox() const { return m_rows; }
    ChoiceBox *cascadeBox() const { return m_cascade; }
    ChoiceBox *inputBox() const { return m_input; }
    WallGrid *grid() const { return m_grid; }

private:
    void showWall();
    void showInput();
    void chooseShape(int columns, int rows, int cascade);

    Device *m_device;
    SplicerChange m_change;
    ChoiceBox *m_columns;
    ChoiceBox *m_rows;
    ChoiceBox *m_cascade;
    ChoiceBox *m_input;
    WallGrid *m_grid;
};

} // namespace kelzo::kv717
