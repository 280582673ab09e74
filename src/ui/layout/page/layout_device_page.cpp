/*
 * Runs the page of one layout device: it opens the layout document, shows its pages and libraries
 * as tabs, and handles editing, saving and leaving. The constructor builds the widgets and opens
 * the document; finishLoad fills the tabs on a later turn of the event loop, and until then
 * m_loading holds back what needs a loaded layout. Changes come back as signals of the document,
 * which refresh the tabs, timer macros, HTTP sessions and buttons. Dialogs and saves are
 * coroutines; those that use the page after a wait first test a QPointer to it, as it may have
 * closed meanwhile. The destructor settles the device record, starts a last save where nothing is
 * unsaved and closes this layout's connections.
 */
#include "ui/layout/page/layout_device_page.h"

#include "core/app/app_context.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/devices/framework/user_lock.h"
#include "core/data/app_data.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/framework/refresh_timer.h"
#include "core/layout/analysis/layout_integrity_analyzer.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/exec/command_executor.h"
#include "core/layout/exec/http/http_command_sender.h"
#include "core/layout/exec/http/http_connection_manager.h"
#include "core/layout/exec/macros/macro_engine.h"
#include "core/layout/exec/scheduler/scheduler_command_library.h"
#include "core/layout/exec/scheduler/scheduler_host.h"
#include "core/common/json.h"
#include "core/layout/model/operation_page.h"
#include "ui/base/theme.h"
#include "ui/layout/commands/command_library_page.h"
#include "ui/layout/macros/macro_library_page.h"
#include "ui/layout/variables/variables_page.h"
#include "ui/layout/design/page_template_catalog_page.h"
#include "ui/layout/shared/layout_page_dialogs.h"
#include "ui/layout/page/layout_operation_page.h"
#include "ui/layout/page/macro_overlay.h"
#include "ui/layout/panel/device_panel_host.h"
#include "ui/layout/panel/device_panel_overlay.h"
#include "ui/layout/recovery/layout_recovery_wizard.h"
#include "ui/layout/settings/connection_manager_dialog.h"
#include "ui/layout/settings/canvas_settings_dialog.h"
#include "ui/layout/settings/feedback_settings_dialog.h"
#include "ui/layout/settings/http_sessions_dialog.h"
#include "ui/layout/runtime/button_feedback.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QApplication>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

std::shared_ptr<Device> layoutDevice(AppContext &context, const DevicePageArguments &arguments)
{
    return pageDevice<Device>(context, arguments);
}

} // namespace

// 0 stands for a record whose id is not set.
qint64 LayoutDevicePage::recordId(const DeviceItem &record)
{
    return record.id.isSet() ? record.id.get() : 0;
}

QString LayoutDevicePage::recordAddress(const DeviceItem &record)
{
    return record.ipaddr.isSet() ? record.ipaddr.get() : QString();
}

// Builds the widgets, most of them hidden at first, and opens the document, but leaves filling the
// tabs to finishLoad. The order matters: refreshChrome sets the buttons and the notice, so it can
// run only once they exist, and it runs here before there is a document.
LayoutDevicePage::LayoutDevicePage(AppContext &context, const DevicePageArguments &arguments, QWidget *parent)
    : DevicePage(servicesOf(context), layoutDevice(context, arguments), parent),
      m_device(std::static_pointer_cast<Device>(deviceObject())),
      m_panelHost(new DevicePanelHost(context, this)), m_panelOverlay(nullptr)
{
    setObjectName(QStringLiteral("layoutDevicePage"));
    menuFollowsUserLock();
    // The layout device never polls: the frame's poll is not started.
    cancelRefreshTimer(m_device.get());
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);

    m_editButton = new QToolButton(scaffold());
    m_editButton->setObjectName(QStringLiteral("editModeButton"));
    m_editButton->setAutoRaise(true);
    connect(m_editButton, &QToolButton::clicked, this, [this] {
        detachShown(this, setEditMode(!m_editing), QStringLiteral("Switching edit mode"));
    });
    scaffold()->addAction(m_editButton);
    m_saveButton = new QToolButton(scaffold());
    m_saveButton->setObjectName(QStringLiteral("saveLayoutButton"));
    m_saveButton->setAutoRaise(true);
    m_saveButton->setIcon(materialIcon(QStringLiteral("save"), QColor(0xFFFFC107u)));
    m_saveButton->setToolTip(QStringLiteral("Save layout"));
    m_saveButton->hide();
    connect(m_saveButton, &QToolButton::clicked, this,
            [this] { detachShown(this, persistLayout(true), QStringLiteral("Saving the layout")); });
    scaffold()->addAction(m_saveButton);
    m_configureButton = new QToolButton(scaffold());
    m_configureButton->setObjectName(QStringLiteral("configurePagesButton"));
    m_configureButton->setAutoRaise(true);
    m_configureButton->setIcon(materialIcon(QStringLiteral("view_carousel")));
    m_configureButton->setToolTip(QStringLiteral("Configure Pages"));
    m_configureButton->setAccessibleName(QStringLiteral("Configure Pages"));
    m_configureButton->hide();
    connect(m_configureButton, &QToolButton::clicked, this,
            [this] { detachShown(this, configurePages(), QStringLiteral("Configuring the pages")); });
    scaffold()->addAction(m_configureButton);
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    // Waits 200 ms beyond the time after which a press may become a drag: with Qt's default of 500
    // ms the menu comes after 700 ms.
    m_longPress->setInterval(QApplication::startDragTime() + 200);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        // Checked again when the time is up, because the item may be gone or released since the
        // press began; the menu is for an item still held down.
        if (m_pressedItem && m_pressedItem->isDown())
            showPageContextMenu(pageIndexOfItem(m_pressedItem), m_pressedAt);
    });

    m_banner = new QFrame(body());
    m_banner->setObjectName(QStringLiteral("layoutHelperBanner"));
    setProblemBanner(m_banner);
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(12, 6, 6, 6);
    auto *warning = new QLabel(m_banner);
    warning->setPixmap(materialIcon(QStringLiteral("warning"), QColor(0xFFFFB300u)).pixmap(20, 20));
    bannerRow->addWidget(warning);
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setObjectName(QStringLiteral("layoutHelperText"));
    m_bannerText->setWordWrap(true);
    setTextRole(m_bannerText, TextRole::banner);
    bannerRow->addWidget(m_bannerText, 1);
    m_reviewButton = new QPushButton(QStringLiteral("Review"), m_banner);
    m_reviewButton->setObjectName(QStringLiteral("reviewLayoutIssues"));
    setButtonKind(m_reviewButton, ButtonKind::compact);
    connect(m_reviewButton, &QPushButton::clicked, this,
            [this] { detachShown(this, openLayoutRecovery(), QStringLiteral("Opening layout recovery")); });
    bannerRow->addWidget(m_reviewButton);
    auto *dismiss = new QToolButton(m_banner);
    dismiss->setObjectName(QStringLiteral("dismissHelperBanner"));
    dismiss->setIcon(materialIcon(QStringLiteral("close")));
    dismiss->setToolTip(QStringLiteral("Dismiss"));
    dismiss->setAutoRaise(true);
    connect(dismiss, &QToolButton::clicked, this,
            [this] { detachShown(this, dismissBanner(true), QStringLiteral("Dismissing the layout helper")); });
    bannerRow->addWidget(dismiss);
    // Maximum keeps the banner from growing beyond its size hint, so the rest of the height goes
    // to the spinner and the pages.
    m_banner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_banner->hide();
    // The static cast rests on the body having a QVBoxLayout; with another kind of layout it would
    // be undefined behaviour.
    auto *column = static_cast<QVBoxLayout *>(body()->layout());
    column->insertWidget(0, m_banner);

    m_outsideNotice = new QFrame(body());
    m_outsideNotice->setObjectName(QStringLiteral("layoutChangedElsewhere"));
    setProblemBanner(m_outsideNotice);
    auto *noticeRow = new QHBoxLayout(m_outsideNotice);
    noticeRow->setContentsMargins(12, 6, 12, 6);
    auto *noticeIcon = new QLabel(m_outsideNotice);
    noticeIcon->setPixmap(materialIcon(QStringLiteral("sync_problem"), QColor(0xFFFFB300u)).pixmap(20, 20));
    noticeRow->addWidget(noticeIcon);
    auto *noticeText = new QLabel(
        QStringLiteral("This layout was saved from elsewhere while you were editing. Your edits are kept; "
                       "Save asks whether to keep yours or take the stored layout."),
        m_outsideNotice);
    noticeText->setObjectName(QStringLiteral("layoutChangedElsewhereText"));
    noticeText->setWordWrap(true);
    setTextRole(noticeText, TextRole::banner);
    noticeRow->addWidget(noticeText, 1);
    m_outsideNotice->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_outsideNotice->hide();
    // Also inserted at 0, after the banner, so this notice stands above the banner when both are
    // shown.
    column->insertWidget(0, m_outsideNotice);

    m_spinner = new BusySpinner(body(), colorScheme().primary);
    m_spinner->setObjectName(QStringLiteral("layoutLoading"));
    column->addWidget(m_spinner, 1, Qt::AlignCenter);
    // Over the banner and the pages, under the app bar.
    m_panelOverlay = new DevicePanelOverlay(m_panelHost, body());
    refreshChrome();

    // A demo sample gets a document held in memory. Other records are opened by their id, and the
    // document is then given the record the page already has. The destructor and
    // keepRecordLayoutText ask isInMemory to treat the two differently.
    if (m_device->item.demoSample) {
        m_document = context.layoutDocuments().openInMemory(m_device->item);
    } else {
        m_document = context.layoutDocuments().open(recordId(m_device->item));
        m_document->setKnownRecord(m_device->item);
    }
    // The connections are kept so that the destructor can cut them first. The document is shared
    // and may outlive the page, and the destructor's own calls on it could otherwise come back as
    // signals into a page being torn down.
    m_documentLinks << connect(m_document.get(), &LayoutDocument::changed, this,
                               &LayoutDevicePage::onDocumentChanged);
    m_documentLinks << connect(m_document.get(), &LayoutDocument::sessionChanged, this,
                               &LayoutDevicePage::refreshChrome);
    // The first frame shows the loading view; the layout follows.
    QTimer::singleShot(0, this, &LayoutDevicePage::finishLoad);
}

// A destructor cannot wait, so the last save is detached and holds the document by itself, while
// the rest is done before the members go. The record text is settled before the session ends, and
// the macro engines are stopped before the connections are closed.
LayoutDevicePage::~LayoutDevicePage()
{
    for (const QMetaObject::Connection &link : std::as_const(m_documentLinks))
        disconnect(link);
    LayoutStorage &storage = context().layouts();
    const qint64 id = recordId(m_device->item);
    if (m_document) {
        if (!m_document->isInMemory())
            storage.clearPendingForDevice(id);
        m_document->setEditing(false);
        // The frame writes the device record as it closes, layout text
        // included: it carries what the layout's own save leaves stored, so
        // neither write undoes the other whichever lands last.
        keepRecordLayoutText(!m_document->isDirty() && !m_document->isUnreadable());
        // Unsaved edits stay unsaved; otherwise the runtime state is written now.
        if (!m_document->isDirty() && !m_document->isUnreadable()) {
            // The document is a parameter and not a capture: a coroutine keeps its parameters in
            // its own frame, while captures would die with the temporary lambda at the end of this
            // statement. The shared pointer keeps the document alive until the save is done, even
            // though the page is gone by then.
            detach(
                [](std::shared_ptr<LayoutDocument> document) -> QCoro::Task<> {
                    co_await document->save();
                }(m_document),
                QStringLiteral("MainPage: saving the layout on leaving"));
        }
        m_document->endSession();
    }
    if (m_timerMacros)
        m_timerMacros->dispose();
    // The engines are held by QPointer because one may have been deleted before the page; such an
    // entry reads as null and is skipped.
    for (const QPointer<MacroEngine> &engine : std::as_const(m_followUpEngines))
        if (engine)
            engine->invalidate();
    MacroOverlay::remove(m_syncOverlay);
    // Only this layout's pooled connections: another layout's page or an
    // agent run may be using its own.
    CommandExecutor &executor = context().commandExecutor();
    executor.tcpConnections().closeForLayout(id);
    executor.telnetConnections().closeForLayout(id);
}

// Puts a layout text into the device record. With live it is the text of the open document, so the
// caller must first make sure that it holds no unsaved edits and could be read; otherwise those
// edits would slip into the record. Without live it is the text of the record listed by the
// document store.
void LayoutDevicePage::keepRecordLayoutText(bool live)
{
    if (live) {
        m_device->item.layoutData = QString::fromStdString(m_document->layout().toText());
        return;
    }
    // An in-memory layout leaves the record's text as it is. So does a record that is not listed,
    // below.
    if (m_document && m_document->isInMemory())
        return;
    if (const std::optional<DeviceItem> listed = context().layoutDocuments().record(recordId(m_device->item)))
        m_device->item.layoutData = listed->layoutData.get();
}

QCoro::Task<void> LayoutDevicePage::enteredBackground(AppLifecycleState state)
{
    // The record is written with the layout as stored, never an older text.
    keepRecordLayoutText(false);
    co_await DevicePage::enteredBackground(state);
}

// Clamps at each read, so a page removed from the layout cannot leave the index out of range:
// index 4 with 3 pages left gives 2. A layout without pages also gives 0, so a caller must test
// the list before using the result as an index.
int LayoutDevicePage::currentPageIndex() const
{
    const qsizetype count = m_document ? m_document->layout().pages.size() : 0;
    if (count == 0)
        return 0;
    return int(std::clamp<qsizetype>(m_currentPageIndex, 0, count - 1));
}

// Null while loading, and also while a library tab is on show, since the cast fails for it.
// Callers have to test the result.
LayoutOperationPage *LayoutDevicePage::pageView() const
{
    return m_loading ? nullptr : qobject_cast<LayoutOperationPage *>(currentTab());
}

bool LayoutDevicePage::available(const QString &function) const
{
    return checkUserLock(context(), m_device->item, function);
}

// Started by the constructor's timer. m_loading has to be cleared first, because pageView,
// goToOperationPage and refreshChrome act as if no layout were there while it is set. The HTTP
// sessions and timer macros are started before the tabs are built.
void LayoutDevicePage::finishLoad()
{
    m_loading = false;
    if (m_spinner)
        delete m_spinner;
    loadHttpConnections();
    rebuildTimerMacros(false);
    refreshTabs(false);
    refreshChrome();
    detachShown(this, refreshBannerFlag(), QStringLiteral("Reading the layout helper setting"));
    // A layout that was not stored gets the starter, a stored one the recovery check, so one load
    // does not bring up both. Each is put off to the next turn of the event loop, after the tabs
    // made here are in place.
    if (!m_document->readReport().hadStoredLayout && !m_starterOffered) {
        m_starterOffered = true;
        QTimer::singleShot(0, this, [this] {
            detachShown(this, runFreshLayoutStarter(), QStringLiteral("Starting the layout"));
        });
    } else if (m_document->readReport().hadStoredLayout) {
        QTimer::singleShot(0, this, [this] {
            detachShown(this, offerRecoveryOnLoad(), QStringLiteral("Checking the layout"));
        });
    }
}

// Does no more than the kind of change calls for. Changes during loading can be dropped, because
// finishLoad reads the document as a whole afterwards.
void LayoutDevicePage::onDocumentChanged(const LayoutChange &change)
{
    if (m_loading)
        return;
    // Components changed on a page not shown: that page is built afresh
    // when it is shown; the one shown stays as it is.
    const LayoutOperationPage *shown = pageView();
    // Compares for equality and not with testFlag: a change that brings anything besides
    // components, or names no page, must go through the full refresh below.
    if (change.parts == LayoutChange::Parts(LayoutChange::components) && !change.pageId.isEmpty() && shown
        && shown->pageId() != change.pageId) {
        refreshBanner();
        return;
    }
    // The HTTP sessions are kept in the layout's metadata, so a change there has to load them
    // again.
    if (change.parts.testFlag(LayoutChange::contents) || change.parts.testFlag(LayoutChange::metadata))
        loadHttpConnections();
    if (change.parts.testFlag(LayoutChange::contents) || change.parts.testFlag(LayoutChange::commands)
        || change.parts.testFlag(LayoutChange::macros))
        rebuildTimerMacros(false);
    // The editor follows its own edits; taking the layout over again would
    // build every control of the page anew at each one.
    refreshTabs(!(shown && shown->followsChange(change)));
    refreshBanner();
}

// Makes the tabs from the document and the user lock: the layout's pages first, then the libraries
// the lock permits. reapply has the page on show take the layout over again if it stays on show;
// false is for calls where its controls are already up to date. m_navPageIds holds the page ids in
// tab order, so an index below its size is a page and one from there on is a library, which
// tabChanging and menuEntries rely on.
void LayoutDevicePage::refreshTabs(bool reapply)
{
    const LayoutModel &layout = m_document->layout();
    m_currentPageIndex = currentPageIndex();
    const QString currentId = layout.pages.isEmpty() ? QString() : layout.pages.at(m_currentPageIndex)->id;
    const QList<PagePtr> navPages = pagesForBottomNav(layout.pages, currentId);
    QStringList ids;
    QList<Tab> tabs;
    for (const PagePtr &page : navPages) {
        ids << page->id;
        const QString pageId = page->id;
        // The builder is a callback that can run after this method has returned, so it captures
        // the page's id. An index or a reference into the page list could point at another page by
        // then.
        tabs << Tab{page->name, QStringLiteral("web_asset"), [this, pageId](QWidget *parent) -> QWidget * {
                        LayoutOperationPage::Inputs inputs;
                        inputs.deviceId = recordId(m_device->item);
                        inputs.deviceIp = recordAddress(m_device->item);
                        inputs.pageId = pageId;
                        // The callbacks below can be called when this page is already gone. They
                        // hold a QPointer, which reads as null then, so a late call is not made on
                        // a deleted page.
                        const QPointer<LayoutDevicePage> self(this);
                        inputs.goToPage = [self](const QString &id) { return self && self->goToOperationPage(id); };
                        inputs.runMacroAfterPageChange = [self](QString macroId) {
                            return runMacroAfterPageChange(self, std::move(macroId));
                        };
                        // The document is held weakly, so a control does not keep a closed layout
                        // alive; once it is gone the context is empty. If the document lives on
                        // but the page is gone, the page jump inside the context answers false.
                        inputs.commandContext = [self, document = std::weak_ptr<LayoutDocument>(m_document)] {
                            const std::shared_ptr<LayoutDocument> open = document.lock();
                            if (!open)
                                return CommandContext{};
                            return open->commandContext(
                                [self](const QString &id) { return self && self->goToOperationPage(id); });
                        };
                        inputs.openDevicePanel = [host = QPointer<DevicePanelHost>(m_panelHost)](QWidget *control,
                                                                                                  qint64 deviceId) {
                            return openDevicePanelFor(host, control, deviceId);
                        };
                        inputs.unreadable = m_document->isUnreadable();
                        inputs.device = m_device;
                        inputs.enterEditMode = [self] {
                            if (self)
                                detachShown(self, self->setEditMode(true), QStringLiteral("Switching edit mode"));
                        };
                        inputs.rebuildScheduledMacros = [self] {
                            if (self)
                                self->rebuildTimerMacros(false);
                        };
                        // Set only if the user lock permits recovery; otherwise the page gets no
                        // callback for it.
                        if (available(QStringLiteral("layoutRecovery")))
                            inputs.openRecovery = [self] {
                                if (self)
                                    detachShown(self, self->openLayoutRecovery(), QStringLiteral("Opening layout recovery"));
                            };
                        return new LayoutOperationPage(context(), m_document, inputs, m_editing, parent);
                    }};
    }
    if (available(QStringLiteral("commandsBottomNav")))
        tabs << Tab{QStringLiteral("Commands"), QStringLiteral("terminal"), [this](QWidget *parent) -> QWidget * {
                        return new CommandLibraryPage(context(), m_device, m_document, parent);
                    }};
    if (available(QStringLiteral("macrosBottomNav")))
        tabs << Tab{QStringLiteral("Macros"), QStringLiteral("playlist_play"), [this](QWidget *parent) -> QWidget * {
                        return new MacroLibraryPage(context(), m_device, m_document, parent);
                    }};
    if (available(QStringLiteral("variablesBottomNav")))
        tabs << Tab{QStringLiteral("Variables"), QStringLiteral("data_object"), [this](QWidget *parent) -> QWidget * {
                        return new VariablesPage(m_document, parent);
                    }};
    // tabChanging looks up its index in this list, so the list must match the new tabs before
    // setTabs or selectTab can change the selection.
    m_navPageIds = ids;
    // Asked before setTabs. If no tab was on show, the page made now has been built from the
    // current layout and needs no second pass through apply.
    const bool wasShown = currentTab() != nullptr;
    setTabs(tabs);
    // A library tab on show stays on show; it follows the document itself.
    if (!ids.isEmpty() && selectedTab() >= ids.size() && currentTab()) {
        hookNavigationItems();
        return;
    }
    // indexOf gives -1 if the current page has no tab, or if there are no pages at all; the first
    // tab is taken then.
    const int navIndex = int(std::max<qsizetype>(0, ids.indexOf(currentId)));
    // The tab is also selected anew if the index fits but the view shows another page: after pages
    // have been reordered, the same index can belong to a different page. apply is left for the
    // case where the right page is already on show.
    auto *view = qobject_cast<LayoutOperationPage *>(currentTab());
    if (selectedTab() != navIndex || !view || view->pageId() != currentId)
        selectTab(navIndex);
    else if (reapply && wasShown)
        view->apply();
    hookNavigationItems();
}

// Turns the index of a tab into m_currentPageIndex, which counts in the layout's full list of
// pages. The two differ once a page is hidden from the navigation: with pages A, B and C and B
// hidden, the tabs are A and C, and tab 1 stands for page index 2.
void LayoutDevicePage::tabChanging(int index)
{
    ButtonFeedback::dismissAll();
    if (index >= m_navPageIds.size()) {
        // A library tab: the panel belongs to the pages, and its device's
        // pad mark goes with it.
        if (m_panelHost->isOpen())
            m_panelHost->requestClose();
        return;
    }
    if (index < 0)
        return;
    const QString pageId = m_navPageIds.at(index);
    const QList<PagePtr> &pages = m_document->layout().pages;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (pages.at(i)->id != pageId)
            continue;
        // Only a real move asks for new tabs. refreshTabs can itself select a tab and so lead back
        // here; the index is already right then, nothing is scheduled, and the round ends.
        const bool moved = int(i) != m_currentPageIndex;
        m_currentPageIndex = int(i);
        // A page hidden from the navigation keeps its item only while shown.
        if (moved)
            QTimer::singleShot(0, this, [this] {
                // Runs after the tab change has finished, so the tabs are not replaced in the
                // middle of it.
                if (!m_loading)
                    refreshTabs(false);
            });
        return;
    }
}

// True means that the page exists and the switch is scheduled, not that it is already on show. The
// index is set at once, so until the timer fires currentPageIndex names the new page while the tab
// still shows the old one. False is the answer while loading and for an id that no page has.
bool LayoutDevicePage::goToOperationPage(const QString &pageId)
{
    if (m_loading)
        return false;
    const QList<PagePtr> &pages = m_document->layout().pages;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (pages.at(i)->id != pageId)
            continue;
        m_currentPageIndex = int(i);
        // After the press that asked for it has finished.
        QTimer::singleShot(0, this, [this] { refreshTabs(false); });
        return true;
    }
    return false;
}

// Derives the buttons and notices from the present state alone, so calling it once too often does
// no harm, while leaving it out after a change of m_editing or m_loading leaves them stale.
void LayoutDevicePage::refreshChrome()
{
    const bool editable = available(QStringLiteral("lockEditToggle"));
    m_editButton->setVisible(editable && !m_loading);
    m_editButton->setIcon(m_editing ? materialIcon(QStringLiteral("edit"), QColor(0xFF4CAF50u))
                                    : materialIcon(QStringLiteral("lock")));
    m_editButton->setToolTip(m_editing ? QStringLiteral("Exit Edit Mode") : QStringLiteral("Enter Edit Mode"));
    // Tied to unsaved edits and not to edit mode, because the layout can also be changed outside
    // it, for example from the HTTP sessions dialog.
    m_saveButton->setVisible(!m_loading && hasUnsavedEdits());
    // hasUnsavedEdits has to come first: it is false without a document, and so keeps the null
    // pointer from being followed when the constructor calls this.
    m_outsideNotice->setVisible(hasUnsavedEdits() && m_document->hasOutsideWriteWaiting());
    m_configureButton->setVisible(!m_loading && m_editing && editable);
    refreshBanner();
}

bool LayoutDevicePage::hasUnsavedEdits() const
{
    return m_document && m_document->isDirty();
}

// Puts the menu together from the state at the moment it is asked for: canvas settings, export and
// import appear only in edit mode, and most entries that need the layout appear only once it is
// loaded. Canvas and feedback settings are listed before that too, but disabled.
QList<DevicePage::MenuEntry> LayoutDevicePage::menuEntries()
{
    const bool loaded = !m_loading && m_document;
    // Wraps a plain step in the coroutine form an entry needs. QCoro starts a task at once and
    // this body never waits, so the step is done when the call returns.
    const auto now = [](std::function<void()> step) {
        return [step]() -> QCoro::Task<> {
            step();
            co_return;
        };
    };
    QList<MenuEntry> entries{
        {QStringLiteral("TCP / Telnet Connections"), QStringLiteral("tcpConnections"), now([this] { openConnectionManager(); })},
        {QStringLiteral("HTTP Sessions"), QStringLiteral("httpSessions"), now([this] { openHttpSessions(); })}};
    if (m_editing) {
        MenuEntry canvas{QStringLiteral("Canvas Settings"), QStringLiteral("canvasSettings"), [this] { return openCanvasSettings(); }};
        canvas.enabled = loaded;
        entries << canvas;
    }
    // The layout's pages come first in the navigation; a tab after them is
    // one of the libraries (commands, macros, variables), not a page.
    MenuEntry feedback{QStringLiteral("Feedback Settings"), QStringLiteral("feedbackBubblesToggle"),
                       [this] { return openFeedbackSettings(); }};
    // With 3 pages in the navigation, tabs 0 to 2 enable the entry and tab 3, the first library,
    // disables it.
    feedback.enabled = loaded && selectedTab() < m_navPageIds.size();
    entries << feedback;
    if (loaded && m_bannerDismissed) {
        const LayoutReadReport &report = m_document->readReport();
        // Without a stored layout the issues of the read report are left out and only the
        // integrity check counts. If neither finds anything, there is no helper to bring back and
        // the entry is not added.
        const LayoutIssues loadIssues = report.hadStoredLayout ? report.issues : LayoutIssues();
        if (!mergeLoadAndIntegrityIssues(loadIssues, m_document->layout(), *m_device).isEmpty())
            entries << MenuEntry{QStringLiteral("Show layout helper"), QStringLiteral("layoutRecovery"),
                                 [this] { return dismissBanner(false); }};
    }
    if (loaded)
        entries << MenuEntry{QStringLiteral("Layout recovery…"), QStringLiteral("layoutRecovery"), [this] { return openLayoutRecovery(); }};
    if (loaded)
        entries << MenuEntry{QStringLiteral("Layout kits…"), QString(), [this] {
            // The page is looked up when the entry is chosen, not when the menu is made. A layout
            // without pages gives index 0, which the size test below turns into nullopt.
            const qsizetype index = currentPageIndex();
            const QList<PagePtr> &pages = m_document->layout().pages;
            return openLayoutKits(index >= 0 && index < pages.size() ? std::optional<QString>(pages.at(index)->id)
                                                                    : std::nullopt,
                                  std::nullopt);
        }};
    if (loaded && m_editing)
        entries << MenuEntry{QStringLiteral("Export layout with media…"), QString(), [this] { return exportLayoutWithMedia(); }}
                << MenuEntry{QStringLiteral("Import layout with media…"), QString(), [this] { return importLayoutWithMedia(); }};
    if (loaded)
        entries << MenuEntry{QStringLiteral("Media library…"), QString(), now([this] { openMediaLibrary(); })};
    entries << MenuEntry{QStringLiteral("Sync"), QString(), [this] { return runSyncMacro(); }}
            << MenuEntry{QStringLiteral("About"), QString(), now([this] { showAbout(); })};
    return entries;
}

// open() returns at once and the dialog deletes itself on closing, so the returned pointer is
// valid only until then.
QDialog *LayoutDevicePage::openConnectionManager()
{
    CommandExecutor &executor = context().commandExecutor();
    auto *dialog = new ConnectionManagerDialog(executor.tcpConnections(), executor.telnetConnections(), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// Null if the executor's HTTP transport is not an HttpCommandTransport. While the layout is
// loading the dialog still opens, but with neither a layout nor a way to save into one.
QDialog *LayoutDevicePage::openHttpSessions()
{
    auto *http = dynamic_cast<HttpCommandTransport *>(context().commandExecutor().transportFor(Protocol::http));
    if (!http)
        return nullptr;
    std::shared_ptr<const LayoutModel> layout;
    std::function<void(Json)> save;
    if (!m_loading && m_document) {
        m_document->beginSession();
        layout = m_document->model();
        // The dialog belongs to the window and not to this page, so it can stay open after the
        // page has gone. The weak pointer lets the document go, and a save that comes later is
        // dropped.
        const std::weak_ptr<LayoutDocument> weak = m_document;
        save = [weak](Json connections) {
            if (const std::shared_ptr<LayoutDocument> document = weak.lock())
                document->setMetadataValue(QStringLiteral("httpConnections"), connections);
        };
    }
    auto *dialog = new HttpSessionsDialog(http->connections(), std::move(layout), std::move(save), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// Needs a loaded layout in edit mode. Page and document are both checked again after the dialog,
// because either can have changed while it was open.
QCoro::Task<> LayoutDevicePage::openCanvasSettings()
{
    const QPointer<LayoutDevicePage> self(this);
    if (m_loading || !m_document || !m_editing)
        co_return;
    const std::shared_ptr<LayoutDocument> document = m_document;
    document->beginSession();
    // Kept to tell afterwards whether the default zoom was changed. Only then is it applied to the
    // page on show, so saving other canvas settings leaves the current zoom alone.
    const CanvasZoomSettings before = CanvasZoomSettings::fromMetadata(document->layout().metadata);
    const QList<PagePtr> &pages = document->layout().pages;
    // currentPageIndex is 0 for a layout without pages too, so the empty list has to be caught
    // first.
    const PagePtr page = pages.isEmpty() ? nullptr : pages.at(currentPageIndex());
    auto *dialog = new CanvasSettingsDialog(document->layout(), page, window());
    // The dialog goes when it closes; what Save applies is taken while it is there.
    auto changes = std::make_shared<std::function<void(LayoutModel &)>>();
    connect(dialog, &QDialog::accepted, dialog, [dialog, changes] { *changes = dialog->changes(); });
    const int result = co_await execAsync(dialog);
    if (!self || document != m_document || result != QDialog::Accepted || !*changes)
        co_return;
    LayoutChange change;
    change.parts = LayoutChange::Parts(LayoutChange::metadata | LayoutChange::pages);
    document->edit(change, *changes);
    if (CanvasZoomSettings::fromMetadata(document->layout().metadata).defaultZoom != before.defaultZoom)
        if (LayoutOperationPage *view = pageView())
            view->applyDefaultZoom();
    refreshChrome();
}

// The setting is written only on accept, and only if the page is still there with the same
// document. A cancelled dialog leaves the metadata untouched.
QCoro::Task<> LayoutDevicePage::openFeedbackSettings()
{
    const QPointer<LayoutDevicePage> self(this);
    if (m_loading || !m_document)
        co_return;
    const std::shared_ptr<LayoutDocument> document = m_document;
    document->beginSession();
    auto *dialog = new FeedbackSettingsDialog(document->layout(), window());
    const QPointer<FeedbackSettingsDialog> guard(dialog);
    bool shown = false;
    connect(dialog, &QDialog::accepted, dialog, [dialog, &shown] { shown = dialog->showBubbles(); });
    const int result = co_await execAsync(dialog);
    if (!self || document != m_document || result != QDialog::Accepted)
        co_return;
    document->setMetadataValue(QStringLiteral("showFeedbackBubbles"), Json(shown));
    refreshChrome();
}

void LayoutDevicePage::showAbout()
{
    openMessageDialog(this, QStringLiteral("About"),
                      QStringLiteral("Custom Layout v1\nFor support please contact the designer"));
}

// The result tells whether the page is in the wanted mode: true at once if it already is, false if
// a switch is asked for while loading. Entering needs no question. Leaving asks about unsaved
// edits first, and a cancel, a failed save or a failed discard leaves edit mode on.
QCoro::Task<bool> LayoutDevicePage::setEditMode(bool on)
{
    const QPointer<LayoutDevicePage> self(this);
    if (m_loading || on == m_editing)
        co_return on == m_editing;
    // A second request to leave may have finished while this one asked.
    bool changed = true;
    if (on) {
        m_editing = true;
        m_document->setEditing(true);
        m_panelHost->requestClose();
    } else {
        const bool proceed =
            co_await confirmUnsavedOrProceed(QStringLiteral("You have unsaved layout changes. Save them before leaving edit mode?"),
                                             QStringLiteral("Exit edit mode?"));
        if (!self || !proceed)
            co_return false;
        m_document->endSession();
        m_document->setEditing(false);
        // The old value decides who tells the change. If two requests to leave both waited for an
        // answer, the first finds true here and emits the signal, the second finds false and stays
        // silent.
        changed = std::exchange(m_editing, false);
    }
    if (LayoutOperationPage *view = pageView())
        view->setEditing(m_editing);
    refreshChrome();
    if (changed)
        Q_EMIT editModeChanged(m_editing);
    co_return true;
}

// Saves the document, asking first if the layout was also stored from elsewhere while it has
// unsaved edits. Keeping one's own goes on to the save, taking the other version discards the
// edits, and any other answer leaves them unsaved and gives false.
QCoro::Task<bool> LayoutDevicePage::persistLayout(bool showMessage)
{
    const QPointer<LayoutDevicePage> self(this);
    const std::shared_ptr<LayoutDocument> document = m_document;
    if (!document || m_loading)
        co_return false;
    if (document->isDirty() && document->hasOutsideWriteWaiting()) {
        const std::optional<OutsideChangeChoice> choice = co_await showOutsideChangeDialog(this);
        // The question can stay open for long. If the page has closed or holds another document by
        // then, the answer no longer applies.
        if (!self || document != m_document)
            co_return false;
        if (choice == OutsideChangeChoice::takeTheirs) {
            const bool taken = discardEdits();
            if (taken && showMessage)
                showNSnackbar(this, QStringLiteral("Your edits were discarded; the layout shows the change made elsewhere"));
            // A completed discard counts as success: no edits are left to lose, so
            // confirmUnsavedOrProceed may let its caller go on.
            co_return taken;
        }
        // A dismissed dialog gives an empty choice, which is unequal to keepMine and so ends here
        // like a cancel.
        if (choice != OutsideChangeChoice::keepMine) {
            if (showMessage)
                showNSnackbar(this, QStringLiteral("Not saved: the layout keeps your unsaved edits"));
            co_return false;
        }
    }
    const SaveOutcome outcome = co_await saveDocument(document);
    // The save has ended whether or not the page is still there, so its result is returned; only
    // the message and the buttons need the page.
    if (!self)
        co_return outcome.saved;
    if (showMessage) {
        if (!outcome.failure.isEmpty())
            showNSnackbar(this, QStringLiteral("Error saving layout: ") + outcome.failure);
        else
            showNSnackbar(this, outcome.saved ? QStringLiteral("Layout saved") : QStringLiteral("Error saving layout"));
    }
    refreshChrome();
    co_return outcome.saved;
}

// Turns an exception from the save into text, so persistLayout can tell its two kinds of failure
// apart: one with a reason to show, and a plain false without one. The pointer is taken by value,
// which keeps the document alive while the save is waited for.
QCoro::Task<LayoutDevicePage::SaveOutcome> LayoutDevicePage::saveDocument(std::shared_ptr<LayoutDocument> document)
{
    SaveOutcome outcome;
    try {
        outcome.saved = co_await document->save();
    } catch (const std::exception &error) {
        outcome.failure = errorText(error);
    }
    co_return outcome;
}

// True means that the caller may go on: there was nothing unsaved, or the edits were saved or
// discarded. A cancelled or dismissed question, a failed save and a discard that could not restore
// give false.
QCoro::Task<bool> LayoutDevicePage::confirmUnsavedOrProceed(QString message, QString title)
{
    const QPointer<LayoutDevicePage> self(this);
    if (!m_document || !m_document->isDirty())
        co_return true;
    const std::optional<UnsavedLayoutChoice> choice = co_await showUnsavedLayoutDialog(this, message, title);
    if (!self)
        co_return false;
    if (choice == UnsavedLayoutChoice::save)
        co_return co_await persistLayout(true);
    if (choice == UnsavedLayoutChoice::discard)
        co_return discardEdits();
    co_return false;
}

bool LayoutDevicePage::discardEdits()
{
    // A layout stored from outside meanwhile is the discard point, not the
    // snapshot; the document decides and tells the change. A discard that
    // could not restore keeps the edits (and the page) as they are.
    if (!m_document->discard()) {
        showNSnackbar(this, QStringLiteral("Could not discard the changes: the saved copy could not be read. Your edits are kept; save them or reopen the layout."));
        return false;
    }
    rebuildTimerMacros(true);
    refreshChrome();
    return true;
}

// An open device panel or unsaved edits hold the page. popHeld deals with these same two reasons,
// so a new reason added here needs its own handling there.
bool LayoutDevicePage::allowsPop() const
{
    return !m_panelHost->isOpen() && (!m_document || !m_document->isDirty());
}

// Takes one step per request: with the panel open, the first closes only the panel and the next
// one asks about the edits.
void LayoutDevicePage::popHeld(const QVariant &result)
{
    if (m_panelHost->isOpen()) {
        m_panelHost->requestClose();
        return;
    }
    // The question is already on screen; a second request must not put another one on top of it.
    if (m_leaving)
        return;
    detachShown(this, leaveAfterAsking(result), QStringLiteral("Leaving the layout"));
}

QCoro::Task<> LayoutDevicePage::leaveAfterAsking(QVariant result)
{
    const QPointer<LayoutDevicePage> self(this);
    m_leaving = true;
    const bool proceed =
        co_await confirmUnsavedOrProceed(QStringLiteral("You have unsaved layout changes. Save them before leaving this device?"),
                                         QStringLiteral("Leave layout?"));
    if (!self)
        co_return;
    // Cleared before the answer is looked at, so that after a cancel the next request asks again.
    // Left set, it would make popHeld ignore every later one.
    m_leaving = false;
    if (!proceed)
        co_return;
    // By now the edits are saved or discarded, so the session can end. The pop then carries the
    // result of the request that was held back.
    m_document->endSession();
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop(result);
}

// Offers a way to begin a layout that was not stored yet and then saves what came of it. Page and
// document are checked after each dialog, and a document that is unreadable ends the starter
// before the save.
QCoro::Task<> LayoutDevicePage::runFreshLayoutStarter()
{
    const QPointer<LayoutDevicePage> self(this);
    const QList<PageTemplateChoice> offered{PageTemplateChoice::blank, PageTemplateChoice::pageTemplate,
                                            PageTemplateChoice::kit};
    const std::optional<PageTemplateChoice> choice = co_await showPageTemplateChooser(
        this, QStringLiteral("Begin blank, place a page template, or seed Page 1 from a layout kit."),
        QStringLiteral("Start this layout"), offered);
    if (!self || !m_document || m_document->isUnreadable())
        co_return;
    // Template and kit both go onto the first page, so a layout without pages skips them and goes
    // straight to the save.
    if (choice == PageTemplateChoice::pageTemplate && !m_document->layout().pages.isEmpty()) {
        const std::shared_ptr<LayoutDocument> document = m_document;
        const QString firstPageId = document->layout().pages.first()->id;
        co_await PageTemplateCatalogPage::open(this, document, firstPageId);
        if (!self || !m_document || m_document->isUnreadable())
            co_return;
    } else if (choice == PageTemplateChoice::kit && !m_document->layout().pages.isEmpty()) {
        co_await openLayoutKits(std::nullopt, m_document->layout().pages.first()->id);
        if (!self || !m_document || m_document->isUnreadable())
            co_return;
    }
    // Blank or cancelled alike: the layout is stored, so the starter is not
    // offered again.
    const std::shared_ptr<LayoutDocument> document = m_document;
    bool saved = false;
    QString failure;
    try {
        // The local pointer keeps the document alive if the page closes during the save. Nothing
        // after this wait touches the page, so self is not tested again.
        saved = co_await document->save();
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // A failure is only logged, not shown. The reason after the colon is empty if the save
    // answered false without throwing.
    if (!saved)
        qWarning().noquote() << QStringLiteral("MainPage: fresh-layout starter persist failed: ") + failure;
}

// Hands the sessions stored in the layout's metadata to the HTTP transport, under the device id as
// text. If the transport is of another class there is nothing to load them into.
void LayoutDevicePage::loadHttpConnections()
{
    auto *http = dynamic_cast<HttpCommandTransport *>(context().commandExecutor().transportFor(Protocol::http));
    if (!http)
        return;
    const LayoutModel &layout = m_document->layout();
    Json connections = Json::object();
    // The metadata is optional and could be another kind of JSON value, while value() works only
    // on an object; hence both tests before it.
    if (layout.metadata && layout.metadata->is_object()) {
        const Json entry = layout.metadata->value("httpConnections", Json());
        // An entry of another kind, such as a list, counts like a missing one: connections stays
        // an empty object.
        if (entry.is_object())
            connections = entry;
    }
    // Loaded for every layout, also one without sessions: another layout's
    // settings never stay behind for this one.
    detach(http->connections().loadFromMetadata(QString::number(recordId(m_device->item)), connections),
           QStringLiteral("MainPage: loading the layout's HTTP sessions"));
}

} // namespace kelzo::layout
