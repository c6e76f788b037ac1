#pragma once

// Records the warnings of every thread while it lives, and passes them on to the handler before it (the
// test log). For tests that fail on any warning, or on any a QML file raised: binding loops, TypeErrors
// and the like, which QTest::failOnWarning (6.4) can only match by pattern. One at a time.

#include "utils/log.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QtGlobal>

#include <cstdio>

namespace kv::test {

// Fails the running test function on a warning that shows a fault of a QML file or of what it was given:
// a component not ready, an object used outside its creation context, a JavaScript error, a value that
// cannot be assigned, a missing type or a binding loop. QTest::failOnWarning holds for one test function:
// call it from init().
inline void failOnQmlFaults()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(
        "is not ready|outside its creation context|TypeError|ReferenceError|Unable to assign|Cannot|unavailable|Binding loop")));
}

// The program writes its view engine's errors to its own log ("lỗi giao diện: …"), past Qt's message
// handler. A test that runs the program passes them on as warnings, so that failOnQmlFaults sees them;
// every other line goes to the test's output as before. So does a picture that could not be fetched (a
// refused connection, a missing file): the view shows its placeholder then, and whether the seed's
// pictures are fetched at all depends on what the test machine's image cache already holds.
inline void raiseLoggedQmlErrors()
{
    setLogSink([](const QString &line) {
        static const QRegularExpression pictureNotFetched(QStringLiteral("QML \\w*Image: "));
        if (line.contains(QStringLiteral("lỗi giao diện: ")) && !line.contains(pictureNotFetched)) {
            qWarning().noquote() << line;
            return;
        }
        const QByteArray utf8 = line.toUtf8();
        std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
        std::fputc('\n', stderr);
    });
}

class WarningLog
{
public:
    WarningLog()
    {
        QMutexLocker lock(&s_mutex);
        s_lines.clear();
        s_qml.clear();
        s_previous = qInstallMessageHandler(&WarningLog::handle);
    }
    ~WarningLog() { qInstallMessageHandler(s_previous); }
    WarningLog(const WarningLog &) = delete;
    WarningLog &operator=(const WarningLog &) = delete;

    QStringList all() const
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }
    // Those a QML file or its JavaScript raised.
    QStringList qml() const
    {
        QMutexLocker lock(&s_mutex);
        return s_qml;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg) {
            const QLatin1StringView category(context.category ? context.category : "");
            QMutexLocker lock(&s_mutex);
            s_lines << text;
            if (category == QLatin1StringView("qml") || category == QLatin1StringView("js")
                || text.contains(QLatin1StringView(".qml:")))
                s_qml << text;
        }
        if (s_previous)
            s_previous(type, context, text);
    }

    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    static inline QStringList s_qml;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace kv::test
