// The administration pages' decisions without a scene: the member search and its rows, the HR admin
// sections and status lines, the sign-in answer, and the create-account checks.
#include "features/admin/hr/hr_admin_state.h"
#include "features/admin/hr/last_sign_in.h"
#include "features/admin/hr/staff_sections.h"
#include "features/admin/members/create_account_form.h"
#include "features/admin/members/members_model.h"
#include "utils/clock.h"
#include "utils/text/formatters.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Goes through Profile::fromJson, so each fixture passes the real parsing, and value() relies on
// that parse succeeding. An empty e-mail leaves the key out of the object, which makes a profile
// with no stored e-mail rather than a blank one.
Profile person(const QString &id, const QString &name, const QString &role = u"member"_s, const QString &email = {},
               const QString &status = u"active"_s)
{
    QJsonObject o{{u"id"_s, id}, {u"display_name"_s, name}, {u"role"_s, role}, {u"status"_s, status}};
    if (!email.isEmpty())
        o.insert(u"email"_s, email);
    return Profile::fromJson(o).value();
}

// The ids run "1" to "5" in list order, and the tests rely on that order: the model is expected to
// keep it, not to sort by name. Each later entry adds a case of its own: 3 is disabled, 4 is a
// bot, 5 has markup in the name and no e-mail.
QList<Profile> company()
{
    return {person(u"1"_s, u"Nguyễn Văn An"_s, u"admin"_s, u"an.nguyen@kestrovane.local"_s),
            person(u"2"_s, u"Trần Thị Bình"_s, u"member"_s, u"binh.tran@kestrovane.local"_s),
            person(u"3"_s, u"Lê Văn Cường"_s, u"member"_s, u"cuong.le@kestrovane.local"_s, u"disabled"_s),
            person(u"4"_s, u"Trợ lý Bot"_s, u"bot"_s, u"bot@kestrovane.local"_s),
            person(u"5"_s, u"an <b>Hai</b>"_s)};
}

QStringList names(const QAbstractItemModel &model, int role)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.data(model.index(i, 0), role).toString();
    return out;
}

QStringList rowNames(const QList<StaffRow> &rows)
{
    QStringList out;
    for (const StaffRow &r : rows)
        out << r.profile.displayName();
    return out;
}

} // namespace

// The clock stands still at 09:00 UTC on 15 December 2026, so the times counted back from
// m_clock.now() are the same in every run.
class TestAdminLogic : public QObject
{
    Q_OBJECT
    FakeClock m_clock{QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC)};

private Q_SLOTS:
    void initTestCase()
    {
        setClock(&m_clock);
        Formatters::install();
    }
    // setClock was handed a pointer to a member of this object, so it is taken back before the
    // object goes.
    void cleanupTestCase() { setClock(nullptr); }

    void memberSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty: everyone, bots too")
            << QString() << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
        // The blanks go and the case is folded, which leaves "bình", found in "Trần Thị Bình".
        QTest::newRow("trimmed and lower-cased") << u"  BÌNH "_s << QStringList{u"2"_s};
        QTest::newRow("no accents finds accented names") << u"cuong"_s << QStringList{u"3"_s};
        // A query with any accent is compared with its accents: "cưong" is neither in "cường" nor
        // in the e-mail's "cuong". Were the query stripped first, it would become "cuong" and find
        // person 3.
        QTest::newRow("accents must match as written") << u"cưong"_s << QStringList{};
        QTest::newRow("stored e-mail") << u"binh.tran@"_s << QStringList{u"2"_s};
        QTest::newRow("markup is text") << u"<b>"_s << QStringList{u"5"_s};
        QTest::newRow("nobody") << u"zzz"_s << QStringList{};
    }
    void memberSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        MembersModel model;
        // The tester listens to the model's signals while the queries below change the rows, and
        // reports a row change announced wrongly as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setViewer(person(u"2"_s, u"Trần Thị Bình"_s)); // not an administrator: e-mail still matched
        model.setPeople(company());
        model.setQuery(u"an"_s); // a narrower list first, so that the change both removes and inserts
        model.setQuery(typed);
        // Compares ids in row order, so a right set of people in the wrong order fails too.
        QCOMPARE(names(model, MembersModel::IdRole), shown);
        QCOMPARE(model.count(), shown.size());
    }

    // Pills and what a viewer sees: bots have no pill; only administrators get e-mails.
    void memberRows()
    {
        MembersModel model;
        model.setPeople(company());
        // No viewer is set yet, so pills come from the row's own role. The disabled person still
        // has the member pill; being disabled shows only in LockedRole below.
        QCOMPARE(names(model, MembersModel::RolePillRole),
                 (QStringList{u"Admin"_s, u"Thành viên"_s, u"Thành viên"_s, QString(), u"Thành viên"_s}));
        QVERIFY(model.data(model.index(2), MembersModel::LockedRole).toBool());
        QVERIFY(model.data(model.index(3), MembersModel::IsBotRole).toBool());
        model.setViewer(person(u"2"_s, u"Trần Thị Bình"_s));
        QVERIFY(!model.viewerIsAdmin());
        QVERIFY(model.data(model.index(1), MembersModel::IsSelfRole).toBool());
        // Row 1 is the viewer's own and has a stored e-mail, yet the answer is empty: a member is
        // not shown even his own address here, though memberSearch shows that the search still
        // matches it.
        QCOMPARE(model.data(model.index(1), MembersModel::EmailRole).toString(), QString());
        model.setViewer(person(u"1"_s, u"Nguyễn Văn An"_s, u"admin"_s));
        QVERIFY(model.viewerIsAdmin());
    }

    void createAccountChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("sends");
        QTest::newRow("all filled") << u"Người Mới"_s << u"moi@x.vn"_s << u"secret"_s << true;
        // Unlike the name and the e-mail, the password is not trimmed before the check, so three
        // spaces are a password.
        QTest::newRow("password of spaces counts") << u"Người Mới"_s << u"moi@x.vn"_s << u"   "_s << true;
        QTest::newRow("name of blanks") << u"   "_s << u"moi@x.vn"_s << u"secret"_s << false;
        QTest::newRow("e-mail of blanks") << u"Người Mới"_s << u" \t"_s << u"secret"_s << false;
        QTest::newRow("no password") << u"Người Mới"_s << u"moi@x.vn"_s << QString() << false;
    }
    void createAccountChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, sends);
        CreateAccountForm form;
        // A submission that passes the checks turns busy on before submit() returns, while a
        // refused one never touches it. The spy therefore tells the two apart without a backend,
        // and has to exist before submit() is called.
        QSignalSpy busy(&form, &CreateAccountForm::busyChanged);
        form.submit(name, email, password, u"member"_s);
        QCOMPARE(!busy.isEmpty(), sends);
        if (!sends)
            QCOMPARE(form.errorText(), u"Vui lòng điền đầy đủ thông tin"_s);
        else
            QTRY_VERIFY(!form.busy()); // no backend here: it fails, and says so
    }

    void lastSignIns()
    {
        const QJsonArray rows{
            QJsonObject{{u"user_id"_s, u"a"_s}, {u"last_sign_in_at"_s, u"2026-12-14T08:30:00+00:00"_s}},
            QJsonObject{{u"user_id"_s, u"b"_s}, {u"last_sign_in_at"_s, u"not a time"_s}},
            QJsonObject{{u"last_sign_in_at"_s, u"2026-12-14T08:30:00+00:00"_s}},
            QJsonObject{{u"user_id"_s, u"c"_s}},
            QJsonObject{{u"user_id"_s, u"a"_s}, {u"last_sign_in_at"_s, u"2026-12-15T01:00:00.250Z"_s}},
        };
        // Of the five rows only those for "a" survive: "b" has an unreadable time, the third has
        // no user and "c" has no time. Such rows are skipped without failing the whole answer. The
        // second row for "a" replaces the first, giving 01:00:00.250 on the 15th.
        const Result<LastSignIns> parsed = parseLastSignIns(rows);
        QVERIFY(parsed.ok());
        QCOMPARE(parsed.value().keys(), QList<QString>{u"a"_s});
        QCOMPARE(parsed.value().value(u"a"_s), QDateTime(QDate(2026, 12, 15), QTime(1, 0, 0, 250), Qt::UTC));
        // Comparing two QDateTime values compares the instant only, so the conversion to local
        // time needs a check of its own.
        QCOMPARE(parsed.value().value(u"a"_s).timeSpec(), Qt::LocalTime);
        // Single bad rows are tolerated, but an answer that is not an array is an error.
        QVERIFY(!parseLastSignIns(QJsonObject{}).ok());
    }

    // Bots nowhere; totals ignore the search; online by code unit; offline newest first, never-seen last by
    // name; online beats a sign-in time; no match names the raw query.
    void staffSections()
    {
        const QDateTime now = m_clock.now().toLocalTime();
        // The ids "b" and "B" differ only in case and must stay two people. With the bot left out,
        // six of the seven count.
        QList<Profile> people{person(u"b"_s, u"bình"_s), person(u"B"_s, u"Bảo"_s), person(u"x"_s, u"Xuân"_s),
                              person(u"y"_s, u"Yến"_s), person(u"z"_s, u"Anh"_s), person(u"w"_s, u"Minh"_s),
                              person(u"bot"_s, u"Bot"_s, u"bot"_s)};
        PresenceState presence;
        // The bot is listed as online as well, so the online count of 2 below also shows that
        // presence cannot bring it in.
        presence.onlineIds = {u"b"_s, u"B"_s, u"bot"_s};
        presence.lastSeen.insert(u"x"_s, now.addDays(-7));
        presence.lastSeen.insert(u"y"_s, now.addDays(-1));
        // "b" is online and has a sign-in time, so a status taken from the wrong source would
        // show. "w" has a sign-in time but was never seen by presence.
        LastSignIns signIns{{u"b"_s, now.addDays(-2)}, {u"w"_s, now.addDays(-3)}};

        const StaffSections all = buildStaffSections(staffEntries(people), presence, signIns, {}, u"b"_s);
        QCOMPARE(all.total, 6);
        QCOMPARE(all.onlineCount, 2);
        // Capital B (0x42) comes before small b (0x62), which puts "Bảo" first.
        QCOMPARE(rowNames(all.online), (QStringList{u"Bảo"_s, u"bình"_s}));
        QCOMPARE(all.online.at(1).status(), u"Đang online"_s);
        QVERIFY(all.online.at(1).isSelf);
        // Yến was seen one day ago and Xuân seven, so they lead in that order. Anh and Minh have
        // no last-seen time and follow by name; Minh's sign-in three days ago changes his status
        // line but not his place.
        QCOMPARE(rowNames(all.offline), (QStringList{u"Yến"_s, u"Xuân"_s, u"Anh"_s, u"Minh"_s}));
        QVERIFY(all.offline.at(0).status().startsWith(u"Hoạt động "_s));
        QCOMPARE(all.offline.at(2).status(), u"Chưa từng đăng nhập"_s);
        QVERIFY(all.offline.at(3).status().startsWith(u"Đăng nhập lần cuối "_s));

        // The query narrows the rows only: "yen" leaves Yến offline and nobody in the online list,
        // while onlineCount stays 2. A header must take its number from the count, not from the
        // length of the list.
        const StaffSections some = buildStaffSections(staffEntries(people), presence, signIns, u"yen"_s, {});
        QCOMPARE(some.total, 6);
        QCOMPARE(some.onlineCount, 2);
        QCOMPARE(rowNames(some.offline), QStringList{u"Yến"_s});
        QVERIFY(some.online.isEmpty());

        // A trailing space is part of the query.
        HrAdminState state;
        state.setPeople(people);
        state.setPresence(presence);
        // This search does not trim, unlike the member search above: "Anh " with its space is not
        // contained in "Anh", so nobody matches, and the message quotes the query with the space.
        state.setQuery(u"Anh "_s);
        QVERIFY(state.noMatch());
        QCOMPARE(state.noMatchText(), u"Không tìm thấy \"Anh \""_s);
        QCOMPARE(state.total(), 6);
        // Without the space the same name is found, so it was the space alone that made the
        // difference.
        state.setQuery(u"anh"_s);
        QVERIFY(!state.noMatch());
        QCOMPARE(state.offline()->rowCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAdminLogic)
#include "tst_admin_logic.moc"
