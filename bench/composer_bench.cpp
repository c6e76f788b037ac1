// The composer's work per keystroke on the user-interface thread:
//  - live styling of a 5,000-character text with 200 marker pairs and 20 mentions: the style ranges
//    alone, and a whole keystroke (the field's document edited, the controller told, every block
//    styled again). Goal: 4 ms or less per keystroke;
//  - the same on 10,000 asterisks in a row (a held key), none of them a pair of its own. Goal: 20 ms or
//    less, with no quadratic growth (compare the 2,500 and 5,000 runs);
//  - the mention suggestions over 2,000 members as a query is typed after "@": detection and rows.
//    Goal: 2 ms or less per keystroke.
#include "features/chat/composer/composer_controller.h"
#include "features/chat/composer/composer_highlighter.h"
#include "features/chat/composer/composer_text.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

const QChar kZw(0x200B);

const QStringList kWords = {QStringLiteral("xin"), QStringLiteral("chào"), QStringLiteral("kế"), QStringLiteral("hoạch"),
                            QStringLiteral("tuần"), QStringLiteral("này"), QStringLiteral("nhé"), QStringLiteral("báo"),
                            QStringLiteral("cáo"), QStringLiteral("gửi"), QStringLiteral("trước"), QStringLiteral("thứ"),
                            QStringLiteral("sáu"), QStringLiteral("được"), QStringLiteral("không")};

struct Fixture
{
    QString text;
    QList<MentionRange> mentions;
};

// About `size` characters of words in lines of about 100, with `pairs` marker pairs (bold, italic,
// underline and strike-through in turn) and `mentions` inserted mentions spread over them.
Fixture formattedText(int size, int pairs, int mentions)
{
    static const QString markers[] = {QStringLiteral("**"), QStringLiteral("*"), QStringLiteral("__"), QStringLiteral("~~")};
    Fixture f;
    int word = 0;
    int pair = 0;
    int mention = 0;
    int lineStart = 0;
    const int pieces = pairs + mentions;
    const int gap = std::max(1, size / std::max(1, pieces + 1));
    int nextPiece = gap;
    while (f.text.size() < size) {
        if (f.text.size() >= nextPiece && (pair < pairs || mention < mentions)) {
            nextPiece += gap;
            // One piece in every (pieces / mentions) is a mention, the others marker pairs.
            const int piece = pair + mention;
            const bool takeMention = mention < mentions
                && (pair >= pairs || piece % std::max(1, pieces / std::max(1, mentions)) == pieces / std::max(1, mentions) - 1);
            if (takeMention) {
                const QString name = QStringLiteral("@Người Số %1").arg(mention++);
                f.mentions.append({int(f.text.size()), int(f.text.size() + name.size())});
                f.text += name + kZw + u' ';
            } else {
                const QString &m = markers[pair++ % 4];
                const QString &first = kWords[word++ % kWords.size()];
                const QString &second = kWords[word++ % kWords.size()];
                f.text += m + first + u' ' + second + m + u' ';
            }
            continue;
        }
        f.text += kWords[word++ % kWords.size()];
        if (f.text.size() - lineStart > 100) {
            f.text += u'\n';
            lineStart = int(f.text.size());
        } else {
            f.text += u' ';
        }
    }
    return f;
}

const Fixture &typical()
{
    static const Fixture f = formattedText(5000, 200, 20);
    return f;
}

// One composer with its field's document and the live styling on it, as the view sets them up.
struct Field
{
    ComposerController composer;
    QTextDocument document;
    ComposerHighlighter *highlighter;

    explicit Field(const Fixture &f) : highlighter(new ComposerHighlighter(&composer, &document))
    {
        document.setPlainText(f.text);
        composer.setValue(f.text, int(f.text.size()));
        for (const MentionRange &m : f.mentions)
            composer.addMentionRange(m.start, m.end);
        QCoreApplication::processEvents();
    }

    // One key typed (or, with `erase`, one character removed) at `at`, then the styling as drawn.
    void keystroke(int at, bool erase)
    {
        QTextCursor cursor(&document);
        cursor.setPosition(at);
        if (erase)
            cursor.deleteChar();
        else
            cursor.insertText(QStringLiteral("a"));
        const QString text = document.toPlainText();
        composer.fieldEdited(text, at + (erase ? 0 : 1), -1, -1);
        QCoreApplication::processEvents(); // the full restyle the change queued
    }

    // A key typed in the middle of the text and removed again, in turn, one per iteration.
    void typeInTheMiddle(benchmark::State &state)
    {
        const int at = document.characterCount() / 2;
        bool erase = false;
        for (auto _ : state) {
            keystroke(at, erase);
            erase = !erase;
        }
    }
};

void BM_StyleRanges(benchmark::State &state)
{
    const Fixture &f = typical();
    for (auto _ : state)
        benchmark::DoNotOptimize(findStyleRanges(f.text, f.mentions));
    state.counters["chars"] = double(f.text.size());
    state.counters["ranges"] = double(findStyleRanges(f.text, f.mentions).size());
}
BENCHMARK(BM_StyleRanges)->Unit(benchmark::kMillisecond);

void BM_KeystrokeStyled(benchmark::State &state)
{
    Field field(typical());
    field.typeInTheMiddle(state);
    state.counters["blocks"] = double(field.document.blockCount());
}
BENCHMARK(BM_KeystrokeStyled)->Unit(benchmark::kMillisecond);

// The same text on one line: every range lies in the one block being drawn.
void BM_KeystrokeStyledOneLine(benchmark::State &state)
{
    Fixture f = typical();
    f.text.replace(u'\n', u' ');
    Field field(f);
    field.typeInTheMiddle(state);
}
BENCHMARK(BM_KeystrokeStyledOneLine)->Unit(benchmark::kMillisecond);

void BM_StyleRangesStars(benchmark::State &state)
{
    const QString stars(int(state.range(0)), u'*');
    for (auto _ : state)
        benchmark::DoNotOptimize(findStyleRanges(stars, {}));
}
BENCHMARK(BM_StyleRangesStars)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_KeystrokeStars(benchmark::State &state)
{
    Fixture f;
    f.text = QString(int(state.range(0)), u'*');
    Field field(f);
    field.typeInTheMiddle(state);
}
BENCHMARK(BM_KeystrokeStars)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

QList<Profile> members(int n)
{
    static const QStringList family = {QStringLiteral("Nguyễn"), QStringLiteral("Trần"), QStringLiteral("Lê"),
                                       QStringLiteral("Phạm"), QStringLiteral("Hoàng"), QStringLiteral("Vũ")};
    static const QStringList given = {QStringLiteral("Văn An"), QStringLiteral("Thị Bình"), QStringLiteral("Minh Châu"),
                                      QStringLiteral("Quốc Dũng"), QStringLiteral("Thu Hà"), QStringLiteral("Đức Huy"),
                                      QStringLiteral("Ngọc Lan"), QStringLiteral("Tuấn Anh")};
    QList<Profile> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString name = family[i % family.size()] + u' ' + given[(i / family.size()) % given.size()] + u' '
                             + QString::number(i);
        const QJsonObject row{{QStringLiteral("id"), QStringLiteral("u%1").arg(i)}, {QStringLiteral("display_name"), name}};
        out << Profile::fromJson(row).value();
    }
    return out;
}

// Typing "@" and then the query one key at a time, then erasing it again: every step is one keystroke
// (the query before the caret found again, the rows built again over every member).
void mentionKeystrokes(benchmark::State &state, const QString &query)
{
    const QList<Profile> list = members(2000);
    const QString before = QStringLiteral("cho mình hỏi ");
    QStringList steps;
    for (int i = 0; i <= query.size(); ++i)
        steps << before + u'@' + query.left(i);
    for (int i = int(query.size()) - 1; i > 0; --i)
        steps << before + u'@' + query.left(i);
    qsizetype step = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        const QString &text = steps[step++ % steps.size()];
        const std::optional<MentionQuery> found = detectMentionQuery(text, int(text.size()));
        const QList<MentionCandidate> candidates = mentionCandidates(list, found->query, QStringLiteral("u0"));
        rows += candidates.size();
        benchmark::DoNotOptimize(candidates);
    }
    state.counters["rows_per_key"] = double(rows) / double(state.iterations());
}

void BM_MentionRowsAccentFree(benchmark::State &state)
{
    mentionKeystrokes(state, QStringLiteral("tran thi"));
}
BENCHMARK(BM_MentionRowsAccentFree)->Unit(benchmark::kMillisecond);

void BM_MentionRowsAccented(benchmark::State &state)
{
    mentionKeystrokes(state, QStringLiteral("trần thị"));
}
BENCHMARK(BM_MentionRowsAccented)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the field's document lays its text out with fonts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
