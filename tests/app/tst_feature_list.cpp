#include "app/app_features.h"
#include "app/frame.h"
#include "router/route_table.h"

#include <QFile>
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

    void everyRoutePageIsRegisteredOrStillToBuild()
    {
        QStringList missing;
        for (const RouteDef &route : routeTable()) {
            const bool registered = !PageRegistry::pageUrl(route.page).isEmpty();
            if (!registered && !pagesToBuild().contains(route.page))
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
                QVERIFY2(!pagesToBuild().contains(page.name),
                         qPrintable(page.name + QStringLiteral(" is built: take it off the pages still to build")));
                QVERIFY2(page.file.scheme() == u"qrc" && QFile::exists(QLatin1Char(':') + page.file.path()),
                         qPrintable(page.file.toString()));
                QVERIFY(!page.title.isEmpty());
            }
        }
    }

    void pagesStillToBuildAreNamedByARoute()
    {
        QSet<QString> routed;
        for (const RouteDef &route : routeTable())
            routed.insert(route.page);
        for (auto it = pagesToBuild().cbegin(); it != pagesToBuild().cend(); ++it) {
            if (it.key() == u"MorePage")
                continue; // the narrow settings branch's page, chosen by MoreTab rather than by a route
            QVERIFY2(routed.contains(it.key()), qPrintable(it.key()));
        }
    }
};

QTEST_MAIN(TestFeatureList)
#include "tst_feature_list.moc"
