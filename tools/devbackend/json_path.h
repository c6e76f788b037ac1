#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace kv::devbackend {

// The keys after a column's arrows ("metadata->a->>b"), held as slices of the text they were read
// from: a path of many keys costs that one shared text and a list of offsets, not a string per key.
class JsonPath
{
public:
    JsonPath() = default;
    explicit JsonPath(const QString &text) : m_text(text) {}

    // Adds the key text[start, start + length).
    void append(qsizetype start, qsizetype length) { m_keys.append({start, length}); }

    bool isEmpty() const { return m_keys.isEmpty(); }
    qsizetype size() const { return m_keys.size(); }
    QStringView at(qsizetype i) const { return QStringView(m_text).mid(m_keys[i].start, m_keys[i].length); }
    QStringView last() const { return at(size() - 1); }

    // The keys with `separator` between them.
    QString join(QStringView separator) const
    {
        QString out;
        for (qsizetype i = 0; i < size(); ++i) {
            if (i > 0)
                out += separator;
            out += at(i);
        }
        return out;
    }

private:
    struct Key
    {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    QString m_text;
    QList<Key> m_keys;
};

} // namespace kv::devbackend
