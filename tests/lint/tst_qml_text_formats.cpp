#include "qml_outline.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMultiHash>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kv::test {

namespace {

// Qt's Text and Label read a string as rich text when it looks like markup and no format is given, and
// Qt's ToolTip draws its text with such a Text. Every text item of ours says its format, so that a name
// like "<img src=…>" is drawn as typed; tooltips go through AppToolTip, whose text is plain.
class TextFormatRule
{
public:
    struct Failure
    {
        QString file;
        int line = 0;
        QString what;
        QString toString() const { return u"%1:%2: %3"_s.arg(file).arg(line).arg(what); }
    };

    // `documents`: path -> QML source; a file's base name is the name of the component it declares.
    explicit TextFormatRule(const QMap<QString, QString> &documents)
    {
        for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
            const QmlOutline outline = readQmlOutline(it.value());
            m_outlines.insert(it.key(), outline);
            for (const QmlObject &o : outline.objects) {
                if (o.isRoot)
                    m_components.insert(QFileInfo(it.key()).completeBaseName(), o);
                else if (!o.componentName.isEmpty())
                    m_components.insert(o.componentName, o);
            }
        }
    }

    QList<Failure> failures() const
    {
        QList<Failure> out;
        for (auto it = m_outlines.cbegin(); it != m_outlines.cend(); ++it) {
            const QString &file = it.key();
            const QmlOutline &outline = it.value();
            if (!outline.error.isEmpty()) {
                out.append({file, outline.errorLine, u"cannot be read (%1)"_s.arg(outline.error)});
                continue;
            }
            for (const QmlObject &o : outline.objects) {
                if (o.binds(u"text") && !o.binds(u"textFormat") && kind(o.type, 0) == Unformatted)
                    out.append({file, o.line, o.type + u" sets text without textFormat"_s});
                if (o.type == u"ToolTip" && o.binds(u"text") && !o.binds(u"contentItem"))
                    out.append({file, o.line, u"Qt's ToolTip draws its text as rich text: use AppToolTip"_s});
                const auto attached = std::find_if(o.bindings.cbegin(), o.bindings.cend(),
                                                   [](const QmlBinding &b) { return b.name.startsWith(u"ToolTip."); });
                if (attached != o.bindings.cend())
                    out.append({file, attached->line, u"the attached ToolTip draws its text as rich text: use AppToolTip"_s});
            }
            for (int line : outline.attachedToolTipCalls)
                out.append({file, line, u"the attached ToolTip draws its text as rich text: use AppToolTip"_s});
        }
        return out;
    }

private:
    enum Kind { NotText, Formatted, Unformatted };

    // Whether objects of `type` are Qt's Text or Label, or ours built on them; Formatted when one of
    // ours sets a format on its root.
    Kind kind(const QString &type, int depth) const
    {
        if (type == u"Text" || type == u"Label")
            return Unformatted;
        if (depth > 16)
            return NotText;
        Kind worst = NotText;
        for (auto it = m_components.constFind(type); it != m_components.cend() && it.key() == type; ++it) {
            if (it->type == type)
                continue; // ours wrapping Qt's type of the same name
            const Kind base = kind(it->type, depth + 1);
            const Kind k = base == Unformatted && it->binds(u"textFormat") ? Formatted : base;
            worst = std::max(worst, k);
        }
        return worst;
    }

    QMap<QString, QmlOutline> m_outlines;
    QMultiHash<QString, QmlObject> m_components;
};

QList<int> failureLines(const QMap<QString, QString> &documents, const QString &file)
{
    QList<int> lines;
    for (const auto &f : TextFormatRule(documents).failures()) {
        if (f.file == file)
            lines.append(f.line);
    }
    return lines;
}

} // namespace

class TstQmlTextFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rule itself, on small documents: what it must catch and what must not fool it.
    void rule_data()
    {
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("component"); // a second document, Caption.qml
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("text without format") << u"Item {\n    Text {\n        text: name\n    }\n}"_s << QString() << QList<int>{2};
        QTest::newRow("text with format") << u"Text {\n    text: name\n    textFormat: Text.PlainText\n}"_s << QString() << QList<int>{};
        QTest::newRow("a fixed text too") << u"Text { text: \"Lưu\" }"_s << QString() << QList<int>{1};
        QTest::newRow("one line, two objects")
            << u"Row { Text { text: a } Text { text: b; textFormat: Text.PlainText } }"_s << QString() << QList<int>{1};
        QTest::newRow("format in a comment or a string")
            << u"Text {\n    // textFormat: Text.PlainText\n    text: \"textFormat: Text.PlainText\"\n    /* textFormat: 1 */\n}"_s
            << QString() << QList<int>{1};
        QTest::newRow("format of a child") << u"Text {\n    text: a\n    Text { textFormat: Text.PlainText }\n}"_s
                                           << QString() << QList<int>{1};
        QTest::newRow("expression over lines")
            << u"Text {\n    text: wide\n          ? a\n          : b\n    textFormat: Text.PlainText\n}"_s << QString() << QList<int>{};
        QTest::newRow("script block, regex, template")
            << u"Text {\n    text: { const s = `${a}}`; return s.replace(/[}{]/g, \"\") }\n    textFormat: Text.StyledText\n}"_s
            << QString() << QList<int>{};
        QTest::newRow("grouped and object bindings")
            << u"Item {\n    font { pixelSize: 3 }\n    property Component c: Text { text: a }\n    states: [ State { name: \"x\" } ]\n}"_s
            << QString() << QList<int>{3};
        QTest::newRow("qualified label") << u"QQC.Label {\n    text: a\n}"_s << QString() << QList<int>{1};
        QTest::newRow("ours built on Text") << u"Column {\n    Caption { text: a }\n    Caption { }\n}"_s
                                            << u"Text { color: \"red\" }"_s << QList<int>{2};
        QTest::newRow("ours with a format") << u"Caption { text: a }"_s << u"Text { textFormat: Text.PlainText }"_s << QList<int>{};
        QTest::newRow("inline component") << u"Item {\n    component Cell: Text { }\n    Cell { text: a }\n}"_s << QString() << QList<int>{3};
        QTest::newRow("Qt's tooltip") << u"Item {\n    ToolTip {\n        text: name\n    }\n}"_s << QString() << QList<int>{2};
        QTest::newRow("a tooltip with its own content")
            << u"ToolTip {\n    id: tip\n    contentItem: AppText { text: tip.text }\n}"_s << QString() << QList<int>{};
        QTest::newRow("attached tooltip") << u"Button {\n    ToolTip.visible: hovered\n    onHovered: ToolTip.show(name)\n}"_s
                                          << QString() << QList<int>{2, 3};
        QTest::newRow("one report per object") << u"Button {\n    ToolTip.visible: hovered\n    ToolTip.text: name\n}"_s
                                               << QString() << QList<int>{2};
        QTest::newRow("unreadable") << u"Text {\n    text: \"open\n}"_s << QString() << QList<int>{2};
    }
    void rule()
    {
        QFETCH(QString, probe);
        QFETCH(QString, component);
        QMap<QString, QString> docs{{u"Probe.qml"_s, probe}};
        if (!component.isEmpty())
            docs.insert(u"Caption.qml"_s, component);
        QTEST(failureLines(docs, u"Probe.qml"_s), "lines");
    }

    // Every QML file of ours keeps the rule.
    void everyTextItemStatesItsFormat()
    {
        const QDir root(QStringLiteral(KV_SOURCE_DIR));
        QMap<QString, QString> docs;
        QDirIterator it(root.filePath(u"src"_s), {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
            docs.insert(root.relativeFilePath(f.fileName()), QString::fromUtf8(f.readAll()));
        }
        QVERIFY(docs.size() > 100);
        QStringList lines;
        for (const auto &f : TextFormatRule(docs).failures())
            lines << f.toString();
        for (const QString &line : std::as_const(lines))
            qWarning().noquote() << line; // the message of QVERIFY2 is cut short
        QVERIFY2(lines.isEmpty(), qPrintable(u"%1 place(s) break the rule, listed above"_s.arg(lines.size())));
    }
};

} // namespace kv::test

QTEST_GUILESS_MAIN(kv::test::TstQmlTextFormats)
#include "tst_qml_text_formats.moc"
