/*
 * Lets the user type text on the set and press its Backspace and Enter keys from a modal sheet.
 * The three send methods each wrap a controller call in an action and start it as a detached
 * coroutine through TclKeyboardSheetAccess::run. That coroutine sets the busy state, awaits the
 * action, reports a failure and clears the state again. The shared m_busy flag keeps actions from
 * overlapping, and QPointers let the sheet close while one is still running.
 */
#include "ui/remotes/tcl/tcl_keyboard_sheet.h"

#include "core/common/detach.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_error_text.h"
#include "core/remotes/tcl/tcl_remote_controller.h"
#include "ui/base/theme.h"
#include "ui/remotes/tcl/tcl_sheet_tables.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::tcl {

namespace {

using Action = std::function<QCoro::Task<>(TclRemoteController &)>;

// The buttons show an icon without text, so the tip also serves as the accessible name for screen
// readers.
QToolButton *iconButton(const QString &icon, const QString &tip, const QColor &color, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(materialIcon(icon, color, 24));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setMinimumSize(40, 40);
    setButtonKind(button, ButtonKind::bare);
    return button;
}

} // namespace

// Runs one action of the sheet: busy meanwhile, a failure in the message bar
// while the sheet is shown; `done` after a success.
struct TclKeyboardSheetAccess
{
    // A friend of the sheet, so it can reach m_busy, m_controller and setBusy(). The arguments are
    // taken by value and stay in the coroutine frame across the await, even if the sheet is
    // deleted meanwhile.
    static QCoro::Task<> run(QPointer<TclKeyboardSheet> sheet, Action action, std::function<void()> done)
    {
        if (!sheet || sheet->m_busy)
            co_return;
        // Copied before the await because the sheet, and its member with it, may be gone when the
        // error text needs the brand.
        const QPointer<TclRemoteController> controller = sheet->m_controller;
        // Set before the first suspension, so a second press finds the sheet busy and is refused.
        sheet->setBusy(true);
        try {
            // Thrown inside the try block so that a missing controller is reported like any other
            // failure and the busy state is still cleared.
            if (!controller)
                throw RemoteError(RemoteErrorKind::state, QStringLiteral("TCL remote is not ready"));
            QCoro::Task<> running = action(*controller);
            co_await std::move(running);
            // Reached only when the action did not throw; an empty `done` is allowed and skipped.
            if (sheet && done)
                done();
        } catch (const std::exception &error) {
            if (sheet && sheet->isVisible())
                showNSnackbar(sheet, friendlyRemoteError(error, controller ? controller->brand()
                                                                           : TclRemoteController::brandOf(DeviceItem())));
        }
        // Runs after success and failure alike; without it the buttons would stay disabled for
        // good.
        if (sheet)
            sheet->setBusy(false);
    }
};

TclKeyboardSheet::TclKeyboardSheet(QPointer<TclRemoteController> controller, QColor accentColor, QWidget *parent)
    : QDialog(parent), m_controller(std::move(controller))
{
    setObjectName(QStringLiteral("tclKeyboardSheet"));
    setWindowTitle(QStringLiteral("Keyboard"));
    // Closing deletes the sheet even while an action runs, which is why run() checks its pointer
    // after the await.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Type on TV"), this);
    setTextRole(title, TextRole::titleMedium);
    header->addWidget(title, 1);
    const QColor iconColor = colorScheme().onSurface;
    m_backspace = iconButton(QStringLiteral("backspace"), QStringLiteral("Backspace on TV"), iconColor, this);
    m_backspace->setObjectName(QStringLiteral("tclKeyboardBackspace"));
    connect(m_backspace, &QToolButton::clicked, this, &TclKeyboardSheet::sendBackspace);
    header->addWidget(m_backspace);
    m_enter = iconButton(QStringLiteral("keyboard_return"), QStringLiteral("Enter / Done on TV"), iconColor, this);
    m_enter->setObjectName(QStringLiteral("tclKeyboardEnter"));
    connect(m_enter, &QToolButton::clicked, this, &TclKeyboardSheet::sendEnter);
    header->addWidget(m_enter);
    column->addLayout(header);

    auto *fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(4);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("tclKeyboardField"));
    m_field->setPlaceholderText(QStringLiteral("Search, passwords, forms\u2026"));
    m_field->setMinimumHeight(40);
    // Return in the field sends the text just as the send button does.
    connect(m_field, &QLineEdit::returnPressed, this, &TclKeyboardSheet::send);
    fieldRow->addWidget(m_field, 1);
    // An invalid accent colour falls back to the sheets' own accent, here and for the spinner.
    m_send = iconButton(QStringLiteral("send"), QStringLiteral("Send"), accentColor.isValid() ? accentColor : QColor(kTclSheetAccent),
                        this);
    m_send->setObjectName(QStringLiteral("tclKeyboardSend"));
    connect(m_send, &QToolButton::clicked, this, &TclKeyboardSheet::send);
    fieldRow->addWidget(m_send);
    m_spinner = new BusySpinner(this, accentColor.isValid() ? accentColor : QColor(kTclSheetAccent), 2);
    m_spinner->setFixedSize(20, 20);
    // Hidden at first to match m_busy, which starts as false; setBusy() swaps it with the send
    // button.
    m_spinner->hide();
    fieldRow->addWidget(m_spinner);
    column->addLayout(fieldRow);

    auto *note = new QLabel(QStringLiteral("Uses ADB text injection (or ATV IME when that transport is active)."), this);
    note->setWordWrap(true);
    setTextRole(note, TextRole::small);
    column->addWidget(note);
    column->addStretch(1);

    const QWidget *host = parent ? parent->window() : nullptr;
    const QSize room = host ? host->size() : QSize(800, 600);
    // Comes after the layout is filled because the height is taken from its size hint. The width
    // is at most 520 and leaves 24 free: a host 800 wide gives 520, one 400 wide gives 376.
    resize(std::min(520, room.width() - 24), sizeHint().height());
    m_field->setFocus(Qt::OtherFocusReason);
}

// Keeps the flag and the widgets in step. The text field stays enabled, so the send methods must
// test m_busy themselves.
void TclKeyboardSheet::setBusy(bool busy)
{
    m_busy = busy;
    m_backspace->setEnabled(!busy);
    m_enter->setEnabled(!busy);
    m_send->setEnabled(!busy);
    m_send->setVisible(!busy);
    m_spinner->setVisible(busy);
}

void TclKeyboardSheet::send()
{
    const QString text = m_field->text();
    // Return can still arrive while an action runs, since the field is not disabled. Only an empty
    // text is refused: spaces go out as typed.
    if (text.isEmpty() || m_busy)
        return;
    QPointer<TclKeyboardSheet> self(this);
    // Captures the text as it was at the press; later edits in the field do not change what is
    // sent.
    const Action action = [text](TclRemoteController &c) { return c.sendText(text); };
    detach(TclKeyboardSheetAccess::run(this, action,
                                       [self] {
                                           // The field is cleared after a success only, so a text
                                           // that failed to go out stays there for another try.
                                           if (self && self->isVisible())
                                               self->m_field->clear();
                                       }),
           QStringLiteral("TCL: sending text"));
}

// Deletes on the set and leaves the text in the sheet's field alone.
void TclKeyboardSheet::sendBackspace()
{
    if (m_busy)
        return;
    // No LAN code: the LAN channel has no Backspace, and its 0 would type a "0".
    const Action action = [](TclRemoteController &c) { return c.sendExtraCode(kBackspaceCode, std::nullopt); };
    // The empty callback means nothing is left to do after a success.
    detach(TclKeyboardSheetAccess::run(this, action, {}), QStringLiteral("TCL: sending Backspace"));
}

// Presses Enter on the set, with a code for each channel; text still in the field is not sent
// along.
void TclKeyboardSheet::sendEnter()
{
    if (m_busy)
        return;
    const Action action = [](TclRemoteController &c) { return c.sendExtraCode(kEnterCode, kEnterLanCode); };
    detach(TclKeyboardSheetAccess::run(this, action, {}), QStringLiteral("TCL: sending Enter"));
}

// Returns at once with the sheet open; the pointer is valid until the sheet closes and deletes
// itself.
TclKeyboardSheet *showTclKeyboardSheet(QWidget *page, QPointer<TclRemoteController> controller)
{
    auto *sheet = new TclKeyboardSheet(std::move(controller), QColor(kTclSheetAccent), page);
    sheet->setModal(true);
    sheet->show();
    sheet->field()->setFocus(Qt::OtherFocusReason);
    return sheet;
}

} // namespace kelzo::tcl
