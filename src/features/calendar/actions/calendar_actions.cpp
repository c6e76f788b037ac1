#include "features/calendar/actions/calendar_actions.h"

#include "feature/rpc_code.h"
#include "features/calendar/providers/calendar_queries.h"
#include "models/wire_time.h"

#include <QJsonArray>

namespace kv {

namespace {

const QString kLog = QStringLiteral("calendar");
const QString kOk = QStringLiteral("ok");
const QString kBadArg = QStringLiteral("bad_arg");
const QString kEventIdParam = QStringLiteral("p_event_id");
const QString kStartsParam = QStringLiteral("p_starts");
const QString kCreateProcedure = QStringLiteral("create_calendar_event");

QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

QJsonObject toObject(const QList<QPair<QString, QJsonValue>> &params)
{
    QJsonObject out;
    for (const auto &[name, value] : params)
        out.insert(name, value);
    return out;
}

// After "ok": the lists, and the one event's detail and skips when its id is known.
void refresh(Ref &ref, const std::optional<QString> &eventId)
{
    ProviderContainer *container = ref.mounted() ? ref.container() : nullptr;
    if (!container)
        return;
    container->invalidate(myEventsProvider);
    container->invalidate(eventSkipsProvider);
    if (eventId) {
        container->invalidate(eventDetailProvider(*eventId));
        container->invalidate(eventSkipsForProvider(*eventId));
    }
}

// The calls run on copies of what they need, so that they outlive the actions object.
QCoro::Task<CreateEventResult> create(Ref ref, EventWrite fields)
{
    const RpcAnswer a = co_await callForAnswer(kCreateProcedure, toObject(eventWriteParams(fields)), kLog);
    CreateEventResult result{a.code, answerEventId(a.answer)};
    if (result.code == kOk)
        refresh(ref, result.id);
    co_return result;
}

QCoro::Task<QString> callOnEvent(Ref ref, QString procedure, QString eventId, QJsonObject params)
{
    params.insert(kEventIdParam, eventId);
    const RpcAnswer a = co_await callForAnswer(procedure, params, kLog);
    if (a.code == kOk)
        refresh(ref, eventId);
    co_return a.code;
}

QCoro::Task<QString> answerNow(QString code)
{
    co_return code;
}

// Not a coroutine: an empty list answers at once, without a call.
QCoro::Task<QString> changeSkips(Ref ref, QString procedure, QString eventId, const QList<QDateTime> &starts)
{
    QJsonArray list;
    for (const QDateTime &s : starts)
        list.append(wireTimeText(s));
    if (list.isEmpty())
        return answerNow(kBadArg);
    QJsonObject params;
    params.insert(kStartsParam, list);
    return callOnEvent(std::move(ref), std::move(procedure), std::move(eventId), std::move(params));
}

} // namespace

QList<QPair<QString, QJsonValue>> eventWriteParams(const EventWrite &f)
{
    return {
        {QStringLiteral("p_title"), f.title},
        {QStringLiteral("p_start_at"), wireTimeText(f.start)},
        {QStringLiteral("p_end_at"), wireTimeText(f.end)},
        {QStringLiteral("p_all_day"), f.allDay},
        {QStringLiteral("p_member_ids"), QJsonArray::fromStringList(f.memberIds)},
        {QStringLiteral("p_description"), textOrNull(f.description)},
        {QStringLiteral("p_location"), textOrNull(f.location)},
        {QStringLiteral("p_repeat_freq"), f.recur.frequency()},
        {QStringLiteral("p_repeat_interval"), f.recur.interval()},
        {QStringLiteral("p_repeat_until"), f.recur.until() ? QJsonValue(wireTimeText(*f.recur.until())) : QJsonValue()},
        {QStringLiteral("p_category"), f.category},
    };
}

std::optional<QString> answerEventId(const QJsonValue &answer)
{
    const QJsonValue id = answer.isObject() ? answer.toObject().value(QStringLiteral("event_id")) : QJsonValue();
    return id.isString() ? std::optional<QString>(id.toString()) : std::nullopt;
}

QString calendarErrorText(const QString &code)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("title_required"), QStringLiteral("Vui lòng nhập tiêu đề.")},
        {QStringLiteral("bad_range"), QStringLiteral("Thời gian kết thúc phải sau thời gian bắt đầu.")},
        {QStringLiteral("bad_freq"), QStringLiteral("Kiểu lặp lại không hợp lệ.")},
        {QStringLiteral("bad_interval"), QStringLiteral("Số bước lặp phải từ 1 đến 365.")},
        {QStringLiteral("bad_until"), QStringLiteral("Ngày kết thúc lặp phải sau ngày bắt đầu.")},
        {QStringLiteral("bad_category"), QStringLiteral("Loại việc không hợp lệ.")},
        {QStringLiteral("not_found"), QStringLiteral("Không tìm thấy sự kiện.")},
        {QStringLiteral("not_owner"), QStringLiteral("Chỉ người tạo mới sửa được sự kiện này.")},
        {QStringLiteral("cancelled"), QStringLiteral("Sự kiện đã bị huỷ.")},
        {QStringLiteral("already_cancelled"), QStringLiteral("Sự kiện đã được huỷ trước đó.")},
        {QStringLiteral("not_recurring"), QStringLiteral("Sự kiện không lặp lại — hãy huỷ cả sự kiện.")},
        {QStringLiteral("bad_occurrence"), QStringLiteral("Buổi này không thuộc chuỗi lặp.")},
        {QStringLiteral("already_skipped"), QStringLiteral("Buổi này đã được bỏ trước đó.")},
        {QStringLiteral("not_skipped"), QStringLiteral("Buổi này chưa bị bỏ nên không cần mở lại.")},
        {QStringLiteral("too_many"), QStringLiteral("Chọn quá nhiều buổi một lúc — hãy làm thành vài đợt.")},
        {QStringLiteral("bad_arg"), QStringLiteral("Thiếu thông tin bắt buộc.")},
    };
    return texts.value(code, QStringLiteral("Có lỗi xảy ra, vui lòng thử lại."));
}

QCoro::Task<CreateEventResult> CalendarActions::createEvent(QString title, QDateTime start, QDateTime end, bool allDay,
                                                            QStringList memberIds, std::optional<QString> description,
                                                            std::optional<QString> location, EventRecurrence recur,
                                                            QString category)
{
    return create(m_ref, EventWrite{std::move(title), std::move(start), std::move(end), allDay, std::move(memberIds),
                                    std::move(description), std::move(location), std::move(recur), std::move(category)});
}

QCoro::Task<CreateEventResult> CalendarActions::createEvent(EventWrite fields)
{
    return create(m_ref, std::move(fields));
}

QCoro::Task<QString> CalendarActions::updateEvent(QString eventId, EventWrite fields)
{
    return callOnEvent(m_ref, QStringLiteral("update_calendar_event"), std::move(eventId), toObject(eventWriteParams(fields)));
}

QCoro::Task<QString> CalendarActions::deleteEvent(QString eventId)
{
    return callOnEvent(m_ref, QStringLiteral("delete_calendar_event"), std::move(eventId), QJsonObject());
}

QCoro::Task<QString> CalendarActions::skipOccurrences(QString eventId, QList<QDateTime> starts)
{
    return changeSkips(m_ref, QStringLiteral("skip_calendar_occurrences"), std::move(eventId), starts);
}

QCoro::Task<QString> CalendarActions::unskipOccurrences(QString eventId, QList<QDateTime> starts)
{
    return changeSkips(m_ref, QStringLiteral("unskip_calendar_occurrences"), std::move(eventId), starts);
}

const Provider<CalendarActions> calendarActionsProvider{
    QStringLiteral("calendarActionsProvider"), [](Ref &ref) { return std::make_shared<CalendarActions>(ref); },
    ProviderLifetime::KeepAlive};

} // namespace kv
