#pragma once

#include <QString>

class QImage;

namespace kv::test {

// Puts QStandardPaths in test mode (a private, emptied-on-demand location under ~/.qttest) and sets
// the application identity, so tests never touch a real user's files or settings.
void initTestEnvironment();

// The test a program of several tests runs (its main sets it): the name its settings and data are kept
// under. A program of one test goes by its own file name.
void setRunningTestName(const QString &name);

// Saves an image under the test artefacts folder (KESTROVANE_TEST_ARTIFACTS) and returns its path.
QString saveArtifact(const QImage &image, const QString &fileName);

// Whether a part of the environment a test needs (session bus, secret store) must be there: under CI
// (the environment variable CI set) a missing part fails the test; elsewhere the test is skipped.
bool environmentRequired();

} // namespace kv::test

// Inside a test function: stops the test when `present` is false, failing it under CI and skipping it
// elsewhere, with `what` as the reason.
#define KV_REQUIRE_ENVIRONMENT(present, what)                                                              \
    do {                                                                                                   \
        if (!(present)) {                                                                                  \
            if (kv::test::environmentRequired())                                                           \
                QFAIL(what " (required under CI)");                                                        \
            QSKIP(what);                                                                                   \
        }                                                                                                  \
    } while (false)

// The session bus check of the tests that talk over D-Bus.
#define KV_REQUIRE_SESSION_BUS(connected)                                                                  \
    KV_REQUIRE_ENVIRONMENT(connected, "needs a session bus: run under the README's test command (dbus-run-session)")
