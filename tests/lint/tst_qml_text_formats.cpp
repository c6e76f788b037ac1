#include "qml_outline.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QMetaProperty>
#include <QMultiHash>
#include <QQuickItem>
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

// A text size written as a number stays the same whatever text size the user picks. Every size reads
// the theme (a text role's size or AppTheme.scaled(…)), or its line says why it does not follow the
// text size ("// fixed: icon"). One pass over each line; what follows "//" is a comment.
QList<int> fixedTextSizeLines(QStringView source)
{
    static constexpr QStringView kReason = u"// fixed:";
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    // Whether a "pixelSize:" or "pointSize:" binding in `code` holds a number and reads no theme size;
    // each search goes on after the value it read, so every character is looked at a few times at most.
    const auto literalSize = [&](QStringView code) {
        for (QStringView name : {QStringView(u"pixelSize"), QStringView(u"pointSize")}) {
            for (qsizetype at = code.indexOf(name); at >= 0; at = code.indexOf(name, at)) {
                qsizetype i = at + name.size();
                const bool ownName = at == 0 || !isWordChar(code[at - 1]);
                while (i < code.size() && code[i].isSpace())
                    ++i;
                at = i;
                if (!ownName || i == code.size() || code[i] != u':')
                    continue;
                const qsizetype from = ++i;
                while (i < code.size() && code[i] != u';' && code[i] != u'}')
                    ++i;
                at = i;
                const QStringView value = code.sliced(from, i - from);
                if (value.contains(u"AppTheme."))
                    continue;
                for (qsizetype k = 0; k < value.size(); ++k) {
                    if (value[k].isDigit() && (k == 0 || !isWordChar(value[k - 1])))
                        return true;
                }
            }
        }
        return false;
    };
    QList<int> lines;
    int lineNo = 0;
    for (QStringView line : source.split(u'\n')) {
        ++lineNo;
        const qsizetype comment = line.indexOf(u"//");
        const qsizetype reason = line.indexOf(kReason);
        const bool hasReason = reason >= 0 && !line.mid(reason + kReason.size()).trimmed().isEmpty();
        if (!hasReason && literalSize(comment < 0 ? line : line.left(comment)))
            lines.append(lineNo);
    }
    return lines;
}

// An id named after a property that every item has ("state", "layer", "data" …) is not what a
// delegate or other component of the same file reads by that name: where a binding runs in the
// interpreter, the names of the delegate's own objects come before the ids of the file around it, so
// "state.count" reads the item's state text. (Bindings compiled to C++ find the id, so the same file
// can work in one build and fail in another.) Lines of the ids that are named so.
QList<int> itemPropertyIdLines(QStringView source)
{
    static const QSet<QString> itemProperties = [] {
        QSet<QString> names;
        const QMetaObject &item = QQuickItem::staticMetaObject;
        for (int i = 0; i < item.propertyCount(); ++i)
            names.insert(QString::fromLatin1(item.property(i).name()));
        return names;
    }();
    QList<int> lines;
    for (const QmlObject &o : readQmlOutline(source.toString()).objects) {
        if (!itemProperties.contains(o.id))
            continue;
        const auto id = std::find_if(o.bindings.cbegin(), o.bindings.cend(), [](const QmlBinding &b) { return b.name == u"id"; });
        lines.append(id->line);
    }
    return lines;
}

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
        const QMap<QString, QString> docs = ourQmlDocuments();
        QVERIFY(docs.size() > 100);
        QStringList lines;
        for (const auto &f : TextFormatRule(docs).failures())
            lines << f.toString();
        reportBreaks(lines);
    }

    // The text-size rule on single documents.
    void textSizeRule_data()
    {
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("a number") << u"Text {\n    font.pixelSize: 14\n}"_s << QList<int>{2};
        QTest::newRow("a text role") << u"Text { font.pixelSize: AppTheme.bodyMedium.size }"_s << QList<int>{};
        QTest::newRow("scaled") << u"Text { font.pixelSize: AppTheme.scaled(13) }"_s << QList<int>{};
        QTest::newRow("from a property") << u"Text { font.pixelSize: root.size2 }"_s << QList<int>{};
        QTest::newRow("a number in an expression") << u"Text { font.pixelSize: wide ? 16 : 14 }"_s << QList<int>{1};
        QTest::newRow("a factor of a box") << u"Text { font.pixelSize: avatar.size * 0.4 }"_s << QList<int>{1};
        QTest::newRow("with a reason") << u"Text { font.pixelSize: 18 // fixed: icon\n}"_s << QList<int>{};
        QTest::newRow("a comment is no reason") << u"Text { font.pixelSize: 18 // icon\n}"_s << QList<int>{1};
        QTest::newRow("an empty reason") << u"Text { font.pixelSize: 18 // fixed:  \n}"_s << QList<int>{1};
        QTest::newRow("commented out") << u"Text {\n    // font.pixelSize: 12\n}"_s << QList<int>{};
        QTest::newRow("grouped, and in points") << u"Text {\n    font { pixelSize: 12 }\n    font.pointSize: 9\n}"_s
                                                << QList<int>{2, 3};
        QTest::newRow("one line, two texts")
            << u"Row { Text { font.pixelSize: AppTheme.scaled(12) } Text { font.pixelSize: 12 } }"_s << QList<int>{1};
        QTest::newRow("a longer name") << u"Item { property real pixelSizeFactor: 1.2; property int _pixelSize: 3 }"_s << QList<int>{};
    }
    void textSizeRule()
    {
        QFETCH(QString, probe);
        QTEST(fixedTextSizeLines(probe), "lines");
    }

    // Every text of ours follows the user's text size, or says why not.
    void everyTextSizeFollowsTheTextScale()
    {
        checkEveryDocument(fixedTextSizeLines, u"a fixed text size: use a text role or AppTheme.scaled(), or say why (// fixed: …)"_s);
    }

    // The id rule on single documents.
    void idRule_data()
    {
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("state") << u"Item {\n    QtObject {\n        id: state\n    }\n}"_s << QList<int>{3};
        QTest::newRow("a root named layer") << u"Item {\n    id: layer\n}"_s << QList<int>{2};
        QTest::newRow("one line, two objects") << u"Row { Item { id: data } Item { id: rows } }"_s << QList<int>{1};
        QTest::newRow("a name of its own") << u"Item {\n    QtObject { id: imagesState }\n}"_s << QList<int>{};
        QTest::newRow("a property of some items only") << u"Item { Text { id: text } }"_s << QList<int>{};
        QTest::newRow("the word in a binding") << u"Item { id: root; property string mode: state }"_s << QList<int>{};
    }
    void idRule()
    {
        QFETCH(QString, probe);
        QTEST(itemPropertyIdLines(probe), "lines");
    }

    // No id of ours is named after a property of every item.
    void noIdIsNamedAfterAnItemProperty()
    {
        checkEveryDocument(itemPropertyIdLines,
                           u"an id named after a property of every item: a delegate or component of this file reads the item's property by that name, not the id"_s);
    }

private:
    // path below the source folder -> text, for every QML file under src/
    static QMap<QString, QString> ourQmlDocuments()
    {
        const QDir root(QStringLiteral(KV_SOURCE_DIR));
        QMap<QString, QString> docs;
        QDirIterator it(root.filePath(u"src"_s), {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(f.fileName()));
            docs.insert(root.relativeFilePath(f.fileName()), QString::fromUtf8(f.readAll()));
        }
        return docs;
    }

    // Runs a rule that names the breaking lines of one document over every QML file of ours.
    static void checkEveryDocument(QList<int> (*rule)(QStringView), const QString &what)
    {
        const QMap<QString, QString> docs = ourQmlDocuments();
        QVERIFY(docs.size() > 100);
        QStringList lines;
        for (auto it = docs.cbegin(); it != docs.cend(); ++it) {
            for (int line : rule(it.value()))
                lines << u"%1:%2: %3"_s.arg(it.key()).arg(line).arg(what);
        }
        reportBreaks(lines);
    }

    static void reportBreaks(const QStringList &lines)
    {
        for (const QString &line : lines)
            qWarning().noquote() << line; // the message of QVERIFY2 is cut short
        QVERIFY2(lines.isEmpty(), qPrintable(u"%1 place(s) break the rule, listed above"_s.arg(lines.size())));
    }
};

} // namespace kv::test

QTEST_GUILESS_MAIN(kv::test::TstQmlTextFormats)
#include "tst_qml_text_formats.moc"
