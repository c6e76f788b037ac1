// Profile and MiniProfile records, and how a group membership row becomes a member's profile.
#include "models/profile.h"
#include "providers/profiles_providers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Fixtures are written with single quotes.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json).replace('\'', '"')).object();
}

Profile read(const char *json)
{
    const Result<Profile> r = Profile::fromJson(obj(json));
    if (!r.ok())
        qFatal("unreadable fixture: %s", json);
    return r.value();
}

} // namespace

class TestProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nullAndMissingFieldsTakeDefaults_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("nulls") << QByteArray("{'id':'u1','display_name':null,'role':null,'status':null,'avatar_url':null}");
        QTest::newRow("missing") << QByteArray("{'id':'u1'}");
    }
    void nullAndMissingFieldsTakeDefaults()
    {
        QFETCH(QByteArray, json);
        const Profile p = read(json.constData());
        QCOMPARE(p.id(), QStringLiteral("u1"));
        QCOMPARE(p.displayName(), QStringLiteral("Người dùng"));
        QCOMPARE(p.role(), QStringLiteral("member"));
        QCOMPARE(p.status(), QStringLiteral("active"));
        QVERIFY(!p.avatarUrl() && !p.email() && !p.username() && !p.fcmToken());
        QVERIFY(!p.createdAt() && !p.updatedAt() && !p.lastSeenAt());
        QVERIFY(!p.isAdmin() && !p.isBot() && !p.isDisabled());
    }

    void flagsFollowRoleAndStatus()
    {
        QVERIFY(read("{'id':'a','role':'admin'}").isAdmin());
        QVERIFY(read("{'id':'b','role':'bot'}").isBot());
        QVERIFY(read("{'id':'c','status':'disabled'}").isDisabled());
    }

    void wrongTypesFailTheRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no id") << QByteArray("{'display_name':'An'}");
        QTest::newRow("numeric id") << QByteArray("{'id':7}");
        QTest::newRow("numeric display_name") << QByteArray("{'id':'u','display_name':3}");
        QTest::newRow("bool email") << QByteArray("{'id':'u','email':true}");
        QTest::newRow("object role") << QByteArray("{'id':'u','role':{}}");
    }
    void wrongTypesFailTheRead()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!Profile::fromJson(obj(json.constData())).ok());
    }

    void datesParseLeniently()
    {
        const Profile p = read("{'id':'u','created_at':'2025-03-01T08:00:00.123456+00:00','updated_at':12345,'last_seen_at':'not a date'}");
        QVERIFY(p.createdAt());
        QCOMPARE(p.createdAt()->timeSpec(), Qt::LocalTime);
        QCOMPARE(p.createdAt()->toUTC(), QDateTime(QDate(2025, 3, 1), QTime(8, 0, 0, 123), Qt::UTC));
        QVERIFY(!p.updatedAt());
        QVERIFY(!p.lastSeenAt());
    }

    void equalityIgnoresUpdatedAndLastSeen()
    {
        const Profile a = read("{'id':'u','display_name':'An','created_at':'2025-01-01T00:00:00Z','updated_at':'2025-01-02T00:00:00Z','last_seen_at':'2025-01-03T00:00:00Z'}");
        const Profile b = read("{'id':'u','display_name':'An','created_at':'2025-01-01T00:00:00Z','updated_at':'2026-06-06T00:00:00Z','last_seen_at':null}");
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        const Profile c = read("{'id':'u','display_name':'An','created_at':'2025-01-01T00:00:00Z','username':'an'}");
        QVERIFY(a != c);
        const Profile d = read("{'id':'u','display_name':'An','created_at':'2025-01-01T00:00:01Z'}");
        QVERIFY(a != d);
    }

    void toJsonWritesTheSixKeysWithNulls()
    {
        const Profile p = read("{'id':'u','display_name':'An','email':'a@x','username':'an','created_at':'2025-01-01T00:00:00Z','last_seen_at':'2025-01-01T00:00:00Z'}");
        const QJsonObject o = p.toJson();
        QCOMPARE(o.keys(), (QStringList{u"avatar_url"_s, u"display_name"_s, u"fcm_token"_s, u"id"_s, u"role"_s, u"status"_s}));
        QVERIFY(o.value(u"avatar_url").isNull());
        QVERIFY(o.value(u"fcm_token").isNull());
        QCOMPARE(o.value(u"role").toString(), QStringLiteral("member"));
    }

    void copyWithChangesAvatarAndUsernameOnly()
    {
        const Profile p = read("{'id':'u','display_name':'An','avatar_url':'https://a/1.png','username':'an'}");
        ProfileChanges both;
        both.avatarUrl = QStringLiteral("https://a/2.png");
        both.clearAvatarUrl = true; // wins
        both.username = QStringLiteral("an2");
        const Profile q = p.copyWith(both);
        QVERIFY(!q.avatarUrl());
        QCOMPARE(q.username(), std::optional<QString>(QStringLiteral("an2")));
        QCOMPARE(q.displayName(), QStringLiteral("An"));
        ProfileChanges url;
        url.avatarUrl = QStringLiteral("https://a/3.png");
        QCOMPARE(p.copyWith(url).avatarUrl(), std::optional<QString>(QStringLiteral("https://a/3.png")));
        QCOMPARE(p.copyWith(url).username(), p.username());
    }

    void miniProfileOfNothingIsTheFixedRecord()
    {
        for (const QJsonValue &nothing : {QJsonValue(QJsonValue::Null), QJsonValue(QJsonValue::Undefined)}) {
            const Result<MiniProfile> m = MiniProfile::fromJson(nothing);
            QVERIFY(m.ok());
            QVERIFY(!m.value().id());
            QCOMPARE(m.value().displayName(), QStringLiteral("Người dùng"));
            QVERIFY(!m.value().avatarUrl() && !m.value().role());
        }
        QVERIFY(!MiniProfile::fromJson(QJsonValue(QStringLiteral("u1"))).ok());
        QVERIFY(!MiniProfile::fromJson(QJsonValue(obj("{'id':1}"))).ok());
        const Result<MiniProfile> named = MiniProfile::fromJson(QJsonValue(obj("{'id':'u','display_name':null}")));
        QVERIFY(named.ok());
        QCOMPARE(named.value().displayName(), QStringLiteral("Người dùng"));
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("three words, spaces around") << QStringLiteral("  nguyễn  văn   an ") << QStringLiteral("NA");
        QTest::newRow("one word") << QStringLiteral("đức") << QStringLiteral("Đ");
        QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("?");
        QTest::newRow("empty") << QString() << QStringLiteral("?");
        QTest::newRow("tab and newline") << QStringLiteral("lan\t\nvõ") << QStringLiteral("LV");
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(MiniProfile(QStringLiteral("u"), name).initials(), initials);
    }

    void groupMemberTakesTheGroupRoleUnlessBot_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("role");
        QTest::newRow("bot stays bot") << QByteArray("{'role':'admin','profiles':{'id':'b','role':'bot'}}") << u"bot"_s;
        QTest::newRow("admin as member") << QByteArray("{'role':'member','profiles':{'id':'a','role':'admin'}}") << u"member"_s;
        QTest::newRow("group admin") << QByteArray("{'role':'admin','profiles':{'id':'m','role':null}}") << u"admin"_s;
        QTest::newRow("no group role") << QByteArray("{'role':null,'profiles':{'id':'m','role':'admin'}}") << u"member"_s;
    }
    void groupMemberTakesTheGroupRoleUnlessBot()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, role);
        const Result<Profile> p = groupMemberProfile(obj(row.constData()));
        QVERIFY(p.ok());
        QCOMPARE(p.value().role(), role);
    }

    void groupMemberWithoutProfileFails()
    {
        QVERIFY(!groupMemberProfile(obj("{'role':'member','profiles':null}")).ok());
    }
};

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
