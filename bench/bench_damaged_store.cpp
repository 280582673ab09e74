// The start of a device list of about 50 MB (4,600 devices with 8.8 KB of
// layout data each, 4,096-byte pages) whose file is damaged, beside a normal
// start of the same list. Each start is a process of its own on a fresh copy
// of the store folder: the time from its spawn to its end (the store opened,
// the damaged file set aside and the new list written, the list loaded) and
// its peak resident memory (and the CPU time it used, which a loaded machine
// changes less than the wall time).
//
//   bench_damaged_store [--rounds N]
//
// Shapes of damage: byte 0 of the header (SQLite does not open the file, so
// every page is read by the store's own reader), and one page of records in
// the middle of the file (SQLite reads past it row by row).
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "platform/app_paths.h"
#include "support/memory_secret_store.h"
#include "support/wait_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace kelzo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kDevices = 4600;
constexpr int kLayoutBytes = 8800;

// The same key in every process over a root.
void useFixedKey(AppContext &context)
{
    auto secrets = std::make_shared<test::MemorySecretStore>();
    secrets->secrets.insert(DeviceData::kDevicesKeyName, QByteArray(32, '\x5a'));
    secrets->registerIn(context);
}

DeviceItem record(int i)
{
    DeviceItem d;
    d.id = -1;
    d.tag = QStringLiteral("Room %1").arg(i);
    d.ipaddr = QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1);
    d.username = QStringLiteral("admin");
    d.password = QStringLiteral("secret");
    d.modelid = 10002;
    d.kvId = QStringLiteral("-2");
    d.kvIdAlt = QString();
    d.displayName = QStringLiteral("Layout Device");
    d.modenamelist = QString();
    d.portnamelist = QString();
    d.savemodelist = QString();
    d.data = QStringLiteral("{}");
    QString layout;
    layout.reserve(kLayoutBytes);
    for (int j = 0; layout.size() < kLayoutBytes; ++j)
        layout += QStringLiteral("{\"page\":%1,\"x\":%2},").arg(i).arg(j);
    d.layoutData = layout;
    d.listorder = i;
    return d;
}

int fill(const QString &root)
{
    AppContext context(AppContextOptions{root, QString()});
    useFixedKey(context);
    DeviceData &devices = context.devices();
    test::waitTask(devices.initDatabase());
    QList<DeviceItem> list;
    for (int i = 0; i < kDevices; ++i)
        list << record(i);
    return test::waitTask(devices.insertDevices(list)).size() == kDevices ? 0 : 1;
}

// One start: prints the devices listed and whether the damage was told.
int startOnce(const QString &root)
{
    AppContext context(AppContextOptions{root, QString()});
    useFixedKey(context);
    DeviceData &devices = context.devices();
    test::waitTask(devices.initDatabase());
    test::waitTask(devices.getAllDevice());
    std::printf("%lld %d\n", static_cast<long long>(devices.allDevices.size()),
                devices.damagedListNoticeShown.value() ? 1 : 0);
    return 0;
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else if (!QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

enum class Shape { none, headerByte, recordPage };

bool damage(const QString &path, Shape shape)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    if (shape == Shape::headerByte)
        return file.seek(0) && file.write("X", 1) == 1;
    const qint64 pages = file.size() / 4096;
    for (qint64 page = pages / 2; page < pages; ++page) {
        if (!file.seek(page * 4096) || file.read(1) != QByteArray(1, char(0x0d)))
            continue;
        return file.seek(page * 4096) && file.write(QByteArray(2048, char(0xa5))) == 2048;
    }
    return false;
}

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKb = 0;
    std::string output;
};

Run spawnStart(const QString &root)
{
    Run run;
    int fds[2];
    if (::pipe(fds) != 0)
        return run;
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray rootArg = QFile::encodeName(root);
    const auto started = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        // The store's log lines, not the figures.
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 2);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl(self.constData(), self.constData(), "--start", rootArg.constData(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    run.peakKb = usage.ru_maxrss;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                     + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    while (!run.output.empty() && run.output.back() == '\n')
        run.output.pop_back();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--fill") {
        QCoreApplication app(argc, argv);
        return fill(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && std::string(argv[1]) == "--start") {
        QCoreApplication app(argc, argv);
        return startOnce(QString::fromLocal8Bit(argv[2]));
    }
    int rounds = 3;
    if (argc == 3 && std::string(argv[1]) == "--rounds")
        rounds = std::max(1, std::atoi(argv[2]));
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString pristine = work.filePath(QStringLiteral("pristine"));
    {
        const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
        const QByteArray rootArg = QFile::encodeName(pristine);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl(self.constData(), self.constData(), "--fill", rootArg.constData(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "the store could not be filled\n");
            return 1;
        }
    }
    const QString listFile =
        KvStore::dataFilePath(AppPaths(pristine).documents(), DeviceData::kDevicesBox).mid(pristine.size());
    std::printf("devices file: %.1f MB\n", double(QFile(pristine + listFile).size()) / 1e6);
    std::printf("%-28s %10s %12s %12s  %s\n", "start", "seconds", "CPU seconds", "peak MB", "listed, told");
    const std::vector<std::pair<const char *, Shape>> shapes{
        {"normal", Shape::none}, {"damaged: header byte 0", Shape::headerByte}, {"damaged: a record page", Shape::recordPage}};
    for (int round = 0; round < rounds; ++round) {
        for (const auto &[name, shape] : shapes) {
            const QString root = work.filePath(QStringLiteral("run-%1-%2").arg(round).arg(int(shape)));
            if (!copyFolder(pristine, root) || (shape != Shape::none && !damage(root + listFile, shape))) {
                std::fprintf(stderr, "the copy could not be made\n");
                return 1;
            }
            const Run run = spawnStart(root);
            std::printf("%-28s %10.2f %12.2f %12.0f  %s\n", name, run.seconds, run.cpuSeconds, double(run.peakKb) / 1024.0,
                        run.output.c_str());
            std::fflush(stdout);
            QDir(root).removeRecursively();
        }
    }
    return 0;
}
