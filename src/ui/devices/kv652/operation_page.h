#pragma once

// The PoE Control tab: with several switches a bar of four tabs ("1" to the
// switch count, the others empty and not selectable), and the PoE control
// of the switch chosen. It reads the switches once when it opens, then polls.
#include <QPointer>
#include <QWidget>

class QTabBar;
class QVBoxLayout;

namespace kelzo::kv652 {

class Device;
class PoePageContent;

class OperationPage : public QWidget
{
    Q_OBJECT
public:
    explicit OperationPage(Device *device, QWidget *parent = nullptr);
    ~OperationPage() override;

    QTabBar *switchTabs() const { return m_tabs; }
    PoePageContent *content() const;

private:
    void showSwitch(int index);

    QPointer<Device> m_device;
    QTabBar *m_tabs = nullptr;
    QVBoxLayout *m_column;
    QPointer<PoePageContent> m_content;
};

} // namespace kelzo::kv652
