#pragma once

// Read first by every test source of a folder's program. A test file ends with Qt's usual
// QTEST_MAIN(Class) (or QTEST_GUILESS_MAIN / QTEST_APPLESS_MAIN); here that line registers the test
// under its file's name instead of defining main(), so the folder's tests share one program and its
// main() (grouped_test_main.cpp) runs the one named by its first argument.

#include <QtCore/qplugin.h>
#include <QtTest/qtest.h>

namespace kv::test {

using TestEntry = int (*)(int argc, char *argv[]);

// Registers `entry` under the base name of `sourceFile` ("…/tst_task_records.cpp" → "tst_task_records").
bool registerTestEntry(const char *sourceFile, TestEntry entry);

// Registers a static plugin once, however many of the program's tests import it.
bool importStaticPlugin(QStaticPlugin plugin);

} // namespace kv::test

#define KV_TEST_CONCAT_INNER(a, b) a##b
#define KV_TEST_CONCAT(a, b) KV_TEST_CONCAT_INNER(a, b)

// Qt's QTEST_*MAIN macros all expand through this one when they are used, so redefining it after
// <QtTest/qtest.h> changes what they make. Same steps as Qt's main().
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                \
    static const bool KV_TEST_CONCAT(kvTestRegistered_, __COUNTER__) = ::kv::test::registerTestEntry(      \
        __FILE__, [](int argc, char *argv[]) -> int {                                                      \
            QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                             \
            __VA_ARGS__                                                                                    \
            TestObject tc;                                                                                 \
            QTEST_SET_MAIN_SOURCE_PATH                                                                     \
            return QTest::qExec(&tc, argc, argv);                                                          \
        });

// Several tests of a program (and of one batch) import the same QML plugins: each import is a uniquely
// named registration here, and the plugin is registered once.
#undef Q_IMPORT_PLUGIN
#define Q_IMPORT_PLUGIN(PLUGIN)                                                                            \
    extern const QT_PREPEND_NAMESPACE(QStaticPlugin) qt_static_plugin_##PLUGIN();                          \
    static const bool KV_TEST_CONCAT(kvPluginImported_, __COUNTER__) =                                     \
        ::kv::test::importStaticPlugin(qt_static_plugin_##PLUGIN());
