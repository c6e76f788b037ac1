#pragma once

// For tests that run the whole main window against the local backend stand-in: the built-in deployment
// pointed at the stand-in's port, and settings and data folders emptied so that every run starts alike.

#include "config/deployment.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace kv::test {

inline QString withPort(const QString &url, int port)
{
    QUrl u(url);
    u.setPort(port);
    return u.toString();
}

inline void useLocalDeployment(int port)
{
    Deployment d = builtInDeployment();
    d.backendUrl = withPort(d.backendUrl, port);
    d.apiBaseUrl = withPort(d.apiBaseUrl, port);
    d.erpBaseUrl = withPort(d.erpBaseUrl, port);
    d.updateLatestUrl = withPort(d.updateLatestUrl, port);
    d.updateHistoryUrl = withPort(d.updateHistoryUrl, port);
    setDeploymentForTesting(d);
    QSettings().clear();
    for (auto location : {QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation})
        QDir(QStandardPaths::writableLocation(location)).removeRecursively();
}

} // namespace kv::test
