/*
 * Turns version texts and build numbers into single integers that can be compared. fourPartCode()
 * does the arithmetic; codeOf() applies it to a manifest entry and buildOf() to an installed
 * version, each with its own fallback. The installed version and build number come from the
 * running program unless the shared override holds a version.
 */
#include "features/updates/manifest/build_codes.h"
#include "utils/app_identity.h"

#include <QCoreApplication>

namespace kv {

namespace {

struct InstalledOverride
{
    QString version;
    QString buildNumber;
};

InstalledOverride &installedOverride()
{
    static InstalledOverride o;
    return o;
}

bool isDecimal(QStringView part)
{
    qsizetype i = 0;
    if (i < part.size() && (part.at(i) == u'+' || part.at(i) == u'-'))
        ++i;
    // An empty part or a lone sign is no number, so fourPartCode() counts it as 0.
    if (i == part.size())
        return false;
    for (; i < part.size(); ++i) {
        if (part.at(i) < u'0' || part.at(i) > u'9')
            return false;
    }
    return true;
}

} // namespace

std::optional<qint64> fourPartCode(const QString &version)
{
    // The first four parts only: a long text is not cut into all of its parts.
    QStringView parts[4];
    qsizetype from = 0;
    for (int i = 0; i < 4; ++i) {
        if (from > version.size())
            return std::nullopt;
        const qsizetype dot = version.indexOf(u'.', from);
        // Only the fourth part may end without a dot: "1.2.3" gives none, while "1.2.3." has an
        // empty fourth part that counts 0.
        if (dot < 0 && i < 3)
            return std::nullopt;
        const qsizetype end = dot < 0 ? version.size() : dot;
        parts[i] = QStringView(version).sliced(from, end - from);
        from = end + 1;
    }
    static constexpr qint64 kWeights[4] = {100000000, 1000000, 10000, 1};
    qint64 code = 0;
    for (int i = 0; i < 4; ++i) {
        const QStringView part = parts[i].trimmed();
        qint64 n = 0;
        if (isDecimal(part)) {
            bool ok = false;
            n = part.toLongLong(&ok);
            if (!ok)
                return std::nullopt; // a number too large for 64 bits
        }
        qint64 weighted = 0;
        // The builtins return true when the result does not fit, as with a first part of
        // 92233720369.
        if (__builtin_mul_overflow(n, kWeights[i], &weighted) || __builtin_add_overflow(code, weighted, &code))
            return std::nullopt;
    }
    return code;
}

qint64 codeOf(const AppUpdateInfo &entry)
{
    if (entry.versionFull) {
        if (const std::optional<qint64> code = fourPartCode(*entry.versionFull))
            return *code;
    }
    return entry.versionCode;
}

qint64 buildOf(const QString &version, const QString &buildNumber)
{
    bool ok = false;
    const qint64 build = buildNumber.trimmed().toLongLong(&ok);
    if (ok && build > 0)
        return build;
    return fourPartCode(version).value_or(0);
}

QString installedVersion()
{
    const InstalledOverride &o = installedOverride();
    return o.version.isEmpty() ? QCoreApplication::applicationVersion() : o.version;
}

QString installedBuildNumber()
{
    const InstalledOverride &o = installedOverride();
    // Tests the version, not the build number, so an override with an empty build number is
    // returned as it stands and never mixed with the program's own.
    return o.version.isEmpty() ? applicationBuildCode() : o.buildNumber;
}

qint64 installedBuild()
{
    return buildOf(installedVersion(), installedBuildNumber());
}

void setInstalledVersionForTesting(const QString &version, const QString &buildNumber)
{
    installedOverride() = {version, buildNumber};
}

} // namespace kv
