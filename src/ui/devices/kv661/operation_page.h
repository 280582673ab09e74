#pragma once

// The Operation view of the KV-661 family: "All to All", "All to None" and
// "All to One" for the whole matrix, and a drop-down per output that picks
// its input or none, as rows of a list in narrow windows (up to 500 pixels)
// and as cards in wider ones. It polls nothing itself: the page does.
#include <QList>
#include <QPointer>
#include <QWidget>

class QFrame;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace kelzo::kv661 {

class Device;
class RoutingTable;

class OperationPage : public QWidget
{
    Q_OBJECT
public:
    // Windows up to this width show the list, wider ones the cards.
    static constexpr int kListFormMaxWidth = 500;
    enum class Form { list, cards };

    explicit OperationPage(Device *device, QWidget *parent = nullptr);

    QPushButton *allToAllButton() const { return m_allToAll; }
    QPushButton *allToNoneButton() const { return m_allToNone; }
    QPushButton *allToOneButton() const { return m_allToOne; }
    // The inputs "All to One" offers, by name, each with its input number as data.
    QMenu *allToOneMenu() const { return m_inputMenu; }
    Form form() const { return m_form; }
    RoutingTable *table() const { return m_table; }

    void allToAll();
    void allToNone();
    void allToOne(int input);
    // A choice in an output's drop-down: an input number or "None" (65535).
    void chooseSource(int output, int value);
    void redraw();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Form formFor(int windowWidth) const;
    void showForm(Form form);
    void fillInputMenu();

    QPointer<Device> m_device;
    QList<int> m_outputs;
    QList<int> m_inputs;
    QPushButton *m_allToAll;
    QPushButton *m_allToNone;
    QPushButton *m_allToOne;
    QMenu *m_inputMenu;
    QFrame *m_area;
    QVBoxLayout *m_areaLayout;
    RoutingTable *m_table = nullptr;
    Form m_form = Form::list;
};

} // namespace kelzo::kv661
