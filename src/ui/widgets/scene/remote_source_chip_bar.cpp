/*
 * Fills the source chip bar and the visibility dialog. The constructor builds the fixed widgets
 * once, and rebuild() makes the chips anew from m_options, at the start and after every
 * setOptions(). Typing and presses go out through the callbacks in m_options, so the chips change
 * when the caller answers with new options. The dialog gathers its ticks in a hash by row id, and
 * the coroutine at the end shows it, waits and hands that hash back.
 */
#include "ui/widgets/scene/remote_source_chip_bar.h"

#include "ui/base/theme.h"
#include "ui/widgets/scene/remote_source_visibility_dialog.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QAction>
#include <QCheckBox>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo {

QList<RemoteSourceChipItem> RemoteSourceChipBar::filterItems(const QList<RemoteSourceChipItem> &items, const QString &query)
{
    const QString q = query.trimmed().toLower();
    // A query of spaces alone counts as empty and keeps every item. Otherwise " Cam " is cut to
    // "cam" and finds a label such as "Webcam 2".
    if (q.isEmpty())
        return items;
    QList<RemoteSourceChipItem> shown;
    for (const RemoteSourceChipItem &item : items)
        if (item.label.toLower().contains(q) || item.detail.toLower().contains(q) || item.id.toLower().contains(q))
            shown << item;
    return shown;
}

RemoteSourceChipBar::RemoteSourceChipBar(RemoteSourceChipBarOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("remoteSourceChipBar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_filterRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_filterRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_field = new QLineEdit(m_filterRow);
    m_field->setObjectName(QStringLiteral("sourceFilter"));
    m_field->addAction(materialIcon(QStringLiteral("search"), colorScheme().onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    m_field->setText(m_options.query);
    m_field->setClearButtonEnabled(true);
    row->addWidget(m_field, 1);
    m_visibility = new QToolButton(m_filterRow);
    m_visibility->setObjectName(QStringLiteral("sourceVisibility"));
    m_visibility->setIcon(materialIcon(QStringLiteral("filter_list"), colorScheme().onSurface, 20));
    m_visibility->setToolTip(QStringLiteral("Show / hide sources"));
    setButtonKind(m_visibility, ButtonKind::bare);
    row->addWidget(m_visibility);
    column->addWidget(m_filterRow);
    // textEdited reports the user's typing but not setText(), so a query put in by setOptions() is
    // not sent back to the caller. The callbacks are looked up in m_options at each event, which
    // lets setOptions() replace them without connecting again.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_options.onQueryChanged)
            m_options.onQueryChanged(text);
    });
    connect(m_visibility, &QToolButton::clicked, this, [this] {
        if (m_options.onManageVisibility)
            m_options.onManageVisibility();
    });

    m_chipHost = new QWidget(this);
    m_flow = new FlowLayout(m_chipHost);
    m_flow->setContentsMargins(0, 0, 0, 0);
    m_flow->setSpacings(4, 4);
    column->addWidget(m_chipHost);
    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("sourceEmpty"));
    m_empty->setWordWrap(true);
    setTextRole(m_empty, TextRole::secondary);
    column->addWidget(m_empty);
    column->addStretch(1);
    rebuild();
}

void RemoteSourceChipBar::setOptions(RemoteSourceChipBarOptions options)
{
    // Read before the move below overwrites it. If the old query and the field both hold "cam", a
    // new "cam" leaves the field and its cursor alone, while "mic" replaces the text. If the user
    // typed "cam" but the caller still passes the old "", the typed text stays as well.
    const QString previous = m_options.query;
    m_options = std::move(options);
    // Only a query that changed to something else than the typed text replaces it.
    if (m_options.query != previous && m_options.query != m_field->text()) {
        m_field->setText(m_options.query);
        m_field->setCursorPosition(int(m_options.query.size()));
    }
    rebuild();
}

void RemoteSourceChipBar::rebuild()
{
    m_filterRow->setVisible(m_options.showFilter);
    m_field->setPlaceholderText(m_options.filterHint);
    m_visibility->setVisible(bool(m_options.onManageVisibility));
    // The chips are deleted at once and the list is emptied with them, so pointers taken from
    // chips() earlier are invalid after a rebuild.
    for (QWidget *chip : std::as_const(m_chips))
        delete chip;
    m_chips.clear();
    // The query counts only while the filter row is shown. Otherwise a leftover "cam" would hide
    // chips with no field on screen to explain it.
    const QList<RemoteSourceChipItem> shown =
        m_options.showFilter ? filterItems(m_options.items, m_options.query) : m_options.items;
    // Only the horizontal centre bit is tested: Qt::AlignCenter contains it and centres the rows,
    // while Qt::AlignRight does not and is handled like left. The empty label below follows the
    // same test.
    m_flow->setCentredRows(m_options.alignment & Qt::AlignHCenter);
    const ColorScheme colors = colorScheme();
    for (const RemoteSourceChipItem &item : shown) {
        auto *chip = new QPushButton(item.label, m_chipHost);
        chip->setObjectName(QStringLiteral("sourceChip"));
        chip->setProperty("chip", true);
        chip->setProperty("sourceId", item.id);
        chip->setAutoDefault(false);
        chip->setCheckable(true);
        chip->setChecked(item.selected);
        chip->setToolTip(item.detail.isEmpty() ? item.label : item.detail);
        QFont font = chip->font();
        font.setPixelSize(12);
        font.setWeight(item.selected ? QFont::Bold : QFont::Medium);
        chip->setFont(font);
        // Selection wins over muting, so a selected chip keeps its usual colour. darker(140)
        // divides the brightness by 1.4, which takes a value of 210 down to 150.
        if (item.muted && !item.selected)
            setTextColor(chip, colors.onSurfaceVariant.darker(140));
        // Without an onSelect callback the chips are for display and cannot be pressed.
        chip->setEnabled(bool(m_options.onSelect));
        const QString id = item.id;
        // A checkable button has already flipped itself when clicked arrives, so the state it was
        // built with is captured and put back. This has to come before onSelect, because a caller
        // that answers with setOptions() makes rebuild() delete this chip.
        connect(chip, &QPushButton::clicked, this, [this, chip, id, selected = item.selected] {
            // The caller decides what is selected; the chip shows what it is given.
            chip->setChecked(selected);
            if (m_options.onSelect)
                m_options.onSelect(id);
        });
        m_flow->addWidget(chip);
        // A child created under a parent that is already visible stays hidden until it is shown,
        // as happens when the bar is rebuilt on screen.
        chip->show();
        m_chips << chip;
    }
    // The label takes the place of the chips both when there are no items and when the filter
    // matches none.
    m_chipHost->setVisible(!shown.isEmpty());
    m_empty->setVisible(shown.isEmpty());
    m_empty->setText(m_options.emptyText);
    m_empty->setAlignment((m_options.alignment & Qt::AlignHCenter) ? Qt::AlignCenter : Qt::AlignLeft);
}

RemoteSourceVisibilityDialog::RemoteSourceVisibilityDialog(QList<RemoteSourceVisibilityRow> rows, QWidget *parent)
    : QDialog(parent), m_rows(std::move(rows))
{
    setObjectName(QStringLiteral("sourceVisibilityDialog"));
    setWindowTitle(QStringLiteral("Filter visible sources"));
    // The hash is filled before any box exists, so rows that share an id start out alike: with
    // true and then false for one id, both boxes begin unticked. After that, the box toggled last
    // decides.
    for (const RemoteSourceVisibilityRow &row : std::as_const(m_rows))
        m_visible.insert(row.id, row.visible);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Filter visible sources"), this);
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);
    auto *content = new QWidget(this);
    content->setFixedSize(360, 360);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    auto *all = new QPushButton(QStringLiteral("Select all"), content);
    all->setObjectName(QStringLiteral("selectAll"));
    auto *none = new QPushButton(QStringLiteral("Select none"), content);
    none->setObjectName(QStringLiteral("selectNone"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // one of these two and change all the ticks.
    all->setAutoDefault(false);
    none->setAutoDefault(false);
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch(1);
    contentColumn->addLayout(buttons);
    auto *scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(2);
    for (const RemoteSourceVisibilityRow &row : std::as_const(m_rows)) {
        auto *box = new QCheckBox(row.label, list);
        box->setObjectName(QStringLiteral("sourceVisible"));
        box->setProperty("sourceId", row.id);
        box->setChecked(m_visible.value(row.id, true));
        listColumn->addWidget(box);
        if (!row.detail.isEmpty()) {
            auto *detail = new QLabel(row.detail, list);
            setTextRole(detail, TextRole::caption);
            detail->setContentsMargins(28, 0, 0, 4);
            listColumn->addWidget(detail);
        }
        const QString id = row.id;
        // The id already has an entry, so insert() replaces its flag and the hash keeps one entry
        // per id.
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) { m_visible.insert(id, on); });
        m_boxes << box;
    }
    listColumn->addStretch(1);
    scroll->setWidget(list);
    contentColumn->addWidget(scroll, 1);
    column->addWidget(content);
    const DialogButtons actions = addDialogButtons(this, column, QStringLiteral("Apply"));
    connect(actions.accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(all, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { setAll(false); });
}

// The hash is the dialog's answer and the boxes are its view, so both are written here. Blocking
// the signals keeps each box from writing its flag into the hash a second time.
void RemoteSourceVisibilityDialog::setAll(bool visible)
{
    for (auto it = m_visible.begin(); it != m_visible.end(); ++it)
        it.value() = visible;
    for (QCheckBox *box : std::as_const(m_boxes)) {
        const QSignalBlocker quiet(box);
        box->setChecked(visible);
    }
}

QCoro::Task<std::optional<QHash<QString, bool>>> showRemoteSourceVisibilityDialog(QWidget *context,
                                                                                  QList<RemoteSourceVisibilityRow> rows)
{
    // The dialog is a child of the context's window and can be destroyed together with it during
    // the wait, which the guard shows by turning null. A null context gives a dialog without a
    // parent.
    auto *dialog = new RemoteSourceVisibilityDialog(std::move(rows), context ? context->window() : nullptr);
    QPointer<RemoteSourceVisibilityDialog> guard(dialog);
    const int result = co_await execAsync(dialog);
    // execAsync deletes the dialog later, after this step.
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    // After Apply the hash holds every row id, changed or not. With no rows it is empty, which
    // differs from the nullopt of a cancelled dialog.
    co_return guard->visible();
}

} // namespace kelzo
