#pragma once

// The "Operation" tab of a matrix: output chips filling the width beside a
// column of input chips. A tap on an output picks it; a tap on an input sends
// it to every picked output in one change and clears the picks. The header
// disconnects the picked outputs or picks them all; the presets row is at
// the foot. What the user picked lives here, not on the device: a new tab
// starts with none, unless its page keeps the picks for it.
//
// In the apply mode a tap on an input picks it instead (one at a time), and
// a floating "Apply" button, shown while outputs and an input are picked,
// sends the route and clears the picks.
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"
#include "ui/widgets/matrix/chip_matrix.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QToolButton;
class QScrollArea;

namespace kelzo {

class PresetsRow;

// What the user picked on an Operation tab: outputs in the order picked and,
// in the apply mode, one input.
struct MatrixPicks
{
    PortList outputs;
    std::optional<MatrixPort> input;
    void clear()
    {
        outputs.clear();
        input.reset();
    }
};

// How a family's Operation tab differs.
struct MatrixOperationLook
{
    QString title = QStringLiteral("Select Output");
    QString emptyNotice = QStringLiteral("No active ports");
    // When the notice shows: no output is linked up, or (a family whose
    // ports carry no link state) neither side lists a port at all.
    enum class EmptyWhen { noActiveOutput, noPortAtAll };
    EmptyWhen emptyWhen = EmptyWhen::noActiveOutput;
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
    // Select all picks the shown outputs only, and picks none once every
    // shown output is picked; otherwise it picks every output, hidden ones too.
    bool selectAllShown = false;
    // A tap on an input picks it; the "Apply" button sends the route.
    bool applyButton = false;
    // With the apply mode: picks that the device did not take come back, so
    // the user can press "Apply" again.
    bool keepPicksOnFailure = false;
    // A heading above the input chips; empty: none.
    QString inputTitle;
    // In a window taller than wide the inputs go below the outputs, both as wide as the tab.
    bool stackWhenTall = false;
    // Where the picks are kept when the page keeps them while the tab is
    // built anew (the page then clears them when the user leaves the tab).
    // Empty: the tab keeps its own.
    std::shared_ptr<MatrixPicks> picks;
    // Runs a route or disconnect the tab started, to its end. Empty: a
    // failure is shown on the tab.
    std::function<QCoro::Task<void>(QCoro::Task<Outcome> change)> runChange;

    static RoutingChipLook framed()
    {
        RoutingChipLook look;
        look.style = RoutingChipLook::Style::framed;
        return look;
    }
    // Chips with a numbered mark (the matrix's port number) and the name; an
    // output shows the inputs it carries, an input lists its outputs in its
    // tooltip ("No Outputs" for none).
    void useMarkedChips(int labelWidth = 150);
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
    // In the apply mode only; hidden until outputs and an input are picked.
    QPushButton *applyButton() const { return m_apply; }
    // The outputs picked, in the order they were picked.
    const PortList &picked() const { return m_picks->outputs; }
    // The input picked in the apply mode.
    const std::optional<MatrixPort> &pickedInput() const { return m_picks->input; }
    // 240 in a window wider than tall, else a quarter of its width.
    int inputColumnWidth() const;
    // The inputs are below the outputs (stackWhenTall in a tall window).
    bool stacked() const;

    // What the chips and buttons do.
    void togglePick(const MatrixPort &output);
    void toggleInputPick(const MatrixPort &input);
    void selectAll();
    QCoro::Task<void> routePickedTo(MatrixPort input);
    QCoro::Task<void> disconnectPicked();
    // Sends the picked input to the picked outputs (the apply mode).
    QCoro::Task<void> applyPicks();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void fitChips();
    void placeApply();
    // The picked outputs as the device lists them now.
    PortList currentPicks() const;
    QCoro::Task<void> runChange(QCoro::Task<Outcome> change);

    QPointer<MatrixDevice> m_device;
    MatrixOperationLook m_look;
    std::shared_ptr<MatrixPicks> m_picks;
    QLabel *m_notice;
    QToolButton *m_disconnect;
    QToolButton *m_selectAll;
    QScrollArea *m_outputScroll;
    QBoxLayout *m_body = nullptr;
    QWidget *m_inputPanel;
    MatrixChipGrid *m_outputs;
    MatrixChipGrid *m_inputs;
    PresetsRow *m_presets = nullptr;
    QPushButton *m_apply = nullptr;
    // The band the button floats in, kept free so that it covers no chip.
    QSpacerItem *m_applyBand = nullptr;
};

} // namespace kelzo
