// One page of a store file damaged at a time, each page in turn: every page
// of a list of 300 devices and of the settings box, and of a list of 5,000
// the first, middle and last page of each kind (the whole file would take
// minutes). Whatever the page, a start lists every record that still opens,
// unchanged, loses no more than the page held, and where it lost any, or
// found the file damaged, says so with counts that add up and keeps the
// damaged file aside byte for byte. Damage it does not find loses nothing.
#include "damage_fixture.h"

#include <QtTest>
#include <set>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// The pages swept: all of them, or the first, middle and last of each kind.
std::vector<test::PageInfo> sweptPages(const QByteArray &file, bool all)
{
    // The pages are taken from the undamaged template, so page numbers, kinds and cell counts
    // describe the file as it was before any page is overwritten.
    const std::vector<test::PageInfo> pages = test::pagesOf(file);
    if (all)
        return pages;
    // Cleared pages go under a key of their own whatever their kind, so they are sampled
    // separately and do not push out a page in use.
    std::map<test::PageKind, std::vector<test::PageInfo>> byKind;
    for (const test::PageInfo &page : pages)
        byKind[page.cleared ? test::PageKind(99) : page.kind].push_back(page);
    // A group of 7 pages gives positions 0, 3 and 6. A group of one gives position 0 three times,
    // and the check by page number lets it in once. A group exists only after a page was pushed
    // into it, so size() - 1 cannot wrap.
    std::vector<test::PageInfo> swept;
    for (const auto &[kind, ofKind] : byKind)
        for (const size_t at : {size_t(0), ofKind.size() / 2, ofKind.size() - 1})
            if (std::none_of(swept.cbegin(), swept.cend(), [&](const test::PageInfo &p) { return p.number == ofKind[at].number; }))
                swept.push_back(ofKind[at]);
    return swept;
}

QString pageName(const test::PageInfo &page)
{
    // The kind's integer value is the index, so the names must stay in the order of
    // test::PageKind, and a kind added there needs a name here. The key for cleared pages is never
    // stored in a page and does not reach this array.
    static const char *const kinds[] = {"page 1", "table leaf", "table interior", "index leaf", "index interior", "other"};
    return QStringLiteral("page %1 (%2%3, %4 cells)")
        .arg(page.number)
        .arg(QLatin1String(kinds[int(page.kind)]))
        .arg(page.cleared ? QStringLiteral(", cleared") : QString())
        .arg(page.cells);
}

// Gives the path of the one damaged file set aside for a box. None, or more than one, gives an
// empty string, which both sweeps treat as a failure.
QString sweepKeptFile(const QString &folder, const QString &box)
{
    // Only names ending in a digit count, so a companion such as a -wal or -shm file beside the
    // kept one is not taken for a second copy.
    const QStringList kept = QDir(folder)
                                 .entryList({box + QStringLiteral(".sqlite.corrupt-*")}, QDir::Files)
                                 .filter(QRegularExpression(QStringLiteral("\\d$")));
    return kept.size() == 1 ? QDir(folder).filePath(kept.first()) : QString();
}

} // namespace

// Both sweeps run the same steps for each page: copy the template's bytes, overwrite one page,
// write the file, start a new application instance on it, then compare what it read and what it
// told the user with the template.
class TestStorePageSweep : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listPagesAreSwept_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("all");
        QTest::newRow("300 devices, every page") << 300 << true;
        QTest::newRow("5,000 devices, pages of each kind") << 5000 << false;
    }
    void listPagesAreSwept()
    {
        QFETCH(int, size);
        QFETCH(bool, all);
        const test::StoreTemplate &from = test::storeTemplate(size);
        for (const test::PageInfo &page : sweptPages(from.devicesFile, all)) {
            const QString name = pageName(page);
            // The folder is made anew inside the loop, so damage does not add up and a file kept
            // for one page cannot be counted for the next.
            test::CaseRoot root(from);
            QByteArray damaged = from.devicesFile;
            test::overwritePage(damaged, page.number);
            // The damaged file has to be in place before initDatabase() below opens the store.
            QVERIFY(test::writeFileBytes(root.devicesPath, damaged));
            test::Sandbox next(root.root.path(), root.secrets);
            DeviceData &devices = next.context().devices();
            waitTask(devices.initDatabase());
            QVERIFY2(waitTask(devices.getAllDevice()), qPrintable(name));
            QVERIFY2(!devices.storageFallbackMode.value(), qPrintable(name));
            for (const DeviceItem &item : std::as_const(devices.allDevices)) {
                // The lookup comes first because a failed QVERIFY2 leaves the function, so the end
                // iterator is never dereferenced in the comparison after it.
                const auto stored = from.stored.find(item.id.get());
                QVERIFY2(stored != from.stored.end(), qPrintable(name));
                QVERIFY2(item.tag.get() == stored->second.tag.get() && item.layoutData.get() == stored->second.layoutData.get(),
                         qPrintable(name));
            }
            const qsizetype read = devices.allDevices.size();
            // With 300 stored and 297 read, lost is 3, and mostLostWith() must allow at least that
            // many for the damaged page.
            const qsizetype lost = qsizetype(from.stored.size()) - read;
            QVERIFY2(lost <= test::mostLostWith(page), qPrintable(QStringLiteral("%1: %2 lost").arg(name).arg(lost)));
            if (lost > 0)
                QVERIFY2(devices.damagedListNoticeShown.value(), qPrintable(name));
            // Without a notice nothing was lost, as the check above has shown, so there is no text
            // and no kept file to look at.
            if (!devices.damagedListNoticeShown.value())
                continue;
            // With 297 of 300 read the notice must begin "Your device list was damaged; 297 of its
            // 300 devices were read." Only the beginning is compared, as more text may follow.
            const QString expected = lost == 0
                                         ? QStringLiteral("Your device list was damaged; all %1 of its devices were read.").arg(read)
                                         : QStringLiteral("Your device list was damaged; %1 of its %2 devices were read.")
                                               .arg(read)
                                               .arg(from.stored.size());
            QVERIFY2(devices.damagedListNotice.startsWith(expected), qPrintable(name + u' ' + devices.damagedListNotice));
            const QString kept = sweepKeptFile(root.folder, DeviceData::kDevicesBox);
            QVERIFY2(!kept.isEmpty() && test::fileBytes(kept) == damaged, qPrintable(name));
        }
    }

    void settingsPagesAreSwept()
    {
        const test::StoreTemplate &from = test::storeTemplate(300);
        // The keys come from an undamaged copy opened in a scope of its own, and they are the
        // total that each damaged start is counted against.
        std::set<QString> keys;
        {
            test::CaseRoot root(from);
            for (const KvStoredEntry &entry : KvStore::storedReaderOfFile(DeviceData::kSettingsBox, root.settingsPath)())
                keys.insert(std::get<QString>(entry.key));
        }
        for (const test::PageInfo &page : sweptPages(from.settingsFile, true)) {
            const QString name = pageName(page);
            test::CaseRoot root(from);
            QByteArray damaged = from.settingsFile;
            test::overwritePage(damaged, page.number);
            QVERIFY(test::writeFileBytes(root.settingsPath, damaged));
            test::Sandbox next(root.root.path(), root.secrets);
            DeviceData &devices = next.context().devices();
            waitTask(devices.initDatabase());
            QVERIFY2(!devices.storageFallbackMode.value(), qPrintable(name));
            qsizetype read = 0;
            for (const QString &key : keys) {
                // A key that gives no value counts as lost; the loop goes on, so one missing
                // setting does not end the count.
                const std::optional<QString> value = next.context().settings().getNow(key);
                if (!value)
                    continue;
                ++read;
                // The prefix is 8 characters long, so "setting_42" leaves "42", and
                // settingText(42) must be the value stored under it.
                if (key.startsWith(QLatin1String("setting_")))
                    QVERIFY2(*value == test::settingText(key.mid(8).toInt()), qPrintable(name + u' ' + key));
            }
            const qsizetype lost = qsizetype(keys.size()) - read;
            QVERIFY2(lost <= test::mostLostWith(page), qPrintable(QStringLiteral("%1: %2 lost").arg(name).arg(lost)));
            if (lost > 0)
                QVERIFY2(devices.damagedSettingsNoticeShown.value(), qPrintable(name));
            if (!devices.damagedSettingsNoticeShown.value())
                continue;
            const QString expected =
                lost == 0 ? QStringLiteral("Your app settings were damaged: all %1 could be read and were kept.").arg(read)
                          : QStringLiteral("Your app settings were damaged: %1 of %2 could be read and were kept;")
                                .arg(read)
                                .arg(keys.size());
            QVERIFY2(devices.damagedSettingsNotice.startsWith(expected), qPrintable(name + u' ' + devices.damagedSettingsNotice));
            const QString kept = sweepKeptFile(root.folder, DeviceData::kSettingsBox);
            QVERIFY2(!kept.isEmpty() && test::fileBytes(kept) == damaged, qPrintable(name));
        }
    }
};

QTEST_GUILESS_MAIN(TestStorePageSweep)
#include "tst_store_page_sweep.moc"
