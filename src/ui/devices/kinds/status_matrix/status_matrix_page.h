#pragma once

// The frame of a compact HDMI matrix's page: the matrix page with the
// device read once, its poll started, the change routine that sends with
// the poll held and says how it went, and the menu entries these matrices
// share (manual, port setup, preset names, saving and loading presets).
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kinds/status_matrix/status_matrix_device.h"
#include "ui/devices/framework/matrix_device_page.h"
#include "ui/devices/framework/preset_choice_dialog.h"

#include <functional>
#include <memory>

namespace kelzo::sxmatrix {

inline constexpr int kMatrixChangeHold_ms = 1000;

struct StatusMatrixPageLook
{
    QString objectName;
    // The device is read and polled from the start under this tag; empty
    // for a page that has no device to show.
    QString pollTag = QStringLiteral("main");
    // How long the poll stays held after a change was answered, so the
    // matrix has applied it before it is read again.
    int holdAfter_ms = kMatrixChangeHold_ms;
    // Before the text of a change that threw.
    QString thrownPrefix;
    // What a change's end shows (nothing when empty); by default a failure
    // only, as "<what> failed: <why>".
    std::function<QString(const Outcome &sent, const QString &what)> report;
    QString presetNamesTitle = QStringLiteral("Preset Name Setup");
    QString saveTitle = QStringLiteral("Save App Preset");
    QString loadTitle = QStringLiteral("Load App Preset");
    QString clearTitle = QStringLiteral("Clear Preset");
    // The tab whose routing picks the page keeps while the tab is built
    // anew; going to another tab drops them. Empty: no tab keeps picks.
    QString picksTab;

    static StatusMatrixPageLook named(const QString &objectName)
    {
        StatusMatrixPageLook look;
        look.objectName = objectName;
        return look;
    }
    // The look of a page routed from its Operation tab, which keeps its
    // picks: the poll goes on once a change is answered.
    static StatusMatrixPageLook routedFromOperation(const QString &objectName)
    {
        StatusMatrixPageLook look = named(objectName);
        look.holdAfter_ms = 0;
        look.picksTab = QStringLiteral("Operation");
        return look;
    }
};

// "Command sent", or why not.
QString sentOrProblem(const Outcome &sent, const QString &what);

class StatusMatrixPage : public MatrixDevicePage
{
    Q_OBJECT
public:
    static constexpr int kChangeHold_ms = kMatrixChangeHold_ms;

    // Sends a change with the poll held; each change holds on its own, so the
    // poll resumes that long after the last answer.
    QCoro::Task<void> change(QCoro::Task<Outcome> sending, QString what = QString());
    // The menu's dialogs, opened over the page; each completes once it is closed.
    QCoro::Task<void> openPortNames();
    QCoro::Task<void> openPresetChoice(PresetChoiceDialog::Action action);

protected:
    StatusMatrixPage(ServiceProvider &services, std::shared_ptr<StatusMatrixDevice> device, StatusMatrixPageLook look,
                     QWidget *parent);

    const StatusMatrixPageLook &look() const { return m_look; }
    void tabChanging(int index) override;
    // The routing of an Operation tab sent with its "Apply" button: outputs
    // titled "Outputs", no disconnect, the page's picks, each route sent
    // through `change` as `what`.
    MatrixOperationLook applyRoutingLook(const QString &what = QString());
    // That routing with output and input chips stacked on a tall window, no
    // presets, and the picks kept when the matrix did not take them.
    QWidget *chipRoutingTab(const QString &objectName, QWidget *parent);
    // The Status tab: each output and the input it shows, the arrows `arrowSize` wide.
    QWidget *routedStatusTab(const QString &objectName, int arrowSize, QWidget *parent);
    // Manual, port setup, preset names, save and load preset.
    QList<MenuEntry> menuEntries() override;
    // Locked under `lockKey` where the installer locks it.
    MenuEntry presetNamesEntry(const QString &lockKey = QString());
    MenuEntry presetChoiceEntry(PresetChoiceDialog::Action action, const QString &lockKey = QString());

private:
    std::shared_ptr<StatusMatrixDevice> m_device;
    StatusMatrixPageLook m_look;
    std::shared_ptr<MatrixPicks> m_picks = std::make_shared<MatrixPicks>();
};

// The page of one family, its device of the family's class.
template <class FamilyDevice>
class StatusMatrixPageOf : public StatusMatrixPage
{
public:
    FamilyDevice *device() const { return m_device.get(); }

protected:
    StatusMatrixPageOf(ServiceProvider &services, const DevicePageArguments &arguments, StatusMatrixPageLook look,
                       QWidget *parent)
        : StatusMatrixPageOf(services, pageDevice<FamilyDevice>(services, arguments), std::move(look), parent)
    {
    }
    StatusMatrixPageOf(ServiceProvider &services, std::shared_ptr<FamilyDevice> device, StatusMatrixPageLook look,
                       QWidget *parent)
        : StatusMatrixPage(services, device, std::move(look), parent), m_device(std::move(device))
    {
    }

    std::shared_ptr<FamilyDevice> m_device;
};

} // namespace kelzo::sxmatrix
