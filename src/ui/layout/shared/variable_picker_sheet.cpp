/*
 * Builds an overlay child of the window that dims it and lists variables in a panel at the bottom.
 * Search text and scope chips both lead to refill(), which throws the rows away and builds them
 * again from m_params, the search text and the pool of the scope. A row click goes through
 * choose(), which emits selected() and then closes; the other ways out call close() directly.
 * After that the object lives on hidden until the event loop deletes it, and m_closed keeps it
 * from choosing or closing twice.
 */
#include "ui/layout/shared/variable_picker_sheet.h"

#include "ui/base/empty_layout.h"
#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/selectable_chip.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// One line, cut with an ellipsis where it does not fit.
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr) : QLabel(text, parent)
    {
        setProperty("kelzoElides", true);
        // Ignored lets the layout make the label narrower than its text, so a long name is cut
        // instead of widening the row.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(text);
    }
    QSize minimumSizeHint() const override { return {20, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.setFont(font());
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
    }
};

constexpr int kMaxPanelWidth = 720;

} // namespace

// The parent is the context's window, so the overlay can cover all of it and m_window stays valid
// for the sheet's lifetime. m_returnFocus is read here, before the search field takes the focus at
// the end.
VariablePickerSheet::VariablePickerSheet(Params params, QWidget *context)
    : QWidget(context->window()), m_params(std::move(params)), m_window(context->window()),
      m_returnFocus(QApplication::focusWidget())
{
    setObjectName(QStringLiteral("variablePickerSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    // The sheet is in no layout, so it learns of window size changes through this filter.
    m_window->installEventFilter(this);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("variablePickerPanel"));
    setCard(m_panel);
    m_panel->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(16, 8, 16, 12);
    column->setSpacing(8);

    auto *handle = new QFrame;
    handle->setFixedSize(40, 4);
    handle->setAutoFillBackground(true);
    QPalette handlePalette = handle->palette();
    handlePalette.setColor(QPalette::Window, QColor(0xFF757575u));
    handle->setPalette(handlePalette);
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Select variable"));
    setTextRole(title, TextRole::titleMedium);
    header->addWidget(title, 1);
    auto *closeButton = new QToolButton;
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setIcon(materialIcon(QStringLiteral("close"), Qt::white, 22));
    closeButton->setToolTip(QStringLiteral("Close"));
    closeButton->setAccessibleName(QStringLiteral("Close"));
    setButtonKind(closeButton, ButtonKind::bare);
    header->addWidget(closeButton);
    column->addLayout(header);
    connect(closeButton, &QToolButton::clicked, this, [this] { close(); });

    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (VariablePickerScope scope :
         {VariablePickerScope::all, VariablePickerScope::thisPage, VariablePickerScope::thisGroup}) {
        auto *chip = new SelectableChip(variablePickerScopeText(scope));
        chip->setObjectName(QStringLiteral("scope_") + QString::number(int(scope)));
        chip->setChecked(scope == m_params.scope);
        // A scope without its page id or group to filter by cannot be picked.
        chip->setEnabled(scope == VariablePickerScope::all
                         || (scope == VariablePickerScope::thisPage && m_params.pageId)
                         || (scope == VariablePickerScope::thisGroup && m_params.group));
        chips->addWidget(chip);
        m_chips << chip;
        connect(chip, &QPushButton::clicked, this, [this, scope] { setScope(scope); });
    }
    chips->addStretch(1);
    column->addLayout(chips);

    m_fallbackNote = new QLabel(QStringLiteral("No variables match this scope; showing all (with filter)."));
    m_fallbackNote->setObjectName(QStringLiteral("fallbackNote"));
    m_fallbackNote->setWordWrap(true);
    setTextColor(m_fallbackNote, QColor(0xFFFFC107u));
    column->addWidget(m_fallbackNote);

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("variableSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search by name, id, or type"));
    m_search->setAccessibleName(QStringLiteral("Search variables"));
    m_search->addAction(materialIcon(QStringLiteral("search"), colorScheme().onSurfaceVariant, 18),
                        QLineEdit::LeadingPosition);
    column->addWidget(m_search);
    connect(m_search, &QLineEdit::textChanged, this, [this] { refill(); });

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("variableRows"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows = new QWidget;
    m_rowsColumn = new QVBoxLayout(m_rows);
    m_rowsColumn->setContentsMargins(0, 0, 0, 0);
    m_rowsColumn->setSpacing(2);
    scroll->setWidget(m_rows);
    column->addWidget(scroll, 1);

    // The first fill uses the note, the search field and the row column, so it comes after all of
    // them. show() is needed because a child added to a visible window stays hidden.
    refill();
    fitToWindow();
    show();
    raise();
    m_search->setFocus(Qt::PopupFocusReason);
}

QStringList VariablePickerSheet::rowIds() const { return m_rowIds; }

void VariablePickerSheet::fitToWindow()
{
    setGeometry(m_window->rect());
    // A 1000x800 window gives a panel 720 wide and 576 high at x 140, y 224. A window narrower
    // than 720 is filled from side to side.
    const int height = int(m_window->height() * 0.72);
    const int width = std::min(m_window->width(), kMaxPanelWidth);
    m_panel->setGeometry((m_window->width() - width) / 2, m_window->height() - height, width, height);
}

bool VariablePickerSheet::event(QEvent *event)
{
    // Qt sends ShortcutOverride before it matches shortcuts. Accepting it makes Escape arrive as a
    // plain key press, which keyPressEvent() turns into a close.
    if (event->type() == QEvent::ShortcutOverride && !m_closed
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool VariablePickerSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        fitToWindow();
    return QWidget::eventFilter(watched, event);
}

void VariablePickerSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 140));
}

void VariablePickerSheet::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
    // Accepted in either case, so that a press on the dimmed area or an empty part of the panel
    // does not go on to the window beneath. The sheet still exists here after close(), since
    // deletion is deferred.
    event->accept();
}

void VariablePickerSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool VariablePickerSheet::focusNextPrevChild(bool next)
{
    QWidget *current = QApplication::focusWidget();
    QWidget *candidate = current ? current : this;
    // The focus chain runs through the whole window, so widgets that are outside the sheet,
    // hidden, disabled or not reachable by Tab are stepped over. The walk ends back at its start;
    // the limit of 1000 steps also ends it when nothing had the focus and no stop is found.
    for (int guard = 0; guard < 1000; ++guard) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == current)
            break;
        if (isAncestorOf(candidate) && candidate->isVisible() && candidate->isEnabled()
            && (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // True even without a new target: false would let the key go on as an ordinary press that can
    // reach the parents.
    return true;
}

void VariablePickerSheet::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_window->removeEventFilter(this);
    // Focus goes back before hide(), because hiding the focused widget makes Qt move the focus
    // elsewhere. It is left alone if a handler of selected() has already moved it out of the
    // sheet.
    if (m_returnFocus && m_returnFocus->isVisible() && isAncestorOf(QApplication::focusWidget()))
        m_returnFocus->setFocus(Qt::PopupFocusReason);
    hide();
    // Deletion waits for the event loop because the call can come from a click signal of a child
    // button that is still running.
    deleteLater();
}

// The index of a chip must equal the number of its scope, and m_chips follows the order all,
// thisPage, thisGroup. A click on the current chip only restores the checks and emits nothing.
void VariablePickerSheet::setScope(VariablePickerScope scope)
{
    // A chip is chosen, never unchosen.
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(int(i) == int(scope));
    if (scope == m_params.scope)
        return;
    m_params.scope = scope;
    refill();
    Q_EMIT scopeChanged(scope);
}

void VariablePickerSheet::choose(const std::optional<QString> &id)
{
    if (m_closed)
        return;
    // The signal goes out before close(), so that a focus change made by its handler is seen
    // there.
    Q_EMIT selected(id);
    close();
}

void VariablePickerSheet::refill()
{
    emptyLayout(m_rowsColumn, TakenWidgets::hiddenDeletedLater);
    m_rowIds.clear();

    const VariablePickerPoolResult pool = variablePickerPoolForScope(m_params.pageId, m_params.scope, m_params.group,
                                                                     m_params.allowedTypes, m_params.variables);
    // With the scope set to all there is nothing wider to fall back to, so the note stays hidden.
    m_fallbackNote->setVisible(pool.fellBack && m_params.scope != VariablePickerScope::all);
    const VariableList rows =
        variablePickerVisibleRows(pool.variables, m_search->text(), m_params.selectedVariableId, m_params.variables);

    const auto addRow = [&](const QString &icon, const QString &title, const QString &subtitle,
                            const std::optional<QString> &id, bool current) {
        auto *row = new QPushButton;
        row->setObjectName(id ? QStringLiteral("variableRow_") + *id : QStringLiteral("noneRow"));
        row->setAccessibleName(title);
        row->setFlat(true);
        setCurrentRow(row, current);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 4, 8, 4);
        layout->setSpacing(10);
        auto *glyph = new QLabel;
        glyph->setPixmap(materialIconPixmap(icon, 20, current ? QColor(Qt::white) : colorScheme().onSurfaceVariant,
                                            devicePixelRatioF()));
        // Clicks on the icon and the labels must pass through to the row button beneath them.
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(glyph);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new ElidedLabel(title);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(name);
        if (!subtitle.isEmpty()) {
            auto *idLabel = new ElidedLabel(subtitle);
            QFont mono = monospaceFont();
            mono.setPixelSize(12);
            idLabel->setFont(mono);
            setTextRole(idLabel, TextRole::secondary);
            idLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(idLabel);
        }
        layout->addLayout(texts, 1);
        const int lines = subtitle.isEmpty() ? 1 : 2;
        row->setMinimumHeight(8 + lines * (fontMetrics().height() + 2) + 8);
        m_rowsColumn->addWidget(row);
        m_rowIds << id.value_or(QString());
        // id is captured by value, because the reference passed to addRow does not last until the
        // click.
        connect(row, &QPushButton::clicked, this, [this, id] { choose(id); });
    };

    if (m_params.allowNone)
        addRow(QStringLiteral("block"), QStringLiteral("None"), QString(), std::nullopt, false);
    for (const auto &variable : rows) {
        // With no selection the optional is empty and equals no id, so no row is marked.
        const bool current = m_params.selectedVariableId == variable->id;
        addRow(current ? QStringLiteral("check_circle") : QStringLiteral("sell"),
               variablePickerDisplayName(*variable, m_params.showType), variable->id, variable->id, current);
    }
    // rows holds variables alone, so this text can stand below a None row.
    if (rows.isEmpty()) {
        auto *empty = new QLabel(m_params.allowNone ? QStringLiteral("No matches. Clear search or pick None.")
                                                    : QStringLiteral("No matches — try another scope or search."));
        empty->setObjectName(QStringLiteral("emptyText"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        setTextRole(empty, TextRole::secondary);
        m_rowsColumn->addSpacing(16);
        m_rowsColumn->addWidget(empty);
    }
    m_rowsColumn->addStretch(1);
}

} // namespace kelzo::layout
