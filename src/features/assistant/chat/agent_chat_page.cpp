/*
 * Stands between the chat view and the controller: it turns the controller's state into model rows
 * and plain values, and passes the user's actions back. A stateChanged signal leads to refresh(),
 * which refills both models and announces the change; the getters then compute their answers from
 * the current state. The page itself owns the composer, made up of the draft, the waiting pictures
 * and a count of pictures still being prepared. canSend() combines these with the active session's
 * sending flag, so code that changes one of them also has to see that canSendChanged is emitted.
 */
#include "features/assistant/chat/agent_chat_page.h"

#include "features/assistant/chat/agent_chat_controller.h"
#include "features/assistant/chat/agent_config_controller.h"
#include "features/assistant/chat/agent_markdown.h"
#include "features/assistant/chat/agent_providers.h"
#include "state/provider.h"
#include "services/media/clipboard_images_paste.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <cmath>

namespace kv::assistant {

AgentChatPage::AgentChatPage(QObject *parent)
    : QObject(parent),
      m_sessions(new AgentSessionsModel(this)),
      m_items(new AgentChatItemsModel(this)),
      m_pending(new AgentPendingImagesModel(this))
{
    const QPointer<AgentChatPage> self = this;
    // Elapsed time grows without any state change, so a timer has to announce it.
    m_tick.startPeriodic(kStatusRefreshMs, [self] {
        if (self)
            Q_EMIT self->elapsedChanged();
    });
}

AgentChatPage::~AgentChatPage() = default;

void AgentChatPage::attach(ProviderContainer *container)
{
    if (!container)
        return;
    // Both holds stay in members because attachTo() receives only the raw pointers taken from
    // them.
    m_configHold = container->read(agentConfigProvider);
    m_chatHold = container->read(agentChatControllerProvider);
    attachTo(m_configHold.get(), m_chatHold.get());
}

void AgentChatPage::attachTo(AgentConfigController *config, AgentChatController *chat)
{
    m_config = config;
    m_chat = chat;
    if (!chat)
        return;
    connect(chat, &AgentChatController::stateChanged, this, &AgentChatPage::refresh);
    // Must come before refresh(): an error already present when attaching counts as seen and is
    // not raised again.
    m_lastError = chat->state().error;
    refresh();
}

void AgentChatPage::refresh()
{
    if (!m_chat)
        return;
    const AgentChatState &state = m_chat->state();
    m_sessions->setState(state);
    m_items->setSession(state.active(), m_dark);
    // An error is raised when it differs from the last one, not on each refresh. Clearing it
    // updates m_lastError too, so the same error coming back later is raised once more.
    if (state.error != m_lastError) {
        m_lastError = state.error;
        if (state.error)
            Q_EMIT errorRaised(*state.error);
    }
    Q_EMIT changed();
    Q_EMIT elapsedChanged();
    Q_EMIT canSendChanged();
}

void AgentChatPage::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged();
    // The items carry html rendered for one theme, so a switch has to rebuild them.
    refresh();
}

bool AgentChatPage::configured() const
{
    return m_chat && m_chat->configured();
}

bool AgentChatPage::connected() const
{
    return m_chat && m_chat->state().connected;
}

QString AgentChatPage::title() const
{
    const AgentSession *s = m_chat ? m_chat->state().active() : nullptr;
    // A session still carrying the placeholder title is shown under the page's default title, as
    // if there were no session.
    if (!s || s->title == AgentSession::kNewTitle)
        return kDefaultTitle;
    return s->title;
}

QString AgentChatPage::activeId() const
{
    const AgentSession *s = m_chat ? m_chat->state().active() : nullptr;
    return s ? s->id : QString();
}

bool AgentChatPage::hasActive() const
{
    return m_chat && m_chat->state().active();
}

bool AgentChatPage::sending() const
{
    const AgentSession *s = m_chat ? m_chat->state().active() : nullptr;
    return s && s->sending;
}

bool AgentChatPage::awaitingReply() const
{
    const AgentSession *s = m_chat ? m_chat->state().active() : nullptr;
    return s && s->awaitingReply;
}

bool AgentChatPage::showWelcome() const
{
    const AgentSession *s = m_chat ? m_chat->state().active() : nullptr;
    return !s || (s->messages.isEmpty() && s->pending.isEmpty() && !s->awaitingReply);
}

int AgentChatPage::percentOf(double fraction)
{
    return int(std::round(fraction * 100.0));
}

double AgentChatPage::contextFraction() const
{
    const AgentSession *s = m_chat ? m_chat->state().active() : nullptr;
    const auto f = s ? s->contextFraction() : std::nullopt;
    // -1 stands for "unknown". contextPercent() passes it on, contextTooltip() turns it into an
    // empty text, and contextLevel() lets it fall through to ContextOk.
    return f ? *f : -1.0;
}

int AgentChatPage::contextPercent() const
{
    const double f = contextFraction();
    return f < 0 ? -1 : percentOf(f);
}

AgentChatPage::ContextLevel AgentChatPage::contextLevel() const
{
    // The level uses the unrounded fraction, while the percentage is rounded: 0.846 reads as 85%
    // but is still ContextWarn.
    const double f = contextFraction();
    if (f >= 0.85)
        return ContextFull;
    if (f >= 0.6)
        return ContextWarn;
    return ContextOk;
}

QString AgentChatPage::contextTooltip() const
{
    const int n = contextPercent();
    if (n < 0)
        return {};
    QString text = QStringLiteral("Đã dùng ") + QString::number(n) + QStringLiteral("% ngữ cảnh");
    if (contextLevel() == ContextFull)
        text += QStringLiteral(" — sắp hết, nên mở phiên mới");
    return text;
}

QString AgentChatPage::formatElapsed(qint64 minutes)
{
    // A creation time ahead of the clock gives a negative span, which is shown as "0m".
    minutes = qMax<qint64>(0, minutes);
    if (minutes < 60)
        return QString::number(minutes) + QLatin1Char('m');
    // Minutes are padded to two digits and hours do not roll over into days: 60 gives "1h00", 125
    // gives "2h05", 1500 gives "25h00".
    return QString::number(minutes / 60) + QLatin1Char('h') + QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString AgentChatPage::elapsedText() const
{
    const AgentSession *s = m_chat ? m_chat->state().active() : nullptr;
    if (!s)
        return {};
    return formatElapsed(s->createdAt.secsTo(clock().now()) / 60);
}

bool AgentChatPage::canSend() const
{
    return (!m_draft.trimmed().isEmpty() || m_pending->rowCount() > 0) && !sending() && m_preparing == 0;
}

void AgentChatPage::setDraft(const QString &text)
{
    // Comparing before and after keeps typing quiet: going from "a" to "ab" emits nothing, while
    // going from empty to "a" does.
    const bool before = canSend();
    m_draft = text;
    if (before != canSend())
        Q_EMIT canSendChanged();
}

void AgentChatPage::newSession()
{
    if (!m_chat)
        return;
    m_chat->newSession();
    m_pending->clear();
    // Pictures still being prepared belonged to the old composer.
    ++m_prepareGeneration;
    // Jobs of the old generation return from prepareThenAdd() before their decrement, so the count
    // has to be zeroed here or sending would stay blocked.
    m_preparing = 0;
    Q_EMIT canSendChanged();
    Q_EMIT composerReset();
}

void AgentChatPage::selectSession(const QString &id)
{
    if (m_chat)
        m_chat->selectSession(id);
}

void AgentChatPage::deleteSession(const QString &id)
{
    if (m_chat)
        m_chat->deleteSession(id);
}

void AgentChatPage::reconnect()
{
    if (m_chat)
        m_chat->reconnect();
}

void AgentChatPage::respond(const QString &requestId, bool allow)
{
    if (m_chat)
        m_chat->respondPermission(requestId, allow);
}

// True means the message was accepted, not that it was delivered. On false the draft and the
// waiting pictures are left untouched.
bool AgentChatPage::send(const QString &text)
{
    const QString trimmed = text.trimmed();
    // A picture still being prepared goes with the text: the send waits for it.
    if (!m_chat || sending() || m_preparing > 0 || (trimmed.isEmpty() && m_pending->rowCount() == 0))
        return false;
    // Taken before clear(), which empties the model's own list.
    QList<PastedImage> images = m_pending->images();
    m_pending->clear();
    m_draft.clear();
    Q_EMIT canSendChanged();
    sendAll(trimmed, std::move(images));
    return true;
}

// Text and images are passed by value because the coroutine goes on after send() has returned and
// its locals are gone.
QCoro::Task<> AgentChatPage::sendAll(QString text, QList<PastedImage> images)
{
    const QPointer<AgentChatController> chat = m_chat;
    if (images.isEmpty()) {
        QCoro::Task<> sending = chat->sendMessage(text);
        co_await std::move(sending);
        co_return;
    }
    // Each picture becomes its own message, and the text travels with the first: "hi" with three
    // pictures sends "hi" plus the first, then two messages without text. Awaiting each one before
    // the next keeps their order.
    for (qsizetype i = 0; i < images.size(); ++i) {
        // The controller may have been destroyed while the previous send was suspended.
        if (!chat)
            co_return;
        const QString part = i == 0 ? text : QString();
        const std::optional<QByteArray> bytes = images.at(i).bytes;
        // The extension follows the bytes themselves, since preparePicture() may have re-encoded
        // the file.
        const QString name = QStringLiteral("anh_dan.") + imageTypeFromBytes(images.at(i).bytes).ext;
        QCoro::Task<> sending = chat->sendMessage(part, bytes, name);
        co_await std::move(sending);
    }
}

// Runs on a worker thread, so it works from the path alone and touches no page state. An empty
// result means the file could not be read or decoded.
QByteArray AgentChatPage::preparePicture(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // This is the size before any rotation from the picture's metadata. Both sides are held to the
    // same limit, so a turned photo gets the same verdict.
    const QSize size = reader.size();
    const QByteArray format = reader.format();
    QByteArray bytes;
    // A picture within the limit is passed on byte for byte, with no loss from encoding it again.
    if (size.isValid() && size.width() <= kPictureSide && size.height() <= kPictureSide) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
        return bytes;
    }
    // Set before read() so that the reader delivers the scaled image. The proportions are kept: a
    // 4:3 photo becomes kPictureSide wide and three quarters of that high. Without a known size
    // the picture is decoded at full size.
    if (size.isValid())
        reader.setScaledSize(size.scaled(kPictureSide, kPictureSide, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (!image.isNull()) {
        const bool jpeg = format == "jpeg" || format == "jpg";
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // JPEG input stays JPEG at quality 90; other formats become PNG, which keeps transparency.
        image.save(&buffer, jpeg ? "JPEG" : "PNG", jpeg ? 90 : -1);
    }
    return bytes;
}

void AgentChatPage::attachFile(const QUrl &file)
{
    if (!file.isLocalFile()) {
        Q_EMIT snackRequested(kPickerError);
        return;
    }
    // Counted before the work starts, so send() refuses from this moment on. prepareThenAdd()
    // takes the count back when the result arrives.
    ++m_preparing;
    Q_EMIT canSendChanged();
    prepareThenAdd(file.toLocalFile());
}

QCoro::Task<> AgentChatPage::prepareThenAdd(QString path)
{
    const QPointer<AgentChatPage> self = this;
    // Remembered before the suspension, so that a newSession() in the meantime can be noticed
    // afterwards.
    const quint64 generation = m_prepareGeneration;
    // Decoding, scaling and encoding a large photo takes long: never on the window's thread.
    QFuture<QByteArray> work = QtConcurrent::run(&AgentChatPage::preparePicture, path);
    const QByteArray bytes = co_await work;
    // The page must be tested first, since m_prepareGeneration is one of its members. A result
    // from an older generation is dropped without touching the count, which newSession() has
    // already reset.
    if (!self || generation != m_prepareGeneration)
        co_return;
    --m_preparing;
    if (bytes.isEmpty()) {
        // The count has dropped but no picture is added, so addImages() will not announce the
        // change on this path.
        Q_EMIT canSendChanged();
        Q_EMIT snackRequested(kPickerError);
        co_return;
    }
    const ImageType type = imageTypeFromBytes(bytes);
    addImages({PastedImage{bytes, type.ext, type.mime}}); // announces the change
}

void AgentChatPage::pasteImagesFromClipboard()
{
    // None on the clipboard: nothing happens.
    pasteClipboardImages(this, [this](const QList<PastedImage> &images) { addImages(images); });
}

void AgentChatPage::addPastedImages(const QVariantList &images)
{
    QList<PastedImage> list;
    // Entries that do not hold a PastedImage are skipped; if none is left, addImages() does
    // nothing.
    for (const QVariant &v : images)
        if (v.canConvert<PastedImage>())
            list.append(v.value<PastedImage>());
    addImages(list);
}

void AgentChatPage::addImages(const QList<PastedImage> &images)
{
    if (images.isEmpty())
        return;
    m_pending->append(images);
    Q_EMIT canSendChanged();
}

void AgentChatPage::removeImage(int index)
{
    if (sending())
        return;
    m_pending->removeAt(index);
    Q_EMIT canSendChanged();
}

bool AgentChatPage::openLink(const QString &link)
{
    // The link has to pass this check before it reaches the desktop.
    if (!isOpenableAgentLink(link))
        return false;
    // Strict parsing makes a malformed address an invalid URL instead of having Qt repair it.
    return QDesktopServices::openUrl(QUrl(link.trimmed(), QUrl::StrictMode));
}

} // namespace kv::assistant
