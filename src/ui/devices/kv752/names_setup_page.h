#pragma once

// The KV-752's unit names: one field per encoder and decoder that has an id.
// Sync reads every unit's name from the controller; Apply sends the changed
// ones. Typed text that was not applied survives redraws, not a sync. The
// poll is held while the page is open.
#include "core/devices/framework/device_object.h"
#include "core/devices/kinds/avip_controller/avip_state.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kelzo {
class PageScaffold;
}

namespace kelzo::kv752 {

class Device;
struct UnitRename;

class NamesSetupPage : public QWidget
{
    Q_OBJECT
public:
    explicit NamesSetupPage(std::shared_ptr<Device> device, QWidget *parent = nullptr);
    ~NamesSetupPage() override;

    QCoro::Task<void> apply();
    QCoro::Task<void> syncFromController(bool silentIfEmpty = false);

    bool busy() const { return m_busy; }
    QString status() const { return m_status; }
    QPushButton *syncButton() const { return m_sync; }
    QPushButton *applyButton() const { return m_apply; }
    // The field of a unit: "enc:" or "dec:" and its id.
    QLineEdit *field(const QString &key) const;

private:
    static QString keyFor(const avip::Unit &unit, bool encoder);
    void rebuildTexts(bool forceFromUnits);
    QList<UnitRename> collectEdits() const;
    void setBusy(bool busy);
    void setStatus(const QString &status);
    void rebuildList();

    std::shared_ptr<Device> m_device;
    DeviceObject::PollHold m_hold;
    // The text of each unit's field, kept across redraws.
    QHash<QString, QString> m_texts;
    bool m_busy = false;
    QString m_status;
    PageScaffold *m_scaffold;
    QPushButton *m_sync;
    QPushButton *m_apply;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QLabel *m_statusLabel = nullptr;
    QWidget *m_barrier;
    QHash<QString, QPointer<QLineEdit>> m_fields;
};

} // namespace kelzo::kv752
