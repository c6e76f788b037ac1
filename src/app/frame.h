#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "feature/feature_descriptor.h"

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace kv {

// Which QML file shows a page the router names. Features register their pages at start-up, before the
// root view loads; a page without an entry is shown as a neutral empty view.
class PageRegistry
{
public:
    static void registerPage(const FeaturePage &page);
    static QUrl pageUrl(const QString &pageName);
    // The registered page's title, or none.
    static std::optional<QString> pageTitle(const QString &pageName);
    // The top bar's actions of a page (FeatureDescriptor::topBarActions), or an empty URL.
    static void registerTopBarAction(const QString &pageName, const QUrl &file);
    static QUrl topBarActionUrl(const QString &pageName);

private:
    static QHash<QString, FeaturePage> &pages();
    static QHash<QString, QUrl> &topBarActions();
};

// The frame's decisions for its QML views (the `Frame` singleton of Kestrovane.App).
class Frame : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double masterWidth READ masterWidth CONSTANT)
    Q_PROPERTY(double sidePanelWidth READ sidePanelWidth CONSTANT)
    Q_PROPERTY(int mediaWindowWarmUpDelayMs READ mediaWindowWarmUpDelayMs CONSTANT)

public:
    explicit Frame(QObject *parent = nullptr) : QObject(parent) {}

    double masterWidth() const;
    double sidePanelWidth() const;
    // How long after the shell's first frame the hidden media window is made.
    int mediaWindowWarmUpDelayMs() const { return 2000; }

    Q_INVOKABLE int railSelectedIndex(const QString &path) const;
    Q_INVOKABLE bool showsTaskSaveSlot(const QString &path) const;
    Q_INVOKABLE bool hasBackAction(const QString &path) const;
    Q_INVOKABLE bool chromeFramesPage(double width, const QString &path) const;
    Q_INVOKABLE int narrowTabForBranch(int branch) const;
    Q_INVOKABLE int branchForNarrowTab(int tab) const;
    Q_INVOKABLE double clampMasterWidth(double width) const;
    Q_INVOKABLE bool isMasterAtMin(double width) const;
    Q_INVOKABLE double clampSidePanelWidth(double width) const;
    Q_INVOKABLE QString lastWord(const QString &displayName) const;
    Q_INVOKABLE QString pageTitle(const QString &pageName) const;
    Q_INVOKABLE QUrl pageUrl(const QString &pageName) const;
    // The file of the top bar's actions on `path` (the task form's save button), or an empty URL.
    Q_INVOKABLE QUrl topBarActionUrl(const QString &path) const;
    // Makes sure the hidden media window exists (some time after the shell's first frame).
    Q_INVOKABLE void warmUpMediaWindow() const;
};

} // namespace kv
