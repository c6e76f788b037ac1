// The local backend's workflow card procedures answer only the card's addressee: in the demo chat of cards
// Hoa is the assignee, the owner, the manager and the one asked to swap (the leave card's request is kept,
// and its loop is tried with the leave procedures); Đức, who sent the
// cards and is in the chat, is refused with each procedure's own code, and so are people outside the chat
// (Cường, Dung) and the administrator. Đức cannot rewrite a card he sent to name himself or answer it. The
// texts a card sends are bounded and a new due is a time.
#include "devbackend_process.h"
#include "seed_ids.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using kv::test::DevBackendProcess;
using namespace kv::test::seed;

namespace {

const QString kHoaId = QStringLiteral("a0000000-0000-4000-8000-000000000006");
const QString kDucId = QStringLiteral("a0000000-0000-4000-8000-000000000005");

QString cardMessage(int n)
{
    return QStringLiteral("c0000000-0000-4000-8000-00000000c%1").arg(n, 3, 10, QLatin1Char('0'));
}
QString record(int n)
{
    return QStringLiteral("d0000000-0000-4000-8000-00000000c%1").arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace

class TestDevBackendWorkflowCards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_backend.start(), "the local backend did not start"); }
    void init() { QVERIFY(m_backend.resetData()); }

    void onlyTheAddresseeAnswers_data();
    void onlyTheAddresseeAnswers();
    void cardArgumentsAreBounded_data();
    void cardArgumentsAreBounded();

private:
    QString token(const QString &user) const { return m_backend.signIn(user, kPassword); }
    QJsonObject metadata(int card) const
    {
        QJsonValue rows;
        m_backend.call("GET", QStringLiteral("/rest/v1/messages?select=metadata&id=eq.") + cardMessage(card),
                       m_backend.serviceRoleToken(), {}, &rows);
        return rows.toArray().at(0).toObject().value(QStringLiteral("metadata")).toObject();
    }
    QString status(int card) const { return metadata(card).value(QStringLiteral("status")).toString(); }
    // The procedure's answer code, or the HTTP status as text when it answers no code.
    QString answer(const QString &user, const QString &procedure, const QJsonObject &args) const
    {
        QJsonValue body;
        const int http = m_backend.call("POST", QStringLiteral("/rest/v1/rpc/") + procedure, token(user), args, &body);
        return http == 200 ? body.toObject().value(QStringLiteral("code")).toString() : QString::number(http);
    }

    DevBackendProcess m_backend;
};

void TestDevBackendWorkflowCards::onlyTheAddresseeAnswers_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<int>("card");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("after"); // the card's status once Hoa has answered
    QTest::addColumn<QString>("addressee"); // the key of the card's metadata that names her
    const auto with = [](std::initializer_list<std::pair<const char *, QJsonValue>> values) {
        QJsonObject o;
        for (const auto &[k, v] : values)
            o.insert(QString::fromLatin1(k), v);
        return o;
    };
    QTest::newRow("a deadline reminder: its assignee")
        << "confirm_task_deadline" << with({{"p_task_id", record(7)}, {"p_message_id", cardMessage(7)}}) << 7 << "not_member"
        << "confirmed" << "assignee_id";
    QTest::newRow("an extension asked from an overdue card: its assignee")
        << "request_task_extension"
        << with({{"p_task_id", record(8)}, {"p_new_due", QStringLiteral("2025-03-20T10:00:00+07:00")},
                 {"p_reason", QStringLiteral("Chờ số liệu")}, {"p_message_id", cardMessage(8)}})
        << 8 << "not_member" << "extend_requested" << "assignee_id";
    QTest::newRow("a reported completion: the task's owner")
        << "confirm_task_deadline"
        << with({{"p_task_id", record(9)}, {"p_message_id", cardMessage(9)}, {"p_report_done", true}}) << 9 << "not_creator"
        << "confirmed" << "owner_id";
    QTest::newRow("an extension request: the task's owner")
        << "decide_task_extension" << with({{"p_task_id", record(10)}, {"p_approve", true}, {"p_message_id", cardMessage(10)}})
        << 10 << "not_creator" << "approved" << "owner_id";
    QTest::newRow("today's duty: its assignee")
        << "report_duty_done" << with({{"p_log_id", record(19)}, {"p_message_id", cardMessage(21)}}) << 21 << "not_assignee"
        << "done_reported" << "assignee_id";
    QTest::newRow("a duty review: the roster's manager")
        << "review_duty_roster"
        << with({{"p_log_id", record(20)}, {"p_done", true}, {"p_message_id", cardMessage(22)}, {"p_note", QJsonValue()}}) << 22
        << "not_manager" << "confirmed_done" << "manager_id";
    QTest::newRow("a duty swap: the colleague asked")
        << "respond_duty_swap" << with({{"p_swap_id", record(21)}, {"p_accept", true}}) << 24 << "not_recipient" << "accepted" << "to_user_id";
}

void TestDevBackendWorkflowCards::onlyTheAddresseeAnswers()
{
    QFETCH(QString, procedure);
    QFETCH(QJsonObject, args);
    QFETCH(int, card);
    QFETCH(QString, refusal);
    QFETCH(QString, after);
    QFETCH(QString, addressee);
    const QString before = status(card);
    // The sender names himself in the card, or marks it answered: the card's metadata stays as stored.
    const QJsonObject stored = metadata(card);
    QCOMPARE(stored.value(addressee).toString(), kHoaId);
    QJsonObject renamed = stored, answered = stored;
    renamed.insert(addressee, kDucId);
    answered.insert(QStringLiteral("status"), after);
    for (const QJsonObject &forged : {renamed, answered}) {
        m_backend.call("PATCH", QStringLiteral("/rest/v1/messages?id=eq.") + cardMessage(card), token(QStringLiteral("duc.hoang")),
                       QJsonObject{{QStringLiteral("metadata"), forged}});
        QCOMPARE(metadata(card), stored);
    }
    // The sender, in the chat; two members of other departments; the administrator, outside the chat.
    for (const QString &user : {QStringLiteral("duc.hoang"), QStringLiteral("cuong.le"), QStringLiteral("dung.pham"),
                                QStringLiteral("an.nguyen")}) {
        QCOMPARE(answer(user, procedure, args), refusal);
        QCOMPARE(status(card), before);
    }
    QCOMPARE(answer(QStringLiteral("hoa.huynh"), procedure, args), QStringLiteral("ok"));
    QCOMPARE(status(card), after);
    // Answered, the card is stale to its addressee, and still refused to anyone else.
    QCOMPARE(answer(QStringLiteral("hoa.huynh"), procedure, args), QStringLiteral("stale_card"));
    QCOMPARE(answer(QStringLiteral("duc.hoang"), procedure, args), refusal);
}

void TestDevBackendWorkflowCards::cardArgumentsAreBounded_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("expected");
    const QString due = QStringLiteral("2025-03-20T10:00:00+07:00");
    QTest::newRow("a reason of 4000 characters") << "request_task_extension" << "p_reason" << QJsonValue(QString(4000, u'l'))
                                                 << "ok";
    QTest::newRow("a reason over 4000 characters") << "request_task_extension" << "p_reason" << QJsonValue(QString(4001, u'l'))
                                                   << "400";
    QTest::newRow("a new due that is a date") << "request_task_extension" << "p_new_due" << QJsonValue(QStringLiteral("2025-03-20"))
                                              << "ok";
    QTest::newRow("a new due that is no time") << "request_task_extension" << "p_new_due" << QJsonValue(QStringLiteral("thứ Sáu"))
                                               << "400";
    QTest::newRow("a new due with an hour 25") << "request_task_extension" << "p_new_due"
                                               << QJsonValue(QStringLiteral("2025-03-20T25:00:00Z")) << "400";
    QTest::newRow("no new due") << "request_task_extension" << "p_new_due" << QJsonValue() << "400";
    QTest::newRow("a new due that is a number") << "request_task_extension" << "p_new_due" << QJsonValue(20250320) << "400";
    // The leave card's request is kept: its procedure answers a note beyond the bound with its own code.
    QTest::newRow("a leave note over 4000 characters") << "decide_leave_request" << "p_note" << QJsonValue(QString(4001, u'n'))
                                                       << "bad_arg";
    QTest::newRow("a review note over 4000 characters") << "review_duty_roster" << "p_note" << QJsonValue(QString(4001, u'n'))
                                                        << "400";
}

void TestDevBackendWorkflowCards::cardArgumentsAreBounded()
{
    QFETCH(QString, procedure);
    QFETCH(QString, argument);
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);
    QJsonObject args;
    int card = 0;
    if (procedure == u"request_task_extension") {
        card = 8;
        args = {{QStringLiteral("p_task_id"), record(8)}, {QStringLiteral("p_new_due"), QStringLiteral("2025-03-20T10:00:00+07:00")},
                {QStringLiteral("p_reason"), QStringLiteral("Chờ số liệu")}, {QStringLiteral("p_message_id"), cardMessage(8)}};
    } else if (procedure == u"decide_leave_request") {
        card = 13;
        args = {{QStringLiteral("p_request_id"), record(13)}, {QStringLiteral("p_approve"), false},
                {QStringLiteral("p_message_id"), cardMessage(13)}};
    } else {
        card = 22;
        args = {{QStringLiteral("p_log_id"), record(20)}, {QStringLiteral("p_done"), false}, {QStringLiteral("p_message_id"), cardMessage(22)}};
    }
    args.insert(argument, value);
    const QString before = status(card);
    QCOMPARE(answer(QStringLiteral("hoa.huynh"), procedure, args), expected);
    if (expected != u"ok")
        QCOMPARE(status(card), before);
}

QTEST_GUILESS_MAIN(TestDevBackendWorkflowCards)
#include "tst_devbackend_workflow_cards.moc"
