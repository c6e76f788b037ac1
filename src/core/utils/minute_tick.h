#pragma once

#include <QObject>

namespace kv {

class Clock;

// Tells once a minute, on the process clock, that relative times ("5 phút", "Vừa xong") may read
// differently now. One for the process; the objects that show such times connect to `ticked` and work
// their texts out again. It runs only while something is connected, and follows a clock installed
// later (a test's fake clock) from its next first listener or tick on.
class MinuteTick final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kIntervalMs = 60000;

    static MinuteTick &instance();

Q_SIGNALS:
    void ticked();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    MinuteTick() = default;
    void arm();
    void fire(quint64 generation);

    Clock *m_armedOn = nullptr;
    quint64 m_generation = 0;
};

} // namespace kv
