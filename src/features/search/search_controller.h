#pragma once

#include "features/search/search_hits.h"
#include "state/provider.h"
#include "utils/clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <vector>

namespace kv {

class AllGroupsNotifier;
class DirectChatResolver;

// What the search page's body shows (a QObject only to carry its enum to views).
class SearchShown : public QObject
{
    Q_OBJECT
public:
    enum Value {
        Hint,      // fewer than 2 characters: "Nhập ít nhất 2 ký tự …"
        Failed,    // the message search failed and no person or chat matched
        NoResults, // "Không tìm thấy kết quả cho “q”"
        List,      // the sections
    };
    Q_ENUM(Value)
};

// The filter chips of global search (a QObject only to carry its enum to views).
class SearchFilterKind : public QObject
{
    Q_OBJECT
public:
    enum Value { All, People, Chats, Messages };
    Q_ENUM(Value)
};
using SearchFilter = SearchFilterKind::Value;

// The search page: colleagues and chats matched in memory, messages searched by the backend 300 ms
// after typing stops. Global search looks through everything; with a group id it searches that one
// chat's messages. Only the latest message search counts: an older answer is dropped. While a new one
// runs, global search keeps the previous results (or failure) on screen; chat-scoped search hides them.
class SearchController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY scopeChanged)
    Q_PROPERTY(bool scoped READ isScoped NOTIFY scopeChanged)
    Q_PROPERTY(QString hintText READ hintText NOTIFY hintChanged)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY scopeChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    Q_PROPERTY(kv::SearchFilterKind::Value filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(bool chipsShown READ chipsShown NOTIFY queryChanged)
    Q_PROPERTY(kv::SearchShown::Value shown READ shown NOTIFY resultsChanged)
    Q_PROPERTY(bool waiting READ isWaiting NOTIFY resultsChanged)
    Q_PROPERTY(bool failed READ hasFailed NOTIFY resultsChanged)
    Q_PROPERTY(QString noResultsText READ noResultsText NOTIFY queryChanged)
    Q_PROPERTY(QString messagesLabel READ messagesLabel NOTIFY resultsChanged)
    Q_PROPERTY(bool messagesSectionShown READ messagesSectionShown NOTIFY resultsChanged)
    Q_PROPERTY(QString pendingUserId READ pendingUserId NOTIFY pendingUserIdChanged)
    Q_PROPERTY(kv::SearchHitsModel *people READ people CONSTANT)
    Q_PROPERTY(kv::SearchHitsModel *chats READ chats CONSTANT)
    Q_PROPERTY(kv::SearchHitsModel *messages READ messages CONSTANT)

public:
    static constexpr qint64 kDebounceMs = 300;
    static constexpr int kMessageLimit = 40;

    explicit SearchController(QObject *parent = nullptr);
    ~SearchController() override;

    // Starts following the profiles, the user, the group list and the direct-chat resolver.
    void attach(ProviderContainer *container);

    const QString &groupId() const { return m_groupId; }
    void setGroupId(const QString &groupId);
    bool isScoped() const { return !m_groupId.isEmpty(); }
    QString hintText() const;
    QString emptyHint() const;
    const QString &text() const { return m_text; }
    // Every change restarts the 300 ms wait; when it ends the trimmed text becomes the query.
    void setText(const QString &text);
    const QString &query() const { return m_query; }
    SearchFilter filter() const { return m_filter; }
    void setFilter(SearchFilter filter);
    bool chipsShown() const { return !isScoped() && m_query.size() >= 2; }
    SearchShown::Value shown() const { return m_shown; }
    bool isWaiting() const { return m_waiting; }
    bool hasFailed() const { return m_failed; }
    QString noResultsText() const;
    QString messagesLabel() const;
    bool messagesSectionShown() const;
    QString pendingUserId() const;
    SearchHitsModel *people() { return &m_people; }
    SearchHitsModel *chats() { return &m_chats; }
    SearchHitsModel *messages() { return &m_messages; }

    // The clear button: no text, no query, no message search, the filter back to "Tất cả".
    Q_INVOKABLE void clear();
    // "Thử lại": the message search again for the same query.
    Q_INVOKABLE void retry();
    // A tapped row.
    Q_INVOKABLE void openChat(const QString &groupId);
    Q_INVOKABLE void openMessage(const QString &messageId);
    Q_INVOKABLE void openPerson(const QString &userId);

Q_SIGNALS:
    void scopeChanged();
    void hintChanged();
    void textChanged();
    void queryChanged();
    void filterChanged();
    void resultsChanged();
    void pendingUserIdChanged();
    void navigateRequested(const QString &path);
    void errorRaised(const QString &message);

private:
    void applyQuery();
    QCoro::Task<> runSearch();
    void dropSearch();
    void rebuild();
    void watchGroups(const std::shared_ptr<AllGroupsNotifier> &groups);
    void watchResolver(const std::shared_ptr<DirectChatResolver> &resolver);
    QList<GroupWithPreview> groups() const;

    QString m_groupId;
    QString m_text;
    QString m_query;
    SearchFilter m_filter = SearchFilterKind::All;
    Clock::TimerId m_timer = 0;
    quint64 m_generation = 0;
    bool m_waiting = false;
    bool m_failed = false;
    QList<Message> m_results;
    SearchShown::Value m_shown = SearchShown::Hint;

    QList<Profile> m_profiles;
    QString m_me;
    QPointer<AllGroupsNotifier> m_groups;
    QPointer<DirectChatResolver> m_resolver;
    QString m_requestedUserId;
    std::vector<ProviderSubscription> m_subscriptions;

    SearchHitsModel m_people;
    SearchHitsModel m_chats;
    SearchHitsModel m_messages;
};

} // namespace kv
