// The event form's rules without a backend: a new form's times and texts, the quick-create draft, the
// start and end corrections, the time texts, all-day, switching between an event and the duty roster,
// which types each mode may choose, copying a stored event or roster in, and what a save sends.
#include "features/duty/form/event_form_fields.h"
#include "features/duty/views/event_form_state.h"
#include "features/calendar/models/event_form_draft.h"
#include "state/provider.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <time.h>

namespace tst_event_form {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Qt::LocalTime is resolved when this is called, so the value depends on the zone that
// initTestCase sets. Qt Test runs initTestCase before the data functions, so their rows are built
// in the same zone as the checks.
QDateTime local(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// Searches the options by key. An unknown key gives an empty map, whose "enabled" then reads as
// false, the same as for an option that is present but disabled.
QVariantMap optionOf(const EventFormState &s, const QString &key)
{
    for (const QVariant &v : s.typeOptions())
        if (v.toMap().value(u"key"_s) == key)
            return v.toMap();
    return {};
}

// Only the id and display_name are given, so the fill tests rely on fromJson accepting a profile
// with just these two.
Profile profile(const QString &id, const QString &name)
{
    return Profile::fromJson(QJsonObject{{u"id"_s, id}, {u"display_name"_s, name}}).value();
}

// One entry in the shape setMembers takes. The key is "displayName" here, unlike the
// "display_name" of the stored JSON used by profile().
QVariantList person(const QString &id, const QString &name)
{
    return {QVariantMap{{u"id"_s, id}, {u"displayName"_s, name}}};
}

} // namespace

// The tests share nothing but the fake clock. Each one builds its own fields or form, so they can
// run alone or in any order. Where a container is used it is declared before the form, so the form
// is destroyed first.
class TestEventForm : public QObject
{
    Q_OBJECT

    // 5 March 2026, 15:30 local time.
    FakeClock m_clock{QDateTime(QDate(2026, 3, 5), QTime(8, 30), Qt::UTC)};

    // A new form (no route id) started at the fake clock's now.
    std::unique_ptr<EventFormState> newForm(ProviderContainer &c, const QVariant &draft = {})
    {
        // The draft goes in before attach. Tests read the form as soon as this returns: without a
        // route id there is nothing to load, so no waiting is needed.
        auto s = std::make_unique<EventFormState>();
        s->setDraft(draft);
        s->attach(&c);
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // tzset makes the C library read the changed TZ. The zone is UTC+7 without daylight
        // saving, so the clock's 08:30 UTC is 15:30 here and a stored 02:00Z shows as 09:00. On
        // another zone the expected texts would not match.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
        setClock(&m_clock);
    }
    // setClock was given the address of a member of this object, so the global pointer is cleared
    // before the object goes away.
    void cleanupTestCase() { setClock(nullptr); }

    // Opened at 15:30 without a draft: today 09:00–10:00, not moved to the current time.
    void newFormWaitsForATitle()
    {
        ProviderContainer c;
        auto s = newForm(c);
        QCOMPARE(s->status(), int(EventFormState::Ready));
        QCOMPARE(s->pageTitle(), u"Tạo lịch"_s);
        // No year in the text, because the date lies in the clock's own year; timeText_data has
        // the case where the year is shown.
        QCOMPARE(s->startText(), u"09:00 05/03"_s);
        QCOMPARE(s->endText(), u"10:00 05/03"_s);
        QCOMPARE(s->submitLabel(), u"Tạo lịch"_s);
        QCOMPARE(s->membersText(), u"Chỉ mình tôi"_s);
        QCOMPARE(s->typeLabel(), u"Khác"_s);
        QVERIFY(!s->canSubmit());
        QCOMPARE(s->hint(), u"Chưa nhập tiêu đề."_s);
        // Spaces alone count as no title.
        s->setTitle(u"   "_s);
        QVERIFY(!s->canSubmit());
        // The submit toast of a missing field is an error, not a success.
        QSignalSpy toast(s.get(), &EventFormState::toast);
        // Submitting an incomplete form is allowed: it toasts the same text as the hint and starts
        // no save, so submitting() stays false.
        s->submit();
        QCOMPARE(toast.size(), 1);
        QCOMPARE(toast.at(0).at(0).toString(), u"Chưa nhập tiêu đề."_s);
        // The signal's second argument is the error flag.
        QVERIFY(toast.at(0).at(1).toBool());
        QVERIFY(!s->submitting());
        s->setTitle(u"Họp giao ban"_s);
        QVERIFY(s->canSubmit());
        QCOMPARE(s->hint(), QString());
    }

    // The title column is a QVariant so that a row can have no title at all, which is different
    // from an empty one. In the last row 14:00 to 13:00 is kept as given and only marked invalid;
    // a draft is not corrected the way applyEnd corrects a picked end.
    void draft_data()
    {
        QTest::addColumn<QVariant>("title");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("fieldTitle");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("no title") << QVariant() << local(2026, 3, 6, 14) << local(2026, 3, 6, 15) << u""_s << false;
        QTest::newRow("typed title") << QVariant(u"Đi khách"_s) << local(2026, 3, 6, 14) << local(2026, 3, 6, 15)
                                     << u"Đi khách"_s << false;
        QTest::newRow("end before start") << QVariant(u"Đi khách"_s) << local(2026, 3, 6, 14) << local(2026, 3, 6, 13)
                                          << u"Đi khách"_s << true;
    }
    void draft()
    {
        QFETCH(QVariant, title);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, fieldTitle);
        QFETCH(bool, invalid);
        EventFormDraft d;
        // Without a title in the row, d.title stays unset and the form must show an empty text.
        if (title.isValid())
            d.title = title.toString();
        d.start = start;
        d.end = end;
        ProviderContainer c;
        auto s = newForm(c, QVariant::fromValue(d));
        QCOMPARE(s->title(), fieldTitle);
        QCOMPARE(s->fields().start, std::optional<QDateTime>(start));
        QCOMPARE(s->fields().end, std::optional<QDateTime>(end));
        QCOMPARE(s->timeInvalid(), invalid);
        // The invalid row has a title, so the hint can only be about the times and not about the
        // missing title.
        if (invalid) {
            QVERIFY(!s->canSubmit());
            QCOMPARE(s->hint(), u"Giờ kết thúc phải sau giờ bắt đầu."_s);
        }
    }

    // A new start keeps the duration; no positive duration gives one hour.
    void pickStart_data()
    {
        // The old start is 09:00 in each row and the new one is 14:00. An end of 11:00 is two
        // hours on, so it moves to 16:00. Ends of 09:00 and 08:00 give a duration of zero and of
        // minus one hour, so both become 14:00 + 1 h = 15:00.
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("two hours kept") << local(2026, 3, 5, 11) << local(2026, 3, 5, 16);
        QTest::newRow("equal times") << local(2026, 3, 5, 9) << local(2026, 3, 5, 15);
        QTest::newRow("end before start") << local(2026, 3, 5, 8) << local(2026, 3, 5, 15);
    }
    void pickStart()
    {
        QFETCH(QDateTime, end);
        QFETCH(QDateTime, expected);
        // Works on the fields alone, with no form or container. fresh() gives 09:00–10:00, and
        // only the end is replaced before the start is picked.
        EventFormFields f = EventFormFields::fresh(m_clock.now());
        f.end = end;
        f.pickStart(local(2026, 3, 5, 14));
        QCOMPARE(f.start, std::optional<QDateTime>(local(2026, 3, 5, 14)));
        QCOMPARE(f.end, std::optional<QDateTime>(expected));
    }

    // An end at or before the start becomes start + 1 h, and the correction is said as an error.
    void pickEnd_data()
    {
        // The new form starts at 09:00, so picks of 08:00 and 09:00 both become 10:00, and the
        // toast names the corrected time. 11:30 is later than the start and stays. An empty toast
        // column means that no toast may come.
        QTest::addColumn<QDateTime>("picked");
        QTest::addColumn<QDateTime>("expected");
        QTest::addColumn<QString>("toast");
        QTest::newRow("before start") << local(2026, 3, 5, 8) << local(2026, 3, 5, 10)
                                      << u"Giờ kết thúc phải sau giờ bắt đầu — đã tự đặt thành 10:00 05/03."_s;
        QTest::newRow("at start") << local(2026, 3, 5, 9) << local(2026, 3, 5, 10)
                                  << u"Giờ kết thúc phải sau giờ bắt đầu — đã tự đặt thành 10:00 05/03."_s;
        QTest::newRow("after start") << local(2026, 3, 5, 11, 30) << local(2026, 3, 5, 11, 30) << QString();
    }
    void pickEnd()
    {
        QFETCH(QDateTime, picked);
        QFETCH(QDateTime, expected);
        QFETCH(QString, toast);
        ProviderContainer c;
        auto s = newForm(c);
        // The spy is made after the form has started, so it counts only what applyEnd emits.
        QSignalSpy toasts(s.get(), &EventFormState::toast);
        s->applyEnd(picked);
        QCOMPARE(s->fields().end, std::optional<QDateTime>(expected));
        QCOMPARE(toasts.size(), toast.isEmpty() ? 0 : 1);
        if (!toast.isEmpty()) {
            QCOMPARE(toasts.at(0).at(0).toString(), toast);
            QVERIFY(toasts.at(0).at(1).toBool());
        }
    }

    void timeText_data()
    {
        // The year is added only when it differs from the year passed in, which is 2026 in each
        // row. All-day leaves out the hour, and a missing value gives the prompt to choose a time.
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("text");
        QTest::newRow("this year") << local(2026, 3, 14, 9) << false << u"09:00 14/03"_s;
        QTest::newRow("next year") << local(2027, 1, 5, 9) << false << u"09:00 05/01/2027"_s;
        QTest::newRow("all day, next year") << local(2027, 1, 5, 9) << true << u"05/01/2027"_s;
        QTest::newRow("none") << QDateTime() << false << u"Chọn thời gian"_s;
    }
    void timeText()
    {
        QFETCH(QDateTime, value);
        QFETCH(bool, allDay);
        QFETCH(QString, text);
        EventFormFields f;
        f.allDay = allDay;
        // An invalid QDateTime in the row stands for "no time" and is passed as nullopt, the way
        // the fields hold an unset time.
        QCOMPARE(f.timeText(value.isValid() ? std::optional<QDateTime>(value) : std::nullopt, 2026), text);
    }

    // All-day changes only the flag: the saved times still carry 09:00 and 10:00.
    void allDayKeepsTheTimes()
    {
        ProviderContainer c;
        auto s = newForm(c);
        s->setTitle(u"Nghỉ lễ"_s);
        s->setAllDay(true);
        QCOMPARE(s->startText(), u"05/03"_s);
        QCOMPARE(s->endText(), u"05/03"_s);
        // eventWrite builds the values to send from the fields alone, so what a save would carry
        // can be checked without a backend.
        const EventWrite w = s->fields().eventWrite();
        QVERIFY(w.allDay);
        QCOMPARE(w.start, local(2026, 3, 5, 9));
        QCOMPARE(w.end, local(2026, 3, 5, 10));
    }

    // "Họp" → "Trực nhật" → "Họp" keeps both sections' values; only the shown one decides and is sent.
    void switchingTypeKeepsBothSections()
    {
        ProviderContainer c;
        auto s = newForm(c);
        s->setTitle(u"Họp tổ"_s);
        s->selectType(u"meeting"_s);
        // The new form's 09:00 start becomes 14:00 on 9 March. This value is looked for again
        // after the detour through the roster type.
        s->applyStart(local(2026, 3, 9, 14));
        s->setMembers(person(u"b"_s, u"Trần Bình"_s));
        s->setRecurrence(QVariant::fromValue(EventRecurrence(u"weekly"_s, 2, std::nullopt)));
        s->selectType(u"duty_roster"_s);
        QVERIFY(s->isDuty());
        QCOMPARE(s->pageTitle(), u"Tạo lịch trực"_s);
        // The event section is complete and the title is set, yet the form cannot be sent: with
        // the roster type chosen, the missing assignment is what counts.
        QVERIFY(!s->canSubmit());
        QCOMPARE(s->hint(), u"Cần gán ít nhất 1 thứ có người trực."_s);
        QCOMPARE(s->dutyText(), u"Chưa gán thứ nào"_s);
        QCOMPARE(s->dutyChips().value(0).toMap().value(u"name"_s).toString(), u"Chưa chọn"_s);
        // Weekday 1 is Monday and fills the first chip. Its label is "Thứ 2" because Vietnamese
        // names Monday as the second day, so the number in the label is one higher than the stored
        // weekday.
        s->setAssignments({QVariantMap{{u"weekday"_s, 1}, {u"id"_s, u"c"_s}, {u"displayName"_s, u"Lê Cường"_s}}});
        QVERIFY(s->canSubmit());
        QCOMPARE(s->dutyText(), u"Đã gán 1/6 thứ"_s);
        QCOMPARE(s->dutyChips().value(0).toMap().value(u"label"_s).toString() + s->dutyChips().value(0).toMap().value(u"name"_s).toString(),
                 u"Thứ 2: Lê Cường"_s);
        s->selectType(u"meeting"_s);
        QVERIFY(!s->isDuty());
        QCOMPARE(s->typeLabel(), u"Họp"_s);
        QCOMPARE(s->startText(), u"14:00 09/03"_s);
        QCOMPARE(s->membersText(), u"1 người được mời"_s);
        QCOMPARE(s->fields().recurrence, EventRecurrence(u"weekly"_s, 2, std::nullopt));
        // The assignment made under the roster type is still held while the event is shown, so
        // going back to the roster would not lose it.
        QCOMPARE(s->fields().assignments.size(), 1);
        // For an event, the key given to selectType is also the category that is saved.
        QCOMPARE(s->fields().category, u"meeting"_s);
    }

    // Event edit cannot become the roster; roster edit cannot change type at all.
    void typeLocking_data()
    {
        // The ids decide everything here: with neither, all types are open; with an event id only
        // the roster type is closed; with a roster id the whole choice is locked.
        QTest::addColumn<QString>("eventId");
        QTest::addColumn<QString>("rosterId");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("dutyEnabled");
        QTest::addColumn<bool>("meetingEnabled");
        QTest::newRow("new") << u""_s << u""_s << false << true << true;
        QTest::newRow("event edit") << u"e1"_s << u""_s << false << false << true;
        QTest::newRow("roster edit") << u""_s << u"r1"_s << true << false << false;
    }
    void typeLocking()
    {
        QFETCH(QString, eventId);
        QFETCH(QString, rosterId);
        QFETCH(bool, locked);
        QFETCH(bool, dutyEnabled);
        QFETCH(bool, meetingEnabled);
        // The form is never attached, so nothing is loaded and the lock has to follow from the ids
        // alone.
        EventFormState s;
        s.setEventId(eventId);
        s.setRosterId(rosterId);
        QCOMPARE(s.typeLocked(), locked);
        QCOMPARE(optionOf(s, u"duty_roster"_s).value(u"enabled"_s).toBool(), dutyEnabled);
        QCOMPARE(optionOf(s, u"meeting"_s).value(u"enabled"_s).toBool(), meetingEnabled);
        // On a locked form the toggle does nothing and the list stays closed.
        s.toggleTypeList();
        QCOMPARE(s.typeListOpen(), !locked);
        // Choosing a disabled type is ignored. In the roster row isDuty is false as well, because
        // without attach no roster has been filled in.
        s.selectType(u"duty_roster"_s);
        QCOMPARE(s.isDuty(), dutyEnabled);
        // An accepted choice must close the list; after a refused one the list may be open or
        // closed.
        QVERIFY(!s.typeListOpen() || !dutyEnabled);
    }

    // The creator is not a participant of the form; a member without a profile is "Thành viên" and
    // still sent back.
    void fillEvent()
    {
        // "me" is both the creator and a member, "b" has a profile and "gone" has none, so one
        // event covers the three cases.
        const CalendarEvent e = CalendarEvent::fromJson(QJsonObject{
            {u"id"_s, u"e1"_s}, {u"title"_s, u"Họp"_s}, {u"created_by"_s, u"me"_s},
            {u"start_at"_s, u"2026-03-09T02:00:00Z"_s}, {u"end_at"_s, u"2026-03-09T03:00:00Z"_s},
            {u"member_ids"_s, QJsonArray{u"me"_s, u"b"_s, u"gone"_s}}, {u"repeat_freq"_s, u"weekly"_s},
            {u"category"_s, u"meeting"_s}}).value();
        EventFormFields f;
        // The map also holds a profile for "me". The creator is therefore left out for being the
        // creator, not for lacking a profile.
        f.fillEvent(e, {{u"b"_s, profile(u"b"_s, u"Trần Bình"_s)}, {u"me"_s, profile(u"me"_s, u"An"_s)}});
        QCOMPARE(f.members.size(), 2);
        QCOMPARE(f.members.at(0).displayName(), u"Trần Bình"_s);
        QCOMPARE(f.members.at(1).displayName(), u"Thành viên"_s);
        QCOMPARE(f.eventWrite().memberIds, (QStringList{u"b"_s, u"gone"_s}));
        QCOMPARE(f.category, u"meeting"_s);
        QCOMPARE(f.recurrence.frequency(), u"weekly"_s);
        QCOMPARE(f.start, std::optional<QDateTime>(local(2026, 3, 9, 9)));
        // Makes the list b, gone, b. removeMember must take out both entries of "b", not just the
        // first, or the id would still be sent.
        f.members.append(f.members.at(0));
        f.removeMember(u"b"_s);
        QCOMPARE(f.eventWrite().memberIds, (QStringList{u"gone"_s}));
    }

    // The stored reminder time: a value outside a day falls back like one that does not read.
    void fillRoster_data()
    {
        // Hour and minute fall back separately, the hour to 08 and the minute to 00. "25:70:00"
        // loses both and gives 08:00, while "09:75:00" keeps its hour and gives 09:00.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stored form") << u"07:05:00"_s << u"07:05"_s;
        QTest::newRow("short hour") << u"7:05:00"_s << u"07:05"_s;
        QTest::newRow("empty") << u""_s << u"08:00"_s;
        QTest::newRow("outside a day") << u"25:70:00"_s << u"08:00"_s;
        QTest::newRow("minute outside an hour") << u"09:75:00"_s << u"09:00"_s;
    }
    void fillRoster()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // The same person stands on weekdays 1 and 4, which must stay two assignments. The
        // description is only spaces, so the write must carry none.
        const DutyRoster r = DutyRoster::fromJson(QJsonObject{
            {u"id"_s, u"r1"_s}, {u"title"_s, u"Trực nhật"_s}, {u"created_by"_s, u"me"_s},
            {u"start_date"_s, u"2026-03-02"_s}, {u"notify_time"_s, stored}, {u"description"_s, u"  "_s},
            {u"weekday_assignments"_s, QJsonArray{QJsonObject{{u"weekday"_s, 1}, {u"assignee_id"_s, u"b"_s}},
                                                  QJsonObject{{u"weekday"_s, 4}, {u"assignee_id"_s, u"b"_s}}}}}).value();
        EventFormFields f;
        f.fillRoster(r, {{u"b"_s, profile(u"b"_s, u"Trần Bình"_s)}});
        QVERIFY(f.type == EventFormFields::Type::DutyRoster);
        QCOMPARE(f.cadence.notifyTimeText(), shown);
        QCOMPARE(dutyCadenceSummary(f.cadence), u"Nhắc "_s + shown + u" mỗi ngày, áp dụng từ 02/03/2026"_s);
        const DutyRosterWrite w = f.rosterWrite();
        // The corrected time is what gets sent, not the stored text: a roster stored with
        // "25:70:00" goes back as 08:00.
        QCOMPARE(w.notifyTime, shown);
        QCOMPARE(w.weekdayAssignees, (QMap<int, QString>{{1, u"b"_s}, {4, u"b"_s}}));
        QCOMPARE(w.description, std::nullopt);
        QCOMPARE(f.assignments.value(4).displayName(), u"Trần Bình"_s);
    }

    // Texts are sent trimmed, a blank description or place as none.
    void eventWriteTrims()
    {
        EventFormFields f = EventFormFields::fresh(m_clock.now());
        f.title = u"  Họp  "_s;
        f.location = u"   "_s;
        f.description = u" Mang laptop "_s;
        const EventWrite w = f.eventWrite();
        QCOMPARE(w.title, u"Họp"_s);
        QCOMPARE(w.location, std::nullopt);
        QCOMPARE(w.description, std::optional<QString>(u"Mang laptop"_s));
        // No type was chosen, so the category is the new form's default, the one labelled "Khác".
        QCOMPARE(w.category, u"other"_s);
    }
};

} // namespace tst_event_form

// The form state is tested without any window, so an application without a GUI is enough. The moc
// include below is needed because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(tst_event_form::TestEventForm)
#include "tst_event_form.moc"
