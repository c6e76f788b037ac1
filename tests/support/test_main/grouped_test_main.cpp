#include "grouped_test_main.h"

#include "test_env.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kv::test {
namespace {

std::map<std::string, TestEntry> &entries()
{
    static std::map<std::string, TestEntry> registered;
    return registered;
}

} // namespace

bool registerTestEntry(const char *sourceFile, TestEntry entry)
{
    std::string name = sourceFile;
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    if (!entries().emplace(name, entry).second) {
        std::fprintf(stderr, "two tests are called %s in one program\n", name.c_str());
        std::abort();
    }
    return true;
}

bool importStaticPlugin(QStaticPlugin plugin)
{
    static std::set<QtPluginInstanceFunction> imported;
    if (imported.insert(plugin.instance).second)
        qRegisterStaticPluginFunction(plugin);
    return true;
}

} // namespace kv::test

// <program> <test name> [QtTest arguments...]: runs that one test, as its own program would.
int main(int argc, char *argv[])
{
    const auto &entries = kv::test::entries();
    const auto found = argc >= 2 ? entries.find(argv[1]) : entries.end();
    if (found == entries.end()) {
        std::fprintf(stderr, "usage: %s <test> [QtTest options]; its tests:\n", argv[0]);
        for (const auto &[name, entry] : entries)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // Named as when each test was a program of its own: settings and data of tests run at once stay apart.
    const QString test = QString::fromLocal8Bit(argv[1]);
    QCoreApplication::setApplicationName(test);
    kv::test::setRunningTestName(test);
    std::vector<char *> args{argv[0]};
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    int count = argc - 1;
    return found->second(count, args.data());
}
