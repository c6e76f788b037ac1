// The participants picker's working copy: who is listed, the accent-free search over name and
// department, ticking order and the answer.
#include "features/calendar/views/participants_sheet_state.h"

#include <QJsonObject>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Goes through the same JSON reader as real rows, so a person here has only what Profile::fromJson
// makes of these four fields.
Profile profile(const QString &id, const QString &name, const QString &status = u"active"_s, const QString &role = u"member"_s)
{
    const Result<Profile> p = Profile::fromJson(
        QJsonObject{{u"id"_s, id}, {u"display_name"_s, name}, {u"status"_s, status}, {u"role"_s, role}});
    // A failed read aborts the whole program, because QVERIFY cannot be used in a function that
    // returns a value and p.value() needs a successful result.
    if (!p.ok())
        qFatal("profile did not read");
    return p.value();
}

// A row without an id yields an empty string rather than being dropped, so the comparison still
// notices it.
QStringList ids(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &r : rows)
        out << r.toMap().value(u"id"_s).toString();
    return out;
}

// Keeps the order of picked(), which tickingOrder() relies on.
QStringList pickedIds(const ParticipantsSheetState &s)
{
    QStringList out;
    for (const MiniProfile &p : s.picked())
        out << p.id().value_or(QString());
    return out;
}

} // namespace

class TestParticipantsPicker : public QObject
{
    Q_OBJECT

    void fill(ParticipantsSheetState &s)
    {
        // Six people, of whom three can be listed: "me" is the signed-in id in the last argument,
        // "d" is disabled and "bot" has the bot role. The middle argument maps a person's id to a
        // department.
        s.setPeople({profile(u"me"_s, u"Nguyễn An"_s), profile(u"b"_s, u"Trần Bình"_s), profile(u"c"_s, u"Lê Cường"_s),
                     profile(u"d"_s, u"Phạm Dung"_s, u"disabled"_s), profile(u"bot"_s, u"Trợ lý"_s, u"active"_s, u"bot"_s),
                     profile(u"e"_s, u"Đỗ Em"_s)},
                    {{u"b"_s, u"Kế toán"_s}, {u"e"_s, u"Kế toán"_s}, {u"c"_s, u"Kỹ thuật"_s}}, u"me"_s);
    }

private Q_SLOTS:
    void listing()
    {
        ParticipantsSheetState s;
        fill(s);
        QCOMPARE(ids(s.people()), (QStringList{u"b"_s, u"c"_s, u"e"_s}));
        // No name contains this text; "b" and "e" match through their department "Kế toán".
        s.setQuery(u"ke toan"_s);
        QCOMPARE(ids(s.people()), (QStringList{u"b"_s, u"e"_s}));
        // Outer spaces and case are ignored too. Đ has no Unicode decomposition, so removing
        // accents alone would not make it match D.
        s.setQuery(u"  DO EM "_s);
        QCOMPARE(ids(s.people()), (QStringList{u"e"_s}));
        s.setQuery(u"không ai"_s);
        QVERIFY(s.people().isEmpty());
    }

    // Self, disabled accounts and bots cannot be ticked but stay chosen when given.
    void unlistedStayPicked()
    {
        ParticipantsSheetState s;
        fill(s);
        s.start(QVariantList{QVariantMap{{u"id"_s, u"d"_s}, {u"displayName"_s, u"Phạm Dung"_s}},
                             QVariantMap{{u"id"_s, u"me"_s}, {u"displayName"_s, u"Nguyễn An"_s}}});
        // The tick on the bot is ignored, so the two given people remain in their given order.
        s.toggle(u"bot"_s);
        QCOMPARE(pickedIds(s), (QStringList{u"d"_s, u"me"_s}));
        QCOMPARE(miniProfilesFromVariant(s.result()).size(), 2);
        QCOMPARE(s.countText(), u"Đã chọn 2 người"_s);
        QCOMPARE(s.doneText(), u"Xong (2)"_s);
    }

    void tickingOrder()
    {
        ParticipantsSheetState s;
        fill(s);
        QCOMPARE(s.countText(), u"Chưa chọn ai"_s);
        QCOMPARE(s.doneText(), u"Xong (0)"_s);
        QVERIFY(s.result().isEmpty()); // "Xong" with nobody answers an empty list
        // The picked list goes b, then b c, then c, then c b.
        s.toggle(u"b"_s);
        s.toggle(u"c"_s);
        s.toggle(u"b"_s);
        s.toggle(u"b"_s); // ticked again: now last
        QCOMPARE(pickedIds(s), (QStringList{u"c"_s, u"b"_s}));
        // people() keeps its own order: "b" is still its first row although it was ticked last.
        QVERIFY(s.people().at(0).toMap().value(u"selected"_s).toBool());
    }
};

QTEST_MAIN(TestParticipantsPicker)
#include "tst_participants_picker.moc"
