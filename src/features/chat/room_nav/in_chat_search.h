#pragma once

#include "features/chat/models/message.h"
#include "utils/clock.h"
#include "utils/result.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace kv {

class MessagesNotifier;

// The room's in-chat search: the query typed in the header, the server's results in its order, the
// current one, and which loaded rows the query tints. Requests wait 300 ms after the last edit (on the
// program's clock); every edit, opening and closing starts a new sequence, and only the answer of the
// latest one is used.
class InChatSearch : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY stateChanged)
    Q_PROPERTY(QString query READ query NOTIFY stateChanged)
    Q_PROPERTY(QString fieldText READ fieldText NOTIFY fieldTextChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY stateChanged)
    Q_PROPERTY(int index READ index NOTIFY stateChanged)
    Q_PROPERTY(QString currentId READ currentId NOTIFY stateChanged)
    // "", "Lỗi", "Không có" or "<index> / <count>" ("+" at the limit); the spinner shows instead of it.
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(bool spinnerShown READ spinnerShown NOTIFY stateChanged)
    Q_PROPERTY(bool canOlder READ canOlder NOTIFY stateChanged)
    Q_PROPERTY(bool canNewer READ canNewer NOTIFY stateChanged)
    // Changes whenever the tint of some row may have changed.
    Q_PROPERTY(int tintRevision READ tintRevision NOTIFY tintsChanged)

public:
    static constexpr int kLimit = 200;
    static constexpr qint64 kDebounceMs = 300;

    enum Tint { NoTint, Faint, Current };
    Q_ENUM(Tint)

    using SearchFn = std::function<QCoro::Task<Result<QList<Message>>>(QString query, QString groupId, int limit)>;

    explicit InChatSearch(QObject *parent = nullptr);
    ~InChatSearch() override;

    void setGroupId(const QString &id) { m_groupId = id; }
    void setMessages(MessagesNotifier *messages);
    // Tests stand in for the server's search.
    void setSearchFunction(SearchFn fn) { m_search = std::move(fn); }

    bool isOpen() const { return m_open; }
    const QString &query() const { return m_query; }
    const QString &fieldText() const { return m_fieldText; }
    bool searching() const { return m_searching; }
    bool failed() const { return m_error; }
    int resultCount() const { return int(m_results.size()); }
    int index() const { return m_index; }
    const QStringList &results() const { return m_results; }
    QString currentId() const;
    QString statusText() const;
    bool spinnerShown() const { return !m_query.isEmpty() && m_searching && m_results.isEmpty(); }
    bool canOlder() const { return !m_results.isEmpty() && m_index < m_results.size() - 1; }
    bool canNewer() const { return !m_results.isEmpty() && m_index > 0; }
    int tintRevision() const { return m_tintRevision; }

    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void closeSearch();
    // Every edit of the field by the user.
    Q_INVOKABLE void textEdited(const QString &text);
    // +1 to the older result ("Kết quả trước"), −1 to the newer one.
    Q_INVOKABLE void step(int delta);
    // Opens the search on `query` with `focusId` as the current result when the server returns it.
    Q_INVOKABLE void openAt(const QString &query, const QString &focusId);
    // Opens the search with a text in the field and no request.
    void prefill(const QString &text);

    // How a row is tinted: the current result, another loaded hit, or not at all.
    Q_INVOKABLE kv::InChatSearch::Tint tintOf(const QString &messageId) const;
    // Works out the loaded hits of the query again (lower-cased contents are kept per message).
    void recomputeHits();

Q_SIGNALS:
    void stateChanged();
    void fieldTextChanged();
    void tintsChanged();
    // The current result is loaded and should be brought into view.
    void bringIntoView(const QString &messageId);

private:
    void reset(bool open);
    void bumpSeq();
    void setFieldText(const QString &text);
    QCoro::Task<> run(QString query, quint64 seq, QString focusId);
    QCoro::Task<> goToCurrent();
    void changed();

    QString m_groupId;
    QPointer<MessagesNotifier> m_messages;
    SearchFn m_search;
    bool m_open = false;
    QString m_fieldText;
    QString m_query;
    QStringList m_results;
    int m_index = 0;
    bool m_searching = false;
    bool m_error = false;
    quint64 m_seq = 0;
    std::optional<Clock::TimerId> m_debounce;
    QSet<QString> m_hits;
    // Lower-cased contents by position in the store, kept while the message at that position and its
    // content stay the same objects (a query then hashes nothing but its hits).
    struct Lowered
    {
        QString id;
        QString content;
        QString lower;
    };
    std::vector<Lowered> m_lowered;
    int m_tintRevision = 0;
};

} // namespace kv
