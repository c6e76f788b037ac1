// The employee picker's model: departments, filtering by a chip and a query, who can be chosen,
// select-all over what is shown, the done list, and a failed directory. Every case runs under
// QAbstractItemModelTester.
#include "features/documents/share/employee_picker_model.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Work and personal e-mail are separate flags. By default a person has a work address and no
// personal one, so callers pass the flags only for the e-mail cases. Department name and id are
// optional, so that std::nullopt (no department) stays distinct from an empty name.
DirectoryEmployee person(const QString &id, const QString &name, const QString &code, std::optional<QString> department,
                         std::optional<QString> departmentId, bool work = true, bool personal = false)
{
    DirectoryEmployee e;
    e.id = id;
    e.name = name;
    e.employeeCode = code;
    e.department = std::move(department);
    e.departmentId = std::move(departmentId);
    e.hasWorkEmail = work;
    e.hasPersonalEmail = personal;
    return e;
}

// Kỹ thuật twice under one id (the later name wins), "Zeta" before "Ánh" in code-unit order, an empty
// department name, one person without e-mail, one with a personal e-mail only.
QList<DirectoryEmployee> directory()
{
    // The order matters. Tests address rows by position (e1 is row 0, e6 is row 5) and expect ids
    // in this sequence, so a new person belongs at the end, and the count of 6 in the filter test
    // has to follow.
    return {person(u"e1"_s, u"Nguyễn Văn An"_s, u"NV001"_s, u"Phòng Kỹ thuật cũ"_s, u"kt"_s),
            person(u"e2"_s, u"Trần Thị Bình"_s, u"NV002"_s, u"Zeta"_s, u"z"_s),
            person(u"e3"_s, u"Lê Văn Cường"_s, u"NV003"_s, u"Phòng Kỹ thuật"_s, u"kt"_s),
            person(u"e4"_s, u"Phạm Thị Dung"_s, u"NV004"_s, u"Ánh sáng"_s, u"a"_s, false, false),
            person(u"e5"_s, u"Hoàng Minh Đức"_s, u"NV005"_s, u""_s, u"empty"_s, false, true),
            person(u"e6"_s, u"Ngô Thanh Phúc"_s, u"NV012"_s, std::nullopt, std::nullopt)};
}

// Reads through rowCount() and data(), as a view would, so the result holds the rows that pass the
// current filter, in the order shown.
QStringList ids(const EmployeePickerModel &m)
{
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out << m.data(m.index(i), EmployeePickerModel::IdRole).toString();
    return out;
}

} // namespace

class TestEmployeePicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void departmentsAreDistinctByIdSortedByCodeUnitsWithoutEmptyNames()
    {
        EmployeePickerModel m;
        // Attached before the directory is set, so the tester sees the signals of that first load
        // too. It is declared after the model and therefore destroyed before it.
        QAbstractItemModelTester tester(&m);
        m.setDirectory(directory());
        // The order comes from the names, not the ids: 'P' is U+0050, 'Z' is U+005A and 'Á' is
        // U+00C1, so "Ánh sáng" ends up last. e5 with an empty name and e6 without a department
        // add no entry. The two lists run in parallel, index by index.
        QCOMPARE(m.departmentIds(), (QStringList{u"kt"_s, u"z"_s, u"a"_s}));
        QCOMPARE(m.departmentNames(), (QStringList{u"Phòng Kỹ thuật"_s, u"Zeta"_s, u"Ánh sáng"_s}));
    }

    void filtersByChipAndQuery_data()
    {
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all") << QString() << QString() << QStringList{u"e1"_s, u"e2"_s, u"e3"_s, u"e4"_s, u"e5"_s, u"e6"_s};
        QTest::newRow("accent-free name") << QString() << u"van"_s << QStringList{u"e1"_s, u"e3"_s};
        QTest::newRow("accented name matches exactly") << QString() << u"Văn"_s << QStringList{u"e1"_s, u"e3"_s};
        // "nv01" is part of NV012 but not of NV001, whose digits begin with 00, so e6 alone is
        // left.
        QTest::newRow("code in any case") << QString() << u"nv01"_s << QStringList{u"e6"_s};
        QTest::newRow("department text") << QString() << u"anh sang"_s << QStringList{u"e4"_s};
        QTest::newRow("trimmed") << QString() << u"  dung "_s << QStringList{u"e4"_s};
        QTest::newRow("chip") << u"kt"_s << QString() << QStringList{u"e1"_s, u"e3"_s};
        QTest::newRow("chip and query") << u"kt"_s << u"cuong"_s << QStringList{u"e3"_s};
        // e2 matches "binh" but belongs to department z. The chip and the query must both hold, so
        // nothing is shown.
        QTest::newRow("chip and query, none") << u"kt"_s << u"binh"_s << QStringList{};
    }
    void filtersByChipAndQuery()
    {
        QFETCH(QString, department);
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        EmployeePickerModel m;
        QAbstractItemModelTester tester(&m);
        m.setDirectory(directory());
        // Narrow first, then widen again, so that rows both leave and come back.
        m.setQuery(u"zzz"_s);
        // The chip changes while "zzz" still hides all rows. The rows then come back through the
        // query alone, in directory order.
        m.setDepartment(department);
        m.setQuery(query);
        QCOMPARE(ids(m), shown);
        m.setQuery(QString());
        m.setDepartment(QString());
        QCOMPARE(ids(m).size(), 6);
    }

    void whoCanBeChosenAndWhatThePillsSay()
    {
        EmployeePickerModel m;
        QAbstractItemModelTester tester(&m);
        m.setDirectory(directory());
        // The two ids differ on purpose: e1 has a work e-mail and e4 has none, which lets row 3
        // show which of the two reasons is reported first.
        m.setAlreadyGranted({u"e1"_s, u"e4"_s});
        // Reads the model anew at each call, so the same row can be checked again after the
        // granted set or the selection has changed.
        const auto row = [&](int i, int role) { return m.data(m.index(i), role); };
        QCOMPARE(row(0, EmployeePickerModel::PillRole).toString(), u"Đã có quyền"_s);
        QCOMPARE(row(0, EmployeePickerModel::GrantableRole).toBool(), false);
        // Already granted wins over the missing e-mail.
        QCOMPARE(row(3, EmployeePickerModel::PillRole).toString(), u"Đã có quyền"_s);
        QCOMPARE(row(4, EmployeePickerModel::PillRole).toString(), QString()); // a personal e-mail is enough
        QCOMPARE(row(4, EmployeePickerModel::GrantableRole).toBool(), true);
        QCOMPARE(row(1, EmployeePickerModel::DetailRole).toString(), u"NV002 · Zeta"_s);
        // e6 has no department, so the detail is the bare code without the " · " separator.
        QCOMPARE(row(5, EmployeePickerModel::DetailRole).toString(), u"NV012"_s);

        // The new set replaces the old one. With the grant gone, e4's missing e-mail becomes the
        // reason shown.
        m.setAlreadyGranted({});
        QCOMPARE(row(3, EmployeePickerModel::PillRole).toString(), u"Chưa có email"_s);
        // Taps on people who cannot be chosen do nothing.
        m.toggle(u"e4"_s);
        QCOMPARE(m.selectedCount(), 0);
        m.toggle(u"e2"_s);
        QCOMPARE(m.selectedCount(), 1);
        QCOMPARE(row(1, EmployeePickerModel::SelectedRole).toBool(), true);
        m.toggle(u"e2"_s);
        QCOMPARE(m.selectedCount(), 0);
        // With nobody selected the label drops its count altogether instead of saying 0.
        QCOMPARE(m.doneLabel(), u"Xong"_s);
    }

    void selectAllTouchesOnlyVisibleGrantableRows()
    {
        EmployeePickerModel m;
        QAbstractItemModelTester tester(&m);
        m.setDirectory(directory());
        m.setAlreadyGranted({u"e1"_s});
        // Both ids lie outside what the chip will show: e6 has no department and "gone" is not in
        // the directory. Select-all must leave them alone when it adds and when it removes.
        m.setInitiallySelected({u"e6"_s, u"gone"_s});
        m.setDepartment(u"kt"_s);
        QCOMPARE(m.grantableCount(), 1); // e3; e1 already has access
        // Two people are already selected, but allSelected() looks at the visible people who can
        // be chosen, here e3, who is not selected yet.
        QVERIFY(!m.allSelected());
        m.toggleAll();
        // The earlier selection keeps its order and e3 is appended after it.
        QCOMPARE(m.selectedIds(), (QStringList{u"e6"_s, u"gone"_s, u"e3"_s}));
        QVERIFY(m.allSelected());
        // The count is the size of the selection, 3, and still includes "gone", which chosen()
        // drops later.
        QCOMPARE(m.doneLabel(), u"Xong · đã chọn 3 người"_s);
        // The visible rows are all selected now, so the same call takes them out again: e3 goes,
        // the hidden two stay.
        m.toggleAll();
        QCOMPARE(m.selectedIds(), (QStringList{u"e6"_s, u"gone"_s}));
        // Done: directory order, unknown ids dropped.
        m.setDepartment(QString());
        m.toggle(u"e2"_s);
        QStringList chosen;
        for (const DirectoryEmployee &e : m.chosen())
            chosen << e.id;
        // e2 was tapped last but comes first, because chosen() follows the directory and not the
        // order of selection.
        QCOMPARE(chosen, (QStringList{u"e2"_s, u"e6"_s}));
    }

    void aFailedDirectoryShowsItsErrorAndChoosesNobody()
    {
        EmployeePickerModel m;
        QAbstractItemModelTester tester(&m);
        // Selected before any directory exists. After the load e2 could be chosen, so the empty
        // chosen() at the end results from the failure and not from an empty selection.
        m.setInitiallySelected({u"e2"_s});
        m.setDirectory(directory());
        m.setFailed(u"Không kết nối được máy chủ ERP."_s);
        QCOMPARE(m.status(), EmployeePickerModel::Failed);
        QCOMPARE(m.errorText(), u"Không kết nối được máy chủ ERP."_s);
        QCOMPARE(m.rowCount(), 0);
        QVERIFY(m.departmentIds().isEmpty());
        QCOMPARE(m.grantableCount(), 0);
        QVERIFY(m.chosen().isEmpty());
    }
};

// Runs under QCoreApplication, which is enough for a model without widgets. The .moc include below
// is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEmployeePicker)
#include "tst_employee_picker.moc"
