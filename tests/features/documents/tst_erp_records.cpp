// The ERP's records read from JSON: defaults for missing, null and mistyped keys, flags only for the
// literal true, counts keeping their whole part; and the documents screens' small helpers.
#include "config/deployment.h"
#include "features/documents/erp/erp_records.h"
#include "features/documents/providers/document_providers.h"
#include "features/documents/share_utils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {
// Text that does not parse gives an empty object, and the records then read as their defaults. A
// typo in a test's JSON therefore shows up as default values and not as a parse error.
QJsonObject obj(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}
} // namespace

class TestErpRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void actorFlagsAndEmployee_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<QString>("employee"); // "-" for none
        // The flag given as text is refused, but the employee in the same object is still read:
        // one mistyped key does not spoil the others.
        QTest::newRow("the text true is no flag") << R"({"can_manage_all":"true","employee":{"id":"e1"}})"_ba << false << u"e1"_s;
        QTest::newRow("literal true") << R"({"can_manage_all":true})"_ba << true << u"-"_s;
        QTest::newRow("employee null") << R"({"employee":null})"_ba << false << u"-"_s;
        QTest::newRow("employee a text") << R"({"employee":"e1"})"_ba << false << u"-"_s;
        // A number is not turned into the text "7"; an id of the wrong type counts as no employee.
        QTest::newRow("employee id a number") << R"({"employee":{"id":7}})"_ba << false << u"-"_s;
    }

    void actorFlagsAndEmployee()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, manage);
        QFETCH(QString, employee);
        const ErpActor a = ErpActor::fromMap(obj(json));
        QCOMPARE(a.canManageAll, manage);
        // Turns a missing employee into the "-" of the table, so one column covers both cases.
        QCOMPARE(a.employeeId.value_or(u"-"_s), employee);
    }

    void shareSummary_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("granted");
        QTest::addColumn<int>("failures");
        // A null counts as a missing key, so the number is taken from shared.
        QTest::newRow("granted null, shared 3") << R"({"granted":null,"shared":3})"_ba << qint64(3) << 0;
        QTest::newRow("neither") << R"({})"_ba << qint64(0) << 0;
        QTest::newRow("granted wins") << R"({"granted":2,"shared":3})"_ba << qint64(2) << 0;
        // 2.9 becomes 2: the fraction is cut off, where rounding would give 3.
        QTest::newRow("whole part") << R"({"granted":2.9})"_ba << qint64(2) << 0;
        // The 5 is no object and is dropped, which leaves one failure. Its null name becomes empty
        // and its missing message becomes the standard text checked below.
        QTest::newRow("an object without message and a number") << R"({"failures":[{"name":null},5]})"_ba << qint64(0) << 1;
    }

    void shareSummary()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, granted);
        QFETCH(int, failures);
        const ShareSummary s = ShareSummary::fromMap(obj(json));
        QCOMPARE(s.granted, granted);
        QCOMPARE(s.failures.size(), failures);
        if (failures)
            QCOMPARE(s.failures.first(), (ShareFailure{QString(), u"Lỗi không rõ"_s}));
    }

    void documentDefaults()
    {
        // Wrong types fall back to the default and are not converted: the number 5 gives an empty
        // id, and the text "3" gives a count of 0. The absent doc_type reads as "doc", while the
        // null address stays unset and does not become an empty text.
        const ErpDocument d = ErpDocument::fromMap(obj(R"({"id":5,"name":null,"share_count":"3","created_by_email":null})"));
        QCOMPARE(d.id, QString());
        QCOMPARE(d.docType, u"doc"_s);
        QCOMPARE(d.shareCount, 0);
        QVERIFY(!d.createdByEmail);
        const ErpDocument s = ErpDocument::fromMap(obj(R"({"doc_type":"sheet","share_count":4.7})"));
        QVERIFY(s.isSheet());
        QCOMPARE(s.shareCount, 4);
    }

    void permissionGrantMoment()
    {
        // A moment that cannot be parsed leaves the field unset; the permission itself is still
        // read.
        QVERIFY(!ErpPermission::fromMap(obj(R"({"granted_at":"hôm qua"})")).grantedAt);
        const ErpPermission p = ErpPermission::fromMap(obj(R"({"granted_at":"2026-01-05T08:00:00Z"})"));
        QVERIFY(p.grantedAt);
        // Compared in UTC, so the result does not depend on the time zone of the machine.
        QCOMPARE(p.grantedAt->toUTC(), QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC));
        // The JSON names no role, and the default is the one with the least rights.
        QCOMPARE(p.role, u"reader"_s);
    }

    void personStatus()
    {
        QVERIFY(PersonAccess::fromMap(obj(R"({"status":"former"})")).isFormer());
        QVERIFY(!PersonAccess::fromMap(obj(R"({})")).isFormer());
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // The first and the last word count, in upper case: "an" and "chi" give AC, and "bình" is
        // left out. Surplus spaces do not produce empty words.
        QTest::newRow("three words, extra spaces") << u"  an  bình  chi "_s << u"AC"_s;
        QTest::newRow("one word") << u"đức"_s << u"Đ"_s;
        QTest::newRow("empty") << QString() << u"?"_s;
        QTest::newRow("blank") << u"   "_s << u"?"_s;
    }

    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(erpInitials(name), initials);
    }

    void avatarColour()
    {
        QCOMPARE(erpAvatarColorIndex(QString()), 0);
        // The colour depends on the name alone, so a person keeps it from one call to the next.
        QCOMPARE(erpAvatarColorIndex(u"Bình"_s), erpAvatarColorIndex(u"Bình"_s));
        // h = ((0*31 + 'a') * 31 + 'b') = 3105; 3105 mod 6 = 3.
        QCOMPARE(erpAvatarColorIndex(u"ab"_s), 3);
        // The colour at index 3, the index worked out above for the same name.
        QCOMPARE(erpAvatarColor(u"ab"_s), 0xFFEA580Cu);
    }

    void labelsAndErrors()
    {
        QCOMPARE(cleanErrorMessage(u"Exception: Hết phiên"_s), u"Hết phiên"_s);
        // The prefix is removed only at the start of the text. Inside a message "Exception: "
        // stays, even when it occurs twice.
        QCOMPARE(cleanErrorMessage(u"Lỗi: Exception: x Exception: y"_s), u"Lỗi: x Exception: y"_s);
        QCOMPARE(cleanErrorMessage(u"Không kết nối được"_s), u"Không kết nối được"_s);
        QCOMPARE(roleLabelVi(u"owner"_s), u"Xem"_s);
        QCOMPARE(roleLabelVi(u"writer"_s), u"Chỉnh sửa"_s);
        QCOMPARE(roleLabelVi(u"commenter"_s), u"Bình luận"_s);
        QCOMPARE(docTypeLabelVi(u"doc"_s), u"Tài liệu"_s);
        QCOMPARE(docTypeLabelVi(u"sheet"_s), u"Bảng tính"_s);
    }

    void documentLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("empty") << QString() << false << kNoDocumentLink;
        // Text without a scheme is treated like an empty link: there is no link, as opposed to a
        // link that may not be opened.
        QTest::newRow("unparseable") << u"không phải link"_s << false << kNoDocumentLink;
        QTest::newRow("file") << u"file:///x.html"_s << false << kCannotOpenDocumentLink;
        QTest::newRow("javascript") << u"javascript:x"_s << false << kCannotOpenDocumentLink;
        // The scheme alone is not enough; without a host there is nothing to open.
        QTest::newRow("https without host") << u"https://"_s << false << kCannotOpenDocumentLink;
        QTest::newRow("plain http where not allowed") << u"http://docs.example.com/d/1"_s << false << kCannotOpenDocumentLink;
        QTest::newRow("https") << u"https://docs.google.com/document/d/1/edit"_s << true << QString();
    }

    void documentLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, open);
        QFETCH(QString, refusal);
        Deployment d = deployment();
        // Set explicitly, because the refusal of the plain http row depends on it and the
        // deployment is shared by the whole process.
        d.erpAllowHttp = false;
        setDeploymentForTesting(d);
        const DocumentLinkCheck c = checkDocumentLink(link);
        QCOMPARE(c.open, open);
        QCOMPARE(c.refusal, refusal);
    }

    void peopleSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("unaccented finds Nguyễn") << u"nguyen"_s << QList<int>{0};
        QTest::newRow("accented must match") << u"nguyễn"_s << QList<int>{0};
        // A query with an accent is compared with its accents. Were they stripped, "ngúyen" would
        // become "nguyen" and find row 0.
        QTest::newRow("accent that is not there") << u"ngúyen"_s << QList<int>{};
        // "nv0" is contained in NV012 and in NV020. The third person has no code and is not found
        // by it.
        QTest::newRow("code, lower") << u"nv0"_s << QList<int>{0, 1};
        QTest::newRow("code, upper") << u"NV0"_s << QList<int>{0, 1};
        QTest::newRow("department") << u"ke toan"_s << QList<int>{1};
        QTest::newRow("empty") << QString() << QList<int>{0, 1, 2};
    }

    void peopleSearch()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, rows);
        // The expected numbers are positions in this list. The third person has neither code nor
        // department, so missing fields are searched as well.
        const QList<PersonAccess> people = {
            PersonAccess::fromMap(obj(R"({"name":"Nguyễn Văn An","employee_code":"NV012"})")),
            PersonAccess::fromMap(obj(R"({"name":"Lê Hà","employee_code":"NV020","department":"Phòng Kế toán"})")),
            PersonAccess::fromMap(obj(R"({"name":"doi.tac@example.com"})")),
        };
        // The people are first turned into searchable rows and then matched. The result holds
        // indices into the list, in its order, and not the people themselves.
        QCOMPARE(matchingPeople(accessPersonRows(people), query), rows);
    }
};

QTEST_GUILESS_MAIN(TestErpRecords)
#include "tst_erp_records.moc"
