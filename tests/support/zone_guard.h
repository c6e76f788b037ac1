#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace kv::test {

// Sets the process's time zone (TZ) for the life of the object, then puts back what was there.
class ZoneGuard
{
public:
    explicit ZoneGuard(const QByteArray &zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneGuard()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneGuard(const ZoneGuard &) = delete;
    ZoneGuard &operator=(const ZoneGuard &) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace kv::test
