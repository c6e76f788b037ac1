/*
 * Turns QML source into a flat outline: the objects declared in it, their ids and binding names
 * with line numbers, and the script lines that use the attached ToolTip. readQmlOutline() first
 * runs the tokenizer over the whole text and starts the parser only if that succeeded. The parser
 * walks the tokens by recursive descent and writes straight into the outline, whose error text
 * also serves as its stop flag. Script is not parsed as a language; its brackets are counted and
 * its line breaks watched to find where a binding ends.
 */
#include "qml_outline.h"

namespace kv::test {

using namespace Qt::Literals::StringLiterals;

namespace {

// One lexical unit with the line it starts on. Strings, templates and regular expressions are kept
// whole, so brackets inside them do not reach the parser's depth counts. Punctuation is always a
// single character: "=>" arrives as "=" and ">".
struct Token
{
    enum Kind { Ident, String, Number, Punct, Regex, End };
    Kind kind = End;
    QString text;
    int line = 0;
    bool newlineBefore = false;
    bool is(Kind k, QStringView t) const { return kind == k && text == t; }
    bool punct(QStringView t) const { return is(Punct, t); }
};

bool identStart(QChar c) { return c.isLetter() || c == u'_' || c == u'$'; }
bool identPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// After these, a "/" starts a regular expression rather than dividing.
bool regexMayFollow(const Token *prev)
{
    if (!prev)
        return true;
    switch (prev->kind) {
    case Token::Number:
    case Token::String:
    case Token::Regex:
        return false;
    // After a plain name a slash divides, as in "width / 2"; after these keywords no operand has
    // been read yet, as in "return /x/".
    case Token::Ident:
        return prev->text == u"return" || prev->text == u"typeof" || prev->text == u"case" || prev->text == u"in"
               || prev->text == u"of" || prev->text == u"new" || prev->text == u"delete" || prev->text == u"void";
    case Token::Punct:
        return !(prev->text == u")" || prev->text == u"]" || prev->text == u"}");
    case Token::End:
        return true;
    }
    return true;
}

class Tokenizer
{
public:
    explicit Tokenizer(const QString &s) : m_s(s) {}

    QList<Token> run(QString *error, int *errorLine)
    {
        QList<Token> out;
        // The first token counts as starting a line. The flag is cleared for each token, so it
        // tells whether a break was passed since the previous one.
        bool newline = true;
        while (true) {
            // The call stands on the left of "||" so that it runs even when the flag is already
            // set; the other way round, blanks before the first token would not be skipped.
            newline = skipSpaceAndComments() || newline;
            if (!m_error.isEmpty())
                break;
            if (m_i >= m_s.size())
                break;
            Token t;
            t.line = m_line;
            t.newlineBefore = newline;
            newline = false;
            const QChar c = m_s[m_i];
            const qsizetype start = m_i;
            if (identStart(c)) {
                while (m_i < m_s.size() && identPart(m_s[m_i]))
                    ++m_i;
                t.kind = Token::Ident;
            } else if (c.isDigit() || (c == u'.' && m_i + 1 < m_s.size() && m_s[m_i + 1].isDigit())) {
                while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == u'.' || m_s[m_i] == u'_'))
                    ++m_i;
                t.kind = Token::Number;
            } else if (c == u'"' || c == u'\'') {
                skipQuoted(c);
                t.kind = Token::String;
            } else if (c == u'`') {
                skipTemplate();
                t.kind = Token::String;
            } else if (c == u'/' && regexMayFollow(out.isEmpty() ? nullptr : &out.last())) {
                skipRegex();
                t.kind = Token::Regex;
            } else {
                ++m_i;
                t.kind = Token::Punct;
            }
            if (!m_error.isEmpty())
                break;
            t.text = m_s.mid(start, m_i - start);
            out.append(t);
        }
        // An End token closes the list even after an error. The parser's lookahead stops on it,
        // and its newlineBefore lets the loop that skips imports finish at the end of the text.
        Token end;
        end.line = m_line;
        end.newlineBefore = true;
        out.append(end);
        *error = m_error;
        *errorLine = m_errorLine;
        return out;
    }

private:
    // Keeps the first error only, then moves to the end of the text so that the scanning loops
    // stop. Callers that know where an unclosed item began set m_line back before calling.
    void fail(const QString &what)
    {
        if (m_error.isEmpty()) {
            m_error = what;
            m_errorLine = m_line;
        }
        m_i = m_s.size();
    }

    void advance()
    {
        if (m_s[m_i] == u'\n')
            ++m_line;
        ++m_i;
    }

    // Returns whether a line break was passed.
    bool skipSpaceAndComments()
    {
        bool newline = false;
        while (m_i < m_s.size()) {
            const QChar c = m_s[m_i];
            // Checked before isSpace(), which is true for a line feed as well and would lose both
            // the line count and the flag.
            if (c == u'\n') {
                newline = true;
                advance();
            } else if (c.isSpace()) {
                ++m_i;
            } else if (c == u'/' && m_i + 1 < m_s.size() && m_s[m_i + 1] == u'/') {
                while (m_i < m_s.size() && m_s[m_i] != u'\n')
                    ++m_i;
            } else if (c == u'/' && m_i + 1 < m_s.size() && m_s[m_i + 1] == u'*') {
                const int line = m_line;
                m_i += 2;
                while (m_i + 1 < m_s.size() && !(m_s[m_i] == u'*' && m_s[m_i + 1] == u'/')) {
                    // A break inside a block comment counts too, so a comment that spans lines can
                    // separate two bindings.
                    newline = newline || m_s[m_i] == u'\n';
                    advance();
                }
                if (m_i + 1 >= m_s.size()) {
                    m_line = line;
                    fail(QStringLiteral("unclosed comment"));
                    return newline;
                }
                m_i += 2;
            } else {
                break;
            }
        }
        return newline;
    }

    void skipQuoted(QChar quote)
    {
        const int line = m_line;
        ++m_i;
        while (m_i < m_s.size() && m_s[m_i] != quote) {
            // Steps over the backslash; the call below then passes the escaped character, so an
            // escaped quote does not end the string.
            if (m_s[m_i] == u'\\' && m_i + 1 < m_s.size())
                advance();
            advance();
        }
        if (m_i >= m_s.size()) {
            m_line = line;
            fail(QStringLiteral("unclosed string"));
            return;
        }
        ++m_i;
    }

    // A template literal, its ${…} parts read as script (strings and nested templates in them too).
    void skipTemplate()
    {
        const int line = m_line;
        ++m_i;
        while (m_i < m_s.size() && m_s[m_i] != u'`') {
            if (m_s[m_i] == u'\\' && m_i + 1 < m_s.size()) {
                advance();
                advance();
            } else if (m_s[m_i] == u'$' && m_i + 1 < m_s.size() && m_s[m_i + 1] == u'{') {
                m_i += 2;
                int depth = 1;
                while (m_i < m_s.size() && depth > 0) {
                    const QChar c = m_s[m_i];
                    if (c == u'"' || c == u'\'')
                        skipQuoted(c);
                    else if (c == u'`')
                        skipTemplate();
                    else {
                        // Braces in the script part nest: in "${{a: 1}.a}" the depth goes 1, 2, 1,
                        // 0, and only the last brace returns to the template's text.
                        depth += c == u'{' ? 1 : c == u'}' ? -1 : 0;
                        advance();
                    }
                }
            } else {
                advance();
            }
        }
        if (m_i >= m_s.size()) {
            m_line = line;
            fail(QStringLiteral("unclosed template literal"));
            return;
        }
        ++m_i;
    }

    void skipRegex()
    {
        ++m_i;
        // A slash within square brackets is an ordinary character, so "/[/]/" ends at its third
        // slash.
        bool inClass = false;
        while (m_i < m_s.size()) {
            const QChar c = m_s[m_i];
            if (c == u'\n') {
                fail(QStringLiteral("unclosed regular expression"));
                return;
            }
            if (c == u'\\') {
                m_i += 2;
                continue;
            }
            if (c == u'[')
                inClass = true;
            else if (c == u']')
                inClass = false;
            else if (c == u'/' && !inClass)
                break;
            ++m_i;
        }
        ++m_i;
        while (m_i < m_s.size() && m_s[m_i].isLetter())
            ++m_i;
    }

    const QString &m_s;
    qsizetype m_i = 0;
    int m_line = 1;
    QString m_error;
    int m_errorLine = 0;
};

bool isUpperName(const QString &s) { return !s.isEmpty() && s[0].isUpper(); }

// Recursive descent over a token list that does not change after construction, so references from
// peek() and next() stay valid when the position moves. members() relies on this when it looks at
// t.text after calling next().
class Parser
{
public:
    Parser(QList<Token> tokens, QmlOutline &out) : m_t(std::move(tokens)), m_out(out) {}

    void document()
    {
        while (peek().kind == Token::Ident && (peek().text == u"import" || peek().text == u"pragma")) {
            next();
            // An import has no closing mark, so it runs until the next token that begins a line.
            while (!peek().newlineBefore)
                next();
        }
        object(QString(), true);
        if (ok() && peek().kind != Token::End)
            fail(QStringLiteral("text after the root object"));
    }

private:
    // Lookahead past the end yields the final End token, so callers need no bounds check. The list
    // must therefore not be empty.
    const Token &peek(int ahead = 0) const { return m_t[std::min<qsizetype>(m_p + ahead, m_t.size() - 1)]; }
    const Token &next()
    {
        const Token &t = peek();
        if (m_p < m_t.size() - 1)
            ++m_p;
        return t;
    }
    bool ok() const { return m_out.error.isEmpty(); }
    // Records the first error at the current token's line, then jumps to the End token. Later
    // failures, such as the expect() for a closing brace after members() has failed, change
    // nothing, and loops that test ok() stop.
    void fail(const QString &what)
    {
        if (!ok())
            return;
        m_out.error = what;
        m_out.errorLine = peek().line;
        m_p = m_t.size() - 1;
    }
    bool expect(QStringView punct)
    {
        if (!peek().punct(punct)) {
            fail(QString(u"expected \"%1\", found \"%2\""_s).arg(punct, peek().text));
            return false;
        }
        next();
        return true;
    }

    // Ident ("." Ident)*, returning its last part; "" when there is none.
    QString qualifiedName()
    {
        if (peek().kind != Token::Ident)
            return {};
        QString last = next().text;
        while (peek().punct(u".") && peek(1).kind == Token::Ident) {
            next();
            last = next().text;
        }
        return last;
    }

    // Whether an object declaration starts here: a type name (last part capitalised), then "{" or "on".
    bool objectAhead() const
    {
        int k = 0;
        if (peek(k).kind != Token::Ident)
            return false;
        QString last = peek(k).text;
        while (peek(k + 1).punct(u".") && peek(k + 2).kind == Token::Ident) {
            k += 2;
            last = peek(k).text;
        }
        // The capital tells "Item {" from the group "font {". Since the last part decides,
        // "QtQuick.Item {" is an object and "Layout.fillWidth" is not.
        return isUpperName(last) && (peek(k + 1).punct(u"{") || peek(k + 1).is(Token::Ident, u"on"));
    }

    void object(const QString &componentName, bool isRoot)
    {
        const int line = peek().line;
        const QString type = qualifiedName();
        if (type.isEmpty()) {
            fail(QStringLiteral("expected an object"));
            return;
        }
        if (peek().is(Token::Ident, u"on")) {
            next();
            qualifiedName();
        }
        if (!expect(u"{"))
            return;
        // Appended before its members are read, so an outer object comes before the ones inside
        // it. Members get the index and not a reference, because nested objects append to the same
        // list and may move its storage.
        m_out.objects.append(QmlObject{type, componentName, line, isRoot, {}});
        members(int(m_out.objects.size() - 1), QString());
        expect(u"}");
    }

    void skipBalanced(QStringView open, QStringView close)
    {
        if (!expect(open))
            return;
        int depth = 1;
        while (ok() && depth > 0) {
            if (peek().kind == Token::End) {
                fail(QString(u"unclosed \"%1\""_s).arg(open));
                return;
            }
            const Token &t = next();
            depth += t.punct(open) ? 1 : t.punct(close) ? -1 : 0;
        }
    }

    // Reads members up to the closing brace, which is left for the caller to consume. The prefix
    // carries the names of the groups around a member, so a pixelSize inside a font group is
    // recorded as "font.pixelSize" on the object itself.
    void members(int obj, const QString &prefix)
    {
        while (ok()) {
            const Token &t = peek();
            if (t.punct(u"}"))
                return;
            if (t.punct(u";")) {
                next();
                continue;
            }
            if (t.kind != Token::Ident) {
                fail(QString(u"unexpected \"%1\""_s).arg(t.text));
                return;
            }
            // A second name must follow for these words to act as keywords; "signal: 3" is read as
            // a binding to a property of that name.
            const bool declaration = peek(1).kind == Token::Ident;
            if (declaration && (t.text == u"readonly" || t.text == u"default" || t.text == u"required")) {
                next();
                if (t.text == u"required" && peek().text != u"property") { // "required name"
                    next();
                }
                continue;
            }
            if (declaration && t.text == u"property") {
                next();
                qualifiedName();
                if (peek().punct(u"<")) {
                    next();
                    qualifiedName();
                    expect(u">");
                }
                if (peek().kind != Token::Ident) {
                    fail(QStringLiteral("expected a property name"));
                    return;
                }
                next();
                if (peek().punct(u":")) {
                    next();
                    // The index -1 keeps the initial value out of the object's bindings, though
                    // objects and ToolTip uses inside it are still collected.
                    value(-1, QString(), 0);
                }
                continue;
            }
            if (declaration && t.text == u"signal") {
                next();
                next();
                if (peek().punct(u"("))
                    skipBalanced(u"(", u")");
                continue;
            }
            if (declaration && t.text == u"function") {
                next();
                next();
                skipBalanced(u"(", u")");
                while (ok() && !peek().punct(u"{") && peek().kind != Token::End)
                    next(); // a return type
                scriptBlock();
                continue;
            }
            if (declaration && t.text == u"enum") {
                next();
                next();
                skipBalanced(u"{", u"}");
                continue;
            }
            if (declaration && t.text == u"component" && peek(2).punct(u":")) {
                next();
                const QString name = next().text;
                next();
                object(name, false);
                continue;
            }
            if (objectAhead()) {
                object(QString(), false);
                continue;
            }
            const int line = t.line;
            const QString name = [this] {
                QString n = next().text;
                while (peek().punct(u".") && peek(1).kind == Token::Ident) {
                    next();
                    n += u'.' + next().text;
                }
                return n;
            }();
            if (peek().punct(u":")) {
                next();
                value(obj, prefix + name, line);
            } else if (peek().punct(u"{")) { // a grouped property: font { pixelSize: 12 }
                next();
                members(obj, prefix + name + u'.');
                expect(u"}");
            } else {
                fail(QString(u"expected \":\" or \"{\" after \"%1\", found \"%2\""_s).arg(name, peek().text));
                return;
            }
        }
    }

    void value(int obj, const QString &name, int line)
    {
        if (obj >= 0) {
            m_out.objects[obj].bindings.append({name, line});
            if (name == u"id" && peek().kind == Token::Ident)
                m_out.objects[obj].id = peek().text;
        }
        if (objectAhead()) {
            object(QString(), false);
            return;
        }
        if (peek().punct(u"[")) {
            const qsizetype at = m_p;
            next();
            if (objectAhead()) {
                while (ok()) {
                    object(QString(), false);
                    if (peek().punct(u",")) {
                        next();
                        continue;
                    }
                    expect(u"]");
                    return;
                }
                return;
            }
            // Not a list of objects: the bracket is given back so that script() can count it
            // together with its partner.
            m_p = at;
        }
        script();
    }

    void noteToolTip(const Token &t)
    {
        // Looks ahead from the current position, so it must run before next() passes the token. It
        // sees script only; a member such as "ToolTip.text: x" is recorded as a binding.
        if (t.is(Token::Ident, u"ToolTip") && peek(1).punct(u".") && peek(2).kind == Token::Ident)
            m_out.attachedToolTipCalls.append(t.line);
    }

    void scriptBlock()
    {
        if (!expect(u"{"))
            return;
        int depth = 1;
        while (ok() && depth > 0) {
            if (peek().kind == Token::End) {
                fail(QStringLiteral("unclosed script block"));
                return;
            }
            noteToolTip(peek());
            const Token &t = next();
            // One depth covers all three kinds of bracket, starting from the brace already read,
            // and the block ends when it returns to 0.
            depth += (t.punct(u"{") || t.punct(u"(") || t.punct(u"[")) ? 1 : (t.punct(u"}") || t.punct(u")") || t.punct(u"]")) ? -1 : 0;
        }
    }

    // Whether a line that starts with `t` continues the expression that `prev` ended the line before.
    static bool continues(const Token &prev, const Token &t)
    {
        if (t.kind != Token::Ident)
            return true; // no member starts with a string, a number or an operator
        if (t.text == u"else" || t.text == u"in" || t.text == u"instanceof")
            return true;
        // An operator at the end of a line still wants an operand, as in "a +", whereas a closing
        // bracket completes the value, as in "foo()".
        if (prev.kind == Token::Punct)
            return !(prev.text == u")" || prev.text == u"]" || prev.text == u"}");
        return prev.kind == Token::Ident && (prev.text == u"return" || prev.text == u"new" || prev.text == u"typeof"
                                             || prev.text == u"else" || prev.text == u"case");
    }

    // A binding's script: to the end of its line (when brackets are balanced and the next line does not
    // continue it), a ";", or the "}" that closes the object.
    void script()
    {
        const qsizetype first = m_p;
        int depth = 0;
        while (ok()) {
            const Token &t = peek();
            if (t.kind == Token::End) {
                if (depth > 0)
                    fail(QStringLiteral("unclosed bracket in script"));
                return;
            }
            // The ending tests wait until one token has been taken, so a value may start on the
            // line after its colon. Inside brackets they are off: the ";" in "{ a(); b() }" ends
            // nothing.
            if (depth == 0 && m_p > first) {
                if (t.punct(u";")) {
                    next();
                    return;
                }
                // The brace belongs to the enclosing object or group and stays unread for its
                // expect(), while the ";" above is consumed.
                if (t.punct(u"}") || (t.newlineBefore && !continues(m_t[m_p - 1], t)))
                    return;
            }
            if (depth == 0 && m_p == first && (t.punct(u"}") || t.punct(u";"))) {
                fail(QStringLiteral("a binding without a value"));
                return;
            }
            if (t.punct(u"(") || t.punct(u"[") || t.punct(u"{"))
                ++depth;
            else if (t.punct(u")") || t.punct(u"]") || t.punct(u"}"))
                --depth;
            if (depth < 0) {
                fail(QString(u"unbalanced \"%1\""_s).arg(t.text));
                return;
            }
            noteToolTip(t);
            next();
        }
    }

    QList<Token> m_t;
    qsizetype m_p = 0;
    QmlOutline &m_out;
};

} // namespace

QmlOutline readQmlOutline(const QString &source)
{
    QmlOutline out;
    QString error;
    int errorLine = 0;
    QList<Token> tokens = Tokenizer(source).run(&error, &errorLine);
    // A text that cannot be tokenized gives an outline with an error and no objects. A parse error
    // differs: the objects read before it stay in the outline.
    if (!error.isEmpty()) {
        out.error = error;
        out.errorLine = errorLine;
        return out;
    }
    Parser(std::move(tokens), out).document();
    return out;
}

} // namespace kv::test
