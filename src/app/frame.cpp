#include "app/frame.h"

#include "app/secondary_windows.h"
#include "features/media/window/media_window_controller.h"
#include "views/provider_watch.h"
#include "frame_logic.h"

#include <QQmlEngine>

namespace kv {

QHash<QString, FeaturePage> &PageRegistry::pages()
{
    static QHash<QString, FeaturePage> p;
    return p;
}

void PageRegistry::registerPage(const FeaturePage &page)
{
    pages().insert(page.name, page);
}

QUrl PageRegistry::pageUrl(const QString &pageName)
{
    return pages().value(pageName).file;
}

std::optional<QString> PageRegistry::pageTitle(const QString &pageName)
{
    const auto it = pages().constFind(pageName);
    if (it == pages().constEnd())
        return std::nullopt;
    return it->title;
}

QHash<QString, QUrl> &PageRegistry::topBarActions()
{
    static QHash<QString, QUrl> actions;
    return actions;
}

void PageRegistry::registerTopBarAction(const QString &pageName, const QUrl &file)
{
    topBarActions().insert(pageName, file);
}

QUrl PageRegistry::topBarActionUrl(const QString &pageName)
{
    return topBarActions().value(pageName);
}

double Frame::masterWidth() const
{
    return frame::kMasterWidth;
}

double Frame::sidePanelWidth() const
{
    return frame::kSidePanelWidth;
}

int Frame::railSelectedIndex(const QString &path) const
{
    return frame::railSelectedIndex(path);
}

bool Frame::showsTaskSaveSlot(const QString &path) const
{
    return frame::showsTaskSaveSlot(path);
}

bool Frame::hasBackAction(const QString &path) const
{
    return frame::hasBackAction(path);
}

bool Frame::chromeFramesPage(double width, const QString &path) const
{
    return frame::chromeFramesPage(width, path);
}

int Frame::narrowTabForBranch(int branch) const
{
    return frame::narrowTabForBranch(branch);
}

int Frame::branchForNarrowTab(int tab) const
{
    return frame::branchForNarrowTab(tab);
}

double Frame::clampMasterWidth(double width) const
{
    return frame::clampMasterWidth(width);
}

bool Frame::isMasterAtMin(double width) const
{
    return frame::isMasterAtMin(width);
}

double Frame::clampSidePanelWidth(double width) const
{
    return frame::clampSidePanelWidth(width);
}

QString Frame::lastWord(const QString &displayName) const
{
    return frame::lastWord(displayName);
}

QString Frame::pageTitle(const QString &pageName) const
{
    return frame::pageTitle(pageName);
}

QUrl Frame::topBarActionUrl(const QString &path) const
{
    return frame::showsTaskSaveSlot(path) ? PageRegistry::topBarActionUrl(QStringLiteral("TaskFormPage")) : QUrl();
}

QUrl Frame::pageUrl(const QString &pageName) const
{
    return PageRegistry::pageUrl(pageName);
}

void Frame::warmUpMediaWindow() const
{
    QQmlEngine *engine = qmlEngine(this);
    if (ProviderScope *scope = engine ? ProviderWatch::scopeOf(engine) : nullptr)
        kv::warmUpMediaWindow(scope->container());
}

} // namespace kv
