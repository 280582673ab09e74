#pragma once

// What the layout kit catalog screen shows and does, apart from its widgets:
// the loaded rows and the filter values with the rows they leave, and the
// flows that load the catalog, add a pasted kit, delete local kits and open
// a kit (seeding the new page at once in seed mode). The screen forwards each
// user action to one operation and asks its questions through the callbacks.
#include "core/layout/kits/layout_kit_catalog_filter.h"
#include "core/layout/kits/layout_kit_catalog_repository.h"
#include "core/layout/kits/layout_kit_provenance.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::layout {

class LayoutDocument;

class LayoutKitCatalogController : public QObject
{
    Q_OBJECT
public:
    struct Questions
    {
        // "Replace local kit?" for the kit's title and id: true for "Replace".
        std::function<QCoro::Task<bool>(QString title, QString id)> replaceLocalKit;
        // "Delete local kit?": true for "Delete".
        std::function<QCoro::Task<bool>(QString title, QString id)> deleteLocalKit;
        // "Clear all local kits?": true for "Clear all".
        std::function<QCoro::Task<bool>()> clearAllLocalKits;
        // The manage page for a kit; its result, or none when the user left it.
        std::function<QCoro::Task<std::optional<LayoutKitSelectionSyncResult>>(
            LayoutKitIndexEntry entry, LayoutKitDefinition definition, std::optional<QString> pageId)>
            openManagePage;
    };

    LayoutKitCatalogController(const AppPaths &paths, std::shared_ptr<LayoutDocument> document, QString deviceAddress,
                               std::optional<QString> pageId, std::optional<QString> seedPageId, Questions questions,
                               QObject *parent = nullptr);
    ~LayoutKitCatalogController() override;

    // --- state ---
    const QList<LayoutKitIndexEntry> &entries() const { return m_entries; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &loadError() const { return m_error; }
    bool busy() const { return m_busy; }
    bool seedMode() const { return m_seedPageId.has_value(); }

    QString search;
    std::optional<QString> vendor;
    QString source = QStringLiteral("all");
    std::optional<QString> category;
    QString family;
    LayoutKitDensityFilter density = LayoutKitDensityFilter::all;
    LayoutKitCatalogSort sort = LayoutKitCatalogSort::title;
    bool onlyInThisLayout = false;
    // Tells the screen to redraw after it changed a filter value.
    void filtersChanged() { emit changed(); }
    void clearFilters();

    // --- derived at every redraw ---
    QSet<QString> membershipIds() const;
    bool hasLocalKits() const;
    QList<LayoutKitIndexEntry> shownRows() const;
    LayoutKitCatalogGroups groups() const;
    QStringList vendors() const;
    QStringList presentCategories() const;
    // "3 of 12".
    QString countText() const;
    // The empty-state texts when nothing is shown and nothing is loading.
    bool showsNoLocalKits() const;

    // --- flows ---
    QCoro::Task<> loadIndex(bool quiet = false);
    // The paste dialog's apply step: throws LayoutFormatError and the kit's
    // errors for the dialog to show, and saves, or keeps a replacement pending.
    QCoro::Task<> pasteApply(QString text);
    // After the dialog closed as applied: the replacement question, the
    // reload and the message.
    QCoro::Task<> finishPaste();
    QCoro::Task<> deleteLocalKit(LayoutKitIndexEntry entry);
    QCoro::Task<> clearAllLocalKits();
    // The result the catalog closes with, or none when it stays open.
    QCoro::Task<std::optional<LayoutKitSelectionSyncResult>> openKit(LayoutKitIndexEntry entry);

signals:
    void changed();
    // A short message bar.
    void message(const QString &text);

private:
    struct PendingPaste
    {
        QString id;
        QString title;
        QString text;
        std::optional<QString> builtInId;
        bool pending = false;
        bool saved = false;
    };

    LayoutKitCatalogRepository m_repo;
    std::shared_ptr<LayoutDocument> m_document;
    QString m_deviceAddress;
    std::optional<QString> m_pageId;
    std::optional<QString> m_seedPageId;
    Questions m_questions;
    QList<LayoutKitIndexEntry> m_entries;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_busy = false;
    PendingPaste m_paste;
};

} // namespace kelzo::layout
