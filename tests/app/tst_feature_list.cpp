#include "app/app_features.h"
#include "app/frame.h"
#include "router/route_table.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace kv;

// The one list of features against the one route table: every page a route names is shown by a
// feature or waits on the explicit list of pages still to build, and each page has one owner.
class TestFeatureList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { installAppFeatures(); }

    void everyRoutePageIsRegistered()
    {
        QStringList missing;
        for (const RouteDef &route : routeTable()) {
            if (PageRegistry::pageUrl(route.page).isEmpty())
                missing << route.pattern + QStringLiteral(" → ") + route.page;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    void pagesHaveOneOwnerAndAFileThatExists()
    {
        QSet<QString> seen;
        for (const FeatureDescriptor &f : appFeatures()) {
            for (const FeaturePage &page : f.pages) {
                QVERIFY2(!seen.contains(page.name), qPrintable(page.name + QStringLiteral(" registered twice")));
                seen.insert(page.name);
                QVERIFY2(page.file.scheme() == u"qrc" && QFile::exists(QLatin1Char(':') + page.file.path()),
                         qPrintable(page.file.toString()));
                QVERIFY(!page.title.isEmpty());
            }
        }
    }

    // The frame's QML (root view, shell, chrome) imports only the shared modules and those the
    // features name as needed by the first frame; any other feature's module loads with its pages.
    void frameImportsOnlyTheModulesOfTheFirstFrame()
    {
        QSet<QString> allowed{QStringLiteral("Kestrovane.App"), QStringLiteral("Kestrovane.Views"),
                              QStringLiteral("Kestrovane.Theme"), QStringLiteral("Kestrovane.Widgets")};
        for (const FeatureDescriptor &f : appFeatures()) {
            if (!f.firstFrameModule.isEmpty())
                allowed.insert(f.firstFrameModule);
        }
        static const QRegularExpression import(QStringLiteral("^import\\s+(Kestrovane\\.[\\w.]+)"),
                                               QRegularExpression::MultilineOption);
        int files = 0;
        QStringList wrong;
        QDirIterator it(QStringLiteral(":/Kestrovane/App"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = import.globalMatch(text); m.hasNext();) {
                const QString module = m.next().captured(1);
                if (!allowed.contains(module))
                    wrong << file.fileName() + QStringLiteral(" imports ") + module;
            }
        }
        QVERIFY(files > 0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestFeatureList)
#include "tst_feature_list.moc"
