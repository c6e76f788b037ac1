/*
 * Checks how a ProviderContainer builds, shares, rebuilds and disposes the values its providers
 * describe. Builders and dispose callbacks count their runs in locals of the test, which tells a
 * cached value from a rebuilt one. A subscription from listen keeps its value alive until it is
 * closed or destroyed, while a read alone does not. Loads that sleep finish only when the test
 * advances the fake clock from init. Locals that builders capture by reference must be declared
 * before the container, because its destructor still runs dispose callbacks.
 */
#include "state/provider.h"
#include "utils/log.h"
#include "utils/async.h"

#include <QCoreApplication>
#include <QHash>
#include <QTest>

#include <algorithm>

using namespace kv;

namespace {

// Counts the destruction of the value itself, apart from the onDispose callbacks. In Counted{id}
// the pointer stays null, so the temporary that is copied into the shared pointer counts nothing.
struct Counted
{
    QString label;
    int *destroyed = nullptr;
    ~Counted()
    {
        if (destroyed)
            ++*destroyed;
    }
};

} // namespace

class TestProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        setClock(m_clock.get());
    }
    void cleanup() { m_clock.reset(); }

    void familyCachesOneInstancePerKey()
    {
        int builds = 0;
        const ProviderFamily<Counted, QString> family{QStringLiteral("chatProvider"), [&](Ref &, const QString &id) {
                                                          ++builds;
                                                          return std::make_shared<Counted>(Counted{id});
                                                      }};
        ProviderContainer c;
        // Held only to keep both members alive between the reads; no callback is needed for that.
        auto s1 = c.listen<Counted>(family(QStringLiteral("g1")), {});
        auto s2 = c.listen<Counted>(family(QStringLiteral("g2")), {});
        auto a = c.read(family(QStringLiteral("g1")));
        auto b = c.read(family(QStringLiteral("g1")));
        auto other = c.read(family(QStringLiteral("g2")));
        QCOMPARE(a.get(), b.get());
        QVERIFY(a.get() != other.get());
        QCOMPARE(a->label, QStringLiteral("g1"));
        QCOMPARE(other->label, QStringLiteral("g2"));
        // Two listens and three reads cost one build per key.
        QCOMPARE(builds, 2);

        // Keys of composite arguments do not collide with look-alike strings.
        const ProviderFamily<Counted, std::pair<QString, QString>> pairs{
            QStringLiteral("pairProvider"),
            [](Ref &, const std::pair<QString, QString> &p) { return std::make_shared<Counted>(Counted{p.first + p.second}); }};
        // Both pairs join to "abc", so a key made by plain concatenation would be the same for the
        // two.
        QVERIFY(pairs({QStringLiteral("a"), QStringLiteral("bc")}).key() != pairs({QStringLiteral("ab"), QStringLiteral("c")}).key());
    }

    // Invalidating a family rebuilds every watched member and nothing else, even a provider whose name
    // starts with the family's.
    void invalidatingAFamilyRebuildsEachMember()
    {
        // Builds per id; those of lookAlike are counted with an "x" in front, so its member "a"
        // appears as "xa".
        QHash<QString, int> builds;
        const ProviderFamily<Counted, QString> logs{QStringLiteral("logsProvider"), [&](Ref &, const QString &id) {
                                                        ++builds[id];
                                                        return std::make_shared<Counted>(Counted{id});
                                                    }};
        const ProviderFamily<Counted, QString> lookAlike{QStringLiteral("logsProviderX"), [&](Ref &, const QString &id) {
                                                             ++builds[QStringLiteral("x") + id];
                                                             return std::make_shared<Counted>(Counted{id});
                                                         }};
        ProviderContainer c;
        auto a = c.listen<Counted>(logs(QStringLiteral("a")), {});
        auto b = c.listen<Counted>(logs(QStringLiteral("b")), {});
        auto x = c.listen<Counted>(lookAlike(QStringLiteral("a")), {});
        // Reading before and after the invalidation makes sure the members of logs are built at
        // both points, so the counts hold whether a rebuild happens at once or at the next read.
        c.read(logs(QStringLiteral("a")));
        c.read(logs(QStringLiteral("b")));
        c.read(lookAlike(QStringLiteral("a")));
        c.invalidateFamily(logs);
        c.read(logs(QStringLiteral("a")));
        c.read(logs(QStringLiteral("b")));
        QCOMPARE(builds.value(QStringLiteral("a")), 2);
        QCOMPARE(builds.value(QStringLiteral("b")), 2);
        QCOMPARE(builds.value(QStringLiteral("xa")), 1);
    }

    void disposalRunsOnceWhenLastWatcherGoes()
    {
        int cleanups = 0, destroyed = 0;
        const Provider<Counted> p{QStringLiteral("p"), [&](Ref &ref) {
                                      // Registered anew in each build, so cleanups counts disposed
                                      // builds.
                                      ref.onDispose([&] { ++cleanups; });
                                      auto v = std::make_shared<Counted>();
                                      // Set on the shared object itself, so exactly the
                                      // destruction of the provider's value is counted.
                                      v->destroyed = &destroyed;
                                      return v;
                                  }};
        ProviderContainer c;
        auto first = c.listen(p, {});
        auto second = c.listen(p, {});
        first.close();
        // One watcher is left, so nothing may be disposed yet.
        QCOMPARE(cleanups, 0);
        QVERIFY(c.exists(p));
        second.close();
        QCOMPARE(cleanups, 1);
        // The test holds no pointer to the value, so it is destroyed together with the provider's
        // state.
        QCOMPARE(destroyed, 1);
        QVERIFY(!c.exists(p));
        // Closing again must do nothing; a second release would run the cleanup twice.
        second.close();
        QCOMPARE(cleanups, 1);

        // A fresh watcher builds a new instance.
        auto third = c.listen(p, {});
        QVERIFY(c.exists(p));
        // Assigning an empty subscription gives up the old one, just as close() does.
        third = ProviderSubscription();
        QCOMPARE(cleanups, 2);
    }

    void readWithoutWatcherIsDisposedAfterTheEventLoopTurn()
    {
        int cleanups = 0;
        const Provider<Counted> p{QStringLiteral("p"), [&](Ref &ref) {
                                      ref.onDispose([&] { ++cleanups; });
                                      return std::make_shared<Counted>();
                                  }};
        const Provider<Counted> kept{QStringLiteral("kept"), [&](Ref &ref) {
                                         ref.onDispose([&] { ++cleanups; });
                                         return std::make_shared<Counted>();
                                     },
                                     ProviderLifetime::KeepAlive};
        {
            ProviderContainer c;
            // Without a watcher the value still survives the read itself; it goes when the event
            // loop turns below.
            c.read(p);
            c.read(kept);
            QVERIFY(c.exists(p));
            QCoreApplication::processEvents();
            QVERIFY(!c.exists(p));
            QVERIFY(c.exists(kept));
            // Only p has been cleaned up; the KeepAlive provider needs no watcher to stay.
            QCOMPARE(cleanups, 1);
        }
        QCOMPARE(cleanups, 2); // the container disposes what it still holds
    }

    void invalidatingADependencyRebuildsDependants()
    {
        int userBuilds = 0, profileBuilds = 0, profileCleanups = 0;
        // Captured by reference, so the next build of userId sees the new user without a new
        // provider.
        QString currentUser = QStringLiteral("u1");
        const Provider<QString> userId{QStringLiteral("currentUserIdProvider"), [&](Ref &) {
                                           ++userBuilds;
                                           return std::make_shared<QString>(currentUser);
                                       }};
        const Provider<Counted> profile{QStringLiteral("currentProfileProvider"), [&](Ref &ref) {
                                            ++profileBuilds;
                                            ref.onDispose([&] { ++profileCleanups; });
                                            // watch, unlike a plain read, ties this build to
                                            // userId, so that invalidating userId also rebuilds
                                            // the profile.
                                            return std::make_shared<Counted>(Counted{*ref.watch(userId)});
                                        }};
        ProviderContainer c;
        QStringList seen;
        // The final true delivers the current value at once, which is why "u1" is seen before
        // anything changes.
        auto sub = c.listen<Counted>(profile, [&](const std::shared_ptr<Counted> &v) { seen << v->label; }, true);
        QCOMPARE(seen, QStringList{QStringLiteral("u1")});

        currentUser = QStringLiteral("u2");
        c.invalidate(userId);
        // Checked before any read: with a listener present the rebuild happens within invalidate.
        QCOMPARE(seen, (QStringList{QStringLiteral("u1"), QStringLiteral("u2")}));
        QCOMPARE(c.read(profile)->label, QStringLiteral("u2"));
        QCOMPARE(userBuilds, 2);
        QCOMPARE(profileBuilds, 2);
        // Only the first build has been disposed; the second is still being watched.
        QCOMPARE(profileCleanups, 1);

        // The dependency lives exactly as long as its dependant.
        sub.close();
        QVERIFY(!c.exists(profile));
        QVERIFY(!c.exists(userId));
    }

    void rebuildReleasesDependenciesNoLongerWatched()
    {
        bool useA = true;
        const Provider<int> a{QStringLiteral("a"), [](Ref &) { return std::make_shared<int>(1); }};
        const Provider<int> b{QStringLiteral("b"), [](Ref &) { return std::make_shared<int>(2); }};
        // Dependencies are collected afresh in each build, so after useA changes the next build
        // watches b alone.
        const Provider<int> sel{QStringLiteral("sel"), [&](Ref &ref) { return ref.watch(useA ? a : b); }};
        ProviderContainer c;
        auto sub = c.listen<int>(sel, {});
        QCOMPARE(*c.read(sel), 1);
        useA = false;
        c.invalidate(sel);
        QCOMPARE(*c.read(sel), 2);
        // Only the first build of sel watched a, so a goes as soon as that build is replaced.
        QVERIFY(!c.exists(a));
        QVERIFY(c.exists(b));
    }

    void asyncProviderLoadsThenNotifies()
    {
        const auto p = asyncProvider<QString>(QStringLiteral("greeting"), [](Ref &) -> QCoro::Task<Result<QString>> {
            // Sleeps on the fake clock, so the value stays in the loading state until the test
            // advances it by 1000 ms.
            co_await sleepFor(1000);
            co_return QStringLiteral("Xin chào");
        });
        ProviderContainer c;
        QList<AsyncValue<QString>::State> states;
        auto sub = c.listen<AsyncValue<QString>>(p, [&](const auto &v) { states << v->state(); }, true);
        QVERIFY(c.read(p)->isLoading());
        m_clock->advance(1000);
        // The loading state comes from the immediate first call, the data state from the finished
        // load.
        QCOMPARE(states, (QList{AsyncValue<QString>::State::Loading, AsyncValue<QString>::State::Data}));
        QCOMPARE(c.read(p)->value(), QStringLiteral("Xin chào"));

        // An immediate answer (no wait inside the load) also ends as data.
        const auto instant = asyncProvider<int>(QStringLiteral("instant"), [](Ref &) -> QCoro::Task<Result<int>> {
            // Returns an error without ever suspending, so the provider has settled by the first
            // read and the clock need not move.
            co_return Result<int>(Error::other(QStringLiteral("hỏng")));
        });
        auto sub2 = c.listen<AsyncValue<int>>(instant, {});
        QVERIFY(c.read(instant)->hasError());
        QCOMPARE(c.read(instant)->error()->message, QStringLiteral("hỏng"));
    }

    void lateAsyncAnswerForDisposedProviderIsDropped()
    {
        int loads = 0;
        const auto p = asyncProvider<int>(QStringLiteral("slow"), [&](Ref &) -> QCoro::Task<Result<int>> {
            // Taken before the sleep: by the time the first load wakes, loads is already 2, and
            // reading it then would hide which load is answering.
            const int n = ++loads;
            co_await sleepFor(5000);
            co_return n;
        });
        ProviderContainer c;
        int notified = 0;
        auto sub = c.listen<AsyncValue<int>>(p, [&](const auto &) { ++notified; });
        // Closes while the first load is still asleep, which leaves a coroutine with no provider
        // to report to.
        sub.close();
        QVERIFY(!c.exists(p));

        // A new watcher starts a second load; the first one's late answer must not land there.
        auto again = c.listen<AsyncValue<int>>(p, [&](const auto &) { ++notified; });
        // Both loads began at the same fake time, so both wake in this one advance. Only the
        // second may be delivered: one notification, with the value 2.
        m_clock->advance(5000);
        QCOMPARE(loads, 2);
        QCOMPARE(notified, 1);
        QCOMPARE(c.read(p)->value(), 2);
    }

    void invalidatedAsyncBuildDropsItsAnswer()
    {
        int loads = 0;
        const auto p = asyncProvider<int>(QStringLiteral("reloading"), [&](Ref &) -> QCoro::Task<Result<int>> {
            const int n = ++loads;
            // The first load is the slower one, so its outdated answer arrives after the valid one
            // and would overwrite it if it were let in.
            co_await sleepFor(n == 1 ? 5000 : 1000);
            co_return n;
        });
        ProviderContainer c;
        auto sub = c.listen<AsyncValue<int>>(p, {});
        // The subscription makes the second load start right away, so it ends at 1000 ms and the
        // first at 5000.
        c.invalidate(p);
        m_clock->advance(1000);
        QCOMPARE(c.read(p)->value(), 2);
        m_clock->advance(4000); // the first load finishes now, for a disposed build
        QCOMPARE(c.read(p)->value(), 2);
    }

    void refAfterDisposeIsInert()
    {
        // Receives a copy of the builder's Ref, which outlives the build it belongs to.
        Ref kept;
        const Provider<int> dep{QStringLiteral("dep"), [](Ref &) { return std::make_shared<int>(7); }};
        const Provider<int> p{QStringLiteral("p"), [&](Ref &ref) {
                                  kept = ref;
                                  return std::make_shared<int>(1);
                              }};
        ProviderContainer c;
        {
            // The end of this block closes the only subscription and so disposes p, while kept
            // remains.
            auto sub = c.listen<int>(p, {});
            QVERIFY(kept.mounted());
            QVERIFY(bool(kept.liveness()));
        }
        QVERIFY(!kept.mounted());
        QVERIFY(!kept.read(dep));
        kept.setValue(std::make_shared<int>(3)); // ignored
        QVERIFY(!c.exists(p));
        // The read above must not only return null but also leave dep unbuilt.
        QVERIFY(!c.exists(dep));
    }

    void listenerClosingItselfDuringNotifyIsSafe()
    {
        const Provider<int> p{QStringLiteral("p"), [](Ref &) { return std::make_shared<int>(1); }};
        ProviderContainer c;
        // Keeps p alive after the other listener has closed itself, so that the second invalidate
        // still has a value to rebuild.
        ProviderSubscription keep = c.listen<int>(p, {});
        // Declared apart from the listen call, because the callback has to refer to the
        // subscription it closes.
        ProviderSubscription self;
        int calls = 0;
        self = c.listen<int>(p, [&](const auto &) {
            ++calls;
            self.close();
        });
        c.invalidate(p);
        c.invalidate(p);
        // The first invalidate reaches the listener, which closes itself while it is being
        // notified; the second finds it gone.
        QCOMPARE(calls, 1);
    }

    void secondProviderOfAnotherTypeUnderATakenNameIsRefused()
    {
        QStringList lines;
        setLogSink([&lines](const QString &line) { lines << line; });
        const Provider<int> first{QStringLiteral("shared"), [](Ref &) { return std::make_shared<int>(7); }};
        const Provider<QString> second{QStringLiteral("shared"),
                                       [](Ref &) { return std::make_shared<QString>(QStringLiteral("x")); }};
        ProviderContainer c;
        ProviderSubscription keep = c.listen<int>(first, {});
        QCOMPARE(*c.read(first), 7);
        // Both providers share a name but not a type, so handing over the stored int as a QString
        // would be wrong; the read returns null instead.
        QVERIFY(!c.read(second));
        ProviderSubscription refused = c.listen<QString>(second, [](const auto &) { QFAIL("never called"); });
        // A refused listen gives back an inactive subscription, so callers can tell it from a
        // working one.
        QVERIFY(!refused.isActive());
        c.invalidate(first);
        QCOMPARE(*c.read(first), 7); // the first provider is untouched
        // In another container the name is free for either type.
        ProviderContainer other;
        QCOMPARE(*other.read(second), QStringLiteral("x"));
        // The sink refers to the local lines, so it is removed before that list goes out of scope.
        setLogSink({});
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &l) { return l.contains(u"shared"); }));
    }

private:
    std::unique_ptr<FakeClock> m_clock;
};

QTEST_GUILESS_MAIN(TestProvider)
#include "tst_provider.moc"
