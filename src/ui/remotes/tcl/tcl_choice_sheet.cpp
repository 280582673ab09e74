/*
 * Shows a modal list of choices and runs the chosen one on the TCL controller after the list has
 * closed. The two show functions turn the app and input tables into rows and pass a callback that
 * takes a row index. That index is looked up in the same table again, so rows must stay in table
 * order. The resulting action runs as a detached coroutine that outlives the sheet, so its errors
 * are shown on the page beneath.
 */
#include "ui/remotes/tcl/tcl_choice_sheet.h"

#include "core/common/detach.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_error_text.h"
#include "core/remotes/tcl/tcl_remote_controller.h"
#include "ui/base/theme.h"
#include "ui/remotes/tcl/tcl_sheet_tables.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::tcl {

namespace {

using Action = std::function<QCoro::Task<>(TclRemoteController &)>;

// Takes its arguments by value so that they live in the coroutine frame: the values captured in
// the action stay alive until the await ends. A controller that is already gone ends the run
// silently.
QCoro::Task<> runChosen(QPointer<QWidget> page, QPointer<TclRemoteController> controller, Action action)
{
    if (!controller)
        co_return;
    // Covers both the call that creates the task and the await, so a failure in either reaches the
    // message bar.
    try {
        QCoro::Task<> running = action(*controller);
        co_await std::move(running);
    } catch (const std::exception &error) {
        // Page and controller are tested again because either may have been destroyed during the
        // await; without a controller, the brand is that of an empty record.
        if (page && page->isVisible())
            showNSnackbar(page, friendlyRemoteError(error, controller ? controller->brand()
                                                                      : TclRemoteController::brandOf(DeviceItem())));
    }
}

} // namespace

TclChoiceSheet::TclChoiceSheet(const QString &heading, const QList<TclChoice> &choices,
                               std::function<void(int index)> onChoose, QWidget *parent)
    : QDialog(parent), m_onChoose(std::move(onChoose))
{
    setWindowTitle(heading);
    // The sheet deletes itself once closed, so a pointer to it must not be kept beyond that
    // without a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 16);
    outer->setSpacing(8);
    auto *title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("tclSheetHeading"));
    setTextRole(title, TextRole::titleMedium);
    outer->addWidget(title);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("tclChoiceList"));
    m_list->setIconSize(QSize(24, 24));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const TclChoice &choice : choices) {
        auto *item = new QListWidgetItem(materialIcon(choice.icon, QColor(kTclSheetAccent), 24), choice.label, m_list);
        // The id is stored with the row so that row() can find it without relying on the label.
        item->setData(Qt::UserRole, choice.id);
        item->setSizeHint(QSize(0, 44));
    }
    // One click can raise both signals on platforms where a single click activates; choose() lets
    // only the first through.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    outer->addWidget(m_list, 1);

    const QWidget *host = parent ? parent->window() : nullptr;
    const QSize room = host ? host->size() : QSize(800, 600);
    // Height is 44 per row plus 80 for the heading and margins, capped at 85% of the host window.
    // With an 800 x 600 host, 6 choices give 420 x 344, while 10 would need 520 and are cut to
    // 510, so the list scrolls.
    resize(std::min(420, room.width() - 24), std::min(int(choices.size()) * 44 + 80, int(room.height() * 0.85)));
}

// Ignores a row that is not in the list (-1) and a call after the sheet has closed, so a choice
// runs once.
void TclChoiceSheet::choose(int index)
{
    if (index < 0 || !isVisible())
        return;
    // Copied to a local because accept() closes a sheet that deletes itself; the call below then
    // no longer reads a member.
    const std::function<void(int)> onChoose = m_onChoose;
    // The sheet goes first; the action runs after it.
    accept();
    if (onChoose)
        onChoose(index);
}

// Returns the first row with this id, or nullptr when there is none.
QListWidgetItem *TclChoiceSheet::row(const QString &id) const
{
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->data(Qt::UserRole).toString() == id)
            return m_list->item(i);
    return nullptr;
}

namespace {

// Uses show(), not exec(), so the caller gets the sheet back at once while it blocks input to the
// page.
TclChoiceSheet *openSheet(QWidget *page, const QString &heading, const QList<TclChoice> &choices,
                          std::function<void(int)> onChoose)
{
    auto *sheet = new TclChoiceSheet(heading, choices, std::move(onChoose), page);
    sheet->setModal(true);
    sheet->show();
    return sheet;
}

} // namespace

TclChoiceSheet *showTclAppsSheet(QWidget *page, QPointer<TclRemoteController> controller)
{
    QList<TclChoice> choices;
    for (const TclAppEntry &app : tclApps())
        choices.append({app.id, app.label, app.icon});
    QPointer<QWidget> shownOn(page);
    return openSheet(page, QStringLiteral("Launch app"), choices, [shownOn, controller](int index) {
        // value() yields a default entry for an index out of range instead of failing.
        const QString target = tclApps().value(index).target;
        const Action action = [target](TclRemoteController &c) { return c.launchApp(target); };
        detach(runChosen(shownOn, controller, action), QStringLiteral("TCL: launching an app"));
    });
}

TclChoiceSheet *showTclInputsSheet(QWidget *page, QPointer<TclRemoteController> controller)
{
    QList<TclChoice> choices;
    for (const TclInputEntry &input : tclInputs())
        choices.append({input.id, input.label, input.icon});
    QPointer<QWidget> shownOn(page);
    return openSheet(page, QStringLiteral("Select input"), choices, [shownOn, controller](int index) {
        const TclInputEntry input = tclInputs().value(index);
        // The entry is captured by value, so the action does not depend on the table lookup's
        // temporary.
        const Action action = [input](TclRemoteController &c) { return c.sendExtraCode(input.adbCode, input.lanCode); };
        detach(runChosen(shownOn, controller, action), QStringLiteral("TCL: choosing an input"));
    });
}

} // namespace kelzo::tcl
