#pragma once

// The Routing tab: the outputs as chips on the left, the inputs on the right.
// Tapping outputs selects them; tapping an input routes the selection to it;
// the unlink button takes the selection off its inputs. The chips follow each
// refresh; the selections live in the device, so they outlast the tab.
#include <QList>
#include <QPointer>
#include <QWidget>

class QToolButton;
class QScrollArea;

namespace kelzo {
class FlowLayout;
class SwitchChip;
}

namespace kelzo::kv652 {

class Device;

class RoutingPage : public QWidget
{
    Q_OBJECT
public:
    RoutingPage(Device *device, QWidget *parent = nullptr);
    ~RoutingPage() override;

    QToolButton *unlinkButton() const { return m_unlink; }
    QToolButton *selectAllButton() const { return m_selectAll; }
    QWidget *inputColumn() const;
    const QList<QPointer<SwitchChip>> &outputChips() const { return m_outputChips; }
    const QList<QPointer<SwitchChip>> &inputChips() const { return m_inputChips; }
    void refreshView();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void chipOnSelected(int position, const QString &kind);
    void fillChips(FlowLayout *flow, QWidget *holder, bool outputs, QList<QPointer<SwitchChip>> &chips);

    QPointer<Device> m_device;
    QToolButton *m_unlink;
    QToolButton *m_selectAll;
    QScrollArea *m_outputScroll;
    QScrollArea *m_inputScroll;
    QWidget *m_outputHolder;
    QWidget *m_inputHolder;
    FlowLayout *m_outputFlow;
    FlowLayout *m_inputFlow;
    QList<QPointer<SwitchChip>> m_outputChips;
    QList<QPointer<SwitchChip>> m_inputChips;
};

} // namespace kelzo::kv652
