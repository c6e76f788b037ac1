#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace kv::test {

// The object structure of one QML document, read with a small tokenizer that knows strings, template
// literals, comments and regular expressions, so that text in them never passes for a binding: every
// object declaration with its type, line and the names of the properties it binds ("text",
// "font.pixelSize" for a grouped binding, "ToolTip.text" for an attached one) and its id, and the attached
// tooltip calls made in script ("ToolTip.show(…)").
struct QmlBinding
{
    QString name;
    int line = 0;
};

struct QmlObject
{
    QString type;            // as written, qualifier dropped ("QQC.Label" -> "Label")
    QString componentName;   // the inline component it is the root of ("component Name: Type"), or ""
    int line = 0;
    bool isRoot = false;     // the document's root object
    QString id;              // its id, or ""
    QList<QmlBinding> bindings;
    bool binds(QStringView name) const
    {
        return std::any_of(bindings.begin(), bindings.end(), [name](const QmlBinding &b) { return b.name == name; });
    }
};

struct QmlOutline
{
    QList<QmlObject> objects;
    QList<int> attachedToolTipCalls; // lines of "ToolTip.show", "ToolTip.text" … in script
    QString error;                   // "line N: …" when the document could not be read
    int errorLine = 0;
};

QmlOutline readQmlOutline(const QString &source);

} // namespace kv::test
