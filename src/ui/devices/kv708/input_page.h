#pragma once

// The Input tab of a presentation system: the presenters the unit knows in
// three lists, "Connected", "Mobile" and "Disconnected", redrawn after every
// poll; a row of the connected list has a cast button that starts or stops
// that presenter's sharing.
#include "core/devices/kv708/presenter.h"

#include <QList>
#include <QWidget>
#include <memory>

class QBoxLayout;
class QFrame;
class QGridLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace kelzo::kv708 {

class Device;

class InputListView : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { connected, mobile, disconnected };
    InputListView(std::shared_ptr<Device> device, Kind kind, QWidget *parent);
    static bool admits(Kind kind, const Presenter &presenter);
    QLabel *header() const { return m_header; }
    // One per shown presenter: the title (name or address), in list order.
    QStringList rowTitles() const;
    // The cast buttons of the connected list, in row order.
    QList<QToolButton *> castButtons() const;
    bool showsNoDevices() const;
    void redraw();

private:
    QWidget *row(const Presenter &presenter);

    std::shared_ptr<Device> m_device;
    Kind m_kind;
    QLabel *m_header;
    QLabel *m_none;
    QScrollArea *m_scroll;
    QWidget *m_rows;
    QVBoxLayout *m_rowLayout;
};

class InputPage : public QWidget
{
    Q_OBJECT
public:
    InputPage(std::shared_ptr<Device> device, QWidget *parent = nullptr);
    InputListView *list(InputListView::Kind kind) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    QList<InputListView *> m_lists;
    QGridLayout *m_grid;
    int m_orientation = -1;
};

} // namespace kelzo::kv708
