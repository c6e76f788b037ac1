// The group creation page's state against the local backend stand-in over loopback: who can be picked,
// the search, "Chọn tất cả", the checks before anything is sent, what `create_group` receives, and the
// new chat being in the group list before the page opens it.
#include "features/auth/providers/auth_controller.h"
#include "features/chat/group_create/create_group_controller.h"
#include "providers/profiles_providers.h"
#include "devbackend_process.h"
#include "group_list_fixture.h"
#include "seed_ids.h"
#include "test_env.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Method and path as the recording client logs them in `sent`; the entries are compared as whole
// strings.
const QString kCreateCall = u"POST /rest/v1/rpc/create_group"_s;
const QString kVinhId = u"a0000000-0000-4000-8000-000000000019"_s; // disabled, "Kế toán"
const QString kBotId = u"a0000000-0000-4000-8000-000000000020"_s;
const QString kKhanhId = u"a0000000-0000-4000-8000-000000000009"_s; // "Kế toán"
const QString kQuynhId = u"a0000000-0000-4000-8000-000000000014"_s; // "Kế toán"

// Keeps the order of the model, so callers can check order as well as content.
QStringList ids(const CreateGroupPeopleModel &model)
{
    QStringList out;
    for (const CreateGroupPerson &p : model.items())
        out << p.profile.id();
    return out;
}

} // namespace

// One backend process serves all tests: it is started once, and its data is reset before each test
// and data row. A test signs in and gets its form through open, fills the form, and runs create,
// which waits for the whole coroutine. It then judges the signals, the form's state, the recorded
// requests and the group list. Cleanup takes everything down in the reverse order.
class TestCreateGroup : public QObject
{
    Q_OBJECT

private:
    DevBackendProcess m_backend;
    // Holds the signed-in user's container, from which the form reads the profiles and departments
    // and in which the new group has to appear.
    GroupListFixture m_fx;
    std::unique_ptr<CreateGroupController> m_form;
    // The testers watch models that belong to m_form, so they have to go before it.
    std::unique_ptr<QAbstractItemModelTester> m_peopleTester;
    std::unique_ptr<QAbstractItemModelTester> m_selectedTester;

    // Signs in and makes the form; `failing` names a path of the backend that answers nothing.
    bool open(const QString &user, const QString &type, const QString &failing = {})
    {
        if (!m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), user))
            return false;
        // Set before the form is attached, so that its first read of this path already fails.
        if (!failing.isEmpty())
            http().failPaths.insert(failing);
        if (!m_fx.waitReady())
            return false;
        m_form = std::make_unique<CreateGroupController>();
        // The testers are in place before the form is attached, so they see the models being
        // filled. In this mode a wrong row signal fails the running test.
        m_peopleTester = std::make_unique<QAbstractItemModelTester>(m_form->people(),
                                                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_selectedTester = std::make_unique<QAbstractItemModelTester>(
            m_form->selectedPeople(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_form->setType(type);
        m_form->attach(m_fx.container.get());
        QDeadlineTimer deadline(15000);
        // Waits for the departments as well, because the rows' second lines and the search use
        // them. qWait keeps the event loop running, without which no reply would arrive.
        while (!deadline.hasExpired() && (m_form->peopleState() == CreateGroupController::Loading || departmentsPending()))
            QTest::qWait(10);
        // A failed load also counts as open; only one that is still loading is refused. The tests
        // for failing paths rely on this.
        return m_form->peopleState() != CreateGroupController::Loading;
    }

    // Anything without a value counts as pending, whether the provider has no state yet or a state
    // without data. The deadline in open limits the wait.
    bool departmentsPending()
    {
        const auto v = m_fx.container->read(userDepartmentsProvider);
        return !v || !v->hasValue();
    }

    RecordingHttpClient &http() { return *m_fx.me.http; }

    // The body of the last `create_group` call.
    QJsonObject lastCreateBody()
    {
        // Searches from the end, since a test may create more than once. `sent` and `bodies` share
        // their index, so the call's position gives its body.
        for (qsizetype i = http().sent.size() - 1; i >= 0; --i)
            if (http().sent.at(i) == kCreateCall)
                return QJsonDocument::fromJson(http().bodies.at(i)).object();
        return {};
    }

    // Runs the create step to its end; the new group's id, or "" when none was announced.
    QString create()
    {
        // The spy has to exist before the coroutine starts, as the signal comes during the wait.
        QSignalSpy created(m_form.get(), &CreateGroupController::created);
        // Runs an event loop until the coroutine is finished, so the caller may look at the
        // results directly.
        QCoro::waitFor(m_form->create());
        return created.isEmpty() ? QString() : created.constFirst().constFirst().toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        // Starting the process once for all tests saves time; init then keeps them independent.
        QVERIFY(m_backend.start());
    }

    // Without the reset, groups made in one test would still be in the list of the next.
    void init() { QVERIFY(m_backend.resetData()); }

    void cleanup()
    {
        // The order matters: the testers refer to the form's models, and the form is attached to
        // the fixture's container.
        m_selectedTester.reset();
        m_peopleTester.reset();
        m_form.reset();
        m_fx.tearDown();
    }

    void typeOfTheRouteChoosesTheKind_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("selectAll");
        QTest::newRow("none") << QString() << u"normal"_s << u"Tạo nhóm mới"_s << u"THÀNH VIÊN"_s << false;
        QTest::newRow("topic") << u"topic"_s << u"topic"_s << u"Tạo kênh chủ đề"_s << u"THÀNH VIÊN KÊNH"_s << true;
        QTest::newRow("bot") << u"bot"_s << u"bot"_s << u"Tạo nhóm thông báo"_s << u"NGƯỜI NHẬN THÔNG BÁO"_s << false;
        QTest::newRow("announcement is an ordinary group") << u"announcement"_s << u"normal"_s << u"Tạo nhóm mới"_s
                                                           << u"THÀNH VIÊN"_s << false;
        QTest::newRow("dm is an ordinary group") << u"dm"_s << u"normal"_s << u"Tạo nhóm mới"_s << u"THÀNH VIÊN"_s << false;
    }

    void typeOfTheRouteChoosesTheKind()
    {
        QFETCH(QString, given);
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(QString, header);
        QFETCH(bool, selectAll);
        CreateGroupController form;
        // Starts from "topic", so the rows that expect "normal" can't pass on the default. An
        // unknown or empty type has to replace an earlier one.
        form.setType(u"topic"_s);
        form.setType(given);
        QCOMPARE(form.type(), type);
        QCOMPARE(form.title(), title);
        QCOMPARE(form.peopleHeader(), header);
        QCOMPARE(form.selectAllShown(), selectAll);
        // Only the ordinary group has no banner; channels and notification groups explain
        // themselves.
        QCOMPARE(form.bannerText().isEmpty(), type == u"normal");
    }

    void onlyActiveColleaguesCanBePicked()
    {
        QVERIFY(open(u"an.nguyen"_s, u"normal"_s));
        const QStringList shown = ids(*m_form->people());
        QCOMPARE(shown.size(), 17); // 20 profiles less the user, the bot and the locked account
        QVERIFY(!shown.contains(seed::kAdminId));
        QVERIFY(!shown.contains(kBotId));
        QVERIFY(!shown.contains(kVinhId));
        // People in the profile list's order; each row says its department.
        QCOMPARE(m_form->people()->items().first().profile.displayName(), u"Bùi Thị Mai"_s);
        // The second line is the department as long as the departments have loaded; otherwise it
        // is the role, as a later test shows.
        QCOMPARE(m_form->people()->items().first().subtitle(), u"Ban giám đốc"_s);
    }

    void searchFindsNamesAndDepartments_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        // The spaces around the text are ignored, and "ke toan" finds "Kế toán". Four people
        // belong to that department, but only the three who can be picked are found.
        QTest::newRow("a department without accents (the locked account stays out)")
            << u"  ke toan "_s << QStringList{seed::kDungId, kKhanhId, kQuynhId};
        QTest::newRow("a name with accents") << u"Quỳnh"_s << QStringList{kQuynhId};
        QTest::newRow("a name without accents, any case") << u"KHANH"_s << QStringList{kKhanhId};
        // The search runs over the people who can be picked, so the names of the bot and the
        // locked account find nothing.
        QTest::newRow("the bot's name") << u"Trợ lý"_s << QStringList{};
        QTest::newRow("the locked account's name") << u"vinh"_s << QStringList{};
    }

    void searchFindsNamesAndDepartments()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        QVERIFY(open(u"an.nguyen"_s, u"normal"_s));
        m_form->setSearchText(typed);
        QStringList found = ids(*m_form->people());
        // Both lists are sorted because only the choice counts here, not the order.
        found.sort();
        expected.sort();
        QCOMPARE(found, expected);
        // The note that nothing matches has to appear exactly when the list is empty.
        QCOMPARE(m_form->noMatch(), expected.isEmpty());
        // Clearing the search brings back all 17 people, so a search only filters and discards
        // nothing.
        m_form->setSearchText(QString());
        QCOMPARE(m_form->people()->count(), 17);
    }

    void blankNameIsRefusedFirst_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("toast");
        QTest::newRow("normal") << u"normal"_s << u"Vui lòng nhập tên nhóm"_s;
        QTest::newRow("topic") << u"topic"_s << u"Vui lòng nhập tên kênh chủ đề"_s;
        QTest::newRow("bot") << u"bot"_s << u"Vui lòng nhập tên nhóm thông báo"_s;
    }

    void blankNameIsRefusedFirst()
    {
        QFETCH(QString, type);
        QFETCH(QString, toast);
        QVERIFY(open(u"an.nguyen"_s, type));
        QSignalSpy info(m_form.get(), &CreateGroupController::infoToast);
        m_form->setName(u" \t  "_s); // and nobody picked: the name is judged first
        // An empty id means that `created` was not emitted.
        QVERIFY(create().isEmpty());
        QCOMPARE(info.size(), 1);
        QCOMPARE(info.constFirst().constFirst().toString(), toast);
        // The form itself refuses the name, so no request may leave the client.
        QCOMPARE(http().count(kCreateCall), 0);
    }

    void ordinaryGroupNeedsSomeone()
    {
        QVERIFY(open(u"an.nguyen"_s, u"normal"_s));
        QSignalSpy info(m_form.get(), &CreateGroupController::infoToast);
        m_form->setName(u"Nhóm mới"_s);
        m_form->setSelected(seed::kAdminId, true); // the user alone counts as nobody
        QVERIFY(create().isEmpty());
        QCOMPARE(info.size(), 1);
        // The name is valid here, so the second check is reached, and it must give its own
        // message.
        QCOMPARE(info.constFirst().constFirst().toString(), CreateGroupController::kNobodyPicked);
        QCOMPARE(http().count(kCreateCall), 0);
    }

    void channelWithNobodyIsCreated_data()
    {
        // Unlike an ordinary group, these two kinds may start without members.
        QTest::addColumn<QString>("type");
        QTest::newRow("topic") << u"topic"_s;
        QTest::newRow("bot") << u"bot"_s;
    }

    void channelWithNobodyIsCreated()
    {
        QFETCH(QString, type);
        QVERIFY(open(u"an.nguyen"_s, type));
        // The spaces around the name are cut off before sending, as the check on p_name below
        // shows.
        m_form->setName(u"  Kênh mới  "_s);
        m_form->setDescription(u"   "_s);
        const QString id = create();
        QVERIFY(!id.isEmpty());
        const QJsonObject body = lastCreateBody();
        QCOMPARE(body.value(u"p_name"_s).toString(), u"Kênh mới"_s);
        QCOMPARE(body.value(u"p_type"_s).toString(), type);
        // A description of spaces only is sent as null. The key itself has to be there, because an
        // absent key would read as undefined, for which isNull is false.
        QVERIFY(body.value(u"p_description"_s).isNull());
        QCOMPARE(body.value(u"p_member_ids"_s).toArray(), QJsonArray());
        const std::optional<GroupWithPreview> entry = m_fx.entry(id);
        QVERIFY(entry.has_value());
        QCOMPARE(entry->type(), type);
    }

    // The page opens the chat on `created`: by then the group list must already hold it.
    void newChatIsInTheListWhenAnnounced()
    {
        QVERIFY(open(u"binh.tran"_s, u"normal"_s));
        m_form->setName(u"Dự án Nam"_s);
        m_form->setDescription(u"  Kế hoạch quý  "_s);
        m_form->setSelected(seed::kCuongId, true);
        m_form->setSelected(seed::kBinhId, true); // the user, had a caller put them in
        // Has three states: empty if the signal never came, false if it came before the group was
        // listed, true if the group was already there.
        std::optional<bool> listed;
        // The list is looked up inside the slot, at the moment of the signal. Looking after create
        // has returned would also pass if the group arrived too late.
        connect(m_form.get(), &CreateGroupController::created, this,
                [&](const QString &id) { listed = m_fx.entry(id).has_value(); });
        QSignalSpy busy(m_form.get(), &CreateGroupController::busyChanged);
        const QString id = create();
        QVERIFY(!id.isEmpty());
        QCOMPARE(listed, std::optional<bool>(true));
        // Busy changes once to on and once to off, so the form is locked exactly once per run.
        QCOMPARE(busy.size(), 2);
        QVERIFY(!m_form->busy());
        const QJsonObject body = lastCreateBody();
        // The user's own id is taken out before sending, although it had been selected.
        QCOMPARE(body.value(u"p_member_ids"_s).toArray(), QJsonArray{seed::kCuongId});
        QCOMPARE(body.value(u"p_description"_s).toString(), u"Kế hoạch quý"_s);
    }

    void selectAllSurvivesTheSearch()
    {
        QVERIFY(open(u"an.nguyen"_s, u"topic"_s));
        QCOMPARE(m_form->selectAllLabel(), u"Chọn tất cả"_s);
        // One person is picked beforehand, so the next step shows that a partial selection is
        // completed and not cleared.
        m_form->setSelected(seed::kCuongId, true);
        m_form->toggleAll();
        QCOMPARE(m_form->selectAllLabel(), u"Bỏ chọn"_s);
        // The search leaves one row visible, but the heading, the strip and the request still
        // count all 17 people. The selection is kept apart from the filtered list.
        m_form->setSearchText(u"quynh"_s);
        QCOMPARE(m_form->people()->count(), 1);
        QCOMPARE(m_form->selectedHeading(), u"ĐÃ CHỌN (17)"_s);
        QCOMPARE(m_form->selectedPeople()->count(), 17);
        m_form->setName(u"Toàn công ty"_s);
        QVERIFY(!create().isEmpty());
        const QJsonArray sent = lastCreateBody().value(u"p_member_ids"_s).toArray();
        QCOMPARE(sent.size(), 17);
        QVERIFY(!sent.contains(seed::kAdminId));

        // Unselecting all works on everybody as well, whatever the search.
        m_form->toggleAll();
        QCOMPARE(m_form->selectedCount(), 0);
        QCOMPARE(m_form->selectAllLabel(), u"Chọn tất cả"_s);
    }

    void refusalKeepsTheForm()
    {
        QVERIFY(open(u"cuong.le"_s, u"topic"_s)); // topic channels are the administrators'
        QSignalSpy errors(m_form.get(), &CreateGroupController::errorToast);
        m_form->setName(u"Kênh riêng"_s);
        m_form->setSelected(seed::kDungId, true);
        QVERIFY(create().isEmpty());
        QCOMPARE(errors.size(), 1);
        // Only the beginning is fixed; the reason after the colon comes from the refusal and may
        // vary.
        QVERIFY2(errors.constFirst().constFirst().toString().startsWith(u"Tạo kênh chủ đề thất bại: "_s),
                 qPrintable(errors.constFirst().constFirst().toString()));
        // Name and selection stay as they were and the form is no longer busy, so the user can
        // change something and try again.
        QCOMPARE(m_form->name(), u"Kênh riêng"_s);
        QVERIFY(m_form->isSelected(seed::kDungId));
        QVERIFY(!m_form->busy());
    }

    void channelIsMadeWithoutTheProfiles()
    {
        QVERIFY(open(u"an.nguyen"_s, u"bot"_s, u"/rest/v1/profiles"_s));
        QCOMPARE(m_form->peopleState(), CreateGroupController::Failed);
        QCOMPARE(m_form->people()->count(), 0);
        QVERIFY(!m_form->noMatch()); // the failure text stands instead
        m_form->setName(u"Thông báo nhanh"_s);
        // A notification group needs no members, so it can be made even though there is nobody to
        // pick from.
        QVERIFY(!create().isEmpty());
    }

    void withoutDepartmentsRowsShowTheRole()
    {
        QVERIFY(open(u"binh.tran"_s, u"normal"_s, u"/rest/v1/employee_departments"_s));
        // Departments are an extra: if they can't be read, the people are still offered. Failing
        // profiles, in contrast, set the state to Failed.
        QCOMPARE(m_form->peopleState(), CreateGroupController::Ready);
        const auto &people = m_form->people()->items();
        // The administrator is in the list here because another user is signed in.
        const auto admin = std::find_if(people.cbegin(), people.cend(),
                                        [](const CreateGroupPerson &p) { return p.profile.id() == seed::kAdminId; });
        QVERIFY(admin != people.cend());
        // The second line falls back to the role, so the administrator and ordinary members read
        // differently.
        QCOMPARE(admin->subtitle(), u"Quản trị viên"_s);
        QCOMPARE(people.constFirst().subtitle(), u"Thành viên"_s);
        m_form->setSearchText(u"ke toan"_s); // names only now
        QVERIFY(m_form->noMatch());
    }

    void pickingTogglesRowsAndStrip()
    {
        QVERIFY(open(u"an.nguyen"_s, u"normal"_s));
        m_form->toggle(kQuynhId);
        m_form->toggle(kKhanhId);
        // The expected order is taken from the list itself by removing everyone else, so the test
        // doesn't depend on how the two names sort.
        QStringList inListOrder = ids(*m_form->people());
        inListOrder.removeIf([](const QString &id) { return id != kKhanhId && id != kQuynhId; });
        QCOMPARE(ids(*m_form->selectedPeople()), inListOrder); // the profile list's order, not the picking order
        // The index stays valid through the next toggle, because picking marks a row and moves
        // none.
        const int row = m_form->people()->rowOf(kQuynhId);
        QVERIFY(m_form->people()->items().at(row).selected);
        m_form->toggle(kQuynhId);
        QVERIFY(!m_form->people()->items().at(row).selected);
        QCOMPARE(ids(*m_form->selectedPeople()), QStringList{kKhanhId});
        QCOMPARE(m_form->selectedPeople()->items().first().shortName(), u"Khánh"_s);
    }
};

// The form and its models need no windows, only an event loop for the requests and coroutines.
QTEST_GUILESS_MAIN(TestCreateGroup)
#include "tst_create_group.moc"
