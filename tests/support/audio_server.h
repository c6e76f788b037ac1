#pragma once

#include <QByteArray>
#include <QTemporaryDir>

namespace kv::test {

// A PulseAudio server for sound tests: one of this test's own, with a null sink and a null source,
// under a runtime directory of its own (so no other test's server, started or stopped meanwhile, is
// ever the one this test talks to), stopped again when this object goes. Made before the test's first
// use of sound. Tests that play or record hold one and skip their sound checks when available() is
// false.
class TestAudioServer
{
public:
    TestAudioServer();
    ~TestAudioServer();
    TestAudioServer(const TestAudioServer &) = delete;
    TestAudioServer &operator=(const TestAudioServer &) = delete;

    bool available() const { return m_available; }

private:
    QTemporaryDir m_runtime;
    QByteArray m_oldRuntime;
    bool m_started = false;
    bool m_available = false;
};

} // namespace kv::test
