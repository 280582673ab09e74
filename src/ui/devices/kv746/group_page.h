#pragma once

// The page of one port group: a card per shown output of the group with
// the output's volume, and below the cards a bank of the group's shown
// inputs. Tapping a card selects its output (one at a time); an input's
// button then mixes the input into that output or takes it out, and sends
// the output's new mix to the matrix.
#include "core/devices/kv746/audio_ports.h"
#include "ui/devices/kv746/level_strip.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QScrollArea>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelzo {
class ServiceProvider;
class FlowLayout;
}

namespace kelzo::kv746 {

class Device;

// One output of the group as a card: its name and volume box, the inputs
// mixed into it, and its volume as a slider across. A tap on the card
// outside the box and the slider selects it.
class VolumeSliderHorizontal : public LevelStrip
{
    Q_OBJECT
public:
    // `output` counts from 1.
    VolumeSliderHorizontal(std::shared_ptr<Device> device, int output, bool selected, QWidget *parent = nullptr);

    int output() const { return m_output; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    // "In: " and the numbers of the shown inputs mixed into the output.
    QLabel *inputsLine() const { return m_inputs; }
    // Takes over the device's data; a box being edited keeps its text.
    void redraw();

Q_SIGNALS:
    void tapped();

protected:
    void leftField() override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_output;
    bool m_selected;
    QLabel *m_inputs;
};

// The buttons of the group's shown inputs in two centred rows; a routed
// input's button is filled.
class InputSelector : public QScrollArea
{
    Q_OBJECT
public:
    InputSelector(std::shared_ptr<Device> device, QWidget *parent = nullptr);

    // The group's input numbers and the output selected now (from 1).
    void showFor(const QList<int> &groupInputs, std::optional<int> selected);
    QList<QPushButton *> buttons() const { return m_buttons; }
    QPushButton *button(int input) const;
    // Mixes input `input` (from 1) into the selected output or takes it out,
    // and sends the output's mix; a mix the matrix refused is put back.
    QCoro::Task<> routeInputToSelectedOutputs(int input);

private:
    QList<int> shownInputs(const QList<int> &groupInputs) const;
    bool routed(int input) const;

    std::shared_ptr<Device> m_device;
    QWidget *m_bank;
    QVBoxLayout *m_rows;
    QList<int> m_inputs;
    QList<QPushButton *> m_buttons;
    std::optional<int> m_selected;
};

class GroupPage : public QWidget
{
    Q_OBJECT
public:
    // `position` is the group's place in the sorted list of groups (from 0).
    GroupPage(ServiceProvider &services, std::shared_ptr<Device> device, int position, QWidget *parent = nullptr);

    int position() const { return m_position; }
    // The group moved in the list (groups were edited).
    void setPosition(int position);
    // The group shown; a stand-by group named "Invalid Group" when there is none.
    // The group at the page's place; none when there is no group there.
    std::optional<PortGroup> currentGroup() const;
    std::optional<int> selectedOutput() const { return m_selected; }
    QList<VolumeSliderHorizontal *> cards() const { return m_cards; }
    VolumeSliderHorizontal *card(int output) const;
    InputSelector *inputSelector() const { return m_selector; }
    // The cards' size for the page's width: four and more to a row above
    // 500, two below.
    static QSize cardSize(int pageWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void buildCards();
    void sizeCards();
    void select(int output);

    std::shared_ptr<Device> m_device;
    int m_position;
    std::optional<int> m_selected;
    QList<int> m_outputs;
    QList<int> m_inputs;
    QLabel *m_error;
    QScrollArea *m_scroll;
    QWidget *m_cardHolder;
    FlowLayout *m_flow;
    InputSelector *m_selector;
    QWidget *m_divider;
    // The cards, and an "Err" text in place of a card whose output has no volume.
    QList<QWidget *> m_cardWidgets;
    QList<VolumeSliderHorizontal *> m_cards;
};

} // namespace kelzo::kv746
