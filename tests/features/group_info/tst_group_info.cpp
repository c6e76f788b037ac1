// The group info page's state, the editors, the member card and the add dialog against the local
// backend stand-in over loopback: leaving and deleting with where the page goes, removing members and
// the backend's refusal, renaming and the picture upload, member mutes, roles, administrators' additions
// and adding several people, with a failure part-way.
#include "features/auth/providers/auth_controller.h"
#include "features/chat/providers/chat_pane.h"
#include "features/group_info/add/add_member_controller.h"
#include "features/group_info/card/member_card_controller.h"
#include "features/group_info/edit/group_avatar.h"
#include "features/group_info/edit/group_edit_form.h"
#include "features/group_info/page/group_info_controller.h"
#include "config/deployment.h"
#include "devbackend_process.h"
#include "group_list_fixture.h"
#include "local_deployment.h"
#include "providers/profiles_providers.h"
#include "seed_ids.h"
#include "test_env.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace tst_group_info {

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kMarketing = u"b0000000-0000-4000-8000-0000000000e1"_s; // made by Cường, no longer its admin
const QString kHoaId = u"a0000000-0000-4000-8000-000000000006"_s;
const QString kHaiId = u"a0000000-0000-4000-8000-000000000007"_s;
const QString kLanId = u"a0000000-0000-4000-8000-000000000008"_s;
const QString kSonId = u"a0000000-0000-4000-8000-000000000015"_s;
const QString kThaoId = u"a0000000-0000-4000-8000-000000000016"_s;
const QString kTungId = u"a0000000-0000-4000-8000-000000000017"_s;
// Joined to a method name it gives the keys by which the recording client is told what to refuse,
// such as "DELETE /rest/v1/group_members".
const QString kMembersPath = u"/rest/v1/group_members"_s;

// Answers every question with `answer` and keeps what was asked.
struct Questions
{
    QList<ConfirmRequest> asked;
    bool answer = true;
    // The returned function holds a pointer to this object, so the object must outlive the
    // controllers using it. It answers without suspending, and the request is noted before the
    // answer is given, so a test can read the question as soon as the action ends.
    Confirmer confirmer()
    {
        return [this](ConfirmRequest r) -> QCoro::Task<bool> {
            asked << r;
            co_return answer;
        };
    }
};

// Reads the text from the second argument of a notice signal, whose first is the kind. With
// nothing emitted it gives an empty string, so a comparison fails in the ordinary way instead of
// indexing an empty list.
template<typename Spy>
QString lastText(const Spy &spy)
{
    return spy.isEmpty() ? QString() : spy.constLast().at(1).toString();
}

// Gives -1 when nothing was emitted, for the same reason.
template<typename Spy>
int lastKind(const Spy &spy)
{
    return spy.isEmpty() ? -1 : spy.constLast().at(0).toInt();
}

} // namespace

class TestGroupInfo : public QObject
{
    Q_OBJECT

private:
    DevBackendProcess m_backend;
    GroupListFixture m_fx;
    Questions m_questions;

    // The user picked decides what the marketing group's page allows: dung.pham is its admin,
    // cuong.le its creator without admin rights, hoa.huynh a plain member. The result is false if
    // either the start or the wait for readiness fails, so tests check it first.
    bool signIn(const QString &user)
    {
        return m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), user) && m_fx.waitReady();
    }

    // Dereferences the signed-in device's client without a check, so it is for use after signIn.
    RecordingHttpClient &http() { return *m_fx.me.http; }

    // The page of a group, once its members are in.
    std::unique_ptr<GroupInfoController> page(const QString &groupId, bool embedded = false)
    {
        auto c = std::make_unique<GroupInfoController>();
        c->setConfirmer(m_questions.confirmer());
        c->setEmbedded(embedded);
        c->setGroupId(groupId);
        // Attached last, so that the controller already has its group, its layout and its
        // confirmer when it is handed the container.
        c->attach(m_fx.container.get());
        QDeadlineTimer deadline(10000);
        // qWait keeps the event loop running, without which no reply could arrive. After 10
        // seconds the controller is returned as it stands, which is why callers check membersState
        // before anything else.
        while (!deadline.hasExpired() && c->membersState() != GroupInfoController::Ready)
            QTest::qWait(10);
        return c;
    }

    // The list is empty while no members are loaded, so a missing id alone does not prove a
    // removal; callers must also ask that the list is not empty.
    QStringList memberIds(const GroupInfoController &c)
    {
        QStringList out;
        for (const Profile &p : c.members()->members())
            out << p.id();
        return out;
    }

    // Attaches the add dialog of a group and waits for its people.
    bool openSheet(AddMemberController &sheet, const QString &groupId)
    {
        sheet.setGroupId(groupId);
        sheet.attach(m_fx.container.get());
        QDeadlineTimer deadline(10000);
        // Waits for a candidate as well as for the ready state, because the list can still be
        // empty at that point. For a group that already holds everyone this would run the full 10
        // seconds and return false.
        while (!deadline.hasExpired() && (sheet.peopleState() != AddMemberController::Ready || sheet.candidates().isEmpty()))
            QTest::qWait(10);
        return !sheet.candidates().isEmpty();
    }

    // The client's sent and bodies lists run in parallel, so an index found in one is valid in the
    // other. Searching from the end gives the latest request with that key; an empty object means
    // there was none.
    QJsonObject lastBody(const QString &key)
    {
        for (qsizetype i = http().sent.size() - 1; i >= 0; --i)
            if (http().sent.at(i) == key)
                return QJsonDocument::fromJson(http().bodies.at(i)).object();
        return {};
    }

    // Asks the backend directly, so a test sees what was stored and not what a controller
    // believes. A missing row comes back as a null value, whose toObject() is an empty object.
    QJsonValue groupRow(const QString &groupId)
    {
        supabase::PostgrestQuery q = m_fx.me.client->from(u"groups"_s);
        q.select().eq(u"id"_s, groupId);
        const QJsonArray rows = m_fx.me.run(q).toArray();
        return rows.isEmpty() ? QJsonValue() : rows.first();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Makes the signed-in account the current user, so signing in as a different person in
        // each test is enough to change whose rights apply.
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        QVERIFY(m_backend.start());
        Deployment d = builtInDeployment();
        d.backendUrl = withPort(d.backendUrl, m_backend.port());
        d.apiBaseUrl = withPort(d.apiBaseUrl, m_backend.port());
        d.objectStoreEndpoint = withPort(d.objectStoreEndpoint, m_backend.port());
        d.objectStorePublicBaseUrl = withPort(d.objectStorePublicBaseUrl, m_backend.port());
        setDeploymentForTesting(d);
    }

    // Tests delete groups, change roles and move the clock, so each begins with the seed data, the
    // present time and no recorded questions. The counts of questions asked depend on that last
    // reset.
    void init()
    {
        QVERIFY(m_backend.resetData());
        m_fx.clock.setNow(QDateTime::currentDateTimeUtc());
        m_questions = Questions();
    }

    // Qt Test runs this after a failed test too. Controllers are locals of the test functions, so
    // they are destroyed before the fixture they are attached to is torn down.
    void cleanup() { m_fx.tearDown(); }

    void pageShowsTheSeededGroup()
    {
        QVERIFY(signIn(u"dung.pham"_s));
        const auto c = page(kMarketing);
        QCOMPARE(c->membersState(), GroupInfoController::Ready);
        QCOMPARE(c->title(), u"Thông tin nhóm"_s);
        QCOMPARE(c->displayName(), u"Nhóm Marketing"_s);
        QCOMPARE(c->typeLine(), u"10 thành viên"_s);
        QCOMPARE(c->membersHeading(), u"Thành viên (10)"_s);
        QCOMPARE(c->description(), u"Kế hoạch truyền thông quý 2"_s);
        // Being a group admin is enough for both rights; this user did not create the group.
        QVERIFY(c->groupAdmin() && !c->creator() && c->mayEdit() && c->mayDelete());
        QVERIFY(c->members()->searchShown());
        // Collecting the subtitles in a list and comparing it with a single entry checks two
        // things: the creator appears exactly once, and he is labelled as creator though no longer
        // an admin.
        QStringList subtitles;
        for (int row = 0; row < c->members()->rowCount(); ++row) {
            const QModelIndex i = c->members()->index(row);
            if (i.data(MemberListModel::IdRole).toString() == seed::kCuongId)
                subtitles << i.data(MemberListModel::SubtitleRole).toString();
        }
        QCOMPARE(subtitles, QStringList{u"Người tạo nhóm"_s});
    }

    // A member's new picture and name reach the member list once the people are read again.
    void aMembersNewFaceReachesTheList()
    {
        QVERIFY(signIn(u"dung.pham"_s));
        const auto c = page(kMarketing);
        QCOMPARE(c->membersState(), GroupInfoController::Ready);
        // The people must have been loaded once before the change, or the later invalidation would
        // not be what brings in the new picture.
        QTRY_VERIFY(m_fx.container->read(allProfilesProvider)->hasValue());
        // Gives one role of Cường's row, or an empty string if he is not listed, so it can be
        // polled while the list reloads.
        const auto cuong = [&](int role) {
            for (int row = 0; row < c->members()->rowCount(); ++row) {
                const QModelIndex i = c->members()->index(row);
                if (i.data(MemberListModel::IdRole).toString() == seed::kCuongId)
                    return i.data(role).toString();
            }
            return QString();
        };
        const QString picture = u"https://cdn.example.test/avatars/cuong-new.png"_s;
        QVERIFY(cuong(MemberListModel::AvatarRole) != picture);
        // The starting count, compared below to show that the changed profile did cause the
        // members to be read again.
        const qint64 reads = m_fx.me.requests(u"GET /rest/v1/group_members"_s);

        // A second device signed in as Cường makes the change, so the first one learns of it only
        // by reading or through the realtime channel, not from a write of its own.
        Device other;
        QVERIFY(other.connect(m_backend.baseUrl(), m_backend.anonKey(), u"cuong.le"_s));
        supabase::PostgrestQuery change = other.client->from(u"profiles"_s);
        change.update(QJsonObject{{u"avatar_url"_s, picture}, {u"display_name"_s, u"Cường Lê"_s}})
            .eq(u"id"_s, seed::kCuongId);
        QVERIFY(!other.run(change).isUndefined());
        m_fx.container->invalidate(allProfilesProvider);
        QTRY_COMPARE(cuong(MemberListModel::AvatarRole), picture);
        QCOMPARE(cuong(MemberListModel::NameRole), u"Cường Lê"_s);

        // The same people read again read the members no more. (The change's own echo over the realtime
        // channel may still bring one more read of the new people first: counted once it has settled.)
        qint64 after = m_fx.me.requests(u"GET /rest/v1/group_members"_s);
        // Ends once a 500 ms wait brings no further read. With counts of 2, then 3, then 3 it
        // waits twice and stops; starting seen at -1 ensures at least one wait.
        for (qint64 seen = -1; seen != after;) {
            seen = after;
            QTest::qWait(500);
            after = m_fx.me.requests(u"GET /rest/v1/group_members"_s);
        }
        QVERIFY(after > reads);
        QVERIFY(m_fx.rereadPeople());
        // Time for an unwanted request to be sent, as the comparison below would otherwise pass
        // before one had the chance.
        QTest::qWait(100);
        QCOMPARE(m_fx.me.requests(u"GET /rest/v1/group_members"_s), after);
    }

    // The two rights part ways here: having created the group is enough to delete it, while
    // editing it and changing its picture need the admin role.
    void creatorNoLongerAdminMayDeleteButNotEdit()
    {
        QVERIFY(signIn(u"cuong.le"_s));
        const auto c = page(kMarketing);
        QCOMPARE(c->membersState(), GroupInfoController::Ready);
        QVERIFY(c->creator() && !c->groupAdmin());
        QVERIFY(c->mayDelete());
        QVERIFY(!c->mayEdit() && !c->mayChangeAvatar());
    }

    void leavingGoesWhereThePageWas_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::newRow("route") << false;
        QTest::newRow("side pane") << true;
    }

    // The same action ends differently by layout. As a route the page asks to go to "/chat"; as a
    // side pane there is nowhere to go, so it closes the pane instead. In both cases the chat is
    // deselected and gone from the list.
    void leavingGoesWhereThePageWas()
    {
        QFETCH(bool, embedded);
        QVERIFY(signIn(u"hoa.huynh"_s));
        const auto info = m_fx.container->read(chatInfoOpenProvider);
        // Opened beforehand so that the end can tell the cases apart: the side pane closes it, the
        // route leaves it open.
        info->toggle();
        const auto selection = m_fx.container->read(selectedChatProvider);
        selection->select(kMarketing);
        const auto c = page(kMarketing, embedded);
        QCOMPARE(c->membersState(), GroupInfoController::Ready);
        QSignalSpy go(c.get(), &GroupInfoController::goRequested);
        // waitFor runs the event loop until the coroutine has finished, so the checks below see
        // the final state and need no polling.
        QCoro::waitFor(c->leave());
        QVERIFY(!selection->state()); // no pane keeps the chat that was left
        QCOMPARE(m_questions.asked.size(), 1);
        QCOMPARE(m_questions.asked.first().message, u"Bạn sẽ không còn nhận tin nhắn từ nhóm này. Thao tác không thể hoàn tác."_s);
        QVERIFY(!m_fx.entry(kMarketing)); // the list was reloaded before the page moved on
        if (embedded) {
            QVERIFY(go.isEmpty());
            QVERIFY(!info->state());
        } else {
            QCOMPARE(go.size(), 1);
            QCOMPARE(go.first().first().toString(), u"/chat"_s);
            QVERIFY(info->state());
        }
    }

    void refusedLeaveStaysAndSays()
    {
        QVERIFY(signIn(u"hoa.huynh"_s));
        const auto c = page(kMarketing);
        QCOMPARE(c->membersState(), GroupInfoController::Ready);
        QSignalSpy go(c.get(), &GroupInfoController::goRequested);
        QSignalSpy notices(c.get(), &GroupInfoController::notice);
        // Fails this one kind of request, so the page loads normally and the refusal strikes at
        // the leave itself. The page must then stay put and the group remain in the list.
        http().failKeys.insert(u"DELETE "_s + kMembersPath);
        QCoro::waitFor(c->leave());
        QVERIFY(go.isEmpty());
        QCOMPARE(lastText(notices), u"Rời nhóm thất bại: refused by the test"_s);
        QVERIFY(m_fx.entry(kMarketing));
    }

    // Covers the two separate grounds for deleting, admin role and having created the group, and
    // one user with neither.
    void deleteGoesToChatOrIsRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("admin, route") << u"dung.pham"_s << false << true;
        QTest::newRow("creator, side pane") << u"cuong.le"_s << true << true;
        QTest::newRow("member refused") << u"hoa.huynh"_s << false << false;
    }

    void deleteGoesToChatOrIsRefused()
    {
        QFETCH(QString, user);
        QFETCH(bool, embedded);
        QFETCH(bool, deleted);
        QVERIFY(signIn(user));
        const auto selection = m_fx.container->read(selectedChatProvider);
        selection->select(kMarketing);
        const auto c = page(kMarketing, embedded);
        QCOMPARE(c->membersState(), GroupInfoController::Ready);
        QSignalSpy go(c.get(), &GroupInfoController::goRequested);
        QSignalSpy notices(c.get(), &GroupInfoController::notice);
        QCoro::waitFor(c->deleteGroup());
        // The selection is cleared when the deletion succeeds; after a refusal the chat is still
        // there and stays selected.
        QCOMPARE(selection->selectedId(), deleted ? QString() : kMarketing);
        QCOMPARE(m_questions.asked.first().title, u"Xóa nhóm"_s);
        QVERIFY(m_questions.asked.first().destructive);
        // Holds for the refused member too: the controller sends the request and leaves the
        // decision to the backend.
        QCOMPARE(http().count(u"POST /rest/v1/rpc/delete_group_by_member"_s), 1);
        if (deleted) {
            QCOMPARE(go.size(), 1);
            QCOMPARE(go.first().first().toString(), u"/chat"_s);
            QVERIFY(!m_fx.entry(kMarketing));
        } else {
            QVERIFY(go.isEmpty());
            QVERIFY(lastText(notices).startsWith(u"Xóa nhóm thất bại: "_s));
            QVERIFY(m_fx.entry(kMarketing));
        }
    }

    void removingAMemberReloadsOrReportsTheRefusal_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("removed");
        QTest::newRow("group admin") << u"dung.pham"_s << true;
        QTest::newRow("member refused") << u"hoa.huynh"_s << false;
    }

    void removingAMemberReloadsOrReportsTheRefusal()
    {
        QFETCH(QString, user);
        QFETCH(bool, removed);
        QVERIFY(signIn(user));
        const auto c = page(kMarketing);
        QCOMPARE(c->membersState(), GroupInfoController::Ready);
        QSignalSpy notices(c.get(), &GroupInfoController::notice);
        QCoro::waitFor(c->kick(kHaiId));
        QCOMPARE(m_questions.asked.first().message, u"Bạn muốn xoá \"Vũ Văn Hải\" ra khỏi nhóm này?"_s);
        QCOMPARE(m_questions.asked.first().confirmLabel, u"Xoá khỏi nhóm"_s);
        if (removed) {
            // The members are read again after the removal, so this polls. The second condition
            // keeps a list that is empty in the middle of a reload from passing as success.
            QTRY_VERIFY_WITH_TIMEOUT(!memberIds(*c).contains(kHaiId) && !memberIds(*c).isEmpty(), 10000);
            QVERIFY(notices.isEmpty());
        } else {
            // Compares the beginning because what follows is the reason given by the failure.
            QVERIFY(lastText(notices).startsWith(u"Không thể xoá thành viên: "_s));
            QVERIFY(memberIds(*c).contains(kHaiId));
        }
    }

    void muteAndPinReportTheWriteOutcome()
    {
        QVERIFY(signIn(u"hoa.huynh"_s));
        const auto c = page(kMarketing);
        QCOMPARE(c->membersState(), GroupInfoController::Ready);
        QSignalSpy notices(c.get(), &GroupInfoController::notice);
        // The length and its wording are passed separately; the wording ends up in the notice,
        // while the length sets when the mute ends.
        QCoro::waitFor(c->mute(std::chrono::hours(1), u"trong 1 giờ"_s));
        QCOMPARE(lastText(notices), u"Đã tắt thông báo trong 1 giờ"_s);
        QVERIFY(c->muted());
        QVERIFY(c->muteLine().startsWith(u"Đã tắt đến "_s));
        // Two hours on, a one-hour mute is over. Nothing is written or reloaded in between, so
        // muted() has to compare the stored end with the fixture's clock when it is asked.
        m_fx.clock.setNow(m_fx.clock.now().addSecs(2 * 3600)); // past the end: no longer muted
        QVERIFY(!c->muted());
        QCOMPARE(c->muteLine(), QString());
        // Back to the present before the next request, so the pin is tried under normal time.
        m_fx.clock.setNow(QDateTime::currentDateTimeUtc());
        http().failKeys.insert(u"PATCH "_s + kMembersPath);
        QCoro::waitFor(c->togglePin());
        QVERIFY(lastText(notices).startsWith(u"Thao tác thất bại: "_s));
        QCOMPARE(lastKind(notices), int(GroupInfoController::Error));
        QTRY_VERIFY_WITH_TIMEOUT(!c->pinned(), 5000); // the list was read again
    }

    void renameChecksTheNameAndSendsATrimmedForm()
    {
        QVERIFY(signIn(u"dung.pham"_s));
        GroupEditForm form;
        form.attach(m_fx.container.get());
        form.setGroupId(kMarketing);
        QSignalSpy notices(&form, &GroupEditForm::notice);
        QSignalSpy saved(&form, &GroupEditForm::saved);
        form.setName(u"   "_s);
        QCoro::waitFor(form.save());
        QCOMPARE(lastText(notices), u"Vui lòng nhập tên nhóm"_s);
        // Three spaces count as an empty name, and the form stops before sending anything.
        QCOMPARE(http().count(u"POST /rest/v1/rpc/update_group_info"_s), 0);
        form.setName(u"  Nhóm Truyền thông "_s);
        form.setDescription(u"   "_s);
        QCoro::waitFor(form.save());
        const QJsonObject body = lastBody(u"POST /rest/v1/rpc/update_group_info"_s);
        QCOMPARE(body.value(u"p_name"_s).toString(), u"Nhóm Truyền thông"_s);
        // A description of blanks alone is sent as null, not as an empty string, while the name
        // loses its outer spaces and keeps the inner one.
        QVERIFY(body.value(u"p_description"_s).isNull());
        QCOMPARE(lastText(notices), u"Đã cập nhật thông tin nhóm"_s);
        QCOMPARE(saved.size(), 1);
        // Checked without polling: by the time save() finishes, the group list already carries the
        // new name.
        QCOMPARE(m_fx.entry(kMarketing)->displayName(), u"Nhóm Truyền thông"_s);
    }

    void renameRefusedKeepsTheForm()
    {
        QVERIFY(signIn(u"hoa.huynh"_s));
        GroupEditForm form;
        form.attach(m_fx.container.get());
        form.setGroupId(kMarketing);
        // Changes the wording for a missing name to that of a notification group, as the first
        // notice below shows.
        form.setNotification(true);
        QSignalSpy notices(&form, &GroupEditForm::notice);
        QSignalSpy saved(&form, &GroupEditForm::saved);
        form.setName(QString());
        QCoro::waitFor(form.save());
        QCOMPARE(lastText(notices), u"Vui lòng nhập tên nhóm thông báo"_s);
        form.setName(u"Tên mới"_s);
        QCoro::waitFor(form.save());
        QVERIFY(lastText(notices).startsWith(u"Cập nhật thất bại: "_s));
        // After a refusal the form is usable again, with the typed name still in it, so the user
        // can retry without starting over.
        QVERIFY(saved.isEmpty() && !form.busy());
        QCOMPARE(form.name(), u"Tên mới"_s);
    }

    void pictureIsUploadedThenSet()
    {
        QVERIFY(signIn(u"dung.pham"_s));
        QTemporaryDir dir;
        // The upper-case extension is deliberate: the stored address must still end in the file
        // name as it was given.
        const QString path = dir.filePath(u"photo.PNG"_s);
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(path, "PNG"));
        GroupAvatarChanger changer;
        changer.setGroupId(kMarketing);
        QSignalSpy changed(&changer, &GroupAvatarChanger::pictureChanged);
        QCoro::waitFor(changer.change(path));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!changer.busy());
        // The preview keeps showing the local file after success; the uploaded address is checked
        // on the group's row instead.
        QCOMPARE(changer.previewUrl(), QUrl::fromLocalFile(path));
        const QString url = groupRow(kMarketing).toObject().value(u"avatar_url"_s).toString();
        QVERIFY2(url.contains(u"/group_avatars/"_s) && url.endsWith(u"photo.PNG"_s), qPrintable(url));
    }

    void failedPictureDropsThePreview()
    {
        QVERIFY(signIn(u"dung.pham"_s));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"photo.jpg"_s);
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(path, "JPEG"));
        // Refuses the call that records the picture on the group, which is the last step of the
        // change, so the preview has already been set and must be withdrawn.
        http().failPaths.insert(u"/rest/v1/rpc/update_group_avatar"_s);
        GroupAvatarChanger changer;
        changer.setGroupId(kMarketing);
        QSignalSpy failed(&changer, &GroupAvatarChanger::failed);
        QCoro::waitFor(changer.change(path));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), u"Đổi ảnh thất bại: refused by the test"_s);
        QVERIFY(changer.previewUrl().isEmpty() && !changer.busy());
        // isNull() is true for a stored null but not for an absent key, so this also fails if the
        // row could not be read.
        QVERIFY(groupRow(kMarketing).toObject().value(u"avatar_url"_s).isNull());
    }

    void memberMuteAsksOnlyBeforeMuting()
    {
        QVERIFY(signIn(u"dung.pham"_s));
        const auto c = page(kMarketing);
        QCOMPARE(c->membersState(), GroupInfoController::Ready);
        QSignalSpy notices(c.get(), &GroupInfoController::notice);
        QVERIFY(c->mayMuteMember(kHaiId));
        QCoro::waitFor(c->toggleMemberMute(kHaiId));
        QCOMPARE(m_questions.asked.size(), 1);
        QCOMPARE(m_questions.asked.first().message, u"Tắt thông báo nhóm này cho \"Vũ Văn Hải\"? Họ vẫn có thể tự bật lại."_s);
        QCOMPARE(lastText(notices), u"Đã tắt thông báo cho Vũ Văn Hải"_s);
        QVERIFY(c->members()->isMuted(kHaiId));
        // Turning notifications back on needs no consent, so the number of questions stays at 1.
        QCoro::waitFor(c->toggleMemberMute(kHaiId));
        QCOMPARE(m_questions.asked.size(), 1);
        QCOMPARE(lastText(notices), u"Đã bật lại thông báo cho Vũ Văn Hải"_s);
        QVERIFY(!c->members()->isMuted(kHaiId));

        http().failKeys.insert(u"PATCH "_s + kMembersPath);
        // A different member, who has not been muted before: if the switch were flipped ahead of
        // the write and left there, the last check would catch it.
        QCoro::waitFor(c->toggleMemberMute(kLanId));
        QVERIFY(lastText(notices).startsWith(u"Thao tác thất bại: "_s));
        QVERIFY(!c->members()->isMuted(kLanId));
    }

    void promotionByTheCreatorOffersDemotion()
    {
        QVERIFY(signIn(u"binh.tran"_s));
        MemberCardController card;
        card.setConfirmer(m_questions.confirmer());
        card.setGroupId(seed::kSalesGroup);
        card.setMember(Profile::fromJson(QJsonObject{{u"id"_s, seed::kDungId}, {u"display_name"_s, u"Phạm Thị Dung"_s},
                                                     {u"role"_s, u"member"_s}}).value());
        // The role bar depends on these rights. The next test leaves this call out, as when a card
        // is opened from a mention, and gets no bar.
        card.setRights(true, true, seed::kBinhId, true);
        card.attach(m_fx.container.get());
        QTRY_VERIFY_WITH_TIMEOUT(!card.loading(), 10000);
        QVERIFY(!card.joinedText().isEmpty());
        // Rights within the group do not bring the administrator's rows; those appear below for
        // an.nguyen.
        QVERIFY(!card.hasAdminRows());
        QCOMPARE(card.roleBar(), MemberCardController::Promote);
        QCoro::waitFor(card.setRole(Profile::kRoleAdmin));
        QCOMPARE(m_questions.asked.first().message, u"Bạn muốn nâng lên Quản trị viên \"Phạm Thị Dung\"?"_s);
        QCOMPARE(card.roleBar(), MemberCardController::Demote);
        QVERIFY(card.chipAdmin()); // the badge says "Quản trị viên" at once
        // Reads the role from the membership row to show that the promotion was stored and the
        // card is not just displaying it.
        const QJsonArray rows = m_fx.me.run(m_fx.me.client->from(u"group_members"_s).select(u"role"_s)
                                                .eq(u"group_id"_s, seed::kSalesGroup).eq(u"user_id"_s, seed::kDungId))
                                    .toArray();
        QCOMPARE(rows.first().toObject().value(u"role"_s).toString(), u"admin"_s);
    }

    void fromAMentionThereIsNoSwitchOrRoleBar()
    {
        QVERIFY(signIn(u"binh.tran"_s));
        MemberCardController card;
        card.setGroupId(seed::kSalesGroup);
        card.setMember(Profile::fromJson(QJsonObject{{u"id"_s, seed::kDungId}, {u"display_name"_s, u"Phạm Thị Dung"_s}}).value());
        card.attach(m_fx.container.get());
        QTRY_VERIFY_WITH_TIMEOUT(!card.loading(), 10000);
        QCOMPARE(card.roleBar(), MemberCardController::NoRoleBar);
        QVERIFY(card.showsQuickActions());
        QStringList shared;
        for (const QVariant &g : card.sharedGroups())
            shared << g.toMap().value(u"groupId"_s).toString();
        QVERIFY(shared.contains(seed::kSalesGroup));
        QVERIFY(!shared.contains(seed::kDmBinhCuong));
    }

    void administratorAddsOnceWhateverThePresses()
    {
        QVERIFY(signIn(u"an.nguyen"_s));
        MemberCardController card;
        card.setGroupId(kMarketing);
        card.setMember(Profile::fromJson(QJsonObject{{u"id"_s, kHaiId}, {u"display_name"_s, u"Vũ Văn Hải"_s}}).value());
        card.attach(m_fx.container.get());
        QTRY_VERIFY_WITH_TIMEOUT(!card.loading(), 10000);
        QVERIFY(card.hasAdminRows());
        const int joined = card.joinedCount();
        const int notJoined = card.notJoinedCount();
        QSignalSpy notices(&card, &MemberCardController::notice);
        // Both calls are made before either is waited for, like two quick presses. A QCoro task
        // starts running when called, so the second finds the first under way and must not send
        // another request.
        auto first = card.addToGroup(seed::kSalesGroup);
        auto second = card.addToGroup(seed::kSalesGroup);
        // Tasks can be moved but not copied, so each is handed over to waitFor. Both are awaited,
        // which also ends the second before the card is destroyed.
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QCOMPARE(http().count(u"POST /rest/v1/rpc/add_member_to_group"_s), 1);
        // The group moves from one count to the other, so the sum stays the same; a press counted
        // twice would shift them by 2.
        QCOMPARE(card.joinedCount(), joined + 1);
        QCOMPARE(card.notJoinedCount(), notJoined - 1);
        QCOMPARE(lastText(notices), u"Đã thêm Vũ Văn Hải vào \"Phòng Kinh doanh\""_s);
        bool found = false;
        for (const AdminGroupRow &r : *card.adminRows())
            if (r.groupId == seed::kSalesGroup) {
                // The row must show the new membership and the count with the added person
                // included. If the group is not in the list, found stays false and the test fails.
                found = r.joined && r.memberCount == 10;
                break;
            }
        QVERIFY(found);
    }

    void addingKeepsHiddenSelectionsAndSaysHowMany()
    {
        QVERIFY(signIn(u"hoa.huynh"_s));
        AddMemberController sheet;
        QVERIFY(openSheet(sheet, kMarketing));
        for (const QString &id : {kSonId, kThaoId, kTungId})
            sheet.toggle(id);
        // The filter leaves one person visible while three are selected; the button must count the
        // selection, not what is shown.
        sheet.setSearchText(u"thao"_s);
        QCOMPARE(sheet.candidates().size(), 1);
        QCOMPARE(sheet.buttonText(), u"Thêm (3)"_s);
        QSignalSpy notices(&sheet, &AddMemberController::notice);
        QSignalSpy done(&sheet, &AddMemberController::done);
        QCoro::waitFor(sheet.submit());
        // People are added one request at a time, so three selections make three calls, yet they
        // end in a single notice and a single done.
        QCOMPARE(http().count(u"POST /rest/v1/rpc/add_member_to_group"_s), 3);
        QCOMPARE(lastText(notices), u"Đã thêm 3 người vào nhóm"_s);
        QCOMPARE(done.size(), 1);
        // With the search still set, people outside the filter would be missing from the list
        // anyway, and the check below would prove nothing.
        sheet.setSearchText(QString());
        // The members reload after the adds: the three leave the candidates (the list until then is
        // the one from before).
        const auto addedGone = [&] {
            for (const Profile &p : sheet.candidates())
                if (p.id() == kSonId || p.id() == kThaoId || p.id() == kTungId)
                    return false;
            // An empty list is not accepted, as it could be a reload in progress.
            return !sheet.candidates().isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(addedGone(), 5000);
    }

    void failurePartWayKeepsOnlyThoseNotAdded()
    {
        QVERIFY(signIn(u"hoa.huynh"_s));
        AddMemberController sheet;
        QVERIFY(openSheet(sheet, kMarketing));
        const QString nobody = u"a0000000-0000-4000-8000-0000000000ff"_s; // no such profile: the backend refuses
        // The order matters: the first is added, the second refused, and the third not tried,
        // since submitting stops at the first failure. That gives 2 requests, and the selection
        // keeps the second and third so that a retry does not repeat the first.
        for (const QString &id : {kSonId, nobody, kTungId})
            sheet.toggle(id);
        QSignalSpy notices(&sheet, &AddMemberController::notice);
        QCoro::waitFor(sheet.submit());
        QCOMPARE(http().count(u"POST /rest/v1/rpc/add_member_to_group"_s), 2);
        QVERIFY(lastText(notices).startsWith(u"Thêm người thất bại: "_s));
        QCOMPARE(sheet.selected(), (QStringList{nobody, kTungId}));
        QVERIFY(!sheet.submitting());
        // The members reloaded: the one added is no longer offered.
        QTRY_VERIFY_WITH_TIMEOUT(std::none_of(sheet.candidates().cbegin(), sheet.candidates().cend(),
                                              [](const Profile &p) { return p.id() == kSonId; }), 5000);
    }

    void everyoneInTheGroupLeavesNobodyToAdd()
    {
        QVERIFY(signIn(u"an.nguyen"_s));
        AddMemberController sheet;
        // Also makes sure that there is somebody to add at the start, so the empty list at the end
        // is a result of the adds.
        QVERIFY(openSheet(sheet, seed::kBoardGroup));
        // The ids are copied out first, so the loop that selects people does not depend on the
        // sheet's own list staying unchanged.
        const QStringList everyone = [&] {
            QStringList ids;
            for (const Profile &p : sheet.candidates())
                ids << p.id();
            return ids;
        }();
        for (const QString &id : everyone)
            sheet.toggle(id);
        QCoro::waitFor(sheet.submit());
        QTRY_VERIFY_WITH_TIMEOUT(sheet.candidates().isEmpty(), 5000);
        // Asked for once the candidates have run out, with no search text set, so the message is
        // about the group being full and not about a search without matches.
        QCOMPARE(sheet.emptyText(), u"Mọi người đã ở trong nhóm"_s);
    }
};

} // namespace tst_group_info

// Stands outside the namespace because it defines main, which has to be global; hence the
// qualified class name.
QTEST_MAIN(tst_group_info::TestGroupInfo)
#include "tst_group_info.moc"
