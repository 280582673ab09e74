#pragma once

// The "Operation" tab of a matrix: output chips filling the width beside a
// column of input chips. A tap on an output picks it; a tap on an input sends
// it to every picked output in one change and clears the picks. The header
// disconnects the picked outputs or picks them all; the presets row is at
// the foot. What the user picked lives here, not on the device: a new tab
// starts with none.
#include "core/devices/framework/matrix_device.h"
#include "ui/widgets/matrix/chip_matrix.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;
class QScrollArea;

namespace kelzo {

class PresetsRow;

// How a family's Operation tab differs.
struct MatrixOperationLook
{
    QString title = QStringLiteral("Select Output");
    QString emptyNotice = QStringLiteral("No active ports");
    RoutingChipLook inputChip = framed();
    RoutingChipLook outputChip = framed();
    // The narrowest an output chip may be; the chips of a row share the
    // width so that they fill it.
    int outputChipMinWidth = 160;
    int outputChipMaxWidth = 240;
    // A family's own chip (a live preview, say): made for a port and kept up
    // to date. Empty: a RoutingChip of the look showing the port's label and
    // what it is connected to. The tab handles taps itself.
    std::function<RoutingChip *(const MatrixPort &port, bool picked, QWidget *parent)> makeChip;
    std::function<void(RoutingChip *chip, const MatrixPort &port)> updateChip;
    // A press held on a chip, with the outputs picked now; empty: a tap.
    std::function<void(RoutingChip *chip, const MatrixPort &port, const PortList &picked)> longPress;
    // A framed chip released around its body; empty: a tap.
    std::function<void(RoutingChip *chip, const MatrixPort &port, const PortList &picked)> aroundTap;
    bool presets = true;
    // A device that always shows an input on every output has no disconnect.
    bool disconnect = true;

    static RoutingChipLook framed()
    {
        RoutingChipLook look;
        look.style = RoutingChipLook::Style::Framed;
        return look;
    }
};

// The chips of one side of the matrix, the shown ports only.
class MatrixChipGrid : public ChipMatrix
{
    Q_OBJECT
public:
    MatrixChipGrid(PortRole role, const MatrixOperationLook &look, QWidget *parent = nullptr);
    PortRole role() const { return m_role; }
    // Brings the chips in line with the ports and the picks.
    void display(const PortList &ports, const PortList &picked);
    // Every chip this wide; 0 leaves the look's own width.
    void setChipWidth(int width);
    int chipWidth() const { return m_width; }
    void setChipHeight(int height);
    // How often the chips were brought in line with a change.
    int redraws() const { return m_redraws; }

Q_SIGNALS:
    void tapped(const kelzo::MatrixPort &port);
    void held(const kelzo::MatrixPort &port);
    void tappedAround(const kelzo::MatrixPort &port);

protected:
    RoutingChip *createChip(const MatrixPort &port) override;
    void updateChip(RoutingChip *chip, const MatrixPort &port) override;

private:
    bool isPicked(const MatrixPort &port) const;
    void relayout();

    PortRole m_role;
    MatrixOperationLook m_look;
    PortList m_picked;
    int m_width = 0;
    int m_height = 0;
    int m_redraws = 0;
};

class MatrixOperationTab : public QWidget
{
    Q_OBJECT
public:
    MatrixOperationTab(MatrixDevice *device, MatrixOperationLook look = {}, QWidget *parent = nullptr);

    MatrixChipGrid *outputs() const { return m_outputs; }
    MatrixChipGrid *inputs() const { return m_inputs; }
    QToolButton *disconnectButton() const { return m_disconnect; }
    QToolButton *selectAllButton() const { return m_selectAll; }
    QLabel *notice() const { return m_notice; }
    PresetsRow *presetsRow() const { return m_presets; }
    // The outputs picked, in the order they were picked.
    const PortList &picked() const { return m_picked; }
    // 240 in a window wider than tall, else a quarter of its width.
    int inputColumnWidth() const;

    // What the chips and buttons do.
    void togglePick(const MatrixPort &output);
    void selectAll();
    QCoro::Task<void> routePickedTo(MatrixPort input);
    QCoro::Task<void> disconnectPicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void fitChips();
    // The picked outputs as the device lists them now.
    PortList currentPicks() const;

    QPointer<MatrixDevice> m_device;
    MatrixOperationLook m_look;
    PortList m_picked;
    QLabel *m_notice;
    QToolButton *m_disconnect;
    QToolButton *m_selectAll;
    QScrollArea *m_outputScroll;
    QWidget *m_inputPanel;
    MatrixChipGrid *m_outputs;
    MatrixChipGrid *m_inputs;
    PresetsRow *m_presets = nullptr;
};

} // namespace kelzo
