// The poll rules without a backend: how an edit pairs old and new options, the percentages, the poll
// form (fields, checks, summary, deadline on the Vietnam clock), what the card shows from a poll and its
// votes, and the vote sheet's selection. The device zone is pinned to UTC+1 and "now" is a fake clock.
#include "features/chat/polls/create_poll_form.h"
#include "features/chat/polls/poll_card_model.h"
#include "features/chat/polls/poll_option_pairing.h"
#include "features/chat/polls/poll_tally.h"
#include "features/chat/polls/poll_time.h"
#include "features/chat/polls/poll_vote_session.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include <ctime>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Creator of the polls from makePoll unless another is named, and also the viewer passed to show
// and start. The voters from votesAt are "u0", "u1" and so on, so they do not mix with it.
const QString kMe = u"me"_s;

// Builds the poll through Poll::fromJson, from a row with the backend's column names, so the
// fixtures go through the parser too. The ids are fixed: two polls made here share "p1" and "m1".
Poll makePoll(const QStringList &options, bool anonymous = false, bool multiple = false,
              std::optional<QDateTime> expiresAt = std::nullopt, const QString &createdBy = kMe)
{
    QJsonArray opts;
    for (const QString &o : options)
        opts.append(o);
    QJsonObject row{{u"id"_s, u"p1"_s},           {u"message_id"_s, u"m1"_s},     {u"question"_s, u"Ăn gì?"_s},
                    {u"options"_s, opts},         {u"anonymous"_s, anonymous},    {u"multiple_choice"_s, multiple},
                    {u"created_by"_s, createdBy}};
    // Without a deadline the key is left out altogether. With one it is written as UTC, so the
    // device zone has no part in it.
    if (expiresAt)
        row.insert(u"expires_at"_s, expiresAt->toUTC().toString(Qt::ISODate));
    // Dereferenced without a check, so the row above must hold whatever fromJson requires.
    return *Poll::fromJson(row);
}

// Makes one vote per entry, each from a different voter: {0, 0, 7} gives u0 and u1 on option 0 and
// u2 on option 7. The indexes are not held against a poll, which lets a test vote for an option
// that does not exist.
QList<PollVote> votesAt(const QList<int> &indexes)
{
    QList<PollVote> out;
    int n = 0;
    for (int i : indexes) {
        const QString k = QString::number(n++);
        out.append(PollVote(u"u"_s + k, i, u"Người "_s + k));
    }
    return out;
}

QDateTime utc(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

} // namespace

// The form, the card model and the vote session are driven by direct calls and checked right after
// them, with no event loop to wait for. The tests share one fake clock, fixed at 07:25 UTC on 5
// March 2026, and the deadlines below are chosen around that moment.
class TestPollRules : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;

private Q_SLOTS:
    void initTestCase()
    {
        // The device zone differs from both UTC and Vietnam (UTC+7), so code that mixes up the
        // three clocks shows a wrong hour instead of passing by luck. The sign is reversed in
        // POSIX zone strings, and tzset makes the C library read the new value.
        qputenv("TZ", "UTC-1"); // POSIX: one hour ahead of UTC
        tzset();
        m_clock = std::make_unique<FakeClock>(utc(2026, 3, 5, 7, 25)); // 14:25 in Vietnam
        // setClock takes a plain pointer, so m_clock must stay alive until cleanupTestCase takes
        // it out again.
        setClock(m_clock.get());
    }

    void cleanupTestCase() { setClock(nullptr); }

    // ---- edits keep the votes of options whose text stays

    void pairing_data()
    {
        QTest::addColumn<QStringList>("old");
        QTest::addColumn<QStringList>("next");
        // Entry i tells where old option i ended up in the new list, with -1 for an option that
        // has no partner there.
        QTest::addColumn<QList<int>>("newIndexOfOld");
        QTest::newRow("unchanged") << QStringList{u"A"_s, u"B"_s, u"C"_s} << QStringList{u"A"_s, u"B"_s, u"C"_s}
                                   << QList<int>{0, 1, 2};
        // A has no partner; B and C move up by one, from 1 to 0 and from 2 to 1.
        QTest::newRow("first removed") << QStringList{u"A"_s, u"B"_s, u"C"_s} << QStringList{u"B"_s, u"C"_s}
                                       << QList<int>{-1, 0, 1};
        QTest::newRow("one reworded") << QStringList{u"A"_s, u"B"_s, u"C"_s} << QStringList{u"A"_s, u"B2"_s, u"C"_s}
                                      << QList<int>{0, -1, 2};
        // Read by old index: A is now at 1, B at 2 and C at 0.
        QTest::newRow("reordered") << QStringList{u"A"_s, u"B"_s, u"C"_s} << QStringList{u"C"_s, u"A"_s, u"B"_s}
                                   << QList<int>{1, 2, 0};
        // The surrounding spaces are ignored, so "  B " at new index 0 is the partner of old B at
        // index 1.
        QTest::newRow("trimmed texts match") << QStringList{u"A"_s, u"B"_s} << QStringList{u"  B "_s, u"A"_s}
                                             << QList<int>{1, 0};
        // A new option can serve only one old one. The first X takes new index 0, Y finds nothing,
        // and the second X finds its text already used up.
        QTest::newRow("equal texts pair in order") << QStringList{u"X"_s, u"Y"_s, u"X"_s} << QStringList{u"X"_s, u"Z"_s}
                                                   << QList<int>{0, -1, -1};
    }

    void pairing()
    {
        QFETCH(QStringList, old);
        QFETCH(QStringList, next);
        QFETCH(QList<int>, newIndexOfOld);
        QList<PollOption> options;
        for (const QString &t : old)
            options.append(PollOption(t, u"adder"_s));
        const PollOptionPairing p = pairPollOptions(options, next);
        QCOMPARE(p.newIndexOfOld, newIndexOfOld);
        // The two index lists must mirror each other: where old i went to new j, entry j has to
        // point back to i. Dropped options have no entry to check.
        for (qsizetype i = 0; i < newIndexOfOld.size(); ++i)
            if (newIndexOfOld[i] >= 0)
                QCOMPARE(p.oldIndexOfNew[newIndexOfOld[i]], int(i));
    }

    // Many options reordered: each finds its partner without reading every option before it.
    void pairingManyOptions()
    {
        QList<PollOption> options;
        QStringList next;
        for (int i = 0; i < 100'000; ++i)
            options.append(PollOption(u"Lựa chọn %1"_s.arg(i)));
        // Reversed, so old option i belongs at new index 99,999 - i, which puts partners as far
        // apart as 99,999 places.
        for (qsizetype i = options.size() - 1; i >= 0; --i)
            next.append(options[i].text());
        // Old option 7 is already paired with its first copy at 99,992, so this one, at index
        // 100,000, counts as new.
        next.append(options[7].text()); // a second copy finds no partner left
        const PollOptionPairing p = pairPollOptions(options, next);
        QCOMPARE(p.newIndexOfOld.first(), 99'999);
        QCOMPARE(p.newIndexOfOld.last(), 0);
        QCOMPARE(p.oldIndexOfNew.last(), -1);
        QVERIFY(p.droppedOld().isEmpty());
        // With an even number of options, reversing leaves none in its place, since i = 99,999 - i
        // has no whole solution. So all of them count as moves.
        QCOMPARE(p.moves().size(), 100'000);
    }

    // ---- percentages: integers, halves up

    void percent_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("expected");
        QTest::newRow("1 of 3") << 1 << 3 << 33;
        // 66.67 goes up to 67, so with 1 of 3 at 33 the two shares add up to 100.
        QTest::newRow("2 of 3") << 2 << 3 << 67;
        // Exactly 12.5, the case that tells halves-up from cutting off or from rounding to the
        // even neighbour, which would both give 12.
        QTest::newRow("1 of 8 (12.5)") << 1 << 8 << 13;
        QTest::newRow("3 of 8 (37.5)") << 3 << 8 << 38;
        // A total of zero answers 0 and must not reach a division.
        QTest::newRow("no votes") << 0 << 0 << 0;
    }

    void percent()
    {
        QFETCH(int, count);
        QFETCH(int, total);
        QFETCH(int, expected);
        QCOMPARE(PollTally::percent(count, total), expected);
    }

    // ---- the form

    void newFormDefaultsAndFields()
    {
        CreatePollForm form;
        QCOMPARE(form.title(), u"Tạo bình chọn"_s);
        QCOMPARE(form.options(), QStringList({QString(), QString()}));
        // Two fields are the minimum, so neither of the first two can be taken away.
        QVERIFY(!form.canRemove(0) && !form.canRemove(1));
        QCOMPARE(form.summary(), u"Người tham gia có thể chọn một đáp án. Mọi người được thêm lựa chọn của riêng mình."_s);
        QVERIFY(form.warning().isEmpty());
        // Relies on canAddOption turning false for the loop to end, which happens at six fields.
        while (form.canAddOption())
            form.addOption();
        QCOMPARE(form.options().size(), 6);
        // Past the limit the call does nothing; the limit does not depend on the caller asking
        // canAddOption first.
        form.addOption();
        QCOMPARE(form.options().size(), 6);
        // Down to five fields, which makes room for one more.
        form.removeOption(3);
        QVERIFY(form.canAddOption());
        form.setMultipleChoice(true);
        form.setAnonymous(true);
        form.setAllowAddOptions(false);
        // Each setting shapes its own part of the text: the choice sentence changes, the one about
        // adding options goes, and the anonymity sentence comes in.
        QCOMPARE(form.summary(), u"Người tham gia có thể chọn nhiều đáp án. Phiếu bầu ẩn danh."_s);
    }

    void submitChecks_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("kept");
        // The middle field holds only spaces and is left out, and " B" is stored as "B", so three
        // fields give two options.
        QTest::newRow("blanks dropped") << u" Ăn gì? "_s << QStringList{u"A"_s, u"  "_s, u" B"_s} << QString()
                                        << QStringList{u"A"_s, u"B"_s};
        // Both the question and the options are invalid here; the error for the question is the
        // one reported.
        QTest::newRow("blank question first") << u"   "_s << QStringList{QString(), QString()}
                                              << u"Vui lòng nhập câu hỏi"_s << QStringList();
        // Two fields are filled in, but one holds only a space, so a single valid option is left.
        QTest::newRow("one option") << u"Ăn gì?"_s << QStringList{u"A"_s, u" "_s} << u"Cần ít nhất 2 lựa chọn hợp lệ"_s
                                    << QStringList();
    }

    void submitChecks()
    {
        QFETCH(QString, question);
        QFETCH(QStringList, options);
        QFETCH(QString, error);
        QFETCH(QStringList, kept);
        CreatePollForm form;
        form.setQuestion(question);
        // A new form has two fields already, so only a row with more options adds any.
        while (form.options().size() < options.size())
            form.addOption();
        for (qsizetype i = 0; i < options.size(); ++i)
            form.setOption(int(i), options[i]);
        // submit returns true exactly in the rows that expect no error text, and only then is the
        // draft read.
        QCOMPARE(form.submit(), error.isEmpty());
        QCOMPARE(form.error(), error);
        if (error.isEmpty()) {
            QCOMPARE(form.draft()->question, question.trimmed());
            QCOMPARE(form.draft()->options, kept);
            QVERIFY(!form.draft()->expiresAt);
        }
    }

    void deadlineOnTheVietnamClock()
    {
        CreatePollForm form;
        // 14:25 in Vietnam: the picker opens on today 15:00, from today to the same day next year.
        QCOMPARE(form.pickerStart(), QDateTime(QDate(2026, 3, 5), QTime(15, 0)));
        QCOMPARE(form.pickerFirstDay().date(), QDate(2026, 3, 5));
        // The last day is the same date one year on, not a fixed number of hours.
        QCOMPARE(form.pickerLastDay().date(), QDate(2027, 3, 5));
        // The picker answers fields: 20:30 read as Vietnam time is 13:30 UTC, 14:30 on this device.
        form.takePickedExpiry(QDateTime(QDate(2026, 3, 5), QTime(20, 30)));
        QVERIFY(form.hasExpiry());
        QCOMPARE(form.expiresAt()->toUTC(), utc(2026, 3, 5, 13, 30));
        QCOMPARE(form.expiresAt()->toLocalTime().time(), QTime(14, 30));
        QCOMPARE(form.expiryText(), u"05/03/2026 lúc 20:30"_s);
        // 02:00 UTC plus seven hours is 09:00 in Vietnam; on this device the clock would read
        // 03:00.
        QCOMPARE(poll_time::longText(utc(2026, 3, 5, 2, 0)), u"05/03/2026 lúc 09:00"_s);
        QCOMPARE(poll_time::shortText(utc(2026, 3, 5, 2, 0)), u"05/03 09:00"_s);
        // Dismissing the picker answers nothing: the form stays as it was.
        form.takePickedExpiry(QDateTime());
        QCOMPARE(form.expiryText(), u"05/03/2026 lúc 20:30"_s);
        form.clearExpiry();
        QVERIFY(!form.hasExpiry());
        form.setQuestion(u"Q"_s);
        form.setOption(0, u"A"_s);
        form.setOption(1, u"B"_s);
        QVERIFY(form.submit());
        // A deadline that was set and then cleared must not find its way into the draft.
        QVERIFY(!form.draft()->expiresAt);
    }

    void editMode_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("votes");
        // How many fields the loaded form shows, which can differ from the number of options in
        // the poll.
        QTest::addColumn<int>("fields");
        QTest::addColumn<QString>("warning");
        // More than the six a form lets the user add: the eight stay, but no further one can be
        // added.
        QTest::newRow("eight options, no votes") << 8 << 0 << 8 << QString();
        // One option is padded with an empty field to the minimum of two, and the three votes
        // bring up the warning with their number in it.
        QTest::newRow("one option, three votes")
            << 1 << 3 << 2
            << u"Bình chọn đã có 3 phiếu. Sửa hoặc xoá một lựa chọn sẽ xoá luôn phiếu đã bầu cho lựa chọn đó."_s;
    }

    void editMode()
    {
        QFETCH(int, options);
        QFETCH(int, votes);
        QFETCH(int, fields);
        QFETCH(QString, warning);
        QStringList texts;
        for (int i = 0; i < options; ++i)
            texts << u"O"_s + QString::number(i);
        CreatePollForm form;
        form.load(makePoll(texts, true, true, utc(2026, 3, 6, 0, 0)), votes);
        QCOMPARE(form.title(), u"Sửa bình chọn"_s);
        QCOMPARE(form.submitLabel(), u"Lưu thay đổi"_s);
        QCOMPARE(form.options().size(), fields);
        QCOMPARE(form.canAddOption(), fields < 6);
        // The first two fields are fixed by position, even in a poll with eight options.
        QVERIFY(!form.canRemove(1));
        // With two fields index 2 does not exist, so the answer is false; with eight it is the
        // first that can be removed.
        QCOMPARE(form.canRemove(2), fields > 2);
        QVERIFY(form.multipleChoice() && form.anonymous() && form.hasExpiry());
        QCOMPARE(form.warning(), warning);
    }

    // ---- the card and the voters sheet

    void cardFromVotes()
    {
        PollCardModel card;
        card.show(std::nullopt, {}, kMe);
        QVERIFY(!card.hasPoll());

        card.show(makePoll({u"A"_s, u"B"_s, u"C"_s}), {}, kMe);
        QCOMPARE(card.totalText(), u"0 phiếu"_s);
        QCOMPARE(card.voteButtonText(), u"Bình chọn"_s);
        // Without votes the card leaves the percentage text empty, whereas the voters sheet
        // further down writes "0%" for an option nobody chose.
        for (const QVariant &o : card.options()) {
            QCOMPARE(o.toMap().value(u"fraction"_s).toDouble(), 0.0);
            QCOMPARE(o.toMap().value(u"percentText"_s).toString(), QString());
        }
        QCOMPARE(card.deleteMessage(), u"Cuộc bình chọn sẽ bị xoá khỏi nhóm. Không khôi phục lại được."_s);

        // Five voters on A, one of them me; one vote on an option that no longer exists.
        QList<PollVote> votes = votesAt({0, 0, 0, 0, 7});
        // Appended last and without a name, which the checks on the voter groups below depend on.
        votes.append(PollVote(kMe, 0, std::nullopt));
        card.show(makePoll({u"A"_s, u"B"_s, u"C"_s}), votes, kMe);
        const QVariantMap a = card.options().at(0).toMap();
        QCOMPARE(a.value(u"count"_s).toInt(), 5);
        // The vote on the missing option still counts in the total: 5 of 6 is 83.3, shown as 83%.
        // Without it A would stand at 100%.
        QCOMPARE(a.value(u"percentText"_s).toString(), u"83%"_s); // 5 of 6 rows
        QCOMPARE(a.value(u"mine"_s).toBool(), true);
        // At most three voters are listed on the tile and the rest are given as a number: 3 + 2 =
        // 5.
        QCOMPARE(a.value(u"voters"_s).toList().size(), 3);
        QCOMPARE(a.value(u"moreVoters"_s).toInt(), 2);
        QCOMPARE(card.totalText(), u"6 phiếu"_s);
        QCOMPARE(card.voteButtonText(), u"Thay đổi bình chọn"_s);
        QCOMPARE(card.deleteMessage(),
                 u"Cuộc bình chọn và 6 phiếu đã bầu sẽ bị xoá khỏi nhóm. Không khôi phục lại được."_s);

        const QVariantList groups = card.voterGroups();
        // One group per option, including B and C, which have no votes. The vote on index 7 gets
        // no group.
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).toMap().value(u"summary"_s).toString(), u"5 phiếu · 83%"_s);
        QCOMPARE(groups.at(1).toMap().value(u"summary"_s).toString(), u"0 phiếu · 0%"_s);
        // The viewer's own vote was added last and so ends the group. With no name stored, the
        // general word for a user is shown instead.
        const QVariantMap mine = groups.at(0).toMap().value(u"voters"_s).toList().last().toMap();
        QCOMPARE(mine.value(u"name"_s).toString(), u"Người dùng"_s);
        QVERIFY(mine.value(u"mine"_s).toBool());
        QVERIFY(!groups.at(0).toMap().value(u"voters"_s).toList().first().toMap().value(u"mine"_s).toBool());

        // Anonymous: counts, no avatars, and the sheet shows no one.
        card.show(makePoll({u"A"_s, u"B"_s}, true), votesAt({0, 1, 1}), kMe);
        // Two of three is 66.7, rounded to 67. Being anonymous hides the voters but not the
        // counts.
        QCOMPARE(card.options().at(1).toMap().value(u"percentText"_s).toString(), u"67%"_s);
        QVERIFY(card.options().at(1).toMap().value(u"voters"_s).toList().isEmpty());
        QVERIFY(card.voterGroups().isEmpty());
    }

    void cardBadgesAndOwner()
    {
        PollCardModel card;
        // The deadline is 02:00 UTC on 6 March, which is still ahead of the clock and reads as
        // 09:00 in Vietnam.
        card.show(makePoll({u"A"_s, u"B"_s}, false, true, utc(2026, 3, 5, 2, 0).addDays(1), u"someone"_s), {}, kMe);
        QVERIFY(!card.expired());
        QVERIFY(!card.isOwner());
        QCOMPARE(card.expiryBadge(), u"Hạn: 06/03 09:00"_s);
        // 07:00 UTC lies 25 minutes before the fake time, so the poll is over, and the badge says
        // so instead of naming the hour. No creator is given, so it is the viewer's own.
        card.show(makePoll({u"A"_s, u"B"_s}, false, false, utc(2026, 3, 5, 7, 0)), {}, kMe);
        QVERIFY(card.expired());
        QVERIFY(card.isOwner());
        QCOMPARE(card.expiryBadge(), u"Đã đóng"_s);
    }

    // ---- the vote sheet

    void singleChoiceSelection()
    {
        PollVoteSession s;
        // Another voter is on option 1 and the viewer on 0. Only the viewer's vote may show up in
        // the opening selection.
        QList<PollVote> votes = votesAt({1});
        votes.append(PollVote(kMe, 0));
        s.start(makePoll({u"A"_s, u"B"_s, u"C"_s}), votes, kMe, nullptr, nullptr);
        QCOMPARE(s.selection(), QSet<int>({0}));
        QVERIFY(!s.isChanged());
        // In a single-choice poll a tap on another tile moves the choice, so {0} becomes {2}.
        s.toggle(2);
        QCOMPARE(s.selection(), QSet<int>({2}));
        QVERIFY(s.isChanged());
        s.toggle(0);
        QVERIFY(!s.isChanged()); // back to the choice at opening
        s.toggle(0);             // tapping the chosen tile clears it: a withdrawal to send
        QVERIFY(s.selection().isEmpty());
        QVERIFY(s.isChanged());
        // The new option lands at the end, index 3 after A, B and C, and is selected even though
        // the choice had just been cleared.
        s.optionAdded(u"D"_s);
        QCOMPARE(s.options().size(), 4);
        QCOMPARE(s.options().last().toMap().value(u"text"_s).toString(), u"D"_s);
        QCOMPARE(s.selection(), QSet<int>({3}));
    }

    void multipleChoiceSelection()
    {
        PollVoteSession s;
        s.start(makePoll({u"A"_s, u"B"_s}, false, true), {PollVote(kMe, 1)}, kMe, nullptr, nullptr);
        s.toggle(0);
        QCOMPARE(s.selection(), QSet<int>({0, 1}));
        // With multiple choice the added option joins the selection instead of replacing it.
        s.optionAdded(u"C"_s);
        QCOMPARE(s.selection(), QSet<int>({0, 1, 2}));
        // Tapping a chosen tile takes out that one alone; the others stay.
        s.toggle(1);
        QCOMPARE(s.selection(), QSet<int>({0, 2}));
    }

    void addRowLimit()
    {
        QStringList texts;
        for (int i = 0; i < 11; ++i)
            texts << u"O"_s + QString::number(i);
        PollVoteSession s;
        s.start(makePoll(texts), {}, kMe, nullptr, nullptr);
        // Eleven options leave room for one more; the twelfth, added next, closes the row.
        QVERIFY(s.canAddOption());
        s.optionAdded(u"O11"_s);
        QVERIFY(!s.canAddOption());
    }

    void aSaveAfterTheDeadlineFails()
    {
        PollVoteSession s;
        QSignalSpy errors(&s, &PollVoteSession::errorRaised);
        QSignalSpy closes(&s, &PollVoteSession::closeRequested);
        // Closed 25 minutes before the fake time. The sheet still opens and takes a choice; it is
        // the save that is refused.
        s.start(makePoll({u"A"_s, u"B"_s}, false, false, utc(2026, 3, 5, 7, 0)), {}, kMe, nullptr, nullptr);
        s.toggle(0);
        s.submit();
        // The error is there as soon as submit returns, without waiting.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(), u"Gửi bình chọn thất bại"_s);
        QCOMPARE(closes.size(), 0);
        QVERIFY(!s.submitting());
        // As with a failed request, the sheet stays open, is not busy and keeps the choice.
        QCOMPARE(s.selection(), QSet<int>({0}));
    }
};

QTEST_GUILESS_MAIN(TestPollRules)
#include "tst_poll_rules.moc"
