// Scrolling a list with the mouse wheel, measured as a reader feels it: the helpers the scrolling benchmarks
// share. A notch a frame goes from the X server (xdotool) to the window over the list; each frame records
// the interval since the last one, the wall time the program spent making it (events, layout, new rows,
// scene sync and drawing), the user interface thread's processor time, and the time from the first notch
// it shows to the frame on screen. The program's application object must be a BusyApplication.
#pragma once

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace kv::bench {

// One figure of /proc/self/status ("VmRSS:", "RssAnon:", "RssFile:"), in MiB.
inline double statusMiB(const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// What the heap holds in live blocks (not what it keeps free).
inline double heapInUseMiB()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

inline double rssMiB()
{
    return statusMiB("VmRSS:");
}

// Where the resident set lies, on standard error: each mapping's resident memory (a file's code, its
// read-only and its written parts apart; the heap; anonymous maps), the largest first.
inline void printResidentByMapping(const char *when)
{
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    QHash<QByteArray, double> kib;
    QByteArray current;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (!fields.isEmpty() && fields.first().contains('-') && !fields.first().endsWith(':'))
            current = fields.size() >= 6 ? fields.mid(5).join(' ') + ' ' + fields.value(1)
                                         : QByteArrayLiteral("[anonymous]");
        else if (line.startsWith("Rss:"))
            kib[current] += fields.value(1).toDouble();
    }
    QList<std::pair<double, QByteArray>> rows;
    for (auto it = kib.cbegin(); it != kib.cend(); ++it)
        rows.append({it.value(), it.key()});
    std::sort(rows.begin(), rows.end(), std::greater<>());
    fprintf(stderr, "resident by mapping, %s:\n", when);
    for (qsizetype i = 0; i < std::min<qsizetype>(40, rows.size()); ++i)
        fprintf(stderr, "  %8.1f KiB  %s\n", rows[i].first, rows[i].second.constData());
}

// Processor time used so far by the calling thread, in milliseconds.
inline double threadCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

inline double percentile(const std::vector<double> &sorted, double p)
{
    if (sorted.empty())
        return 0;
    return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5))];
}

// Calls back on every wheel event the window receives.
class WheelWatch : public QObject
{
public:
    // Called with the notch's time stamp from the X server (milliseconds).
    explicit WheelWatch(std::function<void(ulong)> onWheel) : m_onWheel(std::move(onWheel)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel)
            m_onWheel(static_cast<QWheelEvent *>(event)->timestamp());
        return false;
    }

private:
    std::function<void(ulong)> m_onWheel;
};

// The wall time the program spends handling events (wheel notches, timers, the frames themselves),
// counted once per outermost event: what is left between two frames is waiting.
class BusyApplication : public QGuiApplication
{
public:
    using QGuiApplication::QGuiApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth++ == 0)
            m_event.start();
        const bool done = QGuiApplication::notify(receiver, event);
        if (--m_depth == 0) {
            const qint64 ns = m_event.nsecsElapsed();
            m_busyNs += ns;
            m_longestNs = std::max(m_longestNs, ns);
        }
        return done;
    }

    // Busy time since the last call, including the event being handled now.
    double takeBusyMs()
    {
        qint64 ns = m_busyNs;
        if (m_depth > 0) {
            ns += m_event.nsecsElapsed();
            m_event.start();
        }
        m_busyNs = 0;
        return double(ns) / 1e6;
    }

    // The longest single event since the last call: one running across frames (a nested wait)
    // would make the frame times above count waiting as work.
    double takeLongestMs()
    {
        const double ms = double(m_longestNs) / 1e6;
        m_longestNs = 0;
        return ms;
    }

    static BusyApplication *instance() { return static_cast<BusyApplication *>(qApp); }

private:
    QElapsedTimer m_event;
    qint64 m_busyNs = 0;
    qint64 m_longestNs = 0;
    int m_depth = 0;
};

// The items under `item`, itself included.
inline int itemsUnder(QQuickItem *item)
{
    int n = 1;
    for (QQuickItem *child : item->childItems())
        n += itemsUnder(child);
    return n;
}

// The item trees of four shown rows of `list` on standard error, to see what a row is made of.
inline void dumpRows(QQuickItem *list)
{
    auto *content = qobject_cast<QQuickItem *>(list->property("contentItem").value<QObject *>());
    if (!content)
        return;
    const std::function<void(QQuickItem *, int)> dump = [&](QQuickItem *item, int depth) {
        fprintf(stderr, "%*s%s %s %s\n", depth * 2, "", item->metaObject()->className(), qPrintable(item->objectName()),
                item->isVisible() ? "" : "(hidden)");
        for (QQuickItem *child : item->childItems())
            dump(child, depth + 1);
    };
    int dumped = 0;
    for (QQuickItem *row : content->childItems()) {
        if (!row->isVisible() || dumped == 4)
            continue;
        dump(row, 0);
        ++dumped;
    }
}

// KV_PERF=<file>: perf records the calling (interface) thread, with call graphs, while this lives; the
// samples' times are CLOCK_MONOTONIC's, as monotonicNs() gives them.
class ThreadPerf
{
public:
    ThreadPerf()
    {
        if (qEnvironmentVariableIsEmpty("KV_PERF"))
            return;
        m_perf.start(QStringLiteral("perf"),
                     {QStringLiteral("record"), QStringLiteral("-k"), QStringLiteral("CLOCK_MONOTONIC"), QStringLiteral("-F"),
                      QStringLiteral("1999"), QStringLiteral("--call-graph"),
                      QStringLiteral("dwarf,16384"), QStringLiteral("-t"), QString::number(gettid()), QStringLiteral("-o"),
                      qEnvironmentVariable("KV_PERF")});
        if (m_perf.waitForStarted())
            QTest::qWait(500); // until it is recording
    }
    ~ThreadPerf()
    {
        if (m_perf.state() == QProcess::Running) {
            m_perf.terminate();
            m_perf.waitForFinished();
        }
    }
    ThreadPerf(const ThreadPerf &) = delete;
    ThreadPerf &operator=(const ThreadPerf &) = delete;

private:
    QProcess m_perf;
};

inline qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

enum class WheelDirection { Up = 4, Down = 5 };

// Turns the wheel over `list` by `notches` notches, one every 16 ms, towards `direction`, and reports
// the figures as counters of `state` (frame intervals, frame times, processor time per frame, wheel to
// frame, the items the list keeps alive and the items of a shown row). False, with the state skipped,
// when xdotool could not be started.
inline bool scrollByWheel(benchmark::State &state, QQuickWindow *w, QQuickItem *list, int notches,
                          WheelDirection direction)
{
    std::vector<double> frames;
    std::vector<double> latencies;
    std::vector<double> frameCpu;
    std::vector<double> frameBusy;
    frames.reserve(size_t(notches));
    latencies.reserve(size_t(notches));
    frameCpu.reserve(size_t(notches));
    frameBusy.reserve(size_t(notches));
    BusyApplication *busy = BusyApplication::instance();
    double lastCpu = -1;
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 firstWheel = -1;
    // When the X server made the notches: the pace the frames can keep at best.
    std::vector<double> notchIntervals;
    ulong lastNotch = 0;
    WheelWatch watch([&](ulong stamp) {
        if (!clock.isValid())
            return;
        if (lastNotch > 0)
            notchIntervals.push_back(double(stamp - lastNotch));
        lastNotch = stamp;
        if (firstWheel < 0)
            firstWheel = clock.nsecsElapsed();
    });
    w->installEventFilter(&watch);
    const auto conn = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = threadCpuMs();
        if (last >= 0) {
            frames.push_back(double(now - last) / 1e6);
            frameCpu.push_back(cpu - lastCpu);
            frameBusy.push_back(busy->takeBusyMs());
        } else {
            busy->takeBusyMs();
        }
        lastCpu = cpu;
        if (firstWheel >= 0)
            latencies.push_back(double(now - firstWheel) / 1e6);
        firstWheel = -1;
        last = now;
    });
    const QPoint at = w->mapToGlobal(list->mapToScene(QPointF(list->width() / 2, list->height() / 2))).toPoint();
    QProcess wheel;
    wheel.start(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                 QStringLiteral("--repeat"), QString::number(notches), QStringLiteral("--delay"), QStringLiteral("16"),
                 QString::number(int(direction))});
    if (!wheel.waitForStarted(5000)) {
        QObject::disconnect(conn);
        w->removeEventFilter(&watch);
        state.SkipWithError("xdotool is needed to turn the wheel");
        return false;
    }
    const qreal startY = list->property("contentY").toReal();
    ThreadPerf perf;
    clock.start();
    busy->takeLongestMs();
    const double cpuBefore = threadCpuMs();
    while (wheel.state() != QProcess::NotRunning)
        QTest::qWait(50);
    QObject::disconnect(conn);
    w->removeEventFilter(&watch);
    const double cpuMs = threadCpuMs() - cpuBefore;
    const double seconds = double(clock.nsecsElapsed()) / 1e9;

    std::sort(frames.begin(), frames.end());
    state.counters["frames"] = double(frames.size());
    state.counters["fps"] = double(frames.size()) / seconds;
    state.counters["p50_ms"] = percentile(frames, 0.50);
    state.counters["p95_ms"] = percentile(frames, 0.95);
    state.counters["p99_ms"] = percentile(frames, 0.99);
    state.counters["max_ms"] = frames.empty() ? 0 : frames.back();
    std::sort(notchIntervals.begin(), notchIntervals.end());
    state.counters["notch_interval_p50_ms"] = percentile(notchIntervals, 0.50);
    state.counters["notch_interval_p95_ms"] = percentile(notchIntervals, 0.95);
    std::sort(latencies.begin(), latencies.end());
    state.counters["wheel_to_frame_p50_ms"] = percentile(latencies, 0.50);
    state.counters["wheel_to_frame_p95_ms"] = percentile(latencies, 0.95);
    state.counters["wheel_to_frame_p99_ms"] = percentile(latencies, 0.99);
    // The user interface thread's own processor time per frame: what a frame costs, little changed by
    // other programs competing for the processor.
    state.counters["ui_cpu_ms_per_frame"] = frames.empty() ? 0 : cpuMs / double(frames.size());
    // The same per frame, from one frame to the next: the frames that cost the most.
    std::sort(frameCpu.begin(), frameCpu.end());
    state.counters["ui_cpu_p95_ms"] = percentile(frameCpu, 0.95);
    state.counters["ui_cpu_p99_ms"] = percentile(frameCpu, 0.99);
    // The frame time: the wall time spent making each frame, from the events after the last one through
    // its drawing to the screen; what remains of the interval is waiting for the next notch.
    std::sort(frameBusy.begin(), frameBusy.end());
    state.counters["frame_time_p50_ms"] = percentile(frameBusy, 0.50);
    state.counters["frame_time_p95_ms"] = percentile(frameBusy, 0.95);
    state.counters["frame_time_p99_ms"] = percentile(frameBusy, 0.99);
    state.counters["longest_event_ms"] = busy->takeLongestMs();
    state.counters["rows_loaded"] = list->property("count").toDouble();
    // How far the notches took the list (the figures cover the whole run only if it never reached an end).
    state.counters["scrolled_px"] = std::abs(list->property("contentY").toReal() - startY);
    // The items the list keeps alive: every one of them is visited when the list moves; and what one
    // shown row is made of (pooled rows aside).
    if (auto *content = qobject_cast<QQuickItem *>(list->property("contentItem").value<QObject *>())) {
        int shownRows = 0;
        int shownItems = 0;
        for (QQuickItem *row : content->childItems())
            if (row->isVisible()) {
                ++shownRows;
                shownItems += itemsUnder(row);
            }
        state.counters["rows_alive"] = double(content->childItems().size());
        state.counters["items_alive"] = double(itemsUnder(content));
        state.counters["items_per_row"] = shownRows ? double(shownItems) / shownRows : 0;
    }
    return true;
}

} // namespace kv::bench
