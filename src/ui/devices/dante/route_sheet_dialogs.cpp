/*
 * Builds the Dante page's modal dialogs and sends their answers back as coroutine results. A
 * dialog function creates its widgets on a shared frame, either a plain dialog or a sheet, then
 * awaits execAsync and reads the outcome. Where there is something to answer, the click handlers
 * write it into a shared pointer first and accept the dialog second, so the code after the await
 * finds the answer ready and needs no widget. A dialog that was not accepted gives nullopt. Two
 * small text functions turn diff rows and presets into display strings, and no state is kept
 * between calls.
 */
#include "ui/devices/dante/route_sheet_dialogs.h"

#include "ui/base/theme.h"
#include "ui/devices/dante/dante_page_looks.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QApplication>
#include <QClipboard>
#include <QCommandLinkButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace kelzo::dante {

namespace {

// The dialog belongs to the context's top-level window, not to the context widget, so it is modal
// over the whole window. A null context gives a dialog without a parent. Nothing is shown here:
// callers fill in a layout first and then run it through execAsync.
QDialog *newDialog(QWidget *context, const QString &objectName, const QString &title)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    return dialog;
}

// The fixed object name gives the title the same handle in every dialog built here, and word wrap
// lets a long title grow downwards instead of widening the dialog.
QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("dialogTitle"));
    label->setWordWrap(true);
    setTextRole(label, TextRole::titleMedium);
    return label;
}

// The handle at the top of a sheet that slides up from the bottom.
QFrame *dragHandle(QWidget *parent)
{
    auto *handle = new QFrame(parent);
    handle->setObjectName(QStringLiteral("dragHandle"));
    handle->setFixedSize(36, 4);
    setDivider(handle);
    return handle;
}

// A sheet: a dialog across the lower part of the window, a handle on top.
QDialog *newSheet(QWidget *context, const QString &objectName, const QString &title, QVBoxLayout **column)
{
    // The caller gets the dialog as the return value and its layout through column, which is
    // written unconditionally and so must not be null. The handle is already the first item, so
    // whatever the caller adds lands below it.
    QDialog *dialog = newDialog(context, objectName, title);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->addWidget(dragHandle(dialog), 0, Qt::AlignHCenter);
    // At most 560 wide, and otherwise 32 less than the window: a window of 1200 gives 560, one of
    // 500 gives 468. Without a window no minimum is set.
    if (QWidget *window = context ? context->window() : nullptr)
        dialog->setMinimumWidth(qMin(560, window->width() - 32));
    *column = layout;
    return dialog;
}

// A diff row may lack one of its sides, so the key stands in for a missing entry instead of an
// empty optional being dereferenced.
QString labelOr(const std::optional<DanteRouteEntry> &entry, const QString &key)
{
    return entry ? entry->label() : key;
}

} // namespace

// Which side supplies the label depends on the kind: an added route exists only afterwards, a
// removed one only before, and a change needs both, as in "~ old label → new label". The switch
// has no default, so a compiler can warn when a new kind is left out; the bare key after it covers
// a value outside the enum.
QString danteDiffRowText(const DanteRouteDiffRow &row)
{
    switch (row.kind) {
    case DanteRouteDiffKind::added:
        return QStringLiteral("+ ") + labelOr(row.after, row.key);
    case DanteRouteDiffKind::removed:
        return QStringLiteral("\u2212 ") + labelOr(row.before, row.key);
    case DanteRouteDiffKind::changed:
        return QStringLiteral("~ ") + labelOr(row.before, row.key) + QStringLiteral(" \u2192 ")
               + labelOr(row.after, row.key);
    case DanteRouteDiffKind::same:
        return QStringLiteral("= ") + labelOr(row.before, row.key);
    }
    return row.key;
}

QString dantePresetSubtitle(const DanteRoutePreset &preset)
{
    // Only a count of exactly one drops the plural: 0 gives "0 routes", 1 gives "1 route".
    const qsizetype n = preset.routes.size();
    QString text = QString::number(n) + QStringLiteral(" route") + (n == 1 ? QString() : QStringLiteral("s"));
    if (preset.savedAt)
        text += QStringLiteral(" \u00B7 ") + *preset.savedAt;
    return text;
}

QCoro::Task<> showDanteRouteDiffDialog(QWidget *context, DanteRouteDiff diff)
{
    // The diff is taken by value, so it lives in the coroutine's frame for as long as the dialog
    // is open, whatever the caller does with its own copy.
    QDialog *dialog = newDialog(context, QStringLiteral("danteDiffDialog"),
                                QStringLiteral("Route diff \u00B7 ") + DanteRouteDiff::summary(diff));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->addWidget(heading(dialog->windowTitle(), dialog));

    const ColorScheme scheme = colorScheme();
    // The message takes the same 480 by 360 as the scrolling list, so the dialog has one size with
    // or without rows.
    if (diff.rows.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("Nothing to compare."), dialog);
        empty->setObjectName(QStringLiteral("diffEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setFixedSize(480, 360);
        setTextRole(empty, TextRole::muted);
        column->addWidget(empty);
    } else {
        auto *scroll = new QScrollArea(dialog);
        scroll->setObjectName(QStringLiteral("diffRows"));
        scroll->setFixedSize(480, 360);
        scroll->setWidgetResizable(true);
        auto *list = new QWidget(scroll);
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(4, 4, 4, 4);
        rows->setSpacing(2);
        // as_const keeps the loop from detaching the list, which a range-for over a non-const Qt
        // container may do.
        for (const DanteRouteDiffRow &row : std::as_const(diff.rows)) {
            auto *line = new QLabel(danteDiffRowText(row), list);
            line->setObjectName(QStringLiteral("diffRow"));
            // No text role: a role's style would override the kind's colour.
            switch (row.kind) {
            case DanteRouteDiffKind::added: setTextColor(line, QColor(0xFF81C784u)); break;
            case DanteRouteDiffKind::removed: setTextColor(line, scheme.error); break;
            case DanteRouteDiffKind::changed: setTextColor(line, QColor(0xFFFFB74Du)); break;
            // Unchanged rows keep the label's default colour, so only differences stand out.
            case DanteRouteDiffKind::same: break;
            }
            rows->addWidget(line);
        }
        // The stretch takes up spare height; without it a short list would be spread over the
        // whole area.
        rows->addStretch(1);
        scroll->setWidget(list);
        setTransparent(scroll);
        column->addWidget(scroll);
    }
    DialogButtons buttons = addDialogButtons(dialog, column, QStringLiteral("Close"), QString());
    buttons.accept->setObjectName(QStringLiteral("closeButton"));
    QObject::connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    co_await execAsync(dialog);
}

QCoro::Task<std::optional<QString>> promptPasteRouteSheet(QWidget *context)
{
    // The context is watched across the clipboard read, and no dialog opens if it has gone by
    // then. A null context ends the same way, with nullopt.
    QPointer<QWidget> page(context);
    QString initial;
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        const QString text = clipboard->text();
        // Text of nothing but whitespace is ignored, which leaves the box empty and its
        // placeholder visible.
        if (!text.trimmed().isEmpty())
            initial = text.trimmed();
    }
    if (!page)
        co_return std::nullopt;

    QDialog *dialog = newDialog(page, QStringLiteral("danteImportDialog"), QStringLiteral("Import route sheet"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->addWidget(heading(dialog->windowTitle(), dialog));
    auto *box = new QPlainTextEdit(dialog);
    box->setObjectName(QStringLiteral("sheetText"));
    box->setPlaceholderText(QStringLiteral("Paste JSON or CSV\u2026"));
    box->setPlainText(initial);
    box->setFixedWidth(420);
    // The box is kept between 4 and 12 lines of its own font plus 16 pixels: with a line spacing
    // of 17 that is 84 to 220 pixels.
    const int lineHeight = QFontMetrics(box->font()).lineSpacing();
    box->setMaximumHeight(lineHeight * 12 + 16);
    box->setMinimumHeight(lineHeight * 4 + 16);
    column->addWidget(box);
    auto *help = new QLabel(QStringLiteral("JSON {routes:[\u2026]} or CSV columns"), dialog);
    help->setObjectName(QStringLiteral("sheetHelp"));
    setTextRole(help, TextRole::caption);
    column->addWidget(help);
    DialogButtons buttons = addDialogButtons(dialog, column, QStringLiteral("Import"));
    buttons.accept->setObjectName(QStringLiteral("importButton"));
    // The text box keeps its own Enter: a sheet spans lines.
    buttons.accept->setDefault(false);
    // Push buttons inside a dialog are auto-default unless told otherwise, so clearing the default
    // flag alone would still let this one become the default button.
    buttons.accept->setAutoDefault(false);
    // Shared between this coroutine and the click handler, so the text can be read after the
    // dialog has closed without going back to the text box.
    auto text = std::make_shared<QString>();
    QObject::connect(buttons.accept, &QPushButton::clicked, dialog, [dialog, box, text] {
        *text = box->toPlainText().trimmed();
        dialog->accept();
    });
    const int answer = co_await execAsync(dialog);
    // Accepting an empty box counts as no answer, so callers that get a value get non-empty,
    // trimmed text.
    if (answer != QDialog::Accepted || text->isEmpty())
        co_return std::nullopt;
    co_return *text;
}

QCoro::Task<std::optional<DanteRouteSheetFormat>> pickExportFormat(QWidget *context)
{
    QVBoxLayout *column = nullptr;
    QDialog *dialog = newSheet(context, QStringLiteral("danteExportDialog"), QStringLiteral("Export current routes"),
                               &column);
    column->addWidget(heading(QStringLiteral("Export current routes"), dialog));
    auto choice = std::make_shared<std::optional<DanteRouteSheetFormat>>();
    const ColorScheme scheme = colorScheme();
    // The order of this table is the order of the buttons. Another format needs a line here with
    // its icon name.
    const struct
    {
        DanteRouteSheetFormat format;
        const char *icon;
    } rows[] = {{DanteRouteSheetFormat::json, "data_object"}, {DanteRouteSheetFormat::csv, "table_chart"}};
    for (const auto &row : rows) {
        const QString name = DanteRouteSheet::formatName(row.format);
        auto *button = new QCommandLinkButton(name, dialog);
        button->setObjectName(QStringLiteral("export_") + name.toLower());
        button->setIcon(materialIcon(QString::fromLatin1(row.icon), scheme.onSurface));
        button->setAutoDefault(false);
        // The format is copied into the handler, since the click comes long after the loop
        // variable has gone.
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, choice, format = row.format] {
            *choice = format;
            dialog->accept();
        });
        column->addWidget(button);
    }
    const int answer = co_await execAsync(dialog);
    if (answer != QDialog::Accepted || !choice->has_value())
        co_return std::nullopt;
    co_return *choice;
}

QCoro::Task<std::optional<DantePresetChoice>> pickDantePreset(QWidget *context, QList<DanteRoutePreset> presets)
{
    // An empty list ends at once without a dialog, which the caller can't tell from a cancelled
    // choice.
    if (presets.isEmpty())
        co_return std::nullopt;
    QVBoxLayout *column = nullptr;
    QDialog *dialog = newSheet(context, QStringLiteral("dantePresetDialog"), QStringLiteral("Apply preset"), &column);
    column->addWidget(heading(QStringLiteral("Apply preset"), dialog));
    auto *note = new QLabel(QStringLiteral("Experimental \u00B7 local to this Dante controller"), dialog);
    setTextRole(note, TextRole::secondary);
    column->addWidget(note);
    auto *rule = new QFrame(dialog);
    setDivider(rule);
    column->addWidget(rule);

    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    auto answer = std::make_shared<std::optional<DantePresetChoice>>();
    const ColorScheme scheme = colorScheme();
    int rowHeight = 0;
    // With no horizontal bar, rows have to fit the width of the view; the small minimum width on
    // the pick button below is what lets them shrink that far.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const DanteRoutePreset &preset : std::as_const(presets)) {
        auto *row = new QWidget(list);
        row->setObjectName(QStringLiteral("presetRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *pick = new QCommandLinkButton(preset.name, dantePresetSubtitle(preset), row);
        pick->setObjectName(QStringLiteral("presetPick"));
        // A command link button brings its own arrow icon; an empty icon takes its place.
        pick->setIcon(QIcon());
        pick->setAutoDefault(false);
        // Long names give way to the delete button rather than push it out.
        pick->setMinimumWidth(1);
        // The tallest row decides the height used for all rows in the size calculation below.
        rowHeight = qMax(rowHeight, pick->sizeHint().height());
        // The whole preset is copied into both handlers of a row, so the answer does not point
        // back into the list.
        QObject::connect(pick, &QPushButton::clicked, dialog, [dialog, answer, preset] {
            *answer = DantePresetChoice{DantePresetChoice::Action::apply, preset};
            dialog->accept();
        });
        line->addWidget(pick, 1);
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("presetDelete"));
        remove->setIcon(materialIcon(QStringLiteral("delete"), scheme.error));
        remove->setToolTip(QStringLiteral("Delete preset"));
        remove->setAutoRaise(true);
        QObject::connect(remove, &QToolButton::clicked, dialog, [dialog, answer, preset] {
            *answer = DantePresetChoice{DantePresetChoice::Action::remove, preset};
            dialog->accept();
        });
        line->addWidget(remove);
        rows->addWidget(row);
    }
    scroll->setWidget(list);
    setTransparent(scroll);
    // As tall as its rows, scrolling once they pass the window's height.
    const int wanted = int(presets.size()) * (rowHeight + rows->spacing()) + 4;
    // With rows of 50 and a spacing of 6, three presets want 3 * 56 + 4 = 172 pixels and get them
    // in a window 800 high, where room is 600. Twenty want 1124, are held to 600 and scroll. The
    // floor of 60 keeps the list usable in a very low window, where room could reach zero or less.
    const int room = context && context->window() ? context->window()->height() - 200 : 400;
    scroll->setMinimumHeight(qMax(60, qMin(wanted, room)));
    column->addWidget(scroll, 1);
    const int result = co_await execAsync(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    // Only the two row handlers accept this dialog, and both set the answer first, so it holds a
    // value here.
    co_return *answer;
}

QCoro::Task<std::optional<QString>> promptDantePresetName(QWidget *context)
{
    QDialog *dialog = newDialog(context, QStringLiteral("dantePresetNameDialog"), QStringLiteral("Save route preset"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->addWidget(heading(dialog->windowTitle(), dialog));
    auto *field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("presetName"));
    column->addWidget(labelledField(QStringLiteral("Preset name"), field, dialog));
    auto *help = new QLabel(QStringLiteral("Kelzo-native (not Audinate Preset XML)"), dialog);
    setTextRole(help, TextRole::caption);
    column->addWidget(help);
    DialogButtons buttons = addDialogButtons(dialog, column, QStringLiteral("Save"));
    buttons.accept->setObjectName(QStringLiteral("saveButton"));
    // Enter in the box does not save: only the button does.
    keepEnterKey(field);
    // Filled by the button's handler before it accepts, and read once the dialog is done.
    auto name = std::make_shared<QString>();
    QObject::connect(buttons.accept, &QPushButton::clicked, dialog, [dialog, field, name] {
        *name = field->text().trimmed();
        dialog->accept();
    });
    field->setFocus();
    const int answer = co_await execAsync(dialog);
    // A name of only spaces is trimmed to nothing and treated like a cancel, so a preset can't be
    // saved without a name.
    if (answer != QDialog::Accepted || name->isEmpty())
        co_return std::nullopt;
    co_return *name;
}

} // namespace kelzo::dante
