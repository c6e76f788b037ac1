// What each workflow card shows for its message, worked out without a scene: the shared helpers (dates,
// badges, titles, routes) and every card kind through a table of metadata and what a reader sees.
#include "features/chat/workflow_cards/calendar_texts.h"
#include "features/chat/workflow_cards/card_kit.h"
#include "features/chat/workflow_cards/card_view.h"
#include "features/chat/workflow_cards/leave_range.h"
#include "feature/duty_roster_actions.h"
#include "feature/leave_actions.h"
#include "feature/task_actions.h"

#include <QJsonDocument>
#include <QtTest>

#include <ctime>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Dates are read in a pinned zone (UTC+7, no daylight saving), before anything asks for local time.
const bool kZonePinned = [] {
    // This runs while the program's static objects are being built, before main() and before any
    // test function, so the first local conversion in the tests already sees the new zone.
    qputenv("TZ", "Asia/Ho_Chi_Minh");
    // The C library keeps its own reading of TZ; tzset() makes it take in the value just written.
    tzset();
    return true;
}();

// The reader in most rows. The metadata below spells the same id out as assignee_id, owner_id or
// approver_id, so changing it here alone would turn those rows into "another member" cases.
const QString kMe = u"a0000000-0000-4000-8000-000000000006"_s;

// 10:00 on Friday 14/03/2025 in the pinned zone (UTC+7).
QDateTime now()
{
    // Built in UTC so that the instant does not depend on the zone: 03:00 + 7 h = 10:00. The
    // overdue, today and tomorrow rows are all placed around this moment, so moving it changes
    // their expected texts.
    return QDateTime(QDate(2025, 3, 14), QTime(3, 0), Qt::UTC);
}

// With no zone given, QDateTime takes the time as local, so local(3, 14, 9, 5) is the instant
// 02:05 UTC on 14 March.
QDateTime local(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute));
}

// Metadata written with single quotes (the tables stay readable), read as JSON.
QJsonObject meta(const char *json)
{
    // Every single quote is swapped, so a value in the tables cannot hold an apostrophe. Text that
    // does not parse yields an empty object rather than an error, which cardShows() checks for.
    return QJsonDocument::fromJson(QByteArray(json).replace('\'', '"')).object();
}

// Hex digits are not padded: 0xFF4ADE80 gives "#FF4ADE80", but a colour whose alpha began with a
// zero digit would come out shorter than eight digits.
QString argb(quint32 c)
{
    return u"#"_s + QString::number(c, 16).toUpper();
}

// One part of a view as text, by name.
QString part(const WorkflowCardView &v, const QString &name)
{
    // The names compared here are the left-hand sides used in the cardShows() rows; a new name
    // needs a branch here before a row can use it.
    if (name == u"title")
        return v.title;
    if (name == u"subtitle")
        return v.subtitle;
    if (name == u"headline")
        return v.headline;
    if (name == u"creator")
        return v.creatorLine;
    if (name == u"desc")
        return v.descPreview;
    if (name == u"quote")
        return v.quote;
    if (name == u"reason")
        return v.reasonLine;
    if (name == u"icon")
        return v.icon;
    if (name == u"accent")
        return argb(v.accent);
    // QString::number() drops trailing zeros, so full opacity reads "1" and a faded card "0.7" or
    // "0.85".
    if (name == u"opacity")
        return QString::number(v.opacity);
    // "-" stands for no pill at all, which keeps it apart from a pill whose text is empty.
    if (name == u"pill")
        return v.pill ? v.pill->text : u"-"_s;
    if (name == u"pillColor")
        return v.pill ? argb(v.pill->color) : u"-"_s;
    if (name == u"route")
        return v.openRoute;
    // The enum's integer value picks the word, so this list must stay in the enum's order and grow
    // with it. The space is added even when the label is empty, hence the trailing blank in
    // "open=none ".
    if (name == u"open")
        return QStringList{u"none"_s, u"outline"_s, u"filled"_s, u"compact"_s}.at(int(v.open)) + u" "_s + v.openLabel;
    // Indexed by the enum value like "open" above. The target id follows the space, so "deadline
    // t1" checks both which bar is shown and which record it acts on, and no bar reads "none ".
    if (name == u"bar")
        return QStringList{u"none"_s, u"deadline"_s, u"leave"_s, u"duty"_s}.at(int(v.bar)) + u" "_s + v.barTarget;
    // Joined in display order, so a row also fixes the order of the chips; no chips gives the
    // empty string, written "chips=" in the tables.
    if (name == u"chips") {
        QStringList out;
        for (const CardChip &c : v.chips)
            out << c.text;
        return out.join(u" | "_s);
    }
    if (name == u"chipIcons") {
        QStringList out;
        for (const CardChip &c : v.chips)
            out << c.icon;
        return out.join(u" "_s);
    }
    if (name == u"buttons") {
        QStringList out;
        // A disabled button gets the suffix "(tắt)", so one string checks both the label and
        // whether it can be pressed.
        for (const CardButton &b : v.buttons)
            out << b.label + (b.enabled ? QString() : u" (tắt)"_s);
        return out.join(u" | "_s);
    }
    if (name == u"docs") {
        QStringList out;
        // The arrow only tells that the document has a link; the link's own value is not compared.
        for (const CardDocRow &d : v.docs)
            out << d.emoji + d.name + (d.url.isEmpty() ? QString() : u" ↗"_s);
        return out.join(u" | "_s);
    }
    // A misspelt part name returns a text no row expects, so the row fails instead of passing
    // unnoticed.
    return u"?"_s + name;
}

} // namespace

// Slots ending in _data fill a table, and Qt Test runs the slot of the same name once for each
// row. The card tests go one way: metadata text through meta() into a CardInput, through
// workflowCardView(), then part() turns the result into strings. The reader, the time and the
// theme are all inputs, so no scene and no clock are needed.
class TestWorkflowCards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The zone was already set during static initialisation; this check only puts the constant to
    // use.
    void initTestCase() { QVERIFY(kZonePinned); }

    // An invalid QDateTime in the expected column means that the value must give no date at all.
    void deadlineDateIsTheSameInstantInLocalTime_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QDateTime>("expected");
        // 02:05 UTC + 7 h = 09:05 on the same day.
        QTest::newRow("utc text") << QJsonValue(u"2025-03-14T02:05:00Z"_s) << local(3, 14, 9, 5);
        // QDateTime holds milliseconds, so the fraction .123456 is expected back as 123 ms.
        QTest::newRow("offset and micros") << QJsonValue(u"2025-03-14T02:05:00.123456+00:00"_s)
                                           << local(3, 14, 9, 5).addMSecs(123);
        QTest::newRow("empty") << QJsonValue(u""_s) << QDateTime();
        // Only text is read as a date; a JSON number gives none, whatever its value.
        QTest::newRow("number") << QJsonValue(1741917900) << QDateTime();
        QTest::newRow("junk") << QJsonValue(u"hôm qua"_s) << QDateTime();
    }
    void deadlineDateIsTheSameInstantInLocalTime()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> d = cards::parseDeadlineDate(value);
        // Presence is compared first, so a date that should not exist fails here and the checks
        // below never read an empty optional.
        QCOMPARE(d.has_value(), expected.isValid());
        if (d) {
            QCOMPARE(*d, expected);
            // Equal QDateTimes only share an instant: 02:05 UTC equals 09:05 local. The spec is
            // checked separately because a value left in UTC would pass the line above and still
            // print the wrong hour.
            QCOMPARE(d->timeSpec(), Qt::LocalTime);
        }
    }

    // An empty text marks a status that must give no badge; its colour is then a filler that is
    // not compared.
    void memberStatusBadge_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("newDue");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("color");
        QTest::newRow("approved without due") << u"approved"_s << u""_s << u""_s << u"✅ Đã được gia hạn"_s << cards::kGreen;
        // The new due date is added to the text in local time: 02:05 UTC becomes 09:05 14/03.
        QTest::newRow("approved with due") << u"approved"_s << u"2025-03-14T02:05:00Z"_s << u""_s
                                           << u"✅ Đã được gia hạn tới 09:05 14/03"_s << cards::kGreen;
        // A note of blanks counts as no note, so the standard text stays.
        QTest::newRow("expired, empty note") << u"expired"_s << u""_s << u"  "_s << u"Hết hiệu lực"_s << cards::kGrey;
        // A real note replaces the standard text and is trimmed first.
        QTest::newRow("superseded, note") << u"superseded"_s << u""_s << u" Đã giao lại "_s << u"Đã giao lại"_s << cards::kGrey;
        QTest::newRow("confirmed") << u"confirmed"_s << u""_s << u""_s << u"✅ Đã cam kết đúng hạn"_s << cards::kGreen;
        QTest::newRow("extension asked") << u"extend_requested"_s << u""_s << u""_s << u"⏳ Đã xin gia hạn"_s << cards::kAmber;
        QTest::newRow("refused") << u"rejected"_s << u""_s << u""_s << u"❌ Bị từ chối gia hạn"_s << cards::kRed;
        // While an answer is still awaited there is no badge.
        QTest::newRow("pending") << u"pending"_s << u""_s << u""_s << u""_s << 0u;
    }
    void memberStatusBadge()
    {
        QFETCH(QString, status);
        QFETCH(QString, newDue);
        QFETCH(QString, note);
        QFETCH(QString, text);
        QFETCH(quint32, color);
        // The due date goes through the same parser as the cards use, so an empty string arrives
        // as no date.
        const auto badge = cards::memberStatusBadge(status, cards::parseDeadlineDate(QJsonValue(newDue)), note);
        QCOMPARE(badge.has_value(), !text.isEmpty());
        if (badge) {
            QCOMPARE(badge->text, text);
            QCOMPARE(badge->color, color);
        }
    }

    void titleFromContent()
    {
        // The title is what stands between the two quote marks, trimmed. value_or("-") makes a
        // missing title show up as a plain mismatch rather than a read of an empty optional.
        QCOMPARE(cards::titleFromContent(u"Đã gia hạn nhiệm vụ \"  Báo cáo Q1 \" tới thứ Hai"_s).value_or(u"-"_s), u"Báo cáo Q1"_s);
        QVERIFY(!cards::titleFromContent(u"Đã gia hạn nhiệm vụ"_s));
        // One quote mark alone does not delimit a title, so nothing is returned.
        QVERIFY(!cards::titleFromContent(u"chỉ một dấu \" ở đây"_s));
    }

    void errorTexts()
    {
        QCOMPARE(cards::deadlineErrText(u"already_pending"_s), u"Đã có người xin gia hạn, đang chờ duyệt"_s);
        QCOMPARE(cards::deadlineErrText(u"no_pending"_s), u"Yêu cầu này không còn hiệu lực"_s);
        // A code the helper does not know falls back to a general "try again" text, so a new code
        // still gives the reader a message.
        QCOMPARE(cards::deadlineErrText(u"whatever"_s), u"Có lỗi, thử lại"_s);
        QCOMPARE(leaveErrorText(u"stale_card"_s), u"Thẻ đã cũ — hãy mở đơn để xem trạng thái mới nhất."_s);
        QCOMPARE(leaveErrorText(u"error"_s), u"Có lỗi xảy ra, thử lại sau."_s);
        QCOMPARE(dutyRosterErrorText(u"already_reviewed"_s), u"Buổi trực này đã được duyệt."_s);
        // "already_reviewed" has its own text for a duty roster but falls back to the general one
        // for a swap two lines down, so the two helpers are not interchangeable.
        QCOMPARE(dutySwapErrorText(u"already_decided"_s), u"Yêu cầu này đã được trả lời."_s);
        QCOMPARE(dutySwapErrorText(u"already_reviewed"_s), u"Có lỗi xảy ra, vui lòng thử lại."_s);
        QCOMPARE(LeaveType::label(u"early_leave"_s), u"Về sớm"_s);
        // An unknown leave type gets a neutral label; the raw value is not shown to the reader.
        QCOMPARE(LeaveType::label(u"nghỉ mát"_s), u"Xin phép"_s);
        // This flag is what separates leave given in hours from leave given in days, the two forms
        // leaveRange() tests.
        QVERIFY(LeaveType::isHourly(u"out"_s) && !LeaveType::isHourly(u"annual"_s));
    }

    void descriptionPreview_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("preview");
        // Trailing blanks go, the run of four line breaks shrinks to one empty line, and the image
        // is dropped because there is text to show.
        QTest::newRow("text and image") << u"Dòng một  \n\n\n\nDòng hai\n\n![](https://x/a.png)"_s << u"Dòng một\n\nDòng hai"_s;
        // With nothing but images, a count is shown instead. Blanks around the address inside the
        // brackets are accepted.
        QTest::newRow("one image") << u"![ảnh]( https://x/a.png )"_s << u"🖼 1 hình ảnh"_s;
        // Images are counted by distinct address: four references, with a.png used twice, give 3.
        QTest::newRow("three images, one twice") << u"![](https://x/a.png)\n![](https://x/b.png)\n![](https://x/a.png)\n![](https://x/c.png)"_s
                                                 << u"🖼 3 hình ảnh"_s;
        QTest::newRow("empty") << u""_s << u""_s;
    }
    void descriptionPreview()
    {
        QFETCH(QString, description);
        QFETCH(QString, preview);
        QCOMPARE(taskDescriptionPreview(description), preview);
    }

    // The number of days appears only in the daily form, so the hourly rows pass 0.0 and expect no
    // count.
    void leaveRange_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("hourly");
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("text");
        // 01:00 and 03:30 UTC are 08:00 and 10:30 local; as both fall on one local day, the date
        // is written once, at the end.
        QTest::newRow("hours on one day") << u"2025-03-14T01:00:00Z"_s << u"2025-03-14T03:30:00Z"_s << true << 0.0
                                          << u"08:00–10:30 14/03"_s;
        QTest::newRow("hours over two days") << u"2025-03-14T01:00:00Z"_s << u"2025-03-15T03:30:00Z"_s << true << 0.0
                                             << u"08:00 14/03 – 10:30 15/03"_s;
        // The end, 10:00 UTC, is 17:00 local on the same day, so a single date is shown with its
        // count.
        QTest::newRow("one day") << u"2025-03-14T01:00:00Z"_s << u"2025-03-14T10:00:00Z"_s << false << 1.0 << u"14/03 (1 ngày)"_s;
        // The count is taken from the days argument, not worked out from the two times, and a half
        // keeps its decimal.
        QTest::newRow("half a day") << u"2025-03-14T01:00:00Z"_s << u"2025-03-14T05:00:00Z"_s << false << 0.5
                                    << u"14/03 (0.5 ngày)"_s;
        // A whole number of days loses its decimals: 2.0 reads "2 ngày".
        QTest::newRow("two days") << u"2025-03-14T01:00:00Z"_s << u"2025-03-15T10:00:00Z"_s << false << 2.0
                                  << u"14/03 – 15/03 (2 ngày)"_s;
        // Without an end there is no range to write, so the text is empty even though a number of
        // days was given.
        QTest::newRow("no end") << u"2025-03-14T01:00:00Z"_s << u""_s << false << 1.0 << u""_s;
    }
    void leaveRange()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, hourly);
        QFETCH(double, days);
        QFETCH(QString, text);
        QCOMPARE(leaveRangeText(cards::parseDeadlineDate(QJsonValue(start)), cards::parseDeadlineDate(QJsonValue(end)), hourly, days),
                 text);
    }

    void calendarTexts()
    {
        // Returns the optional itself, so a missing date can be passed to the helper as
        // std::nullopt in the same position.
        const auto d = [](const char *s) { return cards::parseDeadlineDate(QJsonValue(QString::fromLatin1(s))); };
        QCOMPARE(calendarWhenText(d("2025-03-14T02:00:00Z"), d("2025-03-14T03:30:00Z"), false), u"09:00–10:30 14/03"_s);
        QCOMPARE(calendarWhenText(d("2025-03-14T02:00:00Z"), d("2025-03-15T03:30:00Z"), false), u"09:00 14/03 – 10:30 15/03"_s);
        // An all-day event shows dates without hours, and the last day is included: the end, 00:00
        // UTC on the 16th, is 07:00 local that day. The year is written once, after the last date.
        QCOMPARE(calendarWhenText(d("2025-03-14T00:00:00Z"), d("2025-03-16T00:00:00Z"), true), u"14/03 – 16/03/2025"_s);
        QCOMPARE(calendarWhenText(d("2025-03-14T00:00:00Z"), d("2025-03-14T10:00:00Z"), true), u"14/03/2025"_s);
        // Without an end, the start stands alone; without a start, as in the next check, nothing
        // is shown even though an end is given.
        QCOMPARE(calendarWhenText(d("2025-03-14T02:00:00Z"), std::nullopt, false), u"09:00 14/03"_s);
        QCOMPARE(calendarWhenText(std::nullopt, d("2025-03-14T02:00:00Z"), false), QString());
        // Names are joined with commas and the last with "và"; two names, as in the next check,
        // take only "và".
        QCOMPARE(calendarUpdatedSubtitle(QJsonArray{u"title"_s, u"time"_s, u"location"_s}),
                 u"Tên sự kiện, Thời gian và Địa điểm đã thay đổi"_s);
        QCOMPARE(calendarUpdatedSubtitle(QJsonArray{u"title"_s, u"location"_s}), u"Tên sự kiện và Địa điểm đã thay đổi"_s);
        QCOMPARE(calendarUpdatedSubtitle(QJsonArray{u"recur"_s}), u"Lịch lặp đã thay đổi"_s);
        // Unknown words and entries that are not text are skipped; as nothing is left here, the
        // general sentence is used.
        QCOMPARE(calendarUpdatedSubtitle(QJsonArray{u"colour"_s, 3}), u"Sự kiện đã được cập nhật"_s);
        // A bare string is not taken as a list of one, so it also gets the general sentence.
        QCOMPARE(calendarUpdatedSubtitle(QJsonValue(u"title"_s)), u"Sự kiện đã được cập nhật"_s);
    }

    // A forged id never opens another page: only one plain path segment that is no fixed word.
    void recordRoutes_data()
    {
        // An empty expected route means the id is refused, and the card then has no page to open.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("route");
        QTest::newRow("uuid") << u"d0000000-0000-4000-8000-00000000c001"_s << u"/tasks/d0000000-0000-4000-8000-00000000c001"_s;
        // "new" is a well-formed segment but a fixed word, so it has to be refused by name.
        QTest::newRow("new") << u"new"_s << u""_s;
        // A slash would add a second segment and lead to a different page under the same prefix.
        QTest::newRow("edit path") << u"x/edit"_s << u""_s;
        QTest::newRow("empty") << u""_s << u""_s;
        // "?" and "#" would end the path early and turn the rest into a query or a fragment.
        QTest::newRow("query") << u"x?tab=2"_s << u""_s;
        QTest::newRow("fragment") << u"x#y"_s << u""_s;
        QTest::newRow("space") << u"x y"_s << u""_s;
        // ".." contains no forbidden separator, yet as a path segment it means the parent, so it
        // needs its own refusal.
        QTest::newRow("dots") << u".."_s << u""_s;
    }
    void recordRoutes()
    {
        QFETCH(QString, id);
        QFETCH(QString, route);
        QCOMPARE(cards::recordRoute(u"/tasks/"_s, id), route);
    }

    // Every card kind: the metadata, who reads it, and the parts a reader sees ("name=value").
    void cardShows_data()
    {
        // A row lists only the parts it is about; anything else on the card goes unchecked. Values
        // that matter are compared whole, including an empty one such as "chips=".
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<bool>("isMine");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QStringList>("expected");

        // Shared by the next two rows so that only the reader differs. Title and code are padded
        // to show that they are trimmed, and 11:00 UTC on the 15th is 18:00 local, tomorrow as
        // seen from now().
        const QByteArray invite = "{'v':2,'task_id':'t1','task_title':'  Báo cáo ','assignee_id':'a0000000-0000-4000-8000-000000000006', 'status':'pending','due_date':'2025-03-15T11:00:00Z','priority':'high','code':' KV-7 ','creator_name':'Đức', 'desc_preview':'Làm rõ số liệu'}";
        // The reader is the assignee and the status is pending, so the answer bar appears and the
        // open button shrinks to its compact form. "Xin gia hạn" is off because cardShows() does
        // not set extensionSheet.
        QTest::newRow("invite, assignee: the bar") << u"task_invite"_s << invite << kMe << false << false
            << QStringList{u"title=GIAO NHIỆM VỤ"_s, u"headline=Báo cáo"_s, u"creator=Người giao: Đức"_s, u"desc=Làm rõ số liệu"_s,
                           u"chips=KV-7 | Ưu tiên Cao | Hạn ngày mai · 18:00"_s, u"bar=deadline t1"_s,
                           u"buttons=Tôi sẽ hoàn thành đúng hạn | Xin gia hạn (tắt)"_s, u"pill=-"_s, u"open=compact Mở nhiệm vụ"_s,
                           u"route=/tasks/t1"_s};
        // Same metadata, other reader: no bar, and the open button becomes the filled main action.
        QTest::newRow("invite, another member: no bar, no pill") << u"task_invite"_s << invite << u"someone"_s << false << false
            << QStringList{u"bar=none "_s, u"pill=-"_s, u"open=filled Mở nhiệm vụ"_s};
        // Once answered, the pill takes the place of the bar and carries the new due date, 02:05
        // UTC on the 20th being 09:05. Without a title the headline falls back to "Nhiệm vụ".
        QTest::newRow("invite, answered") << u"task_invite"_s
            << QByteArray("{'v':2,'task_id':'t1','assignee_id':'a0000000-0000-4000-8000-000000000006','status':'approved', 'due_date':'2025-03-15T11:00:00Z','extend_new_due':'2025-03-20T02:05:00Z'}")
            << kMe << false << false
            << QStringList{u"bar=none "_s, u"pill=✅ Đã được gia hạn tới 09:05 20/03"_s, u"headline=Nhiệm vụ"_s};
        // 01:00 UTC is 08:00 local, two hours before now(), so the chip says overdue although the
        // date is still today.
        QTest::newRow("invite, due passed") << u"task_invite"_s << QByteArray("{'due_date':'2025-03-14T01:00:00Z'}") << kMe
            << false << false << QStringList{u"chips=Quá hạn · 08:00 14/03"_s};
        // 09:00 UTC is 16:00 local, later on the same day, so the day is named in words and only
        // the hour is given.
        QTest::newRow("invite, due later today, dark") << u"task_invite"_s << QByteArray("{'due_date':'2025-03-14T09:00:00Z'}")
            << kMe << false << true << QStringList{u"chips=Hạn hôm nay · 16:00"_s, u"accent=#FF4ADE80"_s};
        // Beyond tomorrow the chip gives hour and date. The priority "urgent" adds no chip here,
        // while "low" in the next row does.
        QTest::newRow("invite, due next week, urgent") << u"task_invite"_s
            << QByteArray("{'due_date':'2025-03-21T02:05:00Z','priority':'urgent'}") << kMe << false << false
            << QStringList{u"chips=Hạn 09:05 21/03"_s};
        // Without v 2 the code and the creator are ignored though present, but the priority is
        // still shown.
        QTest::newRow("invite without v ignores code and creator") << u"task_invite"_s
            << QByteArray("{'code':'KV-7','creator_name':'Đức','priority':'low','assignee_id':'a0000000-0000-4000-8000-000000000006','due_date':'2025-03-21T02:05:00Z'}")
            << kMe << false << false
            << QStringList{u"creator="_s, u"chips=Ưu tiên Thấp | Hạn 09:05 21/03"_s, u"bar=none "_s, u"open=filled Mở nhiệm vụ"_s};
        QTest::newRow("invite, added, mine") << u"task_invite"_s << QByteArray("{'added':true}") << kMe << true << false
            << QStringList{u"title=THÊM VÀO NHIỆM VỤ"_s, u"subtitle=Bạn đã thêm vào nhiệm vụ"_s};
        // "added" changes the wording of an invitation only; a reminder keeps its own title and
        // subtitle.
        QTest::newRow("reminder even when added") << u"task_reminder"_s << QByteArray("{'added':true}") << kMe << false << false
            << QStringList{u"title=NHẮC NHIỆM VỤ"_s, u"subtitle=Nhắc bạn hoàn thành nhiệm vụ"_s, u"icon=notifications_active"_s};
        // The version must be the number 2: the text '2' does not count, so the code is ignored.
        QTest::newRow("invite, v as text is no v 2") << u"task_invite"_s
            << QByteArray("{'v':'2','code':'KV-7','task_id':'t1'}") << kMe << false << false << QStringList{u"chips="_s};

        QTest::newRow("done by owner") << u"task_done"_s << QByteArray("{'by_owner':true,'task_id':'t1'}") << kMe << false << false
            << QStringList{u"title=NHIỆM VỤ HOÀN THÀNH"_s, u"subtitle=Đã xác nhận hoàn thành"_s, u"chips=Đã xác nhận"_s,
                           u"open=outline Mở nhiệm vụ"_s};
        // An id that is a number is not turned into text, so the card has no route.
        QTest::newRow("reopened, no id") << u"task_reopen"_s << QByteArray("{'task_id':5}") << kMe << false << false
            << QStringList{u"chips=Đang làm lại"_s, u"route="_s, u"accent=#FFD97706"_s};
        // The task's title moves into a folder chip, and the headline, with no name for the
        // subtask, falls back to "Việc con".
        QTest::newRow("subtask claimed") << u"subtask_claimed"_s << QByteArray("{'task_title':'Báo cáo'}") << kMe << false << false
            << QStringList{u"headline=Việc con"_s, u"chips=Báo cáo"_s, u"chipIcons=folder_open"_s};

        // The list mixes in a plain string, which is skipped. Names are trimmed, a missing one
        // becomes "Tài liệu", and only the second document has a link and so an arrow.
        QTest::newRow("documents") << u"doc_share"_s
            << QByteArray("{'role_label':'Chỉnh sửa','docs':['văn bản',{'name':' Kế hoạch ','doc_type':'doc'}, {'doc_type':'sheet','url':' https://d/x '}]}")
            << kMe << false << false
            << QStringList{u"docs=📄Kế hoạch | 📊Tài liệu ↗"_s, u"chips=Quyền Chỉnh sửa"_s, u"chipIcons=edit"_s, u"open=none "_s};
        // An object in place of the list gives no rows instead of failing, and the role's label
        // decides the chip's icon.
        QTest::newRow("documents, view only") << u"doc_share"_s << QByteArray("{'role_label':'Xem','docs':{}}") << kMe << false << false
            << QStringList{u"docs="_s, u"chipIcons=visibility"_s};

        // 02:00 UTC on the 13th is 09:00 local the day before now(). With the phase "overdue" the
        // first button reports the work as done, where a reminder offers the promise to be on
        // time.
        const QByteArray overdue = "{'phase':'overdue','task_id':'t8','assignee_id':'a0000000-0000-4000-8000-000000000006', 'due_at':'2025-03-13T02:00:00Z'}";
        QTest::newRow("overdue, assignee") << u"task_deadline"_s << overdue << kMe << false << false
            << QStringList{u"title=NHIỆM VỤ QUÁ HẠN"_s, u"chips=Quá hạn · 09:00 13/03"_s, u"buttons=Báo đã hoàn thành | Xin gia hạn (tắt)"_s,
                           u"opacity=1"_s, u"accent=#FFDC2626"_s};
        // Without a phase the card is an ordinary reminder, and a reader who is not the assignee
        // gets neither buttons nor a pill.
        QTest::newRow("reminder, another user") << u"task_deadline"_s
            << QByteArray("{'task_id':'t8','assignee_id':'x','due_at':'2025-03-15T02:00:00Z'}") << kMe << false << false
            << QStringList{u"title=NHẮC HẠN NHIỆM VỤ"_s, u"chips=Hạn 09:00 15/03"_s, u"buttons="_s, u"pill=-"_s};
        // A settled card is faded and loses its bar. The note is present in the metadata but stays
        // out of this pill.
        QTest::newRow("deadline, reported") << u"task_deadline"_s
            << QByteArray("{'status':'done_reported','note':'Chờ chủ xác nhận','assignee_id':'a0000000-0000-4000-8000-000000000006'}")
            << kMe << false << false << QStringList{u"pill=✅ Đã báo hoàn thành"_s, u"opacity=0.7"_s, u"bar=none "_s};
        // Only the owner can confirm, so the button depends on owner_id; the next row has another
        // owner and shows a waiting pill instead.
        QTest::newRow("done request, owner") << u"task_done_request"_s
            << QByteArray("{'task_id':'t9','owner_id':'a0000000-0000-4000-8000-000000000006'}") << kMe << false << false
            << QStringList{u"subtitle=Thành viên đã báo hoàn thành"_s, u"buttons=Xác nhận hoàn thành"_s};
        QTest::newRow("done request, waiting") << u"task_done_request"_s << QByteArray("{'owner_id':'x'}") << kMe << true << false
            << QStringList{u"subtitle=Bạn đã báo hoàn thành"_s, u"pill=⏳ Chờ chủ nhiệm vụ xác nhận"_s};
        QTest::newRow("done request, confirmed") << u"task_done_request"_s << QByteArray("{'status':'confirmed'}") << kMe << false
            << false << QStringList{u"pill=✅ Đã xác nhận hoàn thành"_s, u"opacity=0.7"_s};
        // With only the new date the chip reads "Hạn mới". Unlike the invitation, a missing title
        // leaves the headline empty.
        QTest::newRow("extension, only new due") << u"task_extend_request"_s
            << QByteArray("{'new_due':'2025-03-14T02:05:00Z','owner_id':'a0000000-0000-4000-8000-000000000006','task_id':'t', 'reason':'  Thiếu dữ liệu '}")
            << kMe << false << false
            << QStringList{u"chips=Hạn mới 09:05 14/03"_s, u"buttons=Đồng ý | Từ chối"_s, u"quote=Thiếu dữ liệu"_s, u"headline="_s};
        // With both dates the chip shows the change from old to new: 09:05 13/03 → 09:05 14/03.
        QTest::newRow("extension, both dues, approved") << u"task_extend_request"_s
            << QByteArray("{'old_due':'2025-03-13T02:05:00Z','new_due':'2025-03-14T02:05:00Z','status':'approved'}") << kMe
            << false << false << QStringList{u"chips=09:05 13/03 → 09:05 14/03"_s, u"pill=✅ Đã đồng ý"_s, u"opacity=0.7"_s};
        // The old date alone says nothing about what was asked for, so no chip is made.
        QTest::newRow("extension, no new due") << u"task_extend_request"_s << QByteArray("{'old_due':'2025-03-13T02:05:00Z'}")
            << kMe << false << false << QStringList{u"chips="_s};
        QTest::newRow("outcome, granted") << u"task_extend_result"_s
            << QByteArray("{'approved':true,'new_due':'2025-03-20T02:05:00Z'}") << kMe << false << false
            << QStringList{u"title=GIA HẠN"_s, u"subtitle=Đã đồng ý gia hạn"_s, u"chips=Hạn mới 09:05 20/03"_s, u"headline=Nhiệm vụ"_s,
                           u"route="_s};
        // The kind wins over the metadata: even with "approved" and a new date present, a
        // cancelled request shows no date and a grey accent.
        QTest::newRow("outcome, cancelled") << u"task_extend_cancelled"_s
            << QByteArray("{'approved':true,'new_due':'2025-03-20T02:05:00Z'}") << kMe << false << false
            << QStringList{u"subtitle=Đã huỷ yêu cầu gia hạn"_s, u"chips="_s, u"accent=#FF6B7280"_s};

        // Read by three kinds of reader and reused for the handover below. Local times run from
        // 08:00 on the 17th to 17:00 on the 18th, and the count of 2 comes from total_days.
        const QByteArray leave = "{'request_id':'r1','type':'annual','start_at':'2025-03-17T01:00:00Z','end_at':'2025-03-18T10:00:00Z', 'total_days':2,'reason_preview':' Việc nhà ','approver_id':'a0000000-0000-4000-8000-000000000006','requester_name':'Đức'}";
        QTest::newRow("leave, approver") << u"leave_request"_s << leave << kMe << false << false
            << QStringList{u"title=ĐƠN XIN PHÉP"_s, u"subtitle=Đức gửi đơn xin duyệt"_s, u"headline=Nghỉ phép năm"_s,
                           u"chips=17/03 – 18/03 (2 ngày)"_s, u"quote=Việc nhà"_s, u"buttons=Đồng ý | Từ chối"_s, u"route=/leaves/r1"_s};
        // The sender is recognised by isMine, not by an id, and sees a waiting pill; the next row,
        // with isMine false and another reader, has neither pill nor bar.
        QTest::newRow("leave, requester") << u"leave_request"_s << leave << u"x"_s << true << false
            << QStringList{u"subtitle=Bạn gửi đơn"_s, u"pill=⏳ Đang chờ duyệt"_s, u"bar=none "_s};
        QTest::newRow("leave, other member") << u"leave_request"_s << leave << u"x"_s << false << false
            << QStringList{u"pill=-"_s, u"bar=none "_s};
        // The refusal's note is trimmed and added to the pill. With no dates there is no chip, and
        // a missing name becomes "Nhân sự".
        QTest::newRow("leave, rejected with note") << u"leave_request"_s
            << QByteArray("{'status':'rejected','note':' Thiếu người ','type':'late','type_label':'Đến muộn'}") << kMe << false << false
            << QStringList{u"pill=❌ Bị từ chối · Thiếu người"_s, u"opacity=0.7"_s, u"headline=Đến muộn"_s, u"chips="_s,
                           u"subtitle=Nhân sự gửi đơn xin duyệt"_s};
        QTest::newRow("leave, forged id") << u"leave_request"_s << QByteArray("{'request_id':'new'}") << kMe << false << false
            << QStringList{u"route="_s};
        // The same metadata as a handover asks for no decision: no pill, and no fading.
        QTest::newRow("handover with days") << u"leave_handover"_s << leave << kMe << false << false
            << QStringList{u"title=BÀN GIAO CÔNG VIỆC"_s, u"subtitle=Đức nhờ bạn hỗ trợ"_s, u"headline=Đức xin Nghỉ phép năm"_s,
                           u"chips=17/03 – 18/03 (2 ngày)"_s, u"pill=-"_s, u"opacity=1"_s};
        // Without total_days only the date is written, with no count. The fallbacks here are "Đồng
        // nghiệp" for the name and "Khác" for the type.
        QTest::newRow("handover without days") << u"leave_handover"_s
            << QByteArray("{'start_at':'2025-03-17T01:00:00Z','end_at':'2025-03-17T10:00:00Z'}") << kMe << false << false
            << QStringList{u"chips=17/03"_s, u"headline=Đồng nghiệp xin Khác"_s};

        // The duty date equals the day of now(), and log_id names the entry the button reports on.
        QTest::newRow("duty today") << u"duty_roster_assigned"_s
            << QByteArray("{'log_id':'l1','roster_id':'r','duty_date':'2025-03-14'}") << kMe << false << false
            << QStringList{u"subtitle=Trực ngày 14/03/2025"_s, u"headline=Trực nhật"_s, u"buttons=Xác nhận đã làm xong"_s,
                           u"route=/duty-roster/r"_s};
        // Without a log_id there is nothing to report on, so the button is missing and no pill
        // takes its place.
        QTest::newRow("duty today without log") << u"duty_roster_assigned"_s << QByteArray("{}") << kMe << false << false
            << QStringList{u"subtitle=Tới lượt bạn trực"_s, u"buttons="_s, u"pill=-"_s, u"route="_s};
        QTest::newRow("duty reported") << u"duty_roster_assigned"_s << QByteArray("{'log_id':'l1','status':'done_reported'}")
            << kMe << false << false << QStringList{u"pill=✅ Đã báo hoàn thành — chờ quản lý duyệt"_s, u"opacity=0.85"_s};
        // A missing status is read as still waiting for the manager, so both answers are offered.
        QTest::newRow("review without status") << u"duty_roster_review"_s
            << QByteArray("{'log_id':'l2','duty_date':'2025-03-13','assignee_name':'Đức'}") << kMe << false << false
            << QStringList{u"subtitle=Đức đã báo hoàn thành ngày 13/03/2025"_s, u"buttons=Hoàn thành | Chưa hoàn thành"_s,
                           u"opacity=1"_s};
        QTest::newRow("review, missed") << u"duty_roster_review"_s << QByteArray("{'log_id':'l2','status':'confirmed_missed'}")
            << kMe << false << false << QStringList{u"pill=❌ Đã đánh dấu chưa hoàn thành"_s, u"opacity=0.85"_s};
        // A result that does not say it was approved is shown as missed, with the matching icon.
        QTest::newRow("result, missed") << u"duty_roster_result"_s << QByteArray("{'duty_date':'2025-03-13'}") << kMe << false << false
            << QStringList{u"subtitle=Chưa hoàn thành ngày 13/03/2025"_s, u"icon=cancel"_s};
        // from_date belongs to the colleague and to_date to the reader. The bar's target is the
        // swap's own id, and there is no record to open.
        QTest::newRow("swap request") << u"duty_swap_request"_s
            << QByteArray("{'swap_id':'s1','from_user_name':'Đức','from_date':'2025-03-12','to_date':'2025-03-13'}") << kMe << false
            << false
            << QStringList{u"headline="_s, u"chips=Đức: 12/03/2025 | Bạn nhận: 13/03/2025"_s, u"buttons=Đồng ý | Từ chối"_s,
                           u"open=none "_s, u"bar=duty s1"_s};
        QTest::newRow("swap declined") << u"duty_swap_request"_s << QByteArray("{'swap_id':'s1','status':'declined'}") << kMe
            << false << false << QStringList{u"pill=❌ Bạn đã từ chối"_s, u"opacity=0.85"_s};
        // After a refusal nothing changes hands, so both dates are left out although the metadata
        // has them.
        QTest::newRow("swap result, declined") << u"duty_swap_result"_s
            << QByteArray("{'status':'declined','from_date':'2025-03-12','to_date':'2025-03-13'}") << kMe << false << false
            << QStringList{u"subtitle=Đồng nghiệp đã từ chối"_s, u"chips="_s};
        // Accepted, the chips put the reader's new day, to_date, first and the colleague's,
        // from_date, second.
        QTest::newRow("swap result, accepted") << u"duty_swap_result"_s
            << QByteArray("{'status':'accepted','from_date':'2025-03-12','to_date':'2025-03-13'}") << kMe << false << false
            << QStringList{u"chips=Bạn nhận: 13/03/2025 | Họ nhận: 12/03/2025"_s};
        // Equal first and last days are written as one date, and the reason is trimmed before its
        // label is added.
        QTest::newRow("cancel notice, one day") << u"duty_manager_cancel_notice"_s
            << QByteArray("{'from_date':'2025-03-14','to_date':'2025-03-14','reason':' Mất điện '}") << kMe << false << false
            << QStringList{u"subtitle=Ngày 14/03/2025"_s, u"reason=Lý do: Mất điện"_s, u"pill=⚠️ Bạn KHÔNG cần trực ngày này"_s};
        // Once the days are restored the reason for cancelling is dropped, though it is still in
        // the metadata.
        QTest::newRow("cancel notice, range, restored") << u"duty_manager_cancel_notice"_s
            << QByteArray("{'from_date':'2025-03-14','to_date':'2025-03-16','restored':true,'reason':'x'}") << kMe << false << false
            << QStringList{u"subtitle=Ngày 14/03/2025 – 16/03/2025"_s, u"reason="_s, u"pill=✅ Bạn trực lại như bình thường"_s};
        QTest::newRow("roster updated, dark") << u"duty_roster_updated"_s << QByteArray("{}") << kMe << false << true
            << QStringList{u"title=ĐỔI LỊCH TRỰC"_s, u"accent=#FFFBBF24"_s, u"opacity=1"_s};
        QTest::newRow("roster cancelled") << u"duty_roster_cancelled"_s << QByteArray("{}") << kMe << false << false
            << QStringList{u"title=HUỶ LỊCH TRỰC"_s, u"opacity=0.7"_s};

        // Of five entries the empty string and the number 7 are skipped, leaving 3 for the title
        // and subtitle. The shared hours, 10:00–11:30 UTC, come first as 17:00–18:30, then one
        // chip per day.
        QTest::newRow("calendar, three dates") << u"calendar_occurrence_cancelled"_s
            << QByteArray("{'kind':'calendar_occurrence_cancelled','occurrence_start':'2025-03-18T10:00:00Z','occurrence_end':'2025-03-18T11:30:00Z', 'occurrence_dates':['2025-03-18T10:00:00Z','','2025-03-20T10:00:00Z',7,'2025-03-25T10:00:00Z']}")
            << kMe << false << false
            << QStringList{u"title=BỎ 3 BUỔI"_s, u"subtitle=3 buổi này không diễn ra"_s,
                           u"chips=17:00–18:30 | 18/03 | 20/03 | 25/03"_s, u"opacity=0.7"_s, u"route="_s};
        // At most six dates get a chip and the rest are summed up: 8 − 6 gives "+2 buổi".
        QTest::newRow("calendar, eight dates") << u"calendar_occurrence_restored"_s
            << QByteArray("{'kind':'calendar_occurrence_restored','all_day':true,'occurrence_dates':['2025-03-01','2025-03-02','2025-03-03', '2025-03-04','2025-03-05','2025-03-06','2025-03-07','2025-03-08']}")
            << kMe << false << false
            << QStringList{u"title=MỞ LẠI 8 BUỔI"_s,
                           u"chips=01/03 | 02/03 | 03/03 | 04/03 | 05/03 | 06/03 | +2 buổi | Cả ngày"_s};
        // occurrence_count sets the number in the title, but the "+n" chip counts only listed
        // dates, so three dates and a count of 8 give no "+5".
        QTest::newRow("calendar, count 8 of three dates") << u"calendar_occurrence_cancelled"_s
            << QByteArray("{'kind':'calendar_occurrence_cancelled','occurrence_count':8,'all_day':true, 'occurrence_dates':['2025-03-01','2025-03-02','2025-03-03']}")
            << kMe << false << false << QStringList{u"title=BỎ 8 BUỔI"_s, u"chips=01/03 | 02/03 | 03/03 | Cả ngày"_s};
        // A single occurrence gets the singular wording, and its hour and date share one chip.
        QTest::newRow("calendar, one occurrence") << u"calendar_occurrence_cancelled"_s
            << QByteArray("{'kind':'calendar_occurrence_cancelled','occurrence_count':1,'occurrence_start':'2025-03-18T10:00:00Z', 'occurrence_dates':['2025-03-18T10:00:00Z']}")
            << kMe << false << false
            << QStringList{u"title=BỎ MỘT BUỔI"_s, u"subtitle=Buổi này không diễn ra"_s, u"chips=17:00 18/03"_s};
        // A fractional member count is cut, not rounded: 2.9 shows "2 người". The dates run from
        // 07:00 on the 14th to 08:00 on the 16th local, so both days are named.
        QTest::newRow("calendar invite, people") << u"calendar_invite"_s
            << QByteArray("{'kind':'calendar_invite','event_id':'e1','event_title':' Họp ','member_count':2.9,'location':' P2 ', 'recurring':true,'all_day':true,'occurrence_start':'2025-03-14T00:00:00Z','occurrence_end':'2025-03-16T01:00:00Z'}")
            << kMe << false << false
            << QStringList{u"title=LỜI MỜI"_s, u"headline=Họp"_s, u"chips=14/03 – 16/03/2025 | Cả ngày | P2 | 2 người | Lặp lại"_s,
                           u"route=/calendar/e1"_s, u"open=outline Mở sự kiện"_s};
        // One member is not worth a chip; the count appears from two people on.
        QTest::newRow("calendar, one person") << u"calendar_invite"_s << QByteArray("{'kind':'calendar_invite','member_count':1}")
            << kMe << false << false << QStringList{u"chips="_s, u"headline=Sự kiện"_s};
        QTest::newRow("calendar updated") << u"calendar_updated"_s
            << QByteArray("{'kind':'calendar_updated','changed':['title','time','location']}") << kMe << false << false
            << QStringList{u"subtitle=Tên sự kiện, Thời gian và Địa điểm đã thay đổi"_s};
        // The metadata carries no kind here, so the kind passed to workflowCardView() is enough to
        // choose the card.
        QTest::newRow("calendar reminder, late") << u"calendar_reminder"_s << QByteArray("{'late':true}") << kMe << false << true
            << QStringList{u"title=LỊCH HẸN"_s, u"subtitle=Đã bắt đầu"_s, u"accent=#FF60A5FA"_s};
    }
    void cardShows()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, json);
        QFETCH(QString, viewer);
        QFETCH(bool, isMine);
        QFETCH(bool, dark);
        QFETCH(QStringList, expected);
        CardInput in;
        in.metadata = meta(json.constData());
        // Without this check a typo in a row would give an empty object, and the row would quietly
        // test the card's fallbacks.
        QVERIFY2(!in.metadata.isEmpty() || json == "{}", "the row's metadata parses");
        in.viewerId = viewer;
        in.isMine = isMine;
        // The fixed time goes in with the input, so words such as "today" and "overdue" do not
        // depend on when the tests run.
        in.now = now();
        in.dark = dark;
        const WorkflowCardView v = workflowCardView(kind, in);
        for (const QString &e : expected) {
            // Split at the first "=", so the value itself may contain more of them. A failed
            // QCOMPARE leaves the slot, so only the first wrong part of a row is reported.
            const qsizetype eq = e.indexOf(u'=');
            QCOMPARE(part(v, e.left(eq)), e.mid(eq + 1));
        }
    }

    // The metadata stays empty, so the subtitles depend on the sender's name and showSender alone.
    void senderLines()
    {
        CardInput in;
        in.now = now();
        in.senderName = u"Đức"_s;
        in.showSender = true;
        QCOMPARE(workflowCardView(u"task_invite"_s, in).subtitle, u"Đức giao cho bạn"_s);
        QCOMPARE(workflowCardView(u"doc_share"_s, in).subtitle, u"Đức chia sẻ với bạn"_s);
        QCOMPARE(workflowCardView(u"task_reopen"_s, in).subtitle, u"Đức đã mở lại nhiệm vụ"_s);
        // The name is still set; the flag alone switches the cards to wording without a sender.
        in.showSender = false;
        QCOMPARE(workflowCardView(u"task_invite"_s, in).subtitle, u"Bạn được giao nhiệm vụ"_s);
        QCOMPARE(workflowCardView(u"subtask_claimed"_s, in).subtitle, u"Đã nhận làm việc con"_s);
    }

    // The extension sheet, once it exists, enables "Xin gia hạn".
    void extensionButtonFollowsTheSheet()
    {
        // The metadata makes the reader the assignee of a task due tomorrow, so the bar is shown
        // and the flag is the only thing left to decide the second button.
        CardInput in;
        in.now = now();
        in.viewerId = kMe;
        in.metadata = meta("{'task_id':'t','assignee_id':'a0000000-0000-4000-8000-000000000006','due_at':'2025-03-15T02:00:00Z'}");
        in.extensionSheet = true;
        // The "(tắt)" suffix seen in the cardShows() rows is gone, which means that the button is
        // enabled.
        QCOMPARE(part(workflowCardView(u"task_deadline"_s, in), u"buttons"_s), u"Tôi sẽ hoàn thành đúng hạn | Xin gia hạn"_s);
    }
};

// Starts only a QCoreApplication, so the tests run without a display or a window system.
QTEST_GUILESS_MAIN(TestWorkflowCards)
#include "tst_workflow_cards.moc"
