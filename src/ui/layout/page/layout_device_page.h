#pragma once

// The page of a layout device: one operation page of its layout at a time,
// with the pages the navigation shows, the edit-mode switch, Save while
// edits are unsaved and the helper banner while the layout has problems. The
// layout is the device's open document, so what an agent, a peer or an
// import stores reaches the page at once unless the user has unsaved edits.
// Leaving with unsaved edits asks first; leaving otherwise saves the layout
// and closes the pooled connections. The layout device never polls.
#include "core/layout/document/layout_document.h"
#include "core/layout/model/layout_device.h"
#include "ui/base/navigator.h"
#include "ui/devices/framework/device_page.h"

#include <QPointer>
#include <memory>

class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace kelzo {
struct DevicePageArguments;
class BusySpinner;
}

namespace kelzo::layout {

class DevicePanelHost;
struct PageStarters;
class DevicePanelOverlay;
class LayoutOperationPage;
class MacroEngine;
class MacroOverlay;
class ScheduledMacroHost;
class VariableManager;

class LayoutDevicePage : public DevicePage, public RoutePopGuard
{
    Q_OBJECT
public:
    LayoutDevicePage(AppContext &context, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~LayoutDevicePage() override;
    // The whole context, which the layout page's parts still take.
    AppContext &context() const { return contextOf(services()); }

    const std::shared_ptr<LayoutDocument> &document() const { return m_document; }
    bool isLoading() const { return m_loading; }
    bool isEditing() const { return m_editing; }
    // The index of the shown page among the layout's pages (clamped).
    int currentPageIndex() const;
    // The view of the shown page; nullptr while loading.
    LayoutOperationPage *pageView() const;

    QToolButton *editButton() const { return m_editButton; }
    QToolButton *saveButton() const { return m_saveButton; }
    QFrame *helperBanner() const { return m_banner; }
    // The issues that the recovery wizard would list now: the load's and the
    // integrity analysis's; 0 without a layout.
    qsizetype recoveryIssueCount() const;
    QPushButton *reviewButton() const { return m_reviewButton; }
    // Shown while a layout stored from elsewhere waits behind unsaved edits.
    QFrame *outsideChangeNotice() const { return m_outsideNotice; }
    // Whether the open layout holds edits not saved yet.
    bool hasUnsavedEdits() const;
    // The Sync macro's overlay while it shows.
    QWidget *syncOverlay() const;
    // The panel of another device beside the layout, and what draws it.
    DevicePanelHost *devicePanelHost() const { return m_panelHost; }
    DevicePanelOverlay *devicePanelOverlay() const { return m_panelOverlay; }

    // Shows the operation page with that id; false when the layout has none.
    bool goToOperationPage(const QString &pageId);
    // Runs the layout's Sync macro ("syncMacroId") over the layout's own
    // variables, behind its overlay when it asks for one, and saves the
    // values it set unless edits are open.
    QCoro::Task<> runSyncMacro();
    // Edit mode on, or off after asking about unsaved edits; true when the
    // mode is what was asked for.
    QCoro::Task<bool> setEditMode(bool on);
    // Writes the layout now; "Layout saved" or why not.
    QCoro::Task<bool> persistLayout(bool showMessage = true);

    // --- pages (edit mode) ---

    // "Configure Pages" in the app bar, shown in edit mode.
    QToolButton *configurePagesButton() const { return m_configureButton; }
    // The navigation item's menu, opened at a global point by a right click,
    // the context-menu key or a long press; nullptr outside edit mode.
    QMenu *showPageContextMenu(int pageIndex, QPoint globalPosition);
    QCoro::Task<> renamePage(int pageIndex);
    // A new page from the chooser before or after the page; the shown page
    // stays shown.
    QCoro::Task<> insertPage(QString besidePageId, bool after);
    // The copy goes after the page and is shown.
    void duplicatePage(int pageIndex);
    void reorderPage(int from, int to);
    // Asks first, naming the page's control count; the last page stays.
    QCoro::Task<> confirmPageDelete(QString pageId);
    void deletePage(const QString &pageId);
    // The page configuration page over a copy; its Save is taken over in
    // one edit, its Cancel changes nothing.
    QCoro::Task<> configurePages();

    // The recovery page over the live layout ("Layout recovery…", the helper
    // banner's "Review"); the layout counts as edited only when its JSON
    // changed, and a focus target shows its page.
    QCoro::Task<> openLayoutRecovery();

    // The layout kit catalog for the page on show (`pageId`) or to seed a
    // page just made (`seedPageId`); a change it made is told in a message.
    QCoro::Task<> openLayoutKits(std::optional<QString> pageId, std::optional<QString> seedPageId);

    // "Media library…": the library of local images in browse mode, counting
    // the open layout's use of them.
    QWidget *openMediaLibrary();

    // "TCP / Telnet Connections" over the executor's pools, not awaited.
    QDialog *openConnectionManager();
    // "HTTP Sessions" over the HTTP transport's connections; each change of
    // them is written into the layout as an edit. Null without the transport.
    QDialog *openHttpSessions();
    // "Canvas Settings" for the shown page (edit mode); Save applies them in
    // one edit and shows the new default zoom when it changed.
    QCoro::Task<> openCanvasSettings();
    // The layout with its local images into a portable file the user picks;
    // the notes (missing images, where it went) in the message bar.
    QCoro::Task<> exportLayoutWithMedia();
    // A portable file replaces the live layout (after asking) and is saved.
    QCoro::Task<> importLayoutWithMedia();
    // "Feedback Settings" over the live layout; Save writes the switch as an edit.
    QCoro::Task<> openFeedbackSettings();

    // The back guard: held while the device panel is open (a back request
    // closes it) or the layout has unsaved edits.
    bool allowsPop() const override;
    void popHeld(const QVariant &result) override;

Q_SIGNALS:
    // Edit mode turned on or off; asking for the mode the page is in tells nothing.
    void editModeChanged(bool editing);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QList<MenuEntry> menuEntries() override;
    void tabChanging(int index) override;
    QCoro::Task<void> enteredBackground(AppLifecycleState state) override;

private:
    struct SaveOutcome {
        bool saved = false;
        // Why the store refused, when it said why.
        QString failure;
    };
    static QCoro::Task<SaveOutcome> saveDocument(std::shared_ptr<LayoutDocument> document);
    // The record's id, 0 while it has none; its address, empty while it has none.
    static qint64 recordId(const DeviceItem &record);
    static QString recordAddress(const DeviceItem &record);

    // An engine over this layout's macros and commands, its page jumps
    // this page's, its values set in `variables`.
    std::unique_ptr<MacroEngine> makeMacroEngine(VariableManager *variables, const QString &deviceAddress);
    // A macro that follows a page jump runs here, not on the page view the
    // jump takes away: it ends only when this page closes.
    static QCoro::Task<bool> runMacroAfterPageChange(QPointer<LayoutDevicePage> page, QString macroId);

    void finishLoad();
    // The device record's layout text: the live layout's, or the stored one's.
    void keepRecordLayoutText(bool live);
    void onDocumentChanged(const LayoutChange &change);
    void refreshChrome();
    void refreshTabs(bool reapply);
    void refreshBanner();
    // After a load that left issues: "Layout issues detected", and the
    // recovery wizard when the user wants it.
    QCoro::Task<> offerRecoveryOnLoad();
    QCoro::Task<> refreshBannerFlag();
    QCoro::Task<> dismissBanner(bool dismissed);
    QCoro::Task<> runFreshLayoutStarter();
    // The template and kit starters of a page added in the page configuration.
    PageStarters draftPageStarters() const;
    QCoro::Task<> leaveAfterAsking(QVariant result);
    // True when the caller may go on: nothing unsaved, saved, or discarded.
    QCoro::Task<bool> confirmUnsavedOrProceed(QString message, QString title);
    bool discardEdits();
    void loadHttpConnections();
    // The queue's login runners are this page's while it is the newest
    // layout page; a page closing clears them only while they are its own.
    void rebuildTimerMacros(bool force);
    bool available(const QString &function) const;
    void showAbout();
    // Ties the navigation's items to their pages: icon, colour and menu.
    void hookNavigationItems();
    QList<QToolButton *> navigationItems() const;
    // The index in the layout's pages of a navigation item; -1 when none.
    int pageIndexOfItem(QObject *item) const;
    // Runs once the closing menu is gone, while the page is open.
    void runAfterPopupDismissed(std::function<void()> action);
    // The ids of the pages in their order.
    QStringList pageOrder() const;

    std::shared_ptr<Device> m_device;
    std::shared_ptr<LayoutDocument> m_document;
    QList<QMetaObject::Connection> m_documentLinks;
    std::unique_ptr<ScheduledMacroHost> m_timerMacros;
    QList<QPointer<MacroEngine>> m_followUpEngines;
    QPointer<BusySpinner> m_spinner;
    QPointer<MacroOverlay> m_syncOverlay;
    DevicePanelHost *m_panelHost;
    DevicePanelOverlay *m_panelOverlay;
    QToolButton *m_editButton;
    QToolButton *m_saveButton;
    QToolButton *m_configureButton;
    QTimer *m_longPress;
    QPointer<QToolButton> m_pressedItem;
    QPoint m_pressedAt;
    QFrame *m_banner;
    QLabel *m_bannerText;
    QPushButton *m_reviewButton;
    QFrame *m_outsideNotice;
    QStringList m_navPageIds;
    int m_currentPageIndex = 0;
    bool m_loading = true;
    bool m_editing = false;
    bool m_bannerDismissed = false;
    bool m_starterOffered = false;
    bool m_leaving = false;
};

} // namespace kelzo::layout
