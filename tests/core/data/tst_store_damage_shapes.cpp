// Every shape of damage a store file meets, on lists of 300 and of 5,000
// devices and on the settings box, is told the same way at two starts: every
// record that still opens is listed (and only those, unchanged), the banner
// says how many of how many, the damaged file is kept aside byte for byte,
// and a device added takes an id after every id the damaged file tells.
#include "damage_fixture.h"

#include <QtTest>
#include <set>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// The shapes: byte 0 of the header, the header's page size, page 1 (the
// header and the schema) cleared, one page of each kind the reader does
// without (an interior page) or loses rows with (a table leaf, also beside a
// damaged header), the last page of a long record's overflow chain, one byte
// of a record's value (SQLite reads the row, its value does not open), a
// file cut to nothing or short of its pages, and a log frame damaged before
// valid ones.
void addShapes(const QList<int> &sizes)
{
    // A row's name joins both columns, as in "300, no bytes", so one case can be run by name. The
    // list holds twelve shapes, so two sizes give 24 rows and one size gives 12. The tests and
    // damageFile compare the shape texts literally, so a text changed here must change there too.
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("shape");
    for (const int size : sizes)
        for (const char *shape : {"header byte 0", "page size field", "page 1 cleared", "a table leaf",
                                  "header byte 0 and a table leaf", "an interior page",
                                  "an overflow page's last bytes", "one byte of a value", "no bytes",
                                  "cut to half", "cut to 600 bytes", "a log frame before valid ones"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(size).arg(QLatin1String(shape))))
                << size << QString::fromLatin1(shape);
}

// The page of `kind` nearest the middle of the file with at least `cells` cells.
std::optional<test::PageInfo> middlePage(const QByteArray &file, test::PageKind kind, int cells)
{
    // The distance test is strict, so of two pages equally far from the middle the one met first
    // stays. The result is empty when no page of that kind has enough cells, and damageFile then
    // reports the shape as not found.
    std::optional<test::PageInfo> found;
    const std::vector<test::PageInfo> pages = test::pagesOf(file);
    const qint64 middle = qint64(pages.size()) / 2;
    for (const test::PageInfo &page : pages)
        if (page.kind == kind && page.cells >= cells
            && (!found || std::abs(page.number - middle) < std::abs(found->number - middle)))
            found = page;
    return found;
}

// Damages the file at `path` (bytes `file`) in one of the shapes that need
// no writes; the most records it can take with it, or none when the shape
// is not found.
std::optional<int> damageFile(const QString &path, QByteArray file, const QString &shape,
                              const std::vector<KvStoredEntry> &values, const std::function<bool(const KvKey &)> &isLong)
{
    // Stays empty until a branch has really found and damaged its place. Zero is a result of its
    // own: the shape was applied and may not cost a single record.
    std::optional<int> most;
    if (shape == QLatin1String("header byte 0")) {
        // `file` is the caller's bytes by value, so the shared template keeps its own. Byte 0
        // belongs to the fixed text every SQLite file begins with, and without it SQLite does not
        // take the file for a database.
        file[0] = 'X';
        most = 0;
    } else if (shape == QLatin1String("page size field")) {
        // The page size is a big-endian 16-bit number at offset 16, and SQLite reads the value 1
        // as 65536. The header therefore names a legal page size that does not fit the pages that
        // follow.
        qToBigEndian<quint16>(1, file.data() + 16);
        most = 0;
    } else if (shape == QLatin1String("page 1 cleared")) {
        // The page size has to be read before the clearing, because it stands in the page being
        // cleared. The zeros are as long as what they replace, so every later page keeps its
        // offset.
        const qint64 pageSize = test::pageSizeOf(file);
        file.replace(0, int(pageSize), QByteArray(int(pageSize), '\0'));
        most = 0;
    } else if (shape == QLatin1String("a table leaf") || shape == QLatin1String("header byte 0 and a table leaf")) {
        // Both leaf shapes share this branch. With the header shape, byte 0 is already wrong when
        // middlePage looks for the leaf, so the page walk has to manage without a valid first
        // byte.
        if (shape.startsWith(QLatin1String("header")))
            file[0] = 'X';
        if (const auto page = middlePage(file, test::PageKind::tableLeaf, 2)) {
            test::overwritePage(file, page->number);
            // A cell of a table leaf is one row, so a leaf with 12 cells can take at most 12
            // records with it. The test accepts any loss from none up to that.
            most = page->cells;
        }
    } else if (shape == QLatin1String("an interior page")) {
        if (const auto page = middlePage(file, test::PageKind::tableInterior, 1)) {
            test::overwritePage(file, page->number);
            // An interior page of a table holds child page numbers and row keys but no rows. The
            // leaves below it are untouched, so nothing may be lost.
            most = 0;
        }
    } else if (shape == QLatin1String("an overflow page's last bytes")
               || shape == QLatin1String("one byte of a value")) {
        const bool overflow = shape.startsWith(QLatin1String("an overflow"));
        const qint64 pageSize = test::pageSizeOf(file);
        // Tries the values from the middle to the end, for 300 values the indexes 150 to 299, and
        // stops at the first one damaged. If none fits, `most` stays empty.
        for (size_t i = values.size() / 2; i < values.size() && !most; ++i) {
            if (isLong(values[i].key) != overflow)
                continue;
            const QByteArray &stored = values[i].stored;
            // The value's end lies in its chain's last page; a short one's
            // middle on its leaf, or its start where it is text (a JSON
            // text then no longer reads).
            const bool text = stored.startsWith('"');
            // A piece of 48 bytes stands for the value when it is looked up in the raw file. For a
            // binary value of 200 bytes it is bytes 100 to 147; mid() and left() return less when
            // the value is shorter.
            const QByteArray probe = overflow ? stored.right(48) : text ? stored.left(48) : stored.mid(stored.size() / 2, 48);
            const qsizetype at = file.indexOf(probe);
            // The piece must occur exactly once. It is not found when a page boundary splits it,
            // and with two matches the damage could land in another record, so in both cases the
            // next value is tried.
            if (at < 0 || file.indexOf(probe, at + 1) >= 0)
                continue;
            if (overflow) {
                // Integer division gives the page counted from zero: with 4096-byte pages, a match
                // at 20500 is in page 5, and bytes 20484 to 24575 are cleared. The first four
                // bytes of an overflow page are the number of the next one and stay, so SQLite
                // still follows the chain and returns the row, with zeros in its value.
                const qsizetype page = at / pageSize;
                file.replace(int(page * pageSize + 4), int(pageSize - 4), QByteArray(int(pageSize - 4), '\0'));
            } else {
                // One flipped bit leaves the page structure intact. For a text the byte is the
                // opening quote, 0x22, which becomes 0x23, a '#', so the text is no longer JSON.
                file[at] = char(file[at] ^ 0x01);
            }
            // Ends the loop through its condition. An overflow page belongs to a single record,
            // and the flipped byte lies in a single value, so no other record may be missing.
            most = 1;
        }
    } else if (shape == QLatin1String("no bytes")) {
        file.clear();
        most = int(values.size());
    } else if (shape.startsWith(QLatin1String("cut to"))) {
        // A copy or a restore cut short: what the file still holds reads.
        file.truncate(shape.endsWith(QLatin1String("half")) ? file.size() / 2 : 600);
        // An upper bound, not a forecast: how many rows lie before the cut depends on the page
        // layout, so the test takes any count and checks that the banner agrees with it.
        most = int(values.size());
    }
    // Tests whether there is a value, not whether it is nonzero, so shapes with a bound of 0 are
    // written too. A failed write clears the result and the caller fails the case instead of
    // testing an undamaged file.
    if (most && !test::writeFileBytes(path, file))
        most.reset();
    return most;
}

// A frame of the log damaged (its first, in its page), with valid frames
// after it that hold the later writes.
bool damageFirstLogFrame(const QString &path)
{
    QByteArray wal = test::fileBytes(path + QStringLiteral("-wal"));
    // A log has a 32-byte header, then frames of a 24-byte header and one page, here 4096 bytes.
    // The 12344 bytes asked for exceed two whole frames (8272), so at least one whole frame
    // follows the damaged one.
    if (wal.size() < 32 + 24 + 4096 * 3)
        return false;
    // Byte 1000 of the first frame's page. The frame's checksum no longer matches, and SQLite
    // stops reading a log at the first frame that fails, so the later frames are reached only by a
    // reader that goes on past it.
    wal[32 + 24 + 1000] = char(wal[32 + 24 + 1000] ^ 0x5a);
    return test::writeFileBytes(path + QStringLiteral("-wal"), wal);
}

// Writes of a run that was killed: 20 edits, 7 deletions and one device
// added, each on its own, all in the log the files are left with.
bool leaveWritesInTheLog(const test::CaseRoot &root, int size, std::map<qint64, DeviceItem> &expected)
{
    QByteArray file;
    QByteArray wal;
    {
        test::Sandbox run(root.root.path(), root.secrets);
        DeviceData &devices = run.context().devices();
        waitTask(devices.initDatabase());
        if (!waitTask(devices.getAllDevice()))
            return false;
        for (int i = 0; i < 20; ++i) {
            // Works on a copy, at indexes 0, 15, 30 up to 285 for 300 devices. `expected` is
            // changed only after the store has confirmed the write, so it follows what the store
            // was told.
            DeviceItem item = devices.allDevices[i * (size / 20)];
            item.tag = item.tag.get() + QStringLiteral(" (edited)");
            if (!waitTask(devices.updateDevice(item)))
                return false;
            expected[item.id.get()] = item;
        }
        for (int i = 0; i < 7; ++i) {
            // For 300 devices the indexes are 1, 43, 85 up to 253, which stay in range even if the
            // list gets shorter with each deletion. The id is copied out before the call that
            // removes its device.
            const qint64 id = devices.allDevices[i * (size / 7) + 1].id.get();
            if (!waitTask(devices.deleteDevice(id)))
                return false;
            expected.erase(id);
        }
        DeviceItem added = test::listRecord(size);
        if (!waitTask(devices.insertDevice(added)))
            return false;
        // The key is read after the insert, so it is the id the record carries once stored.
        expected[added.id.get()] = added;
        // Both files are read while the run still has the store open. When the last connection
        // closes, SQLite normally moves the log into the main file and removes it, and the case
        // would have no log left to damage.
        file = test::fileBytes(root.devicesPath);
        wal = test::fileBytes(root.devicesPath + QStringLiteral("-wal"));
    }
    // The shared-memory file is an index of the log. One left from the closed run need not match
    // the log put back here, and SQLite builds it anew when it is missing.
    QFile::remove(root.devicesPath + QStringLiteral("-shm"));
    // A log of 32 bytes or less has no frame, so the writes would not be in it and the case would
    // prove nothing.
    return wal.size() > 32 && test::writeFileBytes(root.devicesPath, file)
           && test::writeFileBytes(root.devicesPath + QStringLiteral("-wal"), wal);
}

QStringList shapeKeptFiles(const QString &folder, const QString &box)
{
    // The final digit picks out the kept main file. A log kept beside it has the same name with
    // "-wal" added and would otherwise count as a second file.
    return QDir(folder).entryList({box + QStringLiteral(".sqlite.corrupt-*")}, QDir::Files).filter(
        QRegularExpression(QStringLiteral("\\d$")));
}

} // namespace

// Each case damages its own copy of a template before the first start opens it. The two starts are
// two Sandbox objects over the same folder, one after the other, so the second sees only what the
// first left on disk.
class TestStoreDamageShapes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The lists are written here, once, and copied for every case.
        QVERIFY(test::storeTemplate(300).stored.size() == 300);
        // A failure in initTestCase makes QtTest skip every test function, so no case runs on a
        // template with records missing.
        QVERIFY(test::storeTemplate(5000).stored.size() == 5000);
    }

    void listDamageIsSetUpAndTold_data() { addShapes({300, 5000}); }
    void listDamageIsSetUpAndTold()
    {
        QFETCH(int, size);
        QFETCH(QString, shape);
        const test::StoreTemplate &from = test::storeTemplate(size);
        test::CaseRoot root(from);
        std::map<qint64, DeviceItem> expected = from.stored;
        // Stays 0 for the damaged log: every edit, deletion and addition in the frames after the
        // damaged one must be recovered.
        int most = 0;
        if (shape == QLatin1String("a log frame before valid ones")) {
            // Also brings `expected` up to date: 300 devices less 7 deleted and plus 1 added make
            // 294.
            QVERIFY(leaveWritesInTheLog(root, size, expected));
            QVERIFY(damageFirstLogFrame(root.devicesPath));
        } else {
            // Must be read before the damage, since the stored bytes are what damageFile searches
            // for in the file.
            const std::vector<KvStoredEntry> values = KvStore::storedReaderOfFile(DeviceData::kDevicesBox, root.devicesPath)();
            // The records with layout data are the ones taken as long enough for an overflow
            // chain. at() throws on an id the template lacks, so a stray key ends the case instead
            // of passing as short.
            const auto isLong = [&from](const KvKey &key) {
                return !from.stored.at(std::get<qint64>(key)).layoutData.get().isEmpty();
            };
            const std::optional<int> damaged = damageFile(root.devicesPath, from.devicesFile, shape, values, isLong);
            QVERIFY2(damaged, "the shape is not in the file");
            most = *damaged;
        }
        const bool none = shape == QLatin1String("no bytes");
        const bool cut = shape.startsWith(QLatin1String("cut to"));
        // Taken before the first start, because that start sets the damaged file aside and puts
        // another in its place.
        const QByteArray damagedBytes = test::fileBytes(root.devicesPath);
        const QByteArray damagedLog = test::fileBytes(root.devicesPath + QStringLiteral("-wal"));
        // Starts from the template's highest id, so ids deleted in the log still count, and rises
        // with devices added there.
        qint64 highest = from.highestId;
        for (const auto &[id, item] : expected)
            highest = std::max(highest, id);

        std::set<qint64> listedFirst;
        qint64 addedId = -1;
        for (int start = 0; start < 2; ++start) {
            test::Sandbox next(root.root.path(), root.secrets);
            DeviceData &devices = next.context().devices();
            waitTask(devices.initDatabase());
            QVERIFY(waitTask(devices.getAllDevice()));
            QVERIFY2(!devices.storageFallbackMode.value(), qPrintable(devices.storageFallbackReason));
            std::set<qint64> listed;
            for (const DeviceItem &item : std::as_const(devices.allDevices)) {
                listed.insert(item.id.get());
                // The device added in the first start is not in `expected`, so the second start
                // skips its comparison but still counts it as listed.
                if (item.id.get() == addedId)
                    continue;
                const auto stored = expected.find(item.id.get());
                QVERIFY2(stored != expected.end(), qPrintable(QString::number(item.id.get())));
                QCOMPARE(item.tag.get(), stored->second.tag.get());
                QCOMPARE(item.layoutData.get(), stored->second.layoutData.get());
            }
            // Takes the added device out again, so both starts give the same figures: 288 listed
            // first and 289 later both mean 288 read, and 12 lost of 300.
            const qsizetype read = qsizetype(listed.size()) - (start == 1 ? 1 : 0);
            const qsizetype lost = qsizetype(expected.size()) - read;
            if (none)
                QCOMPARE(read, 0);
            else
                QVERIFY2(lost >= 0 && lost <= most, qPrintable(QStringLiteral("%1 lost").arg(lost)));
            QVERIFY(devices.damagedListNoticeShown.value());
            const QString &notice = devices.damagedListNotice;
            // The order of these branches matters. A cut file that lost nothing must be told as
            // complete, so the zero-loss test comes before those for cut files, and the last
            // branch is left with losses whose total is known.
            if (none)
                QVERIFY2(notice.startsWith(QStringLiteral("Your device list was damaged, and none of its devices could be read.")),
                         qPrintable(notice));
            else if (lost == 0)
                QVERIFY2(notice.startsWith(QStringLiteral("Your device list was damaged; all %1 of its devices were read.").arg(read)),
                         qPrintable(notice));
            else if (cut && read == 0)
                QVERIFY2(notice.startsWith(QStringLiteral("Your device list was damaged, and none of its devices could be read.")),
                         qPrintable(notice));
            else if (cut)
                // What the file held is no longer there to count.
                QVERIFY2(notice.startsWith(QStringLiteral("Your device list was damaged; %1 of its devices were read, perhaps "
                                                          "not all.")
                                               .arg(read)),
                         qPrintable(notice));
            else
                QVERIFY2(notice.startsWith(QStringLiteral("Your device list was damaged; %1 of its %2 devices were read. An "
                                                          "older export adds the rest")
                                               .arg(read)
                                               .arg(expected.size())),
                         qPrintable(notice));
            const QStringList kept = shapeKeptFiles(root.folder, DeviceData::kDevicesBox);
            QCOMPARE(kept.size(), 1);
            const QString keptPath = QDir(root.folder).filePath(kept.first());
            QCOMPARE(devices.damagedListFile, keptPath);
            QVERIFY(test::fileBytes(keptPath) == damagedBytes);
            QVERIFY(test::fileBytes(keptPath + QStringLiteral("-wal")) == damagedLog);
            // The device is added after this start's checks, so it does not disturb its counts.
            // Its record number is size + 1 because leaveWritesInTheLog may already have used
            // `size`.
            if (start == 0) {
                listedFirst = listed;
                DeviceItem added = test::listRecord(size + 1);
                QVERIFY(waitTask(devices.insertDevice(added)));
                addedId = added.id.get();
                QVERIFY2(addedId > highest, qPrintable(QString::number(addedId)));
                // When the file can no longer tell which ids were in use, the new id must be
                // exactly this margin. The check before it also demands that the margin lies above
                // every id the list really had.
                if (none || (cut && lost > 0))
                    QCOMPARE(addedId, DeviceData::kUnknownIdsMargin);
            } else {
                listedFirst.insert(addedId);
                // Comparing whole sets catches a device that vanishes at the second start as well
                // as one that comes back.
                QVERIFY(listed == listedFirst);
            }
        }
    }

    // Sound files start as they always did, whatever the size of the list:
    // every device listed as stored, no banner, nothing set aside. A log a
    // killed run left is read whole; one whose last frame was cut short
    // ends before it, as SQLite takes it; side files left empty are none.
    void soundFilesStartAsBefore_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("shape");
        for (const int size : {300, 5000})
            for (const char *shape : {"sound", "writes in the log", "the log's last frame cut short", "an empty log",
                                      "an empty shared-memory file", "an empty lock file"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(size).arg(QLatin1String(shape))))
                    << size << QString::fromLatin1(shape);
    }
    void soundFilesStartAsBefore()
    {
        QFETCH(int, size);
        QFETCH(QString, shape);
        const test::StoreTemplate &from = test::storeTemplate(size);
        test::CaseRoot root(from);
        std::map<qint64, DeviceItem> expected = from.stored;
        // The writes the log's last frame held may be gone, no other.
        qsizetype mayLose = 0;
        if (shape.contains(QLatin1String("log")) && !shape.contains(QLatin1String("empty"))) {
            QVERIFY(leaveWritesInTheLog(root, size, expected));
            if (shape.contains(QLatin1String("cut short"))) {
                const QString walPath = root.devicesPath + QStringLiteral("-wal");
                QByteArray wal = test::fileBytes(walPath);
                // 2000 bytes are less than one frame of 4120, so only the last frame becomes
                // incomplete. SQLite then drops the transaction that frame would have committed
                // and keeps the earlier ones.
                wal.chop(2000);
                QVERIFY(test::writeFileBytes(walPath, wal));
                mayLose = 1;
            }
        } else if (shape.startsWith(QLatin1String("an empty"))) {
            // "lock" does not contain "log", so the lock shape falls through to the last choice.
            const QString suffix = shape.contains(QLatin1String("log"))      ? QStringLiteral("-wal")
                                   : shape.contains(QLatin1String("shared")) ? QStringLiteral("-shm")
                                                                             : QStringLiteral(".lock");
            for (const QString &path : {root.devicesPath, root.settingsPath})
                QVERIFY(test::writeFileBytes(path + suffix, QByteArray()));
        }
        for (int start = 0; start < 2; ++start) {
            test::Sandbox next(root.root.path(), root.secrets);
            DeviceData &devices = next.context().devices();
            waitTask(devices.initDatabase());
            QVERIFY(waitTask(devices.getAllDevice()));
            QVERIFY2(!devices.storageFallbackMode.value(), qPrintable(devices.storageFallbackReason));
            QVERIFY2(!devices.damagedListNoticeShown.value(), qPrintable(devices.damagedListNotice));
            QVERIFY2(!devices.damagedSettingsNoticeShown.value(), qPrintable(devices.damagedSettingsNotice));
            qsizetype listed = 0;
            for (const DeviceItem &item : std::as_const(devices.allDevices)) {
                const auto stored = expected.find(item.id.get());
                const auto before = from.stored.find(item.id.get());
                // With the last write gone, a device whose deletion was in it may be listed again,
                // so one known from the template is accepted too. Without a cut log, every listed
                // device must be in `expected`.
                QVERIFY2(stored != expected.end() || (mayLose && before != from.stored.end()),
                         qPrintable(QString::number(item.id.get())));
                const DeviceItem &want = stored != expected.end() ? stored->second : before->second;
                QVERIFY(item.tag.get() == want.tag.get() || (mayLose && item.tag.get() == before->second.tag.get()));
                QCOMPARE(item.layoutData.get(), want.layoutData.get());
                // Devices accepted only through the template are not counted, so they cannot hide
                // a missing one. With 294 expected and a cut log, 293 must be there.
                listed += stored != expected.end() ? 1 : 0;
            }
            QVERIFY2(listed >= qsizetype(expected.size()) - mayLose, qPrintable(QString::number(listed)));
            QVERIFY(shapeKeptFiles(root.folder, DeviceData::kDevicesBox).isEmpty());
            QVERIFY(shapeKeptFiles(root.folder, DeviceData::kSettingsBox).isEmpty());
            QCOMPARE(next.context().settings().getNow(test::settingKey(7)), std::optional(test::settingText(7)));
        }
    }

    // The settings box the same: the device list beside it is listed whole,
    // every setting that still reads is kept, the notice counts add up.
    void settingsDamageIsSetUpAndTold_data() { addShapes({test::kTemplateSettings}); }
    void settingsDamageIsSetUpAndTold()
    {
        QFETCH(QString, shape);
        const test::StoreTemplate &from = test::storeTemplate(300);
        test::CaseRoot root(from);
        // Every key the box held (the program's own too), the texts of ours.
        std::map<QString, std::optional<QString>> expected;
        // The keys go in without a text: they count towards the totals, but their values are not
        // compared.
        for (const KvStoredEntry &entry : KvStore::storedReaderOfFile(DeviceData::kSettingsBox, root.settingsPath)())
            expected.emplace(std::get<QString>(entry.key), std::nullopt);
        // Assignment replaces the empty entries made above, which emplace would leave as they are.
        for (int i = 0; i < test::kTemplateSettings; ++i)
            expected[test::settingKey(i)] = test::settingText(i);
        qsizetype entries = qsizetype(expected.size());
        int most = 0;
        if (shape == QLatin1String("a log frame before valid ones")) {
            QByteArray file;
            QByteArray wal;
            {
                test::Sandbox run(root.root.path(), root.secrets);
                waitTask(run.context().devices().initDatabase());
                for (int i = 0; i < 20; ++i) {
                    // Multiples of 30 leave 0 or 10 when divided by 20, never 5, so no edit here
                    // touches a setting that isLong counts as long.
                    const QString key = test::settingKey(i * 30);
                    expected[key] = QStringLiteral("changed %1").arg(i);
                    run.context().settings().setNow(key, *expected[key]);
                }
                run.context().settings().setNow(QStringLiteral("added_last"), QStringLiteral("late"));
                expected[QStringLiteral("added_last")] = QStringLiteral("late");
                // Counted again because "added_last" is a new key, and the notice gives the total
                // including it.
                entries = qsizetype(expected.size());
                file = test::fileBytes(root.settingsPath);
                wal = test::fileBytes(root.settingsPath + QStringLiteral("-wal"));
            }
            QFile::remove(root.settingsPath + QStringLiteral("-shm"));
            QVERIFY(test::writeFileBytes(root.settingsPath, file));
            QVERIFY(test::writeFileBytes(root.settingsPath + QStringLiteral("-wal"), wal));
            QVERIFY(damageFirstLogFrame(root.settingsPath));
        } else {
            const std::vector<KvStoredEntry> values = KvStore::storedReaderOfFile(DeviceData::kSettingsBox, root.settingsPath)();
            const auto isLong = [](const KvKey &key) {
                const auto *text = std::get_if<QString>(&key);
                // The number follows the eight characters of "setting_": setting_25 is long, as 25
                // % 20 is 5, and setting_30 is not.
                return text && text->startsWith(QLatin1String("setting_")) && text->mid(8).toInt() % 20 == 5;
            };
            // Restricts the damage to a value whose text the test knows. For an emptied or cut
            // file it also makes the bound the number of these settings.
            std::vector<KvStoredEntry> ours;
            for (const KvStoredEntry &value : values)
                if (std::get<QString>(value.key).startsWith(QLatin1String("setting_")))
                    ours.push_back(value);
            const std::optional<int> damaged = damageFile(root.settingsPath, from.settingsFile, shape, ours, isLong);
            QVERIFY2(damaged, "the shape is not in the file");
            most = *damaged;
        }
        const bool none = shape == QLatin1String("no bytes");
        const bool cut = shape.startsWith(QLatin1String("cut to"));
        const QByteArray damagedBytes = test::fileBytes(root.settingsPath);

        std::set<QString> readFirst;
        for (int start = 0; start < 2; ++start) {
            test::Sandbox next(root.root.path(), root.secrets);
            DeviceData &devices = next.context().devices();
            waitTask(devices.initDatabase());
            QVERIFY(waitTask(devices.getAllDevice()));
            QVERIFY(!devices.storageFallbackMode.value());
            QCOMPARE(devices.allDevices.size(), qsizetype(from.stored.size()));
            std::set<QString> read;
            for (const auto &[key, text] : expected) {
                const std::optional<QString> value = next.context().settings().getNow(key);
                if (!value)
                    continue;
                // Keys without a text need only be readable, so a value the program writes at its
                // start does not fail the case.
                if (text)
                    QCOMPARE(*value, *text);
                read.insert(key);
            }
            const qsizetype lost = qsizetype(expected.size() - read.size());
            // The program's own keys may be present again after a start, so an emptied file is
            // judged by the template's settings alone.
            if (none)
                QVERIFY(std::none_of(read.cbegin(), read.cend(), [&](const QString &key) { return expected[key].has_value(); }));
            else
                QVERIFY2(lost <= most, qPrintable(QStringLiteral("%1 lost").arg(lost)));
            QVERIFY(devices.damagedSettingsNoticeShown.value());
            const QString &notice = devices.damagedSettingsNotice;
            // A cut file that gave back none of our settings gets the same notice as an emptied
            // one, even when some of the program's own keys can be read.
            if (none || (cut && std::none_of(read.cbegin(), read.cend(), [&](const QString &key) {
                             return expected[key].has_value();
                         })))
                QVERIFY2(notice.startsWith(QStringLiteral("Your app settings were damaged and none of them could be read")),
                         qPrintable(notice));
            else if (cut)
                QVERIFY2(notice.startsWith(QStringLiteral("Your app settings were damaged: %1 could be read and were kept;")
                                               .arg(read.size())),
                         qPrintable(notice));
            else if (lost == 0)
                QVERIFY2(notice.startsWith(QStringLiteral("Your app settings were damaged: all %1 could be read and were kept.")
                                               .arg(entries)),
                         qPrintable(notice));
            else
                QVERIFY2(notice.startsWith(QStringLiteral("Your app settings were damaged: %1 of %2 could be read and were "
                                                          "kept; these are back at their defaults: ")
                                               .arg(entries - lost)
                                               .arg(entries)),
                         qPrintable(notice));
            const QStringList kept = shapeKeptFiles(root.folder, DeviceData::kSettingsBox);
            QCOMPARE(kept.size(), 1);
            QVERIFY(test::fileBytes(QDir(root.folder).filePath(kept.first())) == damagedBytes);
            // Nothing is added between the starts here, so the two sets of readable keys must be
            // equal.
            if (start == 0)
                readFirst = read;
            else
                QVERIFY(read == readFirst);
        }
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStoreDamageShapes)
#include "tst_store_damage_shapes.moc"
