#pragma once

// The store's files of a device list and of a settings box, written once per
// test program for each size of list and copied for every case, and the pages
// of such a file by their kind, for the tests of damaged store files.
#include "core/app/app_context.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "platform/app_paths.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace kelzo::test {

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every seventh device carries a layout longer than a page, so its record
// goes on in overflow pages.
inline DeviceItem listRecord(int i)
{
    DeviceItem d;
    d.id = -1;
    d.tag = QStringLiteral("Room %1").arg(i);
    d.ipaddr = QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250 + 1);
    d.username = QStringLiteral("admin");
    d.password = QStringLiteral("secret");
    d.modelid = 10002;
    d.kvId = QStringLiteral("-2");
    d.kvIdAlt = QString();
    d.displayName = QStringLiteral("Layout Device");
    d.modenamelist = QString();
    d.portnamelist = QString();
    d.savemodelist = QString();
    d.data = QString();
    d.layoutData = i % 7 == 3 ? QStringLiteral("{\"room\":%1,\"pages\":\"%2\"}").arg(i).arg(QString(6000, QChar(u'p')))
                              : QString();
    d.listorder = i;
    return d;
}

// A setting's text, one of its own in the file; every twentieth longer than a page.
inline QString settingText(int i)
{
    QString text;
    const QString part = QStringLiteral("value %1 ").arg(i, 4, 10, QLatin1Char('0'));
    while (text.size() < (i % 20 == 5 ? 6000 : 300))
        text += part;
    return text;
}

inline QString settingKey(int i) { return QStringLiteral("setting_%1").arg(i, 4, 10, QLatin1Char('0')); }

constexpr int kTemplateSettings = 600;

// A root whose store holds a list of that many devices and the settings above.
struct StoreTemplate {
    TestRoot root;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::map<qint64, DeviceItem> stored;
    qint64 highestId = -1;
    QByteArray devicesFile;
    QByteArray settingsFile;
};

inline QString documentsOf(const QString &root) { return AppPaths(root).documents(); }

inline const StoreTemplate &storeTemplate(int devices)
{
    static std::map<int, std::unique_ptr<StoreTemplate>> made;
    std::unique_ptr<StoreTemplate> &t = made[devices];
    if (t)
        return *t;
    t = std::make_unique<StoreTemplate>();
    {
        Sandbox first(t->root.path(), t->secrets);
        DeviceData &store = first.context().devices();
        waitTask(store.initDatabase());
        QList<DeviceItem> records;
        for (int i = 0; i < devices; ++i)
            records << listRecord(i);
        waitTask(store.insertDevices(records));
        waitTask(store.getAllDevice());
        for (const DeviceItem &item : std::as_const(store.allDevices)) {
            t->stored.emplace(item.id.get(), item);
            t->highestId = std::max(t->highestId, qint64(item.id.get()));
        }
        std::vector<std::pair<KvKey, Json>> settings;
        for (int i = 0; i < kTemplateSettings; ++i)
            settings.emplace_back(settingKey(i), Json(settingText(i)));
        store.settingsBox()->putAll(settings);
    }
    const QString folder = documentsOf(t->root.path());
    t->devicesFile = fileBytes(KvStore::dataFilePath(folder, DeviceData::kDevicesBox));
    t->settingsFile = fileBytes(KvStore::dataFilePath(folder, DeviceData::kSettingsBox));
    return *t;
}

// A root of its own holding the template's files, and its own copy of the key.
struct CaseRoot {
    TestRoot root;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    QString folder;
    QString devicesPath;
    QString settingsPath;

    explicit CaseRoot(const StoreTemplate &from)
    {
        secrets->secrets = from.secrets->secrets;
        folder = documentsOf(root.path());
        QDir().mkpath(folder);
        devicesPath = KvStore::dataFilePath(folder, DeviceData::kDevicesBox);
        settingsPath = KvStore::dataFilePath(folder, DeviceData::kSettingsBox);
        writeFileBytes(devicesPath, from.devicesFile);
        writeFileBytes(settingsPath, from.settingsFile);
    }
};

inline qint64 pageSizeOf(const QByteArray &file)
{
    const qint64 size = qFromBigEndian<quint16>(file.constData() + 16);
    return size == 1 ? 65536 : size;
}

// The kinds of page a store file has; `other` is an overflow page, a free
// page or a page of the free list.
enum class PageKind { first, tableLeaf, tableInterior, indexLeaf, indexInterior, other };

struct PageInfo {
    qint64 number = 0;
    PageKind kind = PageKind::other;
    int cells = 0;
    bool cleared = false; // all zero: a page freed
};

inline std::vector<PageInfo> pagesOf(const QByteArray &file)
{
    std::vector<PageInfo> pages;
    const qint64 size = pageSizeOf(file);
    for (qint64 number = 1; number * size <= file.size(); ++number) {
        const char *page = file.constData() + (number - 1) * size;
        const char *header = page + (number == 1 ? 100 : 0);
        PageInfo info{number, PageKind::other, qFromBigEndian<quint16>(header + 3), false};
        switch (quint8(header[0])) {
        case 0x0d: info.kind = PageKind::tableLeaf; break;
        case 0x05: info.kind = PageKind::tableInterior; break;
        case 0x0a: info.kind = PageKind::indexLeaf; break;
        case 0x02: info.kind = PageKind::indexInterior; break;
        default: info.cells = 0; break;
        }
        if (number == 1)
            info.kind = PageKind::first;
        info.cleared = QByteArray::fromRawData(page, int(size)).count('\0') == size;
        pages.push_back(info);
    }
    return pages;
}

// The most devices (or settings) a page of that kind can take with it when
// it is damaged: the cells of a table leaf, the one record an overflow page
// is part of, none for the pages the reader does without.
inline int mostLostWith(const PageInfo &page)
{
    switch (page.kind) {
    case PageKind::tableLeaf: return page.cells;
    case PageKind::other: return page.cleared ? 0 : 1;
    default: return 0;
    }
}

// A page overwritten with bytes that are no page.
inline void overwritePage(QByteArray &file, qint64 number)
{
    const qint64 size = pageSizeOf(file);
    file.replace(int((number - 1) * size), int(size), QByteArray(int(size), char(0xa5)));
}

} // namespace kelzo::test
