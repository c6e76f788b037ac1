#pragma once

namespace kv::test {

// A PulseAudio server for playback tests: the one already running, or one started here with a null
// sink and stopped again when this object goes. Tests that play sound hold one and skip their
// playback checks when available() is false.
class TestAudioServer
{
public:
    TestAudioServer();
    ~TestAudioServer();
    TestAudioServer(const TestAudioServer &) = delete;
    TestAudioServer &operator=(const TestAudioServer &) = delete;

    bool available() const { return m_available; }

private:
    bool m_started = false;
    bool m_available = false;
};

} // namespace kv::test
