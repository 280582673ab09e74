// The program's start-up beside a bare Qt window: each is started anew, side
// by side in every round, the program with 0, 500 and 5,000 stored devices.
// For each start: the time from the spawn to the first painted home list (the
// mark the program logs in its start-up category when the list, or the empty
// home, first paints; the bare window says the same of itself), the CPU
// seconds the process used until it went idle, and its resident memory then.
//
// Without a display it starts an Xvfb of its own, with no window manager. The
// stores are written before the rounds by the program's own store code, with
// records made as the web configuration's add form makes them, at loopback
// addresses (the home list's online probes are refused at once and nothing
// leaves the machine). Each program runs without a session bus, so the
// store's key is kept in the private key file, the same at every start.
//
//   bench_startup [--rounds N] [--program PATH]
// (--program: another build of the program, to set against this one.)
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/web_config/web_config_server.h"
#include "platform/platform_services.h"
#include "platform/secret_store.h"
#include "support/wait_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace kelzo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kStoreSizes[] = {0, 500, 5000};
// Quiet for this long, using at most kIdleCpuS of CPU with no thread
// waiting for a processor: the process is idle.
constexpr auto kIdleWindow = std::chrono::milliseconds(1000);
constexpr double kIdleCpuS = 0.02;
constexpr auto kSample = std::chrono::milliseconds(50);
constexpr auto kGiveUp = std::chrono::seconds(90);
const char *const kPaintMark = "[startup] home list painted";
const char *const kBareMark = "[startup] bare window painted";
const char *const kMainMark = "[startup] main at";

// --- filling a store (run as a child, in the environment the program gets) ---

int fillStore(int devices, const QString &dataRoot)
{
    int argc = 1;
    char name[] = "bench_startup";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // The names the program gives itself, so the store lands where it looks.
    QCoreApplication::setApplicationName(QStringLiteral("kelzo_control"));
    QCoreApplication::setOrganizationName(QStringLiteral("kelzo"));
    AppContext context(AppContextOptions{QString(), dataRoot});
    context.platform().registerService<SecretStore>(
        QStringLiteral("secret_store"),
        std::make_shared<KeychainSecretStore>(QStringLiteral("Kelzo Control"), privateKeyFolder(context.paths())));
    if (!test::waitTask(context.catalog().getAllProduct())) {
        std::fprintf(stderr, "no product catalog in %s\n", qPrintable(dataRoot));
        return 1;
    }
    test::waitTask(context.devices().initDatabase());
    if (!context.devices().hasDevicesBox()) {
        std::fprintf(stderr, "the device store did not open\n");
        return 1;
    }
    QList<ProductItem> models;
    for (const ProductItem &p : context.catalog().allProducts)
        if (p.addActivity == QLatin1String("AddEditPage"))
            models.append(p);
    QList<DeviceItem> records;
    for (int i = 0; i < devices; ++i) {
        const ProductItem &product = models.at(i % models.size());
        Json map = WebConfigServer::_blankDeviceMap();
        map["kvid"] = product.kvId;
        map["tag"] = QStringLiteral("Device %1").arg(i + 1);
        map["ipaddr"] = QStringLiteral("127.%1.%2.%3").arg(1 + i / 62500).arg(i / 250 % 250).arg(i % 250 + 1);
        WebConfigServer::_applyProduct(map, product);
        records.append(DeviceItem::fromMap(map));
    }
    if (devices > 0 && test::waitTask(context.devices().insertDevices(records)).size() != devices) {
        std::fprintf(stderr, "the device store did not take the records\n");
        return 1;
    }
    return 0;
}

// --- children ---

std::string selfPath()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

struct Child {
    pid_t pid = -1;
    int err = -1; // the read end of its standard error
};

enum class Errors { read, dropped };

// Standard output goes nowhere, standard error to `Child::err` or nowhere.
Child spawn(const std::vector<std::string> &args, const std::vector<std::string> &env, Errors errors = Errors::read)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errors == Errors::read)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    Child child;
    const int failed = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (failed) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(failed));
        close(pipeFds[0]);
        return {};
    }
    child.err = pipeFds[0];
    fcntl(child.err, F_SETFL, O_NONBLOCK);
    return child;
}

void stop(Child &child)
{
    if (child.pid > 0) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
    }
    if (child.err >= 0)
        close(child.err);
    child = {};
}

// Its user and system CPU seconds so far.
double cpuSeconds(pid_t pid)
{
    FILE *f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f)
        return 0;
    char buffer[4096];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = 0;
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const char *p = std::strrchr(buffer, ')');
    if (!p)
        return 0;
    unsigned long long utime = 0, stime = 0;
    std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime);
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Whether a thread of it runs or waits for a processor: on a loaded machine a
// starved process uses little CPU without being idle.
bool anyThreadRunnable(pid_t pid)
{
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR *tasks = opendir(folder.c_str());
    if (!tasks)
        return false;
    bool runnable = false;
    while (dirent *task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        FILE *f = std::fopen((folder + "/" + task->d_name + "/stat").c_str(), "r");
        if (!f)
            continue;
        char buffer[1024];
        const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
        std::fclose(f);
        buffer[n] = 0;
        const char *p = std::strrchr(buffer, ')');
        if (p && p[1] == ' ' && p[2] == 'R')
            runnable = true;
    }
    closedir(tasks);
    return runnable;
}

long residentKb(pid_t pid)
{
    FILE *f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f)
        return 0;
    char line[512];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld", &kb) == 1)
            break;
    std::fclose(f);
    return kb;
}

// Reads what is there; calls `onLine` for each whole line.
template <typename F>
bool drain(int fd, std::string &pending, F onLine)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            pending.append(buffer, size_t(n));
            size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                onLine(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
            continue;
        }
        return n != 0 || errno == EAGAIN; // false once the child closed it
    }
}

struct Run {
    // From the spawn to the program's first line (its main), and to the paint.
    double main_ms = -1;
    double paint_ms = -1;
    double cpu_s = 0;
    long rss_kb = 0;
    int logLines = 0;
    std::string markLine;
    std::vector<std::string> lastLines;
};

// Spawns, waits for the mark, then for the process to go idle.
std::optional<Run> measure(const std::vector<std::string> &args, const std::vector<std::string> &env, const char *mark)
{
    Run run;
    const Clock::time_point start = Clock::now();
    Child child = spawn(args, env);
    if (child.pid < 0)
        return std::nullopt;
    std::string pending;
    bool readable = true;
    auto onLine = [&](const std::string &line) {
        ++run.logLines;
        run.lastLines.push_back(line);
        if (run.lastLines.size() > 20)
            run.lastLines.erase(run.lastLines.begin());
        if (run.main_ms < 0 && line.find(kMainMark) != std::string::npos)
            run.main_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (run.paint_ms < 0 && line.find(mark) != std::string::npos) {
            run.paint_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            run.markLine = line;
        }
    };
    // Samples after the mark, to find a quiet window.
    struct Sample {
        Clock::time_point at;
        double cpu_s;
        bool runnable;
    };
    std::vector<Sample> samples;
    Clock::time_point nextSample = start;
    while (Clock::now() - start < kGiveUp) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextSample - Clock::now());
        pollfd p{child.err, POLLIN, 0};
        if (readable)
            poll(&p, 1, int(std::max<long long>(0, wait.count())));
        else
            std::this_thread::sleep_for(wait);
        if (readable)
            readable = drain(child.err, pending, onLine);
        if (Clock::now() < nextSample)
            continue;
        nextSample += kSample;
        int status = 0;
        if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
            std::fprintf(stderr, "%s ended before it was idle (status %d); its last lines:\n", args[0].c_str(), status);
            for (const std::string &line : run.lastLines)
                std::fprintf(stderr, "  %s\n", line.c_str());
            child.pid = -1;
            stop(child);
            return std::nullopt;
        }
        if (run.paint_ms < 0)
            continue;
        const Clock::time_point now = Clock::now();
        samples.push_back({now, cpuSeconds(child.pid), anyThreadRunnable(child.pid)});
        const auto windowStart = std::find_if(samples.begin(), samples.end(),
                                              [&](const Sample &s) { return now - s.at <= kIdleWindow; });
        if (windowStart == samples.begin() || now - std::prev(windowStart)->at < kIdleWindow)
            continue;
        const Sample &then = *std::prev(windowStart);
        const bool ran = std::any_of(std::prev(windowStart), samples.end(), [](const Sample &s) { return s.runnable; });
        if (!ran && samples.back().cpu_s - then.cpu_s <= kIdleCpuS) {
            run.cpu_s = then.cpu_s;
            run.rss_kb = residentKb(child.pid);
            if (readable)
                drain(child.err, pending, onLine);
            stop(child);
            return run;
        }
    }
    std::fprintf(stderr, "%s: %s; its last lines:\n", args[0].c_str(), run.paint_ms < 0 ? "no paint mark" : "never went idle");
    for (const std::string &line : run.lastLines)
        std::fprintf(stderr, "  %s\n", line.c_str());
    stop(child);
    return std::nullopt;
}

// --- the display ---

// An Xvfb of this benchmark's own, stopped with it.
class XServer
{
public:
    XServer() = default;
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;
    ~XServer() { stop(m_server); }

    // The display's name, empty when it did not start. A number of its own,
    // well away from the displays test runs pick.
    std::string start()
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int number = 200 + (getpid() + attempt * 7) % 500;
            const std::string name = ":" + std::to_string(number);
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0 || access(socket.c_str(), F_OK) == 0)
                continue;
            m_server = spawn({"/usr/bin/Xvfb", name, "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"},
                             {"PATH=/usr/bin:/bin"}, Errors::dropped);
            const Clock::time_point begin = Clock::now();
            while (Clock::now() - begin < std::chrono::seconds(20)) {
                if (waitpid(m_server.pid, nullptr, WNOHANG) == m_server.pid) {
                    m_server.pid = -1;
                    break;
                }
                if (access(socket.c_str(), F_OK) == 0)
                    return name;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            stop(m_server);
        }
        return {};
    }

private:
    Child m_server;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Series {
    std::vector<double> paint_ms, cpu_s, rss_kb;
    void add(const Run &r)
    {
        paint_ms.push_back(r.paint_ms);
        cpu_s.push_back(r.cpu_s);
        rss_kb.push_back(double(r.rss_kb));
    }
};

std::string joined(const std::vector<double> &v, const char *format)
{
    std::string out;
    char buffer[64];
    for (double x : v) {
        std::snprintf(buffer, sizeof buffer, format, x);
        out += (out.empty() ? "" : " ") + std::string(buffer);
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    const QString dataRoot = qEnvironmentVariableIsSet("KELZO_SOURCE_DIR")
                                 ? qEnvironmentVariable("KELZO_SOURCE_DIR") + QStringLiteral("/data")
                                 : QStringLiteral(KELZO_BENCH_DATA_DIR);
    if (argc == 3 && std::strcmp(argv[1], "--fill") == 0)
        return fillStore(std::atoi(argv[2]), dataRoot);
    int rounds = 5;
    std::string programPath = KELZO_BENCH_PROGRAM;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--program") == 0)
            programPath = argv[i + 1];
    }
    std::printf("program %s\n", programPath.c_str());

    XServer display;
    std::string displayName = qEnvironmentVariable("DISPLAY").toStdString();
    if (displayName.empty()) {
        displayName = display.start();
        if (displayName.empty()) {
            std::fprintf(stderr, "No display, and Xvfb did not start (scripts/packages.txt lists xvfb)\n");
            return 1;
        }
        std::printf("display %s (Xvfb of this benchmark, no window manager)\n", displayName.c_str());
    } else {
        std::printf("display %s\n", displayName.c_str());
    }
    std::fflush(stdout);

    QTemporaryDir root;
    std::map<int, std::vector<std::string>> envOf;
    auto environmentIn = [&](const QString &home) {
        QDir().mkpath(home + QStringLiteral("/run"));
        chmod(qPrintable(home + QStringLiteral("/run")), 0700);
        std::vector<std::string> env{"PATH=/usr/bin:/bin",
                                     "HOME=" + home.toStdString(),
                                     "XDG_RUNTIME_DIR=" + (home + QStringLiteral("/run")).toStdString(),
                                     // No session bus: the same key file at every start.
                                     "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home + QStringLiteral("/no-bus")).toStdString(),
                                     "DISPLAY=" + displayName,
                                     "QT_QPA_PLATFORM=xcb",
                                     "QT_LOGGING_RULES=kelzo.startup.debug=true",
                                     "LANG=C.UTF-8"};
        if (qEnvironmentVariableIsSet("XAUTHORITY"))
            env.push_back("XAUTHORITY=" + qEnvironmentVariable("XAUTHORITY").toStdString());
        return env;
    };
    const std::string self = selfPath();
    for (int devices : kStoreSizes) {
        const QString home = root.path() + QStringLiteral("/home-%1").arg(devices);
        envOf[devices] = environmentIn(home);
        Child filler = spawn({self, "--fill", std::to_string(devices)}, envOf[devices]);
        int status = -1;
        std::string pending;
        while (filler.pid > 0 && waitpid(filler.pid, &status, WNOHANG) == 0) {
            pollfd p{filler.err, POLLIN, 0};
            poll(&p, 1, 100);
            drain(filler.err, pending, [](const std::string &) {});
        }
        filler.pid = -1;
        stop(filler);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "filling the store with %d devices failed\n", devices);
            return 1;
        }
    }
    const std::vector<std::string> program{programPath};
    const std::vector<std::string> bare{KELZO_BENCH_BARE_WINDOW};
    const std::vector<std::string> bareEnv = environmentIn(root.path() + QStringLiteral("/home-bare"));

    // A first start of each, not counted: it fills the file caches and lets
    // the program do once what it does at the first start on a store.
    std::printf("warm-up starts (not counted)\n");
    std::fflush(stdout);
    if (!measure(bare, bareEnv, kBareMark))
        return 1;
    for (int devices : kStoreSizes)
        if (!measure(program, envOf[devices], kPaintMark))
            return 1;

    Series bareSeries;
    std::map<int, Series> series;
    for (int round = 1; round <= rounds; ++round) {
        const auto b = measure(bare, bareEnv, kBareMark);
        if (!b)
            return 1;
        bareSeries.add(*b);
        std::printf("round %d  bare window      paint %7.1f ms  cpu %6.2f s  rss %7ld kB\n", round, b->paint_ms, b->cpu_s,
                    b->rss_kb);
        for (int devices : kStoreSizes) {
            const auto r = measure(program, envOf[devices], kPaintMark);
            if (!r)
                return 1;
            series[devices].add(*r);
            std::printf("round %d  program, %4d dev paint %7.1f ms  cpu %6.2f s  rss %7ld kB  main at %5.1f ms  log lines "
                        "%5d  (%s)\n",
                        round, devices, r->paint_ms, r->cpu_s, r->rss_kb, r->main_ms, r->logLines, r->markLine.c_str());
        }
        std::fflush(stdout);
    }

    std::printf("\nraw figures, in round order\n");
    std::printf("  bare window       paint_ms [%s]  cpu_s [%s]  rss_kb [%s]\n", joined(bareSeries.paint_ms, "%.1f").c_str(),
                joined(bareSeries.cpu_s, "%.2f").c_str(), joined(bareSeries.rss_kb, "%.0f").c_str());
    for (int devices : kStoreSizes)
        std::printf("  program %4d dev  paint_ms [%s]  cpu_s [%s]  rss_kb [%s]\n", devices,
                    joined(series[devices].paint_ms, "%.1f").c_str(), joined(series[devices].cpu_s, "%.2f").c_str(),
                    joined(series[devices].rss_kb, "%.0f").c_str());

    const double bareMs = median(bareSeries.paint_ms);
    const double emptyMs = median(series[0].paint_ms);
    std::printf("\nmedians of %d rounds\n", rounds);
    std::printf("  %-22s %9s %7s %8s %9s\n", "", "paint ms", "ratio", "cpu s", "rss kB");
    std::printf("  %-22s %9.1f %6.2fx %8.2f %9.0f\n", "bare window", bareMs, 1.0, median(bareSeries.cpu_s),
                median(bareSeries.rss_kb));
    for (int devices : kStoreSizes) {
        const double ms = median(series[devices].paint_ms);
        char label[64];
        std::snprintf(label, sizeof label, "program, %d devices", devices);
        std::printf("  %-22s %9.1f %6.2fx %8.2f %9.0f   (%.2fx the empty list)\n", label, ms, ms / bareMs,
                    median(series[devices].cpu_s), median(series[devices].rss_kb), ms / emptyMs);
    }
    const double perDevice = (median(series[5000].rss_kb) - median(series[0].rss_kb)) / 5000.0;
    std::printf("  idle memory: empty %.2fx the bare window; %.2f kB per device\n",
                median(series[0].rss_kb) / median(bareSeries.rss_kb), perDevice);
    std::printf("start: empty_vs_bare=%.2f list5000_vs_empty=%.2f cpu5000_s=%.2f rss_kb_per_device=%.2f\n",
                emptyMs / bareMs, median(series[5000].paint_ms) / emptyMs, median(series[5000].cpu_s), perDevice);
    return 0;
}
