// The task form's rules without a backend: name folding, quick due chips, image intake, the save checks,
// the edit's activity detail, the people lists, the subtask editor and the chrome's save button state.
#include "features/tasks/form/desc_images.h"
#include "features/tasks/form/due_chips.h"
#include "features/tasks/form/people_models.h"
#include "features/tasks/form/subtask_editor_state.h"
#include "features/tasks/form/task_form_header.h"
#include "features/tasks/form/task_form_rules.h"
#include "features/tasks/form/task_form_state.h"
#include "features/tasks/models/name_fold.h"
#include "utils/clock.h"
#include "zone_guard.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// The defaults describe an active member, so a test spells out only what differs. The result is
// taken without checking ok(), so the fields must stay parseable.
Profile person(const QString &id, const QString &name, const QString &role = u"member"_s,
               const QString &status = u"active"_s)
{
    return Profile::fromJson(QJsonObject{{u"id"_s, id}, {u"display_name"_s, name}, {u"role"_s, role}, {u"status"_s, status}})
        .value();
}

// The order is part of the tests: lists are compared in it, rows are addressed by index, and one
// test replaces entry 1. The bot p3 and the disabled p4 are there to be filtered out, p2 is the
// only admin, and p1 and p5 hold the same syllable with and without accents.
QList<Profile> directory()
{
    return {person(u"p1"_s, u"Đồng Nai"_s), person(u"p2"_s, u"Nguyễn Văn An"_s, u"admin"_s),
            person(u"p3"_s, u"Trợ lý"_s, u"bot"_s), person(u"p4"_s, u"Phan Văn Vinh"_s, u"member"_s, u"disabled"_s),
            person(u"p5"_s, u"Lê Thị Dong"_s)};
}

// Reads the ids through the model's rows from top to bottom, so a comparison covers the filter and
// the order at once.
QStringList ids(const PeoplePickModel &m)
{
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out << m.data(m.index(i), PeoplePickModel::PersonIdRole).toString();
    return out;
}

using kv::test::ZoneGuard;

// Installs a fake clock for one scope. QCOMPARE leaves the test function on failure, so the reset
// has to sit in a destructor to happen then as well. It resets to nullptr and not to the clock
// installed before, so two guards must not be nested.
class ClockGuard
{
public:
    explicit ClockGuard(const QDateTime &now) : clock(now) { setClock(&clock); }
    ~ClockGuard() { setClock(nullptr); }
    FakeClock clock;
};

} // namespace

class TaskFormLogicTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Creates the file in the temporary directory, which goes away with the test object. Opening
    // for writing empties an existing file, so data rows can reuse a name such as big.png with
    // another size.
    QString file(const QString &name, qint64 size)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.resize(size); // sparse: the size is there without writing it
        return path;
    }

private Q_SLOTS:
    // ---- folding names for the people searches

    void searchFindsNamesWithoutAccentsOrCase_data()
    {
        // Each query has to find p1, "Đồng Nai".
        QTest::addColumn<QString>("query");
        QTest::newRow("with accents") << u"đồng"_s;
        QTest::newRow("upper case") << u"DONG"_s;
        QTest::newRow("plain") << u"dong"_s;
        QTest::newRow("spaces around") << u"  Đồng "_s;
    }
    void searchFindsNamesWithoutAccentsOrCase()
    {
        QFETCH(QString, query);
        PeoplePickModel model;
        model.setCandidates(std::make_shared<PeopleCandidates>(directory()));
        model.setSearchText(query);
        // Asks only whether p1 is among the results, since p5, "Lê Thị Dong", folds to the same
        // syllable and is found too.
        QVERIFY(ids(model).contains(u"p1"_s));
    }

    void everyVietnameseLetterFoldsToItsBase()
    {
        // Both strings run letter by letter in step: 17 for a, 11 for e, 5 for i, 17 for o, 11 for
        // u, 5 for y and 1 for d, 67 in all. A letter added to one needs its base at the same
        // place in the other.
        const QString letters = u"àáạảãâầấậẩẫăằắặẳẵèéẹẻẽêềếệểễìíịỉĩòóọỏõôồốộổỗơờớợởỡùúụủũưừứựửữỳýỵỷỹđ"_s;
        const QString bases = u"aaaaaaaaaaaaaaaaaeeeeeeeeeeeiiiiiooooooooooooooooouuuuuuuuuuuyyyyyd"_s;
        // Catches the literal being saved in decomposed form by an editor: each accent would then
        // be a unit of its own and the length would exceed 67.
        QCOMPARE(letters.size(), 67);
        QCOMPARE(foldPersonName(letters), bases);
        // Upper-case letters fold to the lower-case bases, so case and accents go in a single
        // step.
        QCOMPARE(foldPersonName(letters.toUpper()), bases);
        // Decomposed text (a base letter and a combining mark) stays as it is, only lower-cased.
        const QString decomposed = u"E\u0301"_s;
        QCOMPARE(foldPersonName(decomposed), u"e\u0301"_s);
    }

    // ---- the people lists

    void peopleListsLeaveOutBotsAndDisabledAndMarkTheChosen()
    {
        PeoplePickModel model;
        // Attached before the first change, the tester checks the model's signals and indexes
        // through each later reset and filter, and reports a breach as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCandidates(std::make_shared<PeopleCandidates>(directory()));
        // The remaining rows are 0 for p1, 1 for p2 and 2 for p5; the index checks below rely on
        // that.
        QCOMPARE(ids(model), (QStringList{u"p1"_s, u"p2"_s, u"p5"_s}));
        QCOMPARE(model.data(model.index(1), PeoplePickModel::SubtitleRole).toString(), u"Quản trị viên"_s);
        QCOMPARE(model.data(model.index(0), PeoplePickModel::SubtitleRole).toString(), u"Thành viên"_s);
        // p4 is chosen but not listed, because disabled. A chosen id without a row must do no
        // harm, and row 2 is still marked for p5.
        model.setChosen({u"p5"_s, u"p4"_s});
        QVERIFY(model.data(model.index(2), PeoplePickModel::ChosenRole).toBool());
        QVERIFY(!model.data(model.index(0), PeoplePickModel::ChosenRole).toBool());
        // Narrowing and widening again keep the list in the directory's order.
        model.setSearchText(u"van"_s);
        // "van" matches "Văn" in two names, p2 and p4, but the search does not bring the disabled
        // p4 back.
        QCOMPARE(ids(model), QStringList{u"p2"_s});
        model.setSearchText(u"zzz"_s);
        QVERIFY(model.noMatch());
        model.setSearchText(QString());
        QCOMPARE(ids(model), (QStringList{u"p1"_s, u"p2"_s, u"p5"_s}));
    }

    void aTapRemovesAChosenPersonAndAnotherAppendsThemAtTheEnd()
    {
        TaskFormState form;
        form.memberSearch()->setCandidates(std::make_shared<PeopleCandidates>(directory()));
        // The chosen list goes p1, then p1 and p2, then p2 alone, then p2 and p1: someone removed
        // and chosen again loses the old place.
        form.toggleMember(u"p1"_s);
        form.toggleMember(u"p2"_s);
        form.toggleMember(u"p1"_s);
        QCOMPARE(form.members()->ids(), QStringList{u"p2"_s});
        form.toggleMember(u"p1"_s);
        QCOMPARE(form.members()->ids(), (QStringList{u"p2"_s, u"p1"_s}));
        // Row 0 of the search list is p1, so toggling on the form also updates the marks in its
        // search model.
        QVERIFY(form.memberSearch()->data(form.memberSearch()->index(0), PeoplePickModel::ChosenRole).toBool());
        // Disabled later: still a chip, no longer offered.
        QList<Profile> later = directory();
        // Entry 1 is p2, who is already chosen; only the status changes.
        later[1] = person(u"p2"_s, u"Nguyễn Văn An"_s, u"admin"_s, u"disabled"_s);
        form.memberSearch()->setCandidates(std::make_shared<PeopleCandidates>(later));
        QCOMPARE(form.members()->ids(), (QStringList{u"p2"_s, u"p1"_s}));
        // The chip still has its name although p2 has left the offered people, and shows just the
        // last word of "Nguyễn Văn An".
        QCOMPARE(form.members()->data(form.members()->index(0), ChosenPeopleModel::ShortNameRole).toString(), u"An"_s);
        QVERIFY(!ids(*form.memberSearch()).contains(u"p2"_s));
    }

    // ---- quick due chips

    void dueChipsCountCalendarDays_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QTime>("dueTime"); // invalid: no due
        QTest::addColumn<QList<QDate>>("days");
        QTest::addColumn<QTime>("time");
        const QDate sat(2025, 3, 8), sun(2025, 3, 9), wed(2025, 3, 5);
        // On a Saturday the third chip falls on the same day as the first. With no due set, the
        // chips take 18:00.
        QTest::newRow("Saturday: the weekend is today")
            << sat << QTime() << QList<QDate>{sat, sat.addDays(1), sat, sat.addDays(7)} << QTime(18, 0);
        // Sunday does not count as the current weekend: 9 March plus six days is Saturday 15
        // March.
        QTest::newRow("Sunday: the weekend is six days on")
            << sun << QTime() << QList<QDate>{sun, sun.addDays(1), sun.addDays(6), sun.addDays(7)} << QTime(18, 0);
        // From Wednesday 5 March the weekend is three days on, Saturday 8 March.
        QTest::newRow("a due at 09:30 keeps its time")
            << wed << QTime(9, 30) << QList<QDate>{wed, wed.addDays(1), wed.addDays(3), wed.addDays(7)} << QTime(9, 30);
    }
    void dueChipsCountCalendarDays()
    {
        QFETCH(QDate, today);
        QFETCH(QTime, dueTime);
        QFETCH(QList<QDate>, days);
        QFETCH(QTime, time);
        // The due lies 20 days ahead, beyond the furthest chip at 7 days, so it can pass on its
        // time but not its date.
        const std::optional<QDateTime> due =
            dueTime.isValid() ? std::optional<QDateTime>(QDateTime(today.addDays(20), dueTime)) : std::nullopt;
        const QList<DueChip> chips = quickDueChips(today, due);
        QCOMPARE(chips.size(), 4);
        QCOMPARE(chips.at(0).label, u"Hôm nay"_s);
        QCOMPARE(chips.at(1).label, u"Ngày mai"_s);
        QCOMPARE(chips.at(2).label, u"Cuối tuần"_s);
        QCOMPARE(chips.at(3).label, u"+1 tuần"_s);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(chips.at(i).value.date(), days.at(i));
            QCOMPARE(chips.at(i).value.time(), time);
        }
    }

    void dueTodayOnASaturdaySelectsTodayAndTheWeekend()
    {
        const QDate sat(2025, 3, 8);
        // The due's day is also the day of the "today" and weekend chips, so two are selected at
        // once. Code that expects a single selected chip would be wrong.
        const QList<DueChip> chips = quickDueChips(sat, QDateTime(sat, QTime(7, 0)));
        QVERIFY(chips.at(0).selected);
        QVERIFY(!chips.at(1).selected);
        QVERIFY(chips.at(2).selected);
        QVERIFY(!chips.at(3).selected);
    }

    void editorChipsKeepTheirDayAcrossTheEndOfSummerTime()
    {
        // The zone must be in place before the editor works out today: 22:30 UTC on the 25th is
        // already 00:30 on the 26th in Berlin, so a count from the UTC date would start a day
        // early.
        const ZoneGuard zone("Europe/Berlin");
        // Sunday 26 October 2025, 00:30 in Berlin; the clocks go back at 03:00 that night.
        const ClockGuard clock(QDateTime(QDate(2025, 10, 25), QTime(22, 30), Qt::UTC));
        SubtaskEditorState editor(std::make_shared<PeopleCandidates>(), std::nullopt);
        const QVariantList chips = editor.dueChips();
        QCOMPARE(chips.at(0).toMap().value(u"value"_s).toDateTime().date(), QDate(2025, 10, 26));
        // 26 October lasts 25 hours here. Adding 24 hours to 00:30 gives 23:30 on the same day, so
        // tomorrow has to be found by counting days.
        QCOMPARE(chips.at(1).toMap().value(u"value"_s).toDateTime().date(), QDate(2025, 10, 27));
        // The 26th is a Sunday, so the weekend chip jumps six days to Saturday 1 November.
        QCOMPARE(chips.at(2).toMap().value(u"value"_s).toDateTime().date(), QDate(2025, 11, 1));
        editor.applyDueChip(1);
        QCOMPARE(editor.due()->date(), QDate(2025, 10, 27));
        // The editor began without a due, so the applied chip brings the default 18:00, and the
        // clock change does not shift it by an hour.
        QCOMPARE(editor.due()->time(), QTime(18, 0));
    }

    void dueCardLines()
    {
        // The day has no leading zero, while the hour and minute below are padded to two digits.
        QCOMPARE(dueDateLine(QDateTime(QDate(2025, 3, 5), QTime(9, 7))), u"5 Tháng 3, 2025"_s);
        QCOMPARE(dueTimeLine(QDateTime(QDate(2025, 3, 5), QTime(9, 7))), u"09:07"_s);
        // Without a due both lines still have text: the first says there is none, the second
        // invites a tap.
        QCOMPARE(dueDateLine(std::nullopt), u"Không có"_s);
        QCOMPARE(dueTimeLine(std::nullopt), u"Bấm để chọn ngày"_s);
    }

    // ---- description images

    void pickedFilesAreJudgedBySize_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("added");
        QTest::addColumn<QStringList>("errors");
        // The limit is 20 × 1024 × 1024 = 20,971,520 bytes and is inclusive. The expected count
        // includes small.jpg, so 2 means that both files were taken.
        QTest::newRow("exactly 20 MB") << qint64(20'971'520) << 2 << QStringList();
        QTest::newRow("one byte more") << qint64(20'971'521) << 1 << QStringList{u"big.png quá lớn — tối đa 20 MB"_s};
        // An empty file is left out silently; only a file that is too large gives an error.
        QTest::newRow("empty") << qint64(0) << 1 << QStringList();
        // Far more than memory holds: refused from its size alone, never read.
        QTest::newRow("64 GB") << (qint64(64) << 30) << 1 << QStringList{u"big.png quá lớn — tối đa 20 MB"_s};
    }
    void pickedFilesAreJudgedBySize()
    {
        QFETCH(qint64, size);
        QFETCH(int, added);
        QFETCH(QStringList, errors);
        // small.jpg comes second on purpose: it must be the last image in every case, which shows
        // that a refused file does not stop the ones after it.
        const DescIntake in = intakePickedFiles({file(u"big.png"_s, size), file(u"small.jpg"_s, 10)});
        QCOMPARE(in.images.size(), added);
        QCOMPARE(in.errors, errors);
        QCOMPARE(in.images.last().name, u"small.jpg"_s);
        QVERIFY(in.images.last().bytes.isEmpty()); // kept by path, read at upload
        // The image refers to the picked file itself, not to a copy, so that file must still exist
        // when the upload reads it.
        QCOMPARE(in.images.last().path, m_dir.filePath(u"small.jpg"_s));
    }

    void imageTypesAndDrops_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("mimes");
        QTest::addColumn<QString>("info");
        // A file that is no image is passed over without a word as long as the drop also holds an
        // image.
        QTest::newRow("dropped pdf and png") << true << QStringList{u"a.pdf"_s, u"b.png"_s} << QStringList{u"image/png"_s} << QString();
        // Only when nothing usable is left does the hint appear, and it goes to info, not to the
        // errors.
        QTest::newRow("dropped pdf only") << true << QStringList{u"a.pdf"_s} << QStringList() << u"Chỉ thả được ảnh vào phần mô tả"_s;
        // The extension is matched without regard to case.
        QTest::newRow("dropped upper-case jpg") << true << QStringList{u"PHOTO.JPG"_s} << QStringList{u"image/jpeg"_s} << QString();
        // Both the type and the extension are mapped: "heif" is reported as image/heic, not
        // image/heif.
        QTest::newRow("picked heif") << false << QStringList{u"x.heif"_s} << QStringList{u"image/heic"_s} << QString();
        QTest::newRow("picked tiff") << false << QStringList{u"x.tiff"_s} << QStringList{u"image/tiff"_s} << QString();
        QTest::newRow("picked tif") << false << QStringList{u"x.tif"_s} << QStringList{u"image/tiff"_s} << QString();
        // With no dot, the whole name is taken as the extension, so a file called "webp" counts as
        // a WebP image.
        QTest::newRow("picked name without a dot") << false << QStringList{u"webp"_s} << QStringList{u"image/webp"_s} << QString();
    }
    void imageTypesAndDrops()
    {
        QFETCH(bool, dropped);
        QFETCH(QStringList, names);
        QFETCH(QStringList, mimes);
        QFETCH(QString, info);
        QStringList paths;
        for (const QString &n : names)
            paths << file(n, 100);
        // The two entry points share the type mapping, but the data expects the hint only from a
        // drop.
        const DescIntake in = dropped ? intakeDroppedFiles(paths) : intakePickedFiles(paths);
        QStringList got;
        for (const DescImage &i : in.images)
            got << i.mime;
        QCOMPARE(got, mimes);
        QCOMPARE(in.info, info);
        QVERIFY(in.errors.isEmpty());
    }

    void pastedPictures()
    {
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'x');
        // Of the three pictures the 108-byte PNG is kept, the empty one is dropped silently, and
        // the one a single byte over the limit gives the only error.
        const DescIntake in = intakePastedImages({PastedImage{png, u"png"_s, u"image/png"_s},
                                                  PastedImage{QByteArray(), u"png"_s, u"image/png"_s},
                                                  PastedImage{QByteArray(20'971'521, 'x'), u"jpg"_s, u"image/jpeg"_s}});
        QCOMPARE(in.images.size(), 1);
        // A pasted picture has no file name, so it gets "anh" plus the given extension.
        QCOMPARE(in.images.at(0).name, u"anh.png"_s);
        QCOMPARE(in.images.at(0).mime, u"image/png"_s);
        // For the same reason the message says "Ảnh" where a picked file would be named.
        QCOMPARE(in.errors, QStringList{u"Ảnh quá lớn — tối đa 20 MB"_s});
    }

    // ---- the save's checks and ids

    void checksRunInOrder_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("images");
        QTest::addColumn<QString>("me");
        QTest::addColumn<QStringList>("owners");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<bool>("due");
        QTest::addColumn<QString>("failure");
        const QStringList me{u"me"_s};
        // Everything but the title is valid here, so the title check alone can answer.
        QTest::newRow("blank title") << u"   "_s << u"d"_s << 0 << u"me"_s << me << QStringList{u"x"_s} << true << u"Vui lòng nhập tiêu đề"_s;
        // Having no signed-in user gives the same message as a blank title, although the title is
        // filled in.
        QTest::newRow("nobody signed in") << u"T"_s << u"d"_s << 0 << QString() << me << QStringList{u"x"_s} << true << u"Vui lòng nhập tiêu đề"_s;
        // Members and due are missing too; that the description is named shows it is checked
        // before them, and that only the first failure is reported.
        QTest::newRow("no text, no image") << u"T"_s << u"  "_s << 0 << u"me"_s << me << QStringList() << false << u"Vui lòng nhập mô tả"_s;
        // One image is enough to replace the text, so the check moves on to the members.
        QTest::newRow("no text, one image: members next") << u"T"_s << u""_s << 1 << u"me"_s << me << QStringList() << false << u"Vui lòng chọn thành viên"_s;
        // The creator is not among the owners and therefore counts as a member, as memberIds()
        // does below. An empty member list passes, and the missing due is the next failure.
        QTest::newRow("creator not an owner needs no member") << u"T"_s << u"d"_s << 0 << u"me"_s << QStringList{u"o"_s} << QStringList() << false << u"Vui lòng chọn hạn chót"_s;
        QTest::newRow("all there") << u"T"_s << u"d"_s << 0 << u"me"_s << me << QStringList{u"x"_s} << true << QString();
    }
    void checksRunInOrder()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, images);
        QFETCH(QString, me);
        QFETCH(QStringList, owners);
        QFETCH(QStringList, members);
        QFETCH(bool, due);
        QFETCH(QString, failure);
        // The second "me" stays fixed while the first varies with the data row. For the due only
        // its presence matters to these cases, so the current time will do.
        const taskform::CheckInput in{title, text, images, me, owners, members, u"me"_s,
                                      due ? std::optional<QDateTime>(QDateTime::currentDateTime()) : std::nullopt};
        QCOMPARE(taskform::firstFailure(in).value_or(QString()), failure);
    }

    void memberIdsTakeDraftAssigneesAndAnUnownedCreator()
    {
        // A task never ends up without an owner: with none chosen, the creator takes the place.
        QCOMPARE(taskform::effectiveOwnerIds({}, u"me"_s), QStringList{u"me"_s});
        const QList<SubtaskDraft> drafts{{u"a"_s, std::nullopt, person(u"d1"_s, u"D"_s), std::nullopt},
                                         {u"b"_s, std::nullopt, person(u"m1"_s, u"M"_s), std::nullopt}};
        // m1 is both a member and an assignee and appears once; d1 is appended after the chosen
        // members; "me" is already an owner and is not added.
        QCOMPARE(taskform::memberIds({u"m1"_s}, drafts, u"me"_s, {u"me"_s}), (QStringList{u"m1"_s, u"d1"_s}));
        // Here someone else owns the task, so the creator joins as a member and keeps a part in
        // it.
        QCOMPARE(taskform::memberIds({}, {}, u"me"_s, {u"o"_s}), QStringList{u"me"_s});
        const QJsonArray rows = taskform::subtaskRows(u"t"_s, drafts, u"me"_s);
        // The sort order is the draft's position in the list, counted from 0.
        QCOMPARE(rows.at(1).toObject().value(u"sort_order"_s).toInt(), 1);
        QCOMPARE(rows.at(0).toObject().value(u"assignee_id"_s).toString(), u"d1"_s);
        // A draft without a description writes no key for it, not a null or an empty text.
        QVERIFY(!rows.at(0).toObject().contains(u"description"_s));
    }

    // ---- the subtask editor

    void editorAsksForTheNameFirstThenTheDue()
    {
        SubtaskEditorState editor(std::make_shared<PeopleCandidates>(directory()), std::nullopt);
        QSignalSpy toasts(&editor, &SubtaskEditorState::infoToast);
        editor.setTitle(u" "_s);
        // The due is missing as well, but a refused submit shows one message only, the one about
        // the name.
        QVERIFY(!editor.submit());
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), u"Vui lòng nhập tên task con"_s);
        editor.setTitle(u" Việc "_s);
        QVERIFY(!editor.submit());
        QCOMPARE(toasts.at(1).at(0).toString(), u"Vui lòng chọn hạn chót cho task con"_s);
        editor.setDue(QDateTime(QDate(2025, 3, 6), QTime(9, 0)));
        // Blanks count as no description, so the result holds nothing instead of an empty string.
        editor.setDescription(u"  "_s);
        QVERIFY(editor.submit());
        // The title is stored trimmed: " Việc " becomes "Việc".
        QCOMPARE(editor.result()->title, u"Việc"_s);
        QVERIFY(!editor.result()->description);
        // The same setter takes a date or the text "clear", which removes the due.
        editor.setDue(u"clear"_s);
        QVERIFY(!editor.hasDue());
        QCOMPARE(editor.dueDateLine(), u"Không có"_s);
    }

    void editorAssigneeListToggles()
    {
        // The assignee is deliberately not in the directory. The draft carries the whole profile,
        // so the name can be shown although no row of the list stands for that person.
        const SubtaskDraft initial{u"T"_s, std::nullopt, person(u"outside"_s, u"Người ngoài"_s), std::nullopt};
        // Passing a draft is what makes this an edit; the heading and the submit label follow from
        // it.
        SubtaskEditorState editor(std::make_shared<PeopleCandidates>(directory()), initial);
        QVERIFY(editor.editMode());
        QCOMPARE(editor.heading(), u"Sửa task con"_s);
        QCOMPARE(editor.submitLabel(), u"Lưu"_s);
        QCOMPARE(editor.assigneeName(), u"Người ngoài"_s);
        PeoplePickModel *people = editor.people();
        for (int i = 0; i < people->rowCount(); ++i)
            QVERIFY(!people->data(people->index(i), PeoplePickModel::ChosenRole).toBool());
        // Opens the list, types a search and closes it without picking anyone; on reopening, the
        // old search must be gone, or the list would still be narrowed.
        editor.toggleList();
        people->setSearchText(u"dong"_s);
        editor.toggleList(); // closed with a tap on the tile
        editor.toggleList();
        QVERIFY(editor.listOpen());
        QCOMPARE(people->searchText(), QString());
        // Picking someone replaces the earlier assignee and closes the list in the same step.
        editor.pickPerson(u"p2"_s);
        QVERIFY(!editor.listOpen());
        QCOMPARE(editor.assigneeName(), u"Nguyễn Văn An"_s);
        editor.toggleList();
        editor.pickPerson(u"p2"_s); // the chosen row again: unassigned
        QVERIFY(!editor.hasAssignee());
    }

    // ---- the chrome's save button

    void aSecondFormKeepsItsButton()
    {
        TaskFormHeaderNotifier header;
        int saves = 0;
        // Each callback adds a different amount, so the total tells which one ran: 1 for the first
        // form, 10 for the second, 100 for its later publish.
        header.publish(1, false, [&] { ++saves; });
        header.publish(2, false, [&] { saves += 10; });
        // When one form replaces another, the old one may clear only after the new one has
        // published. Without the owner check that late clear would remove the new form's button.
        header.clearIfOwnedBy(1); // the first form's late clear
        QVERIFY(header.active());
        QCOMPARE(header.owner(), quint64(2));
        header.save();
        QCOMPARE(saves, 10);
        // The same owner publishes again, now as saving, which also replaces the callback. If the
        // press below got through, the total would be 110.
        header.publish(2, true, [&] { saves += 100; });
        header.save(); // inert while saving
        QCOMPARE(saves, 10);
        // The owner can clear its entry even while it is marked as saving.
        header.clearIfOwnedBy(2);
        QVERIFY(!header.active());
    }
};

// Runs with a QCoreApplication only, so these tests need no display, and nothing that requires a
// GUI application can be added here.
QTEST_GUILESS_MAIN(TaskFormLogicTest)
#include "tst_task_form_logic.moc"
