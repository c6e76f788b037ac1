#pragma once

#include "state/provider.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <vector>

namespace kv {

// The pin and mute actions of a chat row. Each write shows in the list at once; the row reports its
// outcome only once the backend answered: the success text, or "Thao tác thất bại: " and the error (the
// list then holds the backend's state again). Nothing is reported once this object is gone.
class ChatRowActions : public QObject
{
    Q_OBJECT

public:
    explicit ChatRowActions(QObject *parent = nullptr);
    ~ChatRowActions() override;

    void attach(ProviderContainer *container);

    // Pins an unpinned chat, unpins a pinned one.
    QCoro::Task<> togglePin(QString groupId);
    // Mutes for `duration` from now (none: until turned back on); `label` is the chosen option's label.
    QCoro::Task<> mute(QString groupId, std::optional<std::chrono::seconds> duration, QString label);
    // Turns notifications back on; only a failure is reported.
    QCoro::Task<> unmute(QString groupId);

    Q_INVOKABLE void pin(const QString &groupId) { togglePin(groupId); }
    Q_INVOKABLE void unmuteChat(const QString &groupId) { unmute(groupId); }

    static QString pinnedText(bool nowPinned);
    static QString mutedText(bool openEnded, const QString &label);
    static QString failureText(const QString &error);

Q_SIGNALS:
    void succeeded(const QString &message);
    void failed(const QString &message);

private:
    ProviderContainer *m_container = nullptr;
};

} // namespace kv
