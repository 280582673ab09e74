/*
 * Runs a dialog that edits a private copy of a source list and gives it back once it is accepted.
 * The state behind the screen is the list, the query and the scanning flag; the methods that
 * change one of them go on to rebuild(), which replaces the header's widgets and the content below
 * with new ones. The dialogs for adding, editing, finding and hiding are coroutines: they wait for
 * an answer, check that the sheet still exists, change the list and rebuild. Refusals and results
 * appear in a notice label that outlives the rebuilds and hides itself after a while.
 */
#include "ui/devices/kv751/source_editor.h"

#include "core/common/error_text.h"
#include "ui/base/theme.h"
#include "ui/devices/kv751/source_dialogs.h"
#include "ui/devices/kv751/source_text.h"
#include "ui/widgets/scene/remote_source_chip_bar.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/base/popup_menu.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv751 {

namespace {

// How long a notice stays, in milliseconds; a newer notice starts the four seconds again.
constexpr int kNoticeMs = 4000;

// Auto-default is switched off because Qt turns it on for push buttons inside a dialog, and Enter
// pressed elsewhere in the sheet could then click this one.
QPushButton *wideButton(const QString &name, const QString &text, const QString &icon, QWidget *parent)
{
    auto *button = new QPushButton(materialIcon(icon), text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

// The list gets its stream channels before anything is shown. The notice and the Done button are
// created here but enter the column in rebuild(), which is why that call comes last: it needs the
// header, the notice and the button to exist.
SourceEditorSheet::SourceEditorSheet(QList<Ip694Source> sources, Ip694EncoderFind::Scanner scanner, QWidget *parent)
    : QDialog(parent), m_sources(Ip694Source::ensureStreamCids(sources)), m_scanner(std::move(scanner))
{
    setObjectName(QStringLiteral("sourceEditorSheet"));
    setWindowTitle(QStringLiteral("Sources"));
    // At most 720 wide and 85 percent of the window's height: over a window of 1280 by 800 the
    // sheet opens at 720 by 680. Without a parent the size is left to Qt.
    if (const QWidget *window = parent ? parent->window() : nullptr)
        resize(std::min(window->width(), 720), int(window->height() * 0.85));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 12, 16, 16);
    m_column->setSpacing(8);
    m_header = new QWidget(this);
    m_column->addWidget(m_header);
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("sourceNotice"));
    m_notice->setWordWrap(true);
    setTextRole(m_notice, TextRole::note);
    m_notice->hide();
    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    connect(m_noticeTimer, &QTimer::timeout, m_notice, &QLabel::hide);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setObjectName(QStringLiteral("sourcesDone"));
    setAccent(m_done);
    m_done->setAutoDefault(false);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    rebuild();
}

// Runs the channel step once more on what is handed out, because remove() and addManualTx() change
// the list without it. The sheet's own list stays as it is.
QList<Ip694Source> SourceEditorSheet::result() const
{
    return Ip694Source::ensureStreamCids(m_sources);
}

// A label inside a sheet that is not on screen counts as invisible, so the running timer also
// proves that a notice is current. The timeout hides the label but keeps its text, so the text
// alone would report an old notice.
QString SourceEditorSheet::notice() const
{
    return m_notice->isVisible() || m_noticeTimer->isActive() ? m_notice->text() : QString();
}

void SourceEditorSheet::showNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->show();
    // start() on a running timer begins the count anew, so a second notice is not hidden early by
    // the first one's timer.
    m_noticeTimer->start(kNoticeMs);
}

// The counter keeps ids apart that are made within the same millisecond, as when findTx() adds
// several encoders in one loop: at millisecond 5000 the first two are tx_5000000_1 and
// tx_5000000_2. Ids must differ, since remove() drops whatever carries the given id and an edit
// replaces the first match.
QString SourceEditorSheet::newId(const QString &prefix)
{
    ++m_idCounter;
    return QStringLiteral("%1_%2_%3")
        .arg(prefix)
        .arg(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000)
        .arg(m_idCounter);
}

// The sources shown as chips and rows, in library order. Hidden ones are dropped before the query
// is looked at, so no search brings them up; a blank query keeps the visible ones. Matching
// ignores case and outer spaces: " Cam " finds "Lobby camera".
QList<Ip694Source> SourceEditorSheet::listed() const
{
    const QString query = m_query.trimmed().toLower();
    QList<Ip694Source> shown;
    for (const Ip694Source &source : m_sources) {
        if (!source.visible)
            continue;
        // The full URL is not searched: it may carry a password.
        const QStringList fields{source.label, ip694SourceSubtitle(source), Ip694Source::withoutPassword(source.rtspUrl),
                                 source.encoderChannel};
        if (query.isEmpty()
            || std::any_of(fields.begin(), fields.end(), [&](const QString &f) { return f.toLower().contains(query); }))
            shown << source;
    }
    return shown;
}

QStringList SourceEditorSheet::listedIds() const
{
    QStringList ids;
    for (const Ip694Source &source : listed())
        ids << source.id;
    return ids;
}

// The same text again returns early, since a rebuild would replace the very field the user is
// typing in. The raw texts are compared here; trimming is left to listed().
void SourceEditorSheet::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    rebuild();
}

// The flag has to be set before the rebuild, which reads it to show the spinner and to disable the
// ways to start another scan.
void SourceEditorSheet::setScanning(bool on)
{
    m_scanning = on;
    rebuild();
}

// The menu is a child of the button and goes away with it at the next rebuild. While a scan runs
// the button is disabled, so adding by hand from the header waits as well.
QToolButton *SourceEditorSheet::buildAddMenu(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("addSourceMenu"));
    button->setIcon(materialIcon(QStringLiteral("add")));
    button->setToolTip(QStringLiteral("Add source"));
    button->setAutoRaise(true);
    button->setEnabled(!m_scanning);
    auto *menu = new QMenu(button);
    struct Entry {
        QString value, icon, title, detail;
    };
    const QList<Entry> entries{
        {QStringLiteral("find"), QStringLiteral("radar"), QStringLiteral("Find TX"), QStringLiteral("Scan LAN for encoders")},
        {QStringLiteral("tx"), QStringLiteral("cast_connected"), QStringLiteral("Add encoder"), QStringLiteral("IP + MAC manually")},
        {QStringLiteral("stream"), QStringLiteral("link"), QStringLiteral("Add stream"), QStringLiteral("RTSP URL")},
    };
    for (const Entry &entry : entries) {
        QAction *action = menu->addAction(materialIcon(entry.icon), entry.title + QStringLiteral("\n") + entry.detail);
        action->setData(entry.value);
        // Copied for the handler, because the entries are local and gone long before an action is
        // triggered.
        const QString value = entry.value;
        connect(action, &QAction::triggered, this, [this, value] {
            // Whatever is neither "find" nor "tx" opens the stream dialog, so a new entry needs
            // its own branch here.
            if (value == QLatin1String("find"))
                detachShown(this, findTx(), QStringLiteral("Find TX"));
            else if (value == QLatin1String("tx"))
                detachShown(this, addManualTx(std::nullopt), QStringLiteral("Add encoder"));
            else
                detachShown(this, addStream(std::nullopt), QStringLiteral("Add stream"));
        });
    }
    connect(button, &QToolButton::clicked, this, [button, menu] { popupInWindow(menu, button); });
    return button;
}

// Stands in for the chips and the list while the library holds no source. The header has no add
// menu then, so these three buttons take its place. A running scan disables just the find button;
// the other two stay usable.
QWidget *SourceEditorSheet::buildEmptyState(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("sourcesEmptyState"));
    auto *column = new QVBoxLayout(box);
    column->setSpacing(8);
    column->addStretch(1);
    auto *icon = new QLabel(box);
    // Drawn at the screen's pixel ratio, so that the icon stays sharp on a scaled display.
    icon->setPixmap(materialIconPixmap(QStringLiteral("video_library"), 48, colorScheme().onSurfaceVariant,
                                       devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("No sources yet"), box);
    setTextRole(title, TextRole::titleMedium);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *hint = new QLabel(QStringLiteral("Add an encoder or stream to use on Apply."), box);
    setTextRole(hint, TextRole::secondary);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    auto *find = wideButton(QStringLiteral("emptyFindTx"), m_scanning ? QStringLiteral("Scanning…") : QStringLiteral("Find TX"),
                            QStringLiteral("radar"), box);
    find->setEnabled(!m_scanning);
    auto *findRow = new QHBoxLayout;
    if (m_scanning)
        findRow->addWidget(new BusySpinner(box, colorScheme().primary, 2));
    findRow->addWidget(find, 1);
    column->addLayout(findRow);
    auto *tx = wideButton(QStringLiteral("emptyAddTx"), QStringLiteral("Add encoder"), QStringLiteral("cast_connected"), box);
    column->addWidget(tx);
    auto *stream = wideButton(QStringLiteral("emptyAddStream"), QStringLiteral("Add stream"), QStringLiteral("link"), box);
    column->addWidget(stream);
    // Twice the stretch of the top: of 300 spare pixels about 100 go above the texts and 200 below
    // the buttons, which sets the block a little above the middle.
    column->addStretch(2);
    connect(find, &QPushButton::clicked, this, [this] { detachShown(this, findTx(), QStringLiteral("Find TX")); });
    connect(tx, &QPushButton::clicked, this,
            [this] { detachShown(this, addManualTx(std::nullopt), QStringLiteral("Add encoder")); });
    connect(stream, &QPushButton::clicked, this,
            [this] { detachShown(this, addStream(std::nullopt), QStringLiteral("Add stream")); });
    return box;
}

// One row for each listed source, with its kind, label, subtitle and two buttons. The rows are not
// updated in place; a change to the library produces a new list.
QWidget *SourceEditorSheet::buildList(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("sourceList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    auto *host = new QWidget(scroll);
    auto *rows = new QVBoxLayout(host);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QList<Ip694Source> shown = listed();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const Ip694Source &source = shown[i];
        // Divider before a row, except the first: three rows get two lines.
        if (i > 0) {
            auto *rule = new QFrame(host);
            setDivider(rule);
            rows->addWidget(rule);
        }
        auto *row = new QWidget(host);
        row->setObjectName(QStringLiteral("sourceRow_") + source.id);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 6, 4, 6);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *first = new QHBoxLayout;
        first->addWidget(new Ip694SourceKindBadge(source.kind, row));
        first->addSpacing(8);
        auto *label = new QLabel(row);
        label->setObjectName(QStringLiteral("sourceLabel"));
        label->setText(source.label);
        // Minimum width and ignored size policy keep a long label from widening the row. The
        // horizontal scroll bar is off, so a wider row would push the edit and remove buttons out
        // of reach.
        label->setMinimumWidth(1);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setTextRole(label, TextRole::strong);
        first->addWidget(label, 1);
        texts->addLayout(first);
        const QString subtitle = ip694SourceSubtitle(source);
        if (!subtitle.isEmpty()) {
            auto *second = new QLabel(subtitle, row);
            second->setObjectName(QStringLiteral("sourceSubtitle"));
            second->setMinimumWidth(1);
            second->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            setTextRole(second, TextRole::secondary);
            texts->addWidget(second);
        }
        line->addLayout(texts, 1);
        auto *editButton = new QToolButton(row);
        editButton->setObjectName(QStringLiteral("editSource"));
        editButton->setIcon(materialIcon(QStringLiteral("edit")));
        editButton->setToolTip(QStringLiteral("Edit"));
        editButton->setAutoRaise(true);
        auto *removeButton = new QToolButton(row);
        removeButton->setObjectName(QStringLiteral("removeSource"));
        removeButton->setIcon(materialIcon(QStringLiteral("delete")));
        removeButton->setToolTip(QStringLiteral("Remove"));
        removeButton->setAutoRaise(true);
        line->addWidget(editButton);
        line->addWidget(removeButton);
        rows->addWidget(row);
        // The handler holds a copy of the source as it was when the row was built; `shown` is
        // local and ends with this method. The copy stays right because changes to the list end in
        // a rebuild.
        connect(editButton, &QToolButton::clicked, this,
                [this, source] { detachShown(this, edit(source), QStringLiteral("Edit source")); });
        const QString id = source.id;
        // remove() receives a reference to the id stored in this connection and rebuilds while the
        // click is still being handled. That works because the old rows are deleted later, not at
        // once.
        connect(removeButton, &QToolButton::clicked, this, [this, id] { remove(id); });
    }
    // Takes up the spare height, so that a few rows stay at the top instead of spreading out.
    rows->addStretch(1);
    scroll->setWidget(host);
    return scroll;
}

// Builds the header and content anew from the list, the query and the scanning flag. The header
// widget, the notice and the Done button survive; a pointer to any other child taken before the
// call must not be used after it.
void SourceEditorSheet::rebuild()
{
    // Header: title, then the scan indicator and the add menu.
    // Deleted later: a rebuild may run inside a signal of the add menu.
    delete m_header->layout();
    // Deleting a layout leaves its widgets as children of the header. Taking their parent away
    // keeps the next rebuild from finding them again if it runs before the event loop has deleted
    // them.
    for (QWidget *old : m_header->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    // A widget takes one layout only, so this depends on the former one having been deleted above.
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("Sources"), m_header);
    setTextRole(title, TextRole::titleLarge);
    headerRow->addWidget(title, 1);
    if (!m_sources.isEmpty()) {
        if (m_scanning)
            headerRow->addWidget(new BusySpinner(m_header, colorScheme().primary, 2));
        m_addMenu = buildAddMenu(m_header);
        headerRow->addWidget(m_addMenu);
    }

    // The old content stays in the column until the event loop deletes it; hidden, it takes no
    // room beside the new one.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    // Cleared by hand, because the old widgets still exist at this point and the guarded pointers
    // would go on naming them. After the branch below just one of the two is set.
    m_chipBar = nullptr;
    m_empty = nullptr;
    if (m_sources.isEmpty()) {
        m_empty = buildEmptyState(m_content);
        content->addWidget(m_empty, 1);
    } else {
        RemoteSourceChipBarOptions options;
        // The chips come from listed(), as the rows do, so both show the same sources in the same
        // order.
        for (const Ip694Source &source : listed())
            options.items << RemoteSourceChipItem{source.id, source.label, ip694SourceSubtitle(source), false, false};
        options.query = m_query;
        options.showFilter = true;
        options.filterHint = QStringLiteral("Filter sources");
        options.emptyText = QStringLiteral("No matching sources");
        options.alignment = Qt::AlignLeft;
        // The callbacks handed to the bar hold a guarded pointer and test it before they touch the
        // sheet.
        QPointer<SourceEditorSheet> self(this);
        // The bar is rebuilt by the query change; do that after it returns.
        options.onQueryChanged = [self](const QString &query) {
            QTimer::singleShot(0, self, [self, query] {
                if (self)
                    self->setQuery(query);
            });
        };
        options.onSelect = [self](const QString &id) {
            if (!self)
                return;
            // A chip passes nothing but an id, so the source is looked up in the current list; an
            // id that is no longer there opens nothing.
            for (const Ip694Source &source : self->m_sources)
                if (source.id == id) {
                    detachShown(self, self->edit(source), QStringLiteral("Edit source"));
                    return;
                }
        };
        options.onManageVisibility = [self] {
            if (self)
                detachShown(self, self->openFilter(), QStringLiteral("Show / hide sources"));
        };
        m_chipBar = new RemoteSourceChipBar(options, m_content);
        content->addWidget(m_chipBar);
        content->addWidget(buildList(m_content), 1);
    }
    // Index 1 is right below the header. The notice and the button are then taken out and appended
    // again, which keeps them last; on the first call they are not in the column yet, and taking
    // them out does nothing.
    m_column->insertWidget(1, m_content, 1);
    m_column->removeWidget(m_notice);
    m_column->removeWidget(m_done);
    m_column->addWidget(m_notice);
    m_column->addWidget(m_done);
    // The filter field is a new widget after the rebuild. Without the focus set here, typing a
    // query would stop after its first letter.
    if (m_chipBar && m_chipBar->filterField() && !m_query.isEmpty())
        m_chipBar->filterField()->setFocus();
}

// An unknown id removes nothing and still rebuilds. Removing the last source brings up the empty
// state.
void SourceEditorSheet::remove(const QString &id)
{
    m_sources.removeIf([&](const Ip694Source &source) { return source.id == id; });
    rebuild();
}

// Takes the source by value: the copy lives in the coroutine and outlasts the row whose button
// started it.
QCoro::Task<> SourceEditorSheet::edit(Ip694Source source)
{
    // Tasks made in statements of their own: GCC 12 destroys temporaries
    // inside a co_await expression twice.
    const std::optional<Ip694Source> editing = source;
    QCoro::Task<> dialog = source.kind == Ip694SourceKind::stream ? addStream(editing) : addManualTx(editing);
    co_await std::move(dialog);
}

// Without a value a new stream is added; with one that source is replaced, keeping its id, its
// visibility and its place in the list. A refused input leaves the list untouched.
QCoro::Task<> SourceEditorSheet::addStream(std::optional<Ip694Source> editing)
{
    QPointer<SourceEditorSheet> self(this);
    auto *dialog = new StreamSourceDialog(editing, this);
    QPointer<StreamSourceDialog> guard(dialog);
    const int answer = co_await execAsync(dialog);
    // The sheet may be destroyed during the wait, so `self` is tested before any member is used.
    // The dialog is tested too, since the draft is read from it.
    if (!self || answer != QDialog::Accepted || !guard)
        co_return;
    const StreamDraft draft = guard->draft();
    // The dialog has closed by now, so a refusal appears as a notice in the sheet.
    if (draft.url.isEmpty()) {
        showNotice(QStringLiteral("RTSP URL is required"));
        co_return;
    }
    // The host becomes the source's address and, when no label was typed, its label; a URL without
    // one is therefore refused.
    const std::optional<QString> host = Ip694Source::hostFromRtsp(draft.url);
    if (!host || host->isEmpty()) {
        showNotice(QStringLiteral("Could not parse host from URL"));
        co_return;
    }
    // An edit that leaves the URL alone keeps its channel. Otherwise a channel is allocated
    // against those in use: if the edited stream had A and the others B and C, a changed URL
    // passes B, C and A as taken.
    QString channel;
    if (editing && !editing->encoderChannel.isEmpty() && editing->rtspUrl == draft.url) {
        channel = editing->encoderChannel;
    } else {
        QStringList taken;
        for (const Ip694Source &source : m_sources)
            if (!editing || source.id != editing->id)
                taken << source.encoderChannel;
        // A changed URL never gets its former channel back in the same edit.
        if (editing && !editing->encoderChannel.isEmpty())
            taken << editing->encoderChannel;
        channel = Ip694Source::allocateSourceCid(taken);
    }
    Ip694Source entry;
    entry.id = editing ? editing->id : newId(QStringLiteral("stream"));
    entry.label = draft.label.isEmpty() ? *host : draft.label;
    entry.kind = Ip694SourceKind::stream;
    entry.encoderChannel = channel;
    entry.encoderIp = *host;
    entry.rtspUrl = draft.url;
    entry.visible = editing ? editing->visible : true;
    // A new source matches nothing and is appended. So is an edited one whose id has left the list
    // in the meantime.
    const auto at = std::find_if(m_sources.begin(), m_sources.end(),
                                 [&](const Ip694Source &s) { return editing && s.id == entry.id; });
    if (at != m_sources.end())
        *at = entry;
    else
        m_sources << entry;
    m_sources = Ip694Source::ensureStreamCids(m_sources);
    rebuild();
}

// Adds or replaces an encoder in the same way as addStream(), but the channel comes from the typed
// MAC instead of being allocated.
QCoro::Task<> SourceEditorSheet::addManualTx(std::optional<Ip694Source> editing)
{
    QPointer<SourceEditorSheet> self(this);
    auto *dialog = new TxSourceDialog(editing, this);
    QPointer<TxSourceDialog> guard(dialog);
    const int answer = co_await execAsync(dialog);
    if (!self || answer != QDialog::Accepted || !guard)
        co_return;
    const TxDraft draft = guard->draft();
    // An input that yields no channel counts as missing, as an empty field does.
    const QString channel = Ip694ChannelInput::commitEncoderChannel(draft.mac);
    if (draft.ip.isEmpty() || channel.isEmpty()) {
        showNotice(QStringLiteral("IP and MAC are required"));
        co_return;
    }
    // Two encoders must not share a channel. Both sides pass through the same conversion before
    // they are compared, stream sources are not looked at, and the edited source is skipped, or
    // saving it unchanged would be refused.
    for (const Ip694Source &source : m_sources)
        if (source.kind == Ip694SourceKind::tx && (!editing || source.id != editing->id)
            && Ip694ChannelInput::commitEncoderChannel(source.encoderChannel) == channel) {
            showNotice(QStringLiteral("Encoder channel already in library"));
            co_return;
        }
    Ip694Source entry;
    entry.id = editing ? editing->id : newId(QStringLiteral("tx"));
    // With no label typed, the last part of the address is used: one ending in .37 gives "TX 37".
    // A text without a dot is taken whole.
    entry.label = draft.label.isEmpty() ? QStringLiteral("TX ") + draft.ip.section(QLatin1Char('.'), -1) : draft.label;
    entry.kind = Ip694SourceKind::tx;
    entry.encoderChannel = channel;
    entry.encoderIp = draft.ip;
    // Derived from the address each time, so an edit also replaces the URL the source had before.
    entry.rtspUrl = Ip694Source::defaultTxRtsp(draft.ip);
    entry.visible = editing ? editing->visible : true;
    const auto at = std::find_if(m_sources.begin(), m_sources.end(),
                                 [&](const Ip694Source &s) { return editing && s.id == entry.id; });
    if (at != m_sources.end())
        *at = entry;
    else
        m_sources << entry;
    rebuild();
}

QCoro::Task<> SourceEditorSheet::openFilter()
{
    QPointer<SourceEditorSheet> self(this);
    QList<RemoteSourceVisibilityRow> rows;
    // Takes in the hidden sources as well: the chips and the list leave them out, so this dialog
    // is where they can be switched on again.
    for (const Ip694Source &source : m_sources)
        rows << RemoteSourceVisibilityRow{source.id, source.label, source.visible, ip694SourceSubtitle(source)};
    QCoro::Task<std::optional<QHash<QString, bool>>> asking = showRemoteSourceVisibilityDialog(this, rows);
    const std::optional<QHash<QString, bool>> chosen = co_await std::move(asking);
    if (!self || !chosen)
        co_return;
    // Applied to the list as it is after the wait; a source missing from the answer keeps its
    // present state.
    for (Ip694Source &source : m_sources)
        source.visible = chosen->value(source.id, source.visible);
    rebuild();
}

// Scans for encoders, lets the user pick and adds the picked ones that are new. The scanning flag
// stays set until the results dialog has closed, not just during the scan itself.
QCoro::Task<> SourceEditorSheet::findTx()
{
    // The flag is set before the first wait, so a second call during a scan ends here.
    if (m_scanning)
        co_return;
    QPointer<SourceEditorSheet> self(this);
    setScanning(true);
    try {
        QCoro::Task<QList<Ip694FoundEncoder>> scanning = Ip694EncoderFind::scan(m_scanner);
        const QList<Ip694FoundEncoder> found = co_await std::move(scanning);
        if (!self)
            co_return;
        if (found.isEmpty()) {
            showNotice(QStringLiteral("No encoders found on the network"));
        } else {
            auto *dialog = new FindTxDialog(found, this);
            QPointer<FindTxDialog> guard(dialog);
            const int answer = co_await execAsync(dialog);
            if (!self)
                co_return;
            // Cancelling counts as picking nothing: the list stays, no notice appears, and the
            // flag is still cleared at the end.
            const QSet<QString> picked = answer == QDialog::Accepted && guard ? guard->picked() : QSet<QString>();
            if (!picked.isEmpty()) {
                // The encoder channels already in the library, in the same form as the ones
                // compared below.
                QSet<QString> known;
                for (const Ip694Source &source : m_sources)
                    if (source.kind == Ip694SourceKind::tx && !source.encoderChannel.isEmpty())
                        known.insert(Ip694ChannelInput::commitEncoderChannel(source.encoderChannel));
                QList<Ip694Source> added;
                // Walks the scan result rather than the picked set, which has no order and holds
                // only ids; new entries thus follow the order of the scan.
                for (const Ip694FoundEncoder &encoder : found) {
                    if (!picked.contains(encoder.channelId))
                        continue;
                    const QString channel = Ip694ChannelInput::commitEncoderChannel(encoder.channelId);
                    if (known.contains(channel))
                        continue;
                    Ip694Source entry;
                    entry.id = newId(QStringLiteral("tx"));
                    entry.label = encoder.label();
                    entry.kind = Ip694SourceKind::tx;
                    entry.encoderChannel = channel;
                    entry.encoderIp = encoder.address;
                    entry.rtspUrl = Ip694Source::defaultTxRtsp(encoder.address);
                    entry.visible = true;
                    // Noted at once, so that two picked results with the same channel give one
                    // entry.
                    known.insert(channel);
                    added << entry;
                }
                if (added.isEmpty()) {
                    showNotice(QStringLiteral("Selected encoder already in library"));
                } else {
                    m_sources << added;
                    // Counts what was really added: three picked with one already known reads
                    // "Added 2 encoder(s)".
                    showNotice(QStringLiteral("Added %1 encoder(s)").arg(added.size()));
                }
            }
        }
    } catch (const std::exception &error) {
        // A failed scan ends in a notice, and control goes on to clear the flag below; otherwise
        // the find buttons would stay disabled.
        if (self)
            showNotice(QStringLiteral("Find encoders failed: ") + errorText(error));
    }
    // This is also the rebuild that makes the added encoders appear.
    if (self)
        setScanning(false);
}

// The context is used only before the first wait, so the caller's widget may go away while the
// editor is open.
QCoro::Task<std::optional<QList<Ip694Source>>> showIp694SourceEditor(QWidget *context, QList<Ip694Source> sources,
                                                                     Ip694EncoderFind::Scanner scanner)
{
    auto *sheet = new SourceEditorSheet(std::move(sources), std::move(scanner), context ? context->window() : nullptr);
    QPointer<SourceEditorSheet> guard(sheet);
    const int answer = co_await execAsync(sheet);
    if (answer != QDialog::Accepted || !guard)
        co_return std::nullopt;
    co_return guard->result();
}

} // namespace kelzo::kv751
