/*
 * Builds the modal questions of the decoder page: a source's alias and URI, the list of sources,
 * the poll mode, and the confirmation before staged changes are dropped. Each awaitable function
 * creates its dialog, waits for it to finish and returns plain values, with an empty optional or
 * false for anything but acceptance. The source list works differently: it holds no sources of its
 * own, but reads and changes them through the callbacks it was given and redraws after each
 * change. Two small helpers give the dialogs a common button row and title.
 */
#include "ui/remotes/decoders/page_dialogs.h"

#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <memory>

namespace kelzo::decoders {

namespace {

// Adds the buttons to a box that belongs to the dialog and wires them to accept and reject, so a
// caller only has to place the box in its layout. The tone decides which button gets the default
// treatment: a plain dialog makes the confirm button the default, so Enter confirms.
QDialogButtonBox *vlmButtons(QDialog *dialog, const QString &confirmText, DialogTone tone = DialogTone::plain)
{
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    markCancelButton(cancel);
    QPushButton *confirm = buttons->addButton(confirmText, QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("okButton"));
    // A destructive dialog must not have its confirm button made the default here, or a stray
    // Enter would carry out the loss it warns about.
    if (tone == DialogTone::destructive)
        makeSafeChoiceDefault(cancel, confirm);
    else
        confirm->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QLabel *vlmHeading(const QString &text, QWidget *parent)
{
    auto *heading = new QLabel(text, parent);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    setTextRole(heading, TextRole::titleMedium);
    return heading;
}

} // namespace

// With an existing draft the fields start filled and the texts say "Edit source" and "Save";
// without one they start empty and say "Add source" and "Add". The dialog never writes back to the
// draft; the result is read through answer().
VlmSourceDialog::VlmSourceDialog(const std::optional<VlmSourceDraft> &existing, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("vlmSourceDialog"));
    const QString title = existing ? QStringLiteral("Edit source") : QStringLiteral("Add source");
    setWindowTitle(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->addWidget(vlmHeading(title, this));
    auto *form = new QFormLayout;
    m_alias = new QLineEdit(existing ? existing->alias : QString(), this);
    m_alias->setObjectName(QStringLiteral("aliasField"));
    m_alias->setPlaceholderText(QStringLiteral("Friendly name"));
    m_uri = new QLineEdit(existing ? existing->uri : QString(), this);
    m_uri->setObjectName(QStringLiteral("uriField"));
    m_uri->setPlaceholderText(QStringLiteral("Any URL the decoder accepts"));
    // Stream addresses may carry a password: shown only while being edited.
    m_uri->setMinimumWidth(320);
    form->addRow(QStringLiteral("Alias"), m_alias);
    form->addRow(QStringLiteral("URI"), m_uri);
    column->addLayout(form);
    column->addWidget(vlmButtons(this, existing ? QStringLiteral("Save") : QStringLiteral("Add")));
    // Return in the URI field accepts the dialog directly, without going through the confirm
    // button.
    connect(m_uri, &QLineEdit::returnPressed, this, &QDialog::accept);
    m_alias->setFocus();
}

// Trims both ends of each field, so " Lobby " comes back as "Lobby" and a field of blanks as an
// empty string. Nothing here checks the URI, so a caller must expect an empty one.
VlmSourceAnswer VlmSourceDialog::answer() const
{
    return {m_alias->text().trimmed(), m_uri->text().trimmed()};
}

QCoro::Task<std::optional<VlmSourceAnswer>> showVlmSourceDialog(QWidget *context, std::optional<VlmSourceDraft> existing)
{
    auto *dialog = new VlmSourceDialog(existing, context ? context->window() : nullptr);
    // The answer is copied out while the dialog is accepting, into a value shared by the handler
    // and this coroutine. After the wait only that value is read, so the result does not depend on
    // the dialog still existing.
    auto answer = std::make_shared<std::optional<VlmSourceAnswer>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, answer] { *answer = dialog->answer(); });
    const int result = co_await execAsync(dialog);
    // Cancel, Escape and closing the window all end here, which keeps "no answer" distinct from an
    // answer with empty fields.
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *answer;
}

VlmSourcesSheet::VlmSourcesSheet(Actions actions, QWidget *parent) : QDialog(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("vlmSourcesSheet"));
    setWindowTitle(QStringLiteral("Sources"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->addWidget(vlmHeading(QStringLiteral("Sources"), this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget(scroll);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_list);
    setTransparent(scroll);
    const QWidget *host = parent ? parent->window() : nullptr;
    const int windowHeight = host ? host->height() : 600;
    // The list takes at most 45% of the height the host window has when the sheet is made, and
    // scrolls beyond that: 450 pixels for a window of 1000, or 270 when there is no parent and 600
    // is assumed.
    scroll->setMaximumHeight(int(windowHeight * 0.45));
    column->addWidget(scroll);
    auto *add = new QPushButton(QStringLiteral("Add source"), this);
    add->setObjectName(QStringLiteral("addSourceButton"));
    setAccent(add);
    // The add callback may wait on the user for a long time, and the sheet can be destroyed
    // meanwhile. The guarded pointer turns null in that case and the redraw is skipped. Sheet and
    // actions are passed as arguments, not captured, because arguments are copied into the
    // coroutine's frame while the captures of a temporary lambda die with it at the first
    // suspension.
    connect(add, &QPushButton::clicked, this, [this] {
        QPointer<VlmSourcesSheet> self(this);
        detachShown(this, [](QPointer<VlmSourcesSheet> sheet, Actions actions) -> QCoro::Task<> {
            co_await actions.add();
            if (sheet)
                sheet->redraw();
        }(self, m_actions), QStringLiteral("Add source"));
    });
    column->addWidget(add);
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so it arrives as rejected and not as accepted.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(close);
    setMinimumWidth(360);
    redraw();
}

// Rebuilds the whole list from the sources callback, so it must run after every change to them;
// rows are never updated in place.
void VlmSourcesSheet::redraw()
{
    while (QLayoutItem *entry = m_rows->takeAt(0)) {
        // A row may be the one whose Remove button is being clicked right now, so its deletion
        // waits for the event loop; deleting it at once would destroy the button inside its own
        // signal. The layout item is separate from the widget and, once taken, is ours to delete.
        if (entry->widget())
            entry->widget()->deleteLater();
        delete entry;
    }
    const QList<VlmSourceDraft> sources = m_actions.sources();
    if (sources.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No sources yet. Add a URI to start staging."), m_list);
        none->setObjectName(QStringLiteral("noSourcesText"));
        none->setWordWrap(true);
        setTextRole(none, TextRole::secondary);
        m_rows->addWidget(none);
        // The empty list shows only the hint; the next redraw removes it like any row.
        return;
    }
    for (const VlmSourceDraft &source : sources) {
        auto *row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("sourceRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        auto *texts = new QVBoxLayout;
        auto *label = new QLabel(row);
        label->setText(label->fontMetrics().elidedText(source.displayLabel(), Qt::ElideRight, 260));
        setTextRole(label, TextRole::strong);
        // The URI may carry credentials: the list shows its masked form.
        auto *uri = new QLabel(row);
        uri->setObjectName(QStringLiteral("sourceUri"));
        uri->setText(uri->fontMetrics().elidedText(VlmSourceDraft::shortUriLabel(source.uri), Qt::ElideRight, 260));
        setTextRole(uri, TextRole::secondary);
        texts->addWidget(label);
        texts->addWidget(uri);
        line->addLayout(texts, 1);
        auto *edit = new QPushButton(QStringLiteral("Edit"), row);
        edit->setObjectName(QStringLiteral("editSourceButton"));
        auto *remove = new QPushButton(QStringLiteral("Remove"), row);
        remove->setObjectName(QStringLiteral("removeSourceButton"));
        setButtonKind(remove, ButtonKind::destructive);
        // The draft is captured by value because the list it comes from ends with this call, while
        // the button can be clicked much later.
        connect(edit, &QPushButton::clicked, this, [this, source] {
            QPointer<VlmSourcesSheet> self(this);
            detachShown(this, [](QPointer<VlmSourcesSheet> sheet, Actions actions, VlmSourceDraft draft) -> QCoro::Task<> {
                co_await actions.edit(draft);
                if (sheet)
                    sheet->redraw();
            }(self, m_actions, source), QStringLiteral("Edit source"));
        });
        // The remove callback returns without being awaited, so the list can be redrawn straight
        // after it.
        connect(remove, &QPushButton::clicked, this, [this, source] {
            m_actions.remove(source);
            redraw();
        });
        line->addWidget(edit);
        line->addWidget(remove);
        m_rows->addWidget(row);
    }
    // Spare height goes below the last row, keeping the rows at the top. The stretch is a layout
    // item without a widget, which is why the clearing loop tests for one.
    m_rows->addStretch(1);
}

VlmPollModeDialog::VlmPollModeDialog(VlmPollMode mode, QWidget *parent) : QDialog(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("vlmPollModeDialog"));
    setWindowTitle(QStringLiteral("Status polling"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->addWidget(vlmHeading(QStringLiteral("Status polling"), this));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("pollModeLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    setTextRole(m_label, TextRole::strong);
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("pollModeDescription"));
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    setTextRole(m_description, TextRole::secondary);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("pollModeSlider"));
    // Slider positions are the integer values of the poll mode, converted back by fromIndex. A
    // mode added beyond 4 needs a wider range here, or the slider would clamp it.
    m_slider->setRange(0, 4);
    // The slider's usual page step of 10 would jump across the whole range; 1 makes a page key or
    // a click on the groove move by one mode.
    m_slider->setPageStep(1);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(1);
    m_slider->setValue(int(mode));
    auto *ends = new QHBoxLayout;
    auto *off = new QLabel(QStringLiteral("Off"), this);
    auto *full = new QLabel(QStringLiteral("Full"), this);
    setTextRole(off, TextRole::caption);
    setTextRole(full, TextRole::caption);
    ends->addWidget(off);
    ends->addStretch(1);
    ends->addWidget(full);
    column->addWidget(m_label);
    column->addWidget(m_description);
    column->addWidget(m_slider);
    column->addLayout(ends);
    column->addWidget(vlmButtons(this, QStringLiteral("Save")));
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { show(VlmPollModes::fromIndex(value)); });
    // The texts are filled by hand because the slider was set before the connection was made.
    // Connecting earlier would not replace this call: for a mode of value 0 the slider does not
    // move and sends no signal.
    show(mode);
    setMinimumWidth(340);
}

// Keeps the stored mode and the texts in step; each slider move passes through here, so the mode
// read on acceptance is the one on display.
void VlmPollModeDialog::show(VlmPollMode mode)
{
    m_mode = mode;
    m_label->setText(VlmPollModes::label(mode));
    m_description->setText(VlmPollModes::description(mode));
    m_slider->setToolTip(VlmPollModes::label(mode));
}

QCoro::Task<std::optional<VlmPollMode>> showVlmPollModeDialog(QWidget *context, VlmPollMode mode)
{
    auto *dialog = new VlmPollModeDialog(mode, context ? context->window() : nullptr);
    auto chosen = std::make_shared<std::optional<VlmPollMode>>();
    // The mode is taken only on acceptance, so moving the slider and then cancelling yields no
    // value.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, chosen] { *chosen = dialog->mode(); });
    const int result = co_await execAsync(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *chosen;
}

// Returns true only when the user confirms; dismissing the dialog in another way counts as keeping
// the changes. It discards nothing itself: the caller acts on the answer.
QCoro::Task<bool> confirmVlmDiscard(QWidget *context, QString text)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("vlmDiscardDialog"));
    dialog->setWindowTitle(QStringLiteral("Discard staged changes?"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->addWidget(vlmHeading(QStringLiteral("Discard staged changes?"), dialog));
    auto *body = new QLabel(text, dialog);
    body->setObjectName(QStringLiteral("messageText"));
    body->setWordWrap(true);
    column->addWidget(body);
    column->addWidget(vlmButtons(dialog, QStringLiteral("Discard & refresh"), DialogTone::destructive));
    const int answer = co_await execAsync(dialog);
    co_return answer == QDialog::Accepted;
}

} // namespace kelzo::decoders
