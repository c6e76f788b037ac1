/*
 * Keeps a QML-facing card in step with its message, viewer and theme. Changed inputs lead to
 * rebuild, which packs them into a CardInput, lets workflowCardView compute the whole view and
 * emits viewChanged so bindings read again. The getters only translate that stored view into QML
 * types, turning icon names into glyphs and packed colours into QColor. The signed-in user arrives
 * through a provider subscription set up once the component is complete.
 */
#include "features/chat/workflow_cards/workflow_card_item.h"

#include "features/chat/bubbles/bubble_dispatch.h"
#include "features/chat/workflow_cards/card_icons.h"
#include "features/chat/workflow_cards/card_kit.h"
#include "feature/task_actions.h"
#include "providers/current_user.h"
#include "utils/clock.h"
#include "views/provider_watch.h"
#include "widgets/toast_controller.h"

#include <QDesktopServices>
#include <QQmlEngine>
#include <QUrl>

namespace kv {

namespace {

QVariantMap buttonMap(const CardButton &b)
{
    // Indexed by the numeric value of CardButtonStyle, so the order must match that enum and a new
    // style needs an entry here.
    static const char *styles[] = {"primary", "outline", "danger"};
    return {{QStringLiteral("action"), b.action},
            {QStringLiteral("label"), b.label},
            {QStringLiteral("style"), QString::fromLatin1(styles[int(b.style)])},
            {QStringLiteral("glyph"), cardIconGlyph(b.icon)},
            {QStringLiteral("color"), QColor::fromRgba(b.style == CardButtonStyle::Danger ? cards::kRed : cards::kGreen)},
            {QStringLiteral("enabled"), b.enabled}};
}

} // namespace

bool isOpenableDocumentUrl(const QString &url)
{
    // Strict parsing rejects malformed input instead of repairing it. The host test turns away
    // relative paths, and the scheme test turns away file and other non-web addresses.
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return false;
    const QString scheme = u.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

WorkflowCard::WorkflowCard(QObject *parent) : QObject(parent) {}

WorkflowCard::~WorkflowCard() = default;

void WorkflowCard::componentComplete()
{
    // Without a provider scope the card is still built, just with no user to follow.
    if (ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this)))
        attach(&scope->container());
    else
        rebuild();
}

void WorkflowCard::attach(ProviderContainer *container)
{
    m_userSub = container->listen<QString>(currentUserIdProvider, [this](const std::shared_ptr<QString> &id) {
        setViewerId(id ? *id : QString());
    });
    // Sets the field directly rather than through setViewerId, which would return early on an
    // unchanged id and skip the first build.
    const std::shared_ptr<QString> id = container->read(currentUserIdProvider);
    m_viewerId = id ? *id : QString();
    rebuild();
}

void WorkflowCard::setMessage(const Message &m)
{
    // No equality check here: a locally patched message must redraw the card even if its id is the
    // same.
    m_message = m;
    Q_EMIT inputChanged();
    rebuild();
}

void WorkflowCard::setMessageValue(const QVariant &v)
{
    // A value that does not hold a Message is ignored and the previous message stays.
    if (v.canConvert<Message>())
        setMessage(v.value<Message>());
}

void WorkflowCard::setIsMine(bool v)
{
    if (m_isMine == v)
        return;
    m_isMine = v;
    Q_EMIT inputChanged();
    rebuild();
}

void WorkflowCard::setShowSender(bool v)
{
    if (m_showSender == v)
        return;
    m_showSender = v;
    Q_EMIT inputChanged();
    rebuild();
}

void WorkflowCard::setDark(bool v)
{
    if (m_dark == v)
        return;
    m_dark = v;
    Q_EMIT inputChanged();
    rebuild();
}

void WorkflowCard::setViewerId(const QString &id)
{
    if (m_viewerId == id)
        return;
    m_viewerId = id;
    Q_EMIT inputChanged();
    rebuild();
}

void WorkflowCard::rebuild()
{
    CardInput in;
    in.metadata = m_message.metadata();
    in.content = m_message.content();
    in.viewerId = m_viewerId;
    in.isMine = m_isMine;
    in.showSender = m_showSender;
    in.senderName = m_message.sender().displayName();
    // The time is sampled once per rebuild, so labels such as "Hạn hôm nay" do not move on until
    // an input changes.
    in.now = clock().now();
    in.dark = m_dark;
    in.extensionSheet = extensionRequestSheet() != nullptr;
    m_view = workflowCardView(BubbleDispatch::kindOf(m_message), in);
    Q_EMIT viewChanged();
}

QString WorkflowCard::iconGlyph() const
{
    return cardIconGlyph(m_view.icon);
}

QString WorkflowCard::openGlyph() const
{
    return cardIconGlyph(QStringLiteral("open_in_new"));
}

QString WorkflowCard::glyph(const QString &name) const
{
    return cardIconGlyph(name);
}

QVariantList WorkflowCard::docs() const
{
    QVariantList out;
    for (const CardDocRow &d : m_view.docs)
        out << QVariantMap{{QStringLiteral("emoji"), d.emoji}, {QStringLiteral("name"), d.name}, {QStringLiteral("url"), d.url}};
    return out;
}

QVariantList WorkflowCard::chips() const
{
    QVariantList out;
    for (const CardChip &c : m_view.chips)
        out << QVariantMap{{QStringLiteral("glyph"), cardIconGlyph(c.icon)},
                           {QStringLiteral("text"), c.text},
                           {QStringLiteral("color"), QColor::fromRgba(c.color)}};
    return out;
}

QVariantList WorkflowCard::buttons() const
{
    QVariantList out;
    for (const CardButton &b : m_view.buttons)
        out << buttonMap(b);
    return out;
}

void WorkflowCard::openDocument(const QString &url)
{
    if (!isOpenableDocumentUrl(url))
        return;
    // Trimmed again because the check above accepted the trimmed form, not the raw string.
    if (!QDesktopServices::openUrl(QUrl(url.trimmed())))
        ToastController::instance()->showAppAuto(QStringLiteral("Không mở được tài liệu"));
}

} // namespace kv
