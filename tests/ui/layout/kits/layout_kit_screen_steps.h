/*
 * Builds the data and takes the user's steps that kit screen tests share. Text builders produce a
 * layout and a kit as JSON, and a writer puts kit files into the local kit folder of the fixture's
 * documents. The openers then go from a layout page through its menu to the catalog, so a local
 * kit is best written before the catalog is opened. Steps that can fail report it by a null
 * pointer or false and assert nothing themselves, which leaves the check to the calling test.
 */
#pragma once

// Steps of the kit screen tests: a layout device page over a layout with one
// page "p1", the catalog opened from its menu, local kit files, and the kit
// with packs that the manage page tests tick.
#include "core/common/json.h"
#include "core/layout/model/layout_model.h"
#include "platform/app_paths.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/layout_records.h"
#include "support/ui/widget_steps.h"
#include "ui/layout/kits/layout_kit_catalog_page.h"
#include "ui/layout/kits/layout_kit_manage_page.h"
#include "ui/layout/page/layout_device_page.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

namespace kelzo::test {

inline QString kitLayoutText()
{
    layout::LayoutModel model = layout::LayoutModel::empty();
    // Relies on an empty model already having one page. The fixed id lets tests refer to that page
    // by name.
    model.pages.first()->id = QStringLiteral("p1");
    return toJsonText(model.toJson());
}

inline QString localKitFolder(DevicePageFixture &f)
{
    return f.context().paths().documents() + QStringLiteral("/layout_kits/local");
}

inline bool writeLocalKit(DevicePageFixture &f, const QString &id, const QString &text)
{
    QDir().mkpath(localKitFolder(f));
    QFile file(localKitFolder(f) + u'/' + id + QStringLiteral(".json"));
    // An empty text counts as a failure, because nothing is written. The file closes when the
    // function returns, so the content is on disk before the caller goes on.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0;
}

// Fourteen commands c1…c14; packs "daily" (c1 c2 c3, minimal), "extra"
// (c3 c4, full), the expansion "balloon_zone" (c5) and "big" (c6…c14); one
// button grid over c1…c13.
inline QString packKitText(const QString &id = QStringLiteral("packkit"))
{
    Json commands = Json::array();
    Json grid = Json::array();
    for (int i = 1; i <= 14; ++i) {
        const QString cid = QStringLiteral("c%1").arg(i);
        // The "hex" text is the decimal number padded to two digits: c1 gives "01" and c10 gives
        // "10", not "0A".
        commands.push_back(Json{{"id", cid}, {"name", QStringLiteral("Command %1").arg(i)},
                                {"hex", QStringLiteral("%1").arg(i, 2, 10, QChar(u'0'))}});
        // Leaves c14 out of the grid, so one command belongs to a pack but to no slice. Thirteen
        // cells in four columns make three full rows and one cell over.
        if (i <= 13)
            grid.push_back(cid);
    }
    Json big = Json::array();
    for (int i = 6; i <= 14; ++i)
        big.push_back(QStringLiteral("c%1").arg(i));
    Json kit{{"kelzoLayoutKit", 1},
             {"id", id},
             {"title", "Pack kit"},
             {"description", "A kit with packs for the manage page."},
             {"commands", commands},
             {"slices", Json::array({Json{{"id", "grid13"}, {"commandIds", grid}, {"cell", "button"},
                                          {"grid", Json{{"columns", 4}, {"width", 120}, {"height", 48}}}}})},
             {"packs", Json::array({Json{{"id", "daily"}, {"title", "Daily"}, {"description", "Every day"},
                                         {"commandIds", Json::array({"c1", "c2", "c3"})},
                                         {"defaultIn", Json::array({"minimal"})}},
                                    Json{{"id", "extra"}, {"title", "Extra"},
                                         {"commandIds", Json::array({"c3", "c4"})}, {"defaultIn", Json::array({"full"})}},
                                    Json{{"id", "balloon_zone"}, {"title", "Zone expansion"},
                                         {"commandIds", Json::array({"c5"})}},
                                    Json{{"id", "big"}, {"title", "Big"}, {"commandIds", big}}})}};
    return toJsonText(kit);
}

inline layout::LayoutDevicePage *openKitLayout(DevicePageFixture &f, qint64 id, const QString &layoutText)
{
    auto *page = f.open<layout::LayoutDevicePage>(layoutRecord(id, QStringLiteral("Kits"), layoutText), kLayoutRoute);
    // The page loads after it is opened, so both the end of loading and the page view are awaited.
    // Null means that it did not open or was not ready in time.
    if (!page || !QTest::qWaitFor([page] { return !page->isLoading() && page->pageView(); }))
        return nullptr;
    return page;
}

// Triggers the menu entry of the device page as the menu fills it when it opens.
inline bool chooseMenuEntry(layout::LayoutDevicePage *page, const QString &label)
{
    QMenu *menu = page->menuButton()->menu();
    // The menu is never shown here, so the signal that fills it is sent by hand; the actions must
    // be read after it.
    Q_EMIT menu->aboutToShow();
    for (QAction *action : menu->actions())
        if (action->text() == label && action->isEnabled()) {
            // Returns right after the trigger, since the action may change the page and its menu.
            // A disabled entry counts as not found.
            action->trigger();
            return true;
        }
    return false;
}

inline layout::LayoutKitCatalogPage *openCatalog(DevicePageFixture &f, layout::LayoutDevicePage *page)
{
    if (!chooseMenuEntry(page, QStringLiteral("Layout kits…")))
        return nullptr;
    layout::LayoutKitCatalogPage *catalog = nullptr;
    (void)QTest::qWaitFor([&] {
        // The top page is looked up again on each poll, as the catalog may not be on top at once.
        // After a timeout the result may be null or a catalog that is still loading.
        catalog = topPage<layout::LayoutKitCatalogPage>(f.navigator());
        return catalog && !catalog->controller().loading();
    });
    return catalog;
}

inline QAbstractButton *kitRowOf(QWidget *catalog, const QString &id)
{
    // Rows carry the object name "kit_" plus the kit's id; an unknown id gives null.
    return catalog->findChild<QAbstractButton *>(QStringLiteral("kit_") + id);
}

inline QString labelText(QWidget *in, const QString &name)
{
    // A missing parent or label gives an empty string, so a test cannot tell a missing label from
    // an empty one.
    auto *label = in ? in->findChild<QLabel *>(name) : nullptr;
    return label ? label->text() : QString();
}

} // namespace kelzo::test
