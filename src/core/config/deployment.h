#pragma once

#include <QString>

namespace kv {

// Values a deployment fixes at build time (see deploy/local.ini). They are compiled in from the
// deployment file given to CMake; none of them is written in source code.
struct Deployment
{
    QString backendUrl;   // base of the hosted project; services live under /rest/v1, /auth/v1, ...
    QString anonKey;      // public anon key, sent as `apikey`
    QString apiBaseUrl;   // the product's web API
    QString objectStoreEndpoint;
    QString objectStoreBucket;
    QString objectStoreRegion;
    QString objectStoreAccessKey;   // secret: never log or show
    QString objectStoreSecretKey;   // secret: never log or show
    QString objectStorePublicBaseUrl;
    QString erpBaseUrl;   // the ERP's origin; https unless erpAllowHttp
    bool erpAllowHttp = false; // plain http to the ERP (the local stand-in only)
    QString updateLatestUrl;
    QString updateHistoryUrl;
    bool updateAllowHttp = false; // release archives over plain http (the local stand-in only)
    QString callAppId;
    // The call window's media engine: "standin" (the local stand-in of the vendor's browser SDK), or
    // anything else for the vendor's SDK itself (see rtcSdkFile).
    QString callEngine;
    QString boardGroupId;
};

// The values compiled in from the deployment file.
Deployment builtInDeployment();

// The values in force for this process: the compiled-in ones unless a test replaced them.
const Deployment &deployment();

// Tests point the process at a local backend on a port of their choosing.
void setDeploymentForTesting(const Deployment &d);

} // namespace kv
