// The extension request sheet's form on a fake clock: the baseline (now or the current due, whichever is
// later), the quick steps, the date picker's answers, the reason's limit and trimming, and the last check
// when "Gửi yêu cầu" is pressed.
#include "features/tasks/sections/extension_request_form.h"
#include "utils/clock.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

class TestExtensionRequestForm : public QObject
{
    Q_OBJECT

    const QDateTime m_now{QDate(2025, 3, 9), QTime(7, 5)};
    FakeClock m_clock{m_now};

private Q_SLOTS:
    void initTestCase() { setClock(&m_clock); }
    void cleanupTestCase() { setClock(nullptr); }
    void init() { m_clock.setNow(m_now); }

    void quickStepsCountFromTheBaseline_data()
    {
        QTest::addColumn<int>("dueHours"); // the current due from now; 0: none
        QTest::addColumn<int>("step");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("no due, +1 giờ") << 0 << 0 << m_now.addSecs(3600);
        QTest::newRow("past due, +3 giờ") << -5 << 1 << m_now.addSecs(3 * 3600);
        QTest::newRow("due in two days, +1 giờ") << 48 << 0 << m_now.addSecs(49 * 3600);
        QTest::newRow("due in two days, +2 ngày") << 48 << 3 << m_now.addSecs(96 * 3600);
    }
    void quickStepsCountFromTheBaseline()
    {
        QFETCH(int, dueHours);
        QFETCH(int, step);
        const std::optional<QDateTime> due = dueHours ? std::optional(m_now.addSecs(dueHours * 3600)) : std::nullopt;
        ExtensionRequestForm form(due);
        QCOMPARE(form.hasCurrentDue(), due.has_value());
        QCOMPARE(form.currentDueText().isEmpty(), !due.has_value());
        form.pickQuick(step);
        QFETCH(QDateTime, expected);
        QCOMPARE(form.newDue(), std::optional<QDateTime>(expected));
        QCOMPARE(form.quickIndex(), step);
        QVERIFY(!form.customSelected());
        QVERIFY(!form.tooEarly());
    }

    void currentDueLine()
    {
        ExtensionRequestForm form(m_now.addDays(2));
        QCOMPARE(form.currentDueText(), u"Hạn hiện tại: 07:05 11/03"_s);
    }

    void aCustomDateNotAfterTheBaselineIsRefused()
    {
        ExtensionRequestForm form(m_now.addDays(1));
        QVERIFY(form.setReason(u"Cần thêm số liệu"_s));
        form.applyPicked(m_now.addSecs(3600)); // before the current due
        QVERIFY(form.customSelected());
        QVERIFY(form.tooEarly());
        QCOMPARE(form.tooEarlyText(), u"Hạn mới phải sau 07:05 10/03"_s);
        QVERIFY(!form.canSubmit());
        QVERIFY(!form.submit());
        // The picker reopens at the chosen due.
        QCOMPARE(form.pickerStart().toDateTime(), m_now.addSecs(3600));
        form.applyPicked(m_now.addDays(3));
        QVERIFY(form.canSubmit());
    }

    void clearAndDismissInThePicker()
    {
        ExtensionRequestForm form(std::nullopt);
        QCOMPARE(form.pickerStart(), QVariant());
        form.pickQuick(2);
        form.applyPicked(QVariant()); // dismissed: nothing changes
        QCOMPARE(form.quickIndex(), 2);
        form.applyPicked(u"clear"_s);
        QVERIFY(!form.hasNewDue());
        QCOMPARE(form.quickIndex(), -1);
        QVERIFY(form.setReason(u"x"_s));
        QVERIFY(!form.canSubmit());
    }

    void theReason()
    {
        ExtensionRequestForm form(std::nullopt);
        form.pickQuick(0);
        QVERIFY(form.setReason(u"   "_s));
        QVERIFY(!form.canSubmit()); // spaces only
        QVERIFY(form.setReason(QString(300, u'a')));
        QCOMPARE(form.counterText(), u"300/300"_s);
        QVERIFY(!form.setReason(QString(301, u'a'))); // the 301st character is refused
        QCOMPARE(form.reason().size(), 300);
        QVERIFY(form.setReason(u"  Chờ khách hàng gửi số liệu  "_s));
        QVERIFY(form.submit());
        QCOMPARE(form.result()->reason, u"Chờ khách hàng gửi số liệu"_s);
        QCOMPARE(form.result()->newDue, m_now.addSecs(3600));
    }

    void leftOpenUntilTheDueIsNoLongerAfterTheBaseline()
    {
        ExtensionRequestForm form(std::nullopt);
        form.pickQuick(0);
        QVERIFY(form.setReason(u"Lý do"_s));
        QVERIFY(form.canSubmit());
        m_clock.setNow(m_now.addSecs(3600)); // an hour later the step is not after now any more
        QSignalSpy changed(&form, &ExtensionRequestForm::changed);
        QVERIFY(!form.submit());
        QVERIFY(changed.size() >= 1); // the sheet redraws and shows the warning
        QVERIFY(form.tooEarly());
        QVERIFY(!form.result().has_value());
    }
};

QTEST_GUILESS_MAIN(TestExtensionRequestForm)
#include "tst_extension_request_form.moc"
