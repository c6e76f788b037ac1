#pragma once

#include <QDateTime>
#include <QObject>

namespace kv {

// The version footer's hidden door: five taps, each at most 2 s after the one before, open the network
// debug page. The count starts afresh with every footer (one per hub page) and after each opening.
class VersionTaps : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    static constexpr qint64 kMaxGapMs = 2000;
    static constexpr int kTapsToOpen = 5;

    using QObject::QObject;

    int count() const { return m_count; }
    // Counts a tap now (the program's clock); true when this tap opens the page.
    Q_INVOKABLE bool tap();

Q_SIGNALS:
    void countChanged();

private:
    int m_count = 0;
    QDateTime m_last;
};

} // namespace kv
