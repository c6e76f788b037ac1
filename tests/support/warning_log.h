#pragma once

// Records the warnings of every thread while it lives, and passes them on to the handler before it (the
// test log). For tests that fail on any warning, or on any a QML file raised: binding loops, TypeErrors
// and the like, which QTest::failOnWarning (6.4) can only match by pattern. One at a time.

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

namespace kv::test {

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
