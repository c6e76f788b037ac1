#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kv {

struct DateSpinnerConfig
{
    QDate initial;
    std::optional<QDate> firstDate; // lower bound; anything earlier cannot be confirmed
    QString title;
    bool monthOnly = false;         // pick a month (no day box)
    bool showToday = false;         // offer "Về hôm nay"
};

// The state of the sheet of drop-down boxes that asks for a date or a month. It keeps the day, month
// and year as chosen; the shown day and the answer take the smaller of the chosen day and the length
// of the month, so coming back to a longer month restores the choice.
class DateSpinnerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened through DatePickers")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool monthOnly READ monthOnly CONSTANT)
    Q_PROPERTY(bool showToday READ showToday CONSTANT)
    Q_PROPERTY(int shownDay READ shownDay NOTIFY changed)
    Q_PROPERTY(int month READ month NOTIFY changed)
    Q_PROPERTY(int shownYear READ shownYear NOTIFY changed)
    Q_PROPERTY(QVariantList dayItems READ dayItems NOTIFY changed)
    Q_PROPERTY(QVariantList monthItems READ monthItems CONSTANT)
    Q_PROPERTY(QVariantList years READ yearItems NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString preview READ preview NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)

public:
    explicit DateSpinnerState(DateSpinnerConfig config, QObject *parent = nullptr);

    QString title() const { return m_config.title; }
    bool monthOnly() const { return m_config.monthOnly; }
    bool showToday() const { return m_config.showToday; }

    int day() const { return m_day; }
    int month() const { return m_month; }
    int year() const { return m_year; }
    int daysInMonth() const;
    int shownDay() const;
    int shownYear() const;
    QList<int> years() const;
    QVariantList dayItems() const;
    QVariantList monthItems() const;
    QVariantList yearItems() const;
    QDate value() const;
    QString error() const;
    QString preview() const;
    bool canSubmit() const { return error().isEmpty(); }

    Q_INVOKABLE void setDay(int day);
    Q_INVOKABLE void setMonth(int month);
    Q_INVOKABLE void setYear(int year);

    // Buttons: "Xong" (ignored while the value is before the bound), "Huỷ", "Về hôm nay".
    Q_INVOKABLE void submit();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void goToday();

    // The answer (a day at 00:00; the first of the month with monthOnly), or none.
    std::optional<QDate> result() const { return m_result; }
    bool isAnswered() const { return m_answered; }

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    QDate bound() const;
    void answer(std::optional<QDate> value);

    DateSpinnerConfig m_config;
    int m_day;
    int m_month;
    int m_year;
    std::optional<QDate> m_result;
    bool m_answered = false;
};

} // namespace kv
