#pragma once

#include "features/chat/models/message.h"
#include "features/chat/workflow_cards/card_view.h"
#include "state/provider.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kv {

// One workflow card as its view reads it: the message, whose it is and the theme in, the card's parts
// out (worked out by workflowCardView). It watches who is signed in, and works the card out again when
// the message (a local patch, a realtime update), the user or the theme changes.
class WorkflowCard : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    // The message (a kv::Message; the list's rows hand it over untyped).
    Q_PROPERTY(QVariant message READ messageValue WRITE setMessageValue NOTIFY inputChanged)
    Q_PROPERTY(QString groupId READ groupId NOTIFY inputChanged)
    Q_PROPERTY(QString messageId READ messageId NOTIFY inputChanged)
    Q_PROPERTY(bool isMine READ isMine WRITE setIsMine NOTIFY inputChanged)
    Q_PROPERTY(bool showSender READ showSender WRITE setShowSender NOTIFY inputChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputChanged)
    Q_PROPERTY(QString viewerId READ viewerId NOTIFY inputChanged)

    Q_PROPERTY(QColor accent READ accent NOTIFY viewChanged)
    Q_PROPERTY(QString iconGlyph READ iconGlyph NOTIFY viewChanged)
    Q_PROPERTY(QColor iconColor READ iconColor NOTIFY viewChanged)
    Q_PROPERTY(bool hasBorderColor READ hasBorderColor NOTIFY viewChanged)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY viewChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY viewChanged)
    Q_PROPERTY(double cardOpacity READ cardOpacity NOTIFY viewChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY viewChanged)
    Q_PROPERTY(QString creatorLine READ creatorLine NOTIFY viewChanged)
    Q_PROPERTY(QString descPreview READ descPreview NOTIFY viewChanged)
    Q_PROPERTY(QVariantList docs READ docs NOTIFY viewChanged)
    Q_PROPERTY(QString quote READ quote NOTIFY viewChanged)
    Q_PROPERTY(QColor quoteColor READ quoteColor NOTIFY viewChanged)
    Q_PROPERTY(bool quoteAfterChips READ quoteAfterChips NOTIFY viewChanged)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY viewChanged)
    Q_PROPERTY(QString reasonLine READ reasonLine NOTIFY viewChanged)
    Q_PROPERTY(kv::WorkflowCard::Bar bar READ bar NOTIFY viewChanged)
    Q_PROPERTY(QString barTarget READ barTarget NOTIFY viewChanged)
    Q_PROPERTY(QDateTime barDue READ barDue NOTIFY viewChanged)
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY viewChanged)
    Q_PROPERTY(bool hasPill READ hasPill NOTIFY viewChanged)
    Q_PROPERTY(QString pillText READ pillText NOTIFY viewChanged)
    Q_PROPERTY(QColor pillColor READ pillColor NOTIFY viewChanged)
    Q_PROPERTY(kv::WorkflowCard::OpenStyle openStyle READ openStyle NOTIFY viewChanged)
    Q_PROPERTY(QString openLabel READ openLabel NOTIFY viewChanged)
    Q_PROPERTY(QString openRoute READ openRoute NOTIFY viewChanged)
    Q_PROPERTY(QColor openColor READ openColor NOTIFY viewChanged)
    Q_PROPERTY(QString openGlyph READ openGlyph CONSTANT)

    // The shell's colours for the theme: surface, default border, headline and muted text, shadow, and
    // the alpha of accent tints (tile, chips, pills, quote boxes).
    Q_PROPERTY(QColor surfaceColor READ surfaceColor NOTIFY inputChanged)
    Q_PROPERTY(QColor defaultBorder READ defaultBorder NOTIFY inputChanged)
    Q_PROPERTY(QColor headlineColor READ headlineColor NOTIFY inputChanged)
    Q_PROPERTY(QColor mutedColor READ mutedColor NOTIFY inputChanged)
    Q_PROPERTY(QColor shadowColor READ shadowColor NOTIFY inputChanged)
    Q_PROPERTY(double tintAlpha READ tintAlpha NOTIFY inputChanged)

public:
    enum Bar { NoBar, DeadlineBar, LeaveBar, DutyBar };
    Q_ENUM(Bar)
    enum OpenStyle { NoOpen, OutlineOpen, FilledOpen, CompactOpen };
    Q_ENUM(OpenStyle)

    explicit WorkflowCard(QObject *parent = nullptr);
    ~WorkflowCard() override;

    void classBegin() override {}
    void componentComplete() override;
    // Watches the signed-in user through `container` (the view's window's; tests attach their own).
    void attach(ProviderContainer *container);

    const Message &message() const { return m_message; }
    void setMessage(const Message &m);
    QVariant messageValue() const { return QVariant::fromValue(m_message); }
    void setMessageValue(const QVariant &v);
    QString groupId() const { return m_message.groupId(); }
    QString messageId() const { return m_message.id(); }
    bool isMine() const { return m_isMine; }
    void setIsMine(bool v);
    bool showSender() const { return m_showSender; }
    void setShowSender(bool v);
    bool dark() const { return m_dark; }
    void setDark(bool v);
    const QString &viewerId() const { return m_viewerId; }
    void setViewerId(const QString &id);

    const WorkflowCardView &view() const { return m_view; }
    QColor accent() const { return QColor::fromRgba(m_view.accent); }
    QString iconGlyph() const;
    QColor iconColor() const { return QColor::fromRgba(m_view.iconColor ? m_view.iconColor : m_view.accent); }
    bool hasBorderColor() const { return m_view.borderColor != 0; }
    QColor borderColor() const { return QColor::fromRgba(m_view.borderColor); }
    const QString &title() const { return m_view.title; }
    const QString &subtitle() const { return m_view.subtitle; }
    double cardOpacity() const { return m_view.opacity; }
    const QString &headline() const { return m_view.headline; }
    const QString &creatorLine() const { return m_view.creatorLine; }
    const QString &descPreview() const { return m_view.descPreview; }
    QVariantList docs() const;
    const QString &quote() const { return m_view.quote; }
    QColor quoteColor() const { return QColor::fromRgba(m_view.quoteColor); }
    bool quoteAfterChips() const { return m_view.quoteAfterChips; }
    QVariantList chips() const;
    const QString &reasonLine() const { return m_view.reasonLine; }
    Bar bar() const { return Bar(int(m_view.bar)); }
    const QString &barTarget() const { return m_view.barTarget; }
    QDateTime barDue() const { return m_view.barDue.value_or(QDateTime()); }
    QVariantList buttons() const;
    bool hasPill() const { return m_view.pill.has_value(); }
    QString pillText() const { return m_view.pill ? m_view.pill->text : QString(); }
    QColor pillColor() const { return QColor::fromRgba(m_view.pill ? m_view.pill->color : 0); }
    OpenStyle openStyle() const { return OpenStyle(int(m_view.open)); }
    const QString &openLabel() const { return m_view.openLabel; }
    const QString &openRoute() const { return m_view.openRoute; }
    QColor openColor() const { return QColor::fromRgba(m_view.openColor); }
    QString openGlyph() const;
    QColor surfaceColor() const { return QColor::fromRgba(m_dark ? 0xFF1E293B : 0xFFFFFFFF); }
    QColor defaultBorder() const { return QColor::fromRgba(m_dark ? 0x14FFFFFF : 0x0F000000); }
    QColor headlineColor() const { return QColor::fromRgba(m_dark ? 0xFFF8FAFC : 0xFF0F172A); }
    QColor mutedColor() const { return QColor::fromRgba(m_dark ? 0xFFCBD5E1 : 0xFF475569); }
    QColor shadowColor() const { return QColor::fromRgba(m_dark ? 0x80000000 : 0x14000000); }
    double tintAlpha() const { return m_dark ? 0.15 : 0.08; }

    // Opens a shared document outside the program: http and https addresses only. A failure the
    // platform reports shows "Không mở được tài liệu".
    Q_INVOKABLE void openDocument(const QString &url);
    // The icon font's character for a card icon name.
    Q_INVOKABLE QString glyph(const QString &name) const;

Q_SIGNALS:
    void inputChanged();
    void viewChanged();

private:
    void rebuild();

    Message m_message;
    bool m_isMine = false;
    bool m_showSender = false;
    bool m_dark = false;
    QString m_viewerId;
    WorkflowCardView m_view;
    ProviderSubscription m_userSub;
};

// Whether a document address may be opened outside the program (http or https with a host).
bool isOpenableDocumentUrl(const QString &url);

} // namespace kv
