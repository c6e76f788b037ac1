/*
 * Builds the short texts of a chat row: the preview line under the title and the name of the
 * chat's kind. chatPreviewLine tries its cases in a fixed order and returns from the draft case
 * before it reads the last message; the helpers above it supply the sender label, the file count
 * and the missed-call wording. No state is kept between calls, so the result depends on the
 * arguments alone.
 */
#include "features/chat/chat_list/chat_row_text.h"

#include "utils/text/formatters.h"

#include <QJsonArray>

namespace kv {

namespace {

const QString kRecalled = QStringLiteral("Tin nhắn đã được thu hồi");

// Every run of white space as one space, trimmed.
QString collapsed(const QString &text)
{
    return text.simplified();
}

// "Bạn" for me, else the sender's name; "" when there is no sender id or the name is missing.
QString senderLabel(const MessagePreview &p, const QString &me)
{
    const QString id = p.senderIdText();
    if (id.isEmpty())
        return {};
    if (!me.isEmpty() && id == me)
        return QStringLiteral("Bạn");
    return p.senderNameText().trimmed();
}

// Falls back to 1 when there is no metadata, when "files" is not an array and when the array is
// empty, so a picture message reads "1 ảnh" and not "0 ảnh". An array of three entries gives 3.
int fileCount(const MessagePreview &p)
{
    if (!p.metadata())
        return 1;
    const QJsonValue files = p.metadata()->value(QStringLiteral("files"));
    const int n = files.isArray() ? int(files.toArray().size()) : 0;
    return n > 0 ? n : 1;
}

QString missedCallLine(const GroupWithPreview &group, const MessagePreview &p, const QString &me)
{
    const QString senderId = p.senderIdText();
    // A call without a sender id counts as someone else's, so the user is told they missed it. An
    // equal id means the user was the caller, and the wording turns round.
    if (senderId.isEmpty() || senderId != me) {
        QString name = p.senderNameText().trimmed();
        if (name.isEmpty())
            name = group.displayName();
        return QStringLiteral("Bạn đã bỏ lỡ cuộc gọi của ") + name;
    }
    if (group.isDm())
        return group.displayName() + QStringLiteral(" đã bỏ lỡ cuộc gọi của bạn");
    // The user's own call in a group has no single person who missed it, so no name is given.
    return QStringLiteral("Cuộc gọi nhỡ");
}

// A notice of the chat that already says who did it ("Trần Thị Bình đã bình chọn …", or "1 người dùng
// …" in an anonymous poll, where naming the sender would give the vote away): shown without the
// sender before it.
bool namesItsActor(const MessagePreview &p)
{
    if (p.contentTypeText() != u"system")
        return false;
    if (p.metadata() && p.metadata()->contains(QStringLiteral("poll_message_id")))
        return true;
    // The empty name has to be ruled out first, because every text starts with an empty string.
    const QString name = p.senderNameText().trimmed();
    return !name.isEmpty() && p.contentText().startsWith(name);
}

} // namespace

bool isMissedCallMessage(const MessagePreview &preview)
{
    if (preview.contentTypeText() != u"system")
        return false;
    const QString c = preview.contentText();
    // Both ends must match: a system notice with the phone icon but another ending is previewed
    // like any other system message.
    return (c.startsWith(QStringLiteral("📞")) || c.startsWith(QStringLiteral("📹"))) && c.endsWith(QStringLiteral("nhỡ"));
}

ChatPreviewLine chatPreviewLine(const GroupWithPreview &group, const QString &me, const QString &draftText,
                                const QString &draftAttachmentLabel)
{
    QString draft = collapsed(draftText);
    // A draft of nothing but spaces and line breaks is empty after collapsing, so the attachment
    // label can take its place.
    if (draft.isEmpty())
        draft = draftAttachmentLabel.trimmed();
    if (!draft.isEmpty())
        return {QStringLiteral("Bản nháp: ") + draft, true};

    const MessagePreview p = group.previewSource();
    const QString sender = senderLabel(p, me);
    QString text;
    // Recall is tested before the content type, so a recalled picture is not counted or described.
    if (p.recalled()) {
        text = sender.isEmpty() ? kRecalled : sender + QStringLiteral(": ") + kRecalled;
    } else if (isMissedCallMessage(p)) {
        text = missedCallLine(group, p, me);
    } else if (p.contentTypeText() == u"image" || p.contentTypeText() == u"video") {
        const QString kind = p.contentTypeText() == u"video" ? QStringLiteral("video") : QStringLiteral("ảnh");
        const QString count = QString::number(fileCount(p)) + QLatin1Char(' ') + kind;
        // Two pictures sent by the user give "Bạn đã gửi 2 ảnh", and without a sender "Đã gửi 2
        // ảnh". The QString(...) casts give both branches one type even where + yields a string
        // builder.
        text = sender.isEmpty() ? QString(QStringLiteral("Đã gửi ") + count) : QString(sender + QStringLiteral(" đã gửi ") + count);
    } else {
        text = Formatters::messagePreview(p.contentText(), p.contentTypeText());
        // An empty preview gets no sender in front, or it would read "Name: " and miss the
        // placeholder below.
        if (!text.isEmpty() && !sender.isEmpty() && !namesItsActor(p))
            text = sender + QStringLiteral(": ") + text;
    }
    if (text.isEmpty())
        text = QStringLiteral("Chưa có tin nhắn");
    return {text, false};
}

QString groupKindLabel(const QString &type)
{
    if (type == u"bot")
        return QStringLiteral("Kênh thông báo");
    if (type == u"topic")
        return QStringLiteral("Kênh chủ đề");
    if (type == u"announcement")
        return QStringLiteral("Kênh thông báo chung");
    if (type == u"dm")
        return QStringLiteral("Trò chuyện riêng");
    return QStringLiteral("Nhóm trò chuyện");
}

} // namespace kv
