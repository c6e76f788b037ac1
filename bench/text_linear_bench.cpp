// Functions that read text from other people, on hostile inputs built to make a scan start over at
// every step: each must stay linear (or n log n) in the length. The argument is the input's size in
// KiB of characters (100 and 1024).
#include "features/assistant/chat/agent_markdown.h"
#include "features/calls/window/call_window_snapshot.h"
#include "features/channel_stats/ads/ads_extract.h"
#include "features/chat/bubbles/html_sanitizer.h"
#include "features/chat/bubbles/linkable_text.h"
#include "features/chat/polls/poll_option_pairing.h"
#include "features/chat/post_card/post_html.h"
#include "features/tasks/comments/task_comment.h"
#include "features/topics/content/topic_content.h"
#include "features/updates/manifest/app_update_info.h"
#include "features/updates/manifest/build_codes.h"
#include "postgrest_filter_grammar.h"
#include "utils/text/formatters.h"
#include "utils/text/task_description.h"

#include <benchmark/benchmark.h>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// `unit` repeated up to `kib` KiB of characters, then `tail`.
QString repeated(const QString &unit, qsizetype kib, const QString &tail = {})
{
    QString s;
    const qsizetype size = kib * 1024;
    s.reserve(size + tail.size());
    while (s.size() + unit.size() <= size)
        s += unit;
    return s + tail;
}

template<typename F>
void run(benchmark::State &state, const QString &input, F f)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(f(input));
    state.SetBytesProcessed(qint64(state.iterations()) * input.size() * 2);
}

// Many "<" and no ">": every "<" used to look for its ">" to the end.
void BM_HtmlFilterOpenBrackets(benchmark::State &state)
{
    run(state, repeated(u"< "_s, state.range(0)), [](const QString &s) { return sanitizeMessageHtml(s); });
}

// Many "<" before one ">" at the end: every "<" used to copy the rest of the text.
void BM_HtmlFilterOneCloseBracket(benchmark::State &state)
{
    run(state, repeated(u"</"_s, state.range(0), u">"_s), [](const QString &s) { return sanitizeMessageHtml(s); });
}

void BM_MessagePreviewOpenBrackets(benchmark::State &state)
{
    run(state, repeated(u"< "_s, state.range(0)), [](const QString &s) { return Formatters::messagePreview(s, u"html"_s); });
}

// Box tags never closed: the tag pattern used to run to the end from each.
void BM_PostRestyleOpenTags(benchmark::State &state)
{
    run(state, repeated(u"<div "_s, state.range(0)), [](const QString &s) { return post_cards::restylePostElements(s); });
}

// Style blocks never closed: the block pattern used to run to the end from each.
void BM_PostCleanOpenStyleBlocks(benchmark::State &state)
{
    run(state, repeated(u"<style>"_s, state.range(0)), [](const QString &s) { return post_cards::cleanPostHtml(s); });
}

void BM_PostHtmlWhole(benchmark::State &state)
{
    run(state, repeated(u"<div <style>< "_s, state.range(0)), [](const QString &s) { return post_cards::postHtml(s); });
}

// Font-size spans never closed: the span pattern used to run to the end from each.
void BM_TopicContentOpenSpans(benchmark::State &state)
{
    run(state, repeated(u"<span style=\"font-size: 12px;\">"_s, state.range(0)),
        [](const QString &s) { return topics::styledMarkdownHtml(s); });
}

// Many styled stretches: every piece used to read every range.
void BM_TopicContentManyRanges(benchmark::State &state)
{
    run(state, repeated(u"**b** "_s, state.range(0)), [](const QString &s) { return topics::styledMarkdownHtml(s); });
}

// Names on one long line: each used to read the line to its end.
void BM_AdsIdsNamesOnOneLine(benchmark::State &state)
{
    run(state, repeated(u"Tên: a "_s, state.range(0)), [](const QString &s) { return extractAdsIds({s}); });
}

// Many names, each followed by a long line without an ID.
void BM_AdsIdsLinesWithoutIds(benchmark::State &state)
{
    run(state, repeated(u"Tên: a\nx Tên: b Tên: c\n"_s, state.range(0)), [](const QString &s) { return extractAdsIds({s}); });
}

// Options of about 12 characters, `kib` KiB of them, reordered by the edit: every new text used to be
// compared with every old option before it.
void BM_PollOptionPairing(benchmark::State &state)
{
    QList<PollOption> old;
    QStringList edited;
    qsizetype size = 0;
    for (int i = 0; size < state.range(0) * 1024; ++i) {
        old.append(PollOption(u"Lựa chọn %1"_s.arg(i)));
        size += old.last().text().size();
    }
    for (qsizetype i = old.size() - 1; i >= 0; --i)
        edited.append(old[i].text());
    for (auto _ : state)
        benchmark::DoNotOptimize(pairPollOptions(old, edited));
    state.SetBytesProcessed(qint64(state.iterations()) * size * 2);
}

// A select or filter key of many "->": each used to run a pattern over the whole text again.
void BM_BackendJsonPath(benchmark::State &state)
{
    run(state, u"metadata"_s + repeated(u"->>k"_s, state.range(0)),
        [](const QString &s) { return devbackend::parseColumnRef(s).jsonPath.size(); });
}

void BM_BackendSelect(benchmark::State &state)
{
    run(state, u"metadata"_s + repeated(u"->k"_s, state.range(0)), [](const QString &s) {
        devbackend::ParsedQuery query;
        return devbackend::parseQuery({{u"select"_s, s}}, query).has_value();
    });
}

// Distinct picture links: each used to be looked for in the list of the links before it.
void BM_TaskDescriptionDistinctPictures(benchmark::State &state)
{
    QString s;
    const qsizetype size = state.range(0) * 1024;
    s.reserve(size + 32);
    for (int i = 0; s.size() < size; ++i)
        s += u"![](u"_s + QString::number(i) + u")\n"_s;
    run(state, s, [](const QString &t) { return parseTaskDescription(t).imageUrls.size(); });
}

// References whose pieces meet only once the one between them is taken out.
void BM_TaskDescriptionNestedReferences(benchmark::State &state)
{
    run(state, repeated(u"!"_s, state.range(0) / 2) + repeated(u"[](a)"_s, state.range(0) / 2),
        [](const QString &t) { return parseTaskDescription(t).imageUrls.size(); });
}

// The assistant's Markdown: the library slows down with the square of the links in one paragraph.
void BM_AgentMarkdownWebLinks(benchmark::State &state)
{
    run(state, repeated(u"https://a.vn "_s, state.range(0)), [](const QString &t) { return assistant::agentMarkdownHtml(t, false); });
}

void BM_AgentMarkdownWwwLinks(benchmark::State &state)
{
    run(state, repeated(u"www.a.vn "_s, state.range(0)), [](const QString &t) { return assistant::agentMarkdownHtml(t, false); });
}

void BM_AgentMarkdownEmails(benchmark::State &state)
{
    run(state, repeated(u"a@b.vn "_s, state.range(0)), [](const QString &t) { return assistant::agentMarkdownHtml(t, false); });
}

void BM_AgentMarkdownBrackets(benchmark::State &state)
{
    run(state, repeated(u"[["_s, state.range(0)), [](const QString &t) { return assistant::agentMarkdownHtml(t, false); });
}

void BM_AgentMarkdownNestedQuotes(benchmark::State &state)
{
    run(state, repeated(u"> "_s, state.range(0)), [](const QString &t) { return assistant::agentMarkdownHtml(t, false); });
}

// The largest text still rendered as Markdown (256 KiB, whatever the argument), links and brackets
// at the bound in every paragraph: the library's worst within the bounds.
void BM_AgentMarkdownParagraphsAtTheBound(benchmark::State &state)
{
    run(state, repeated(u"[a "_s.repeated(125) + u"https://a.vn "_s.repeated(125) + u"\n\n"_s, std::min<qsizetype>(state.range(0), 256)),
        [](const QString &t) { return assistant::agentMarkdownHtml(t, false); });
}

// Short lines of list items, quotes and breaks, 256 KiB at most (past it the text is plain).
void BM_AgentMarkdownLineShapes(benchmark::State &state)
{
    run(state, repeated(u"- a\n> b\n1. c\n\n"_s, std::min<qsizetype>(state.range(0), 256)), [](const QString &t) { return assistant::agentMarkdownHtml(t, false); });
}

// Runs of "<" with nothing between them.
void BM_HtmlFilterBracketRuns(benchmark::State &state)
{
    run(state, repeated(u"<"_s, state.range(0)), [](const QString &s) { return sanitizeMessageHtml(s); });
}

// Tag names that never end, one after the other.
void BM_HtmlFilterUnendedTags(benchmark::State &state)
{
    run(state, repeated(u"<a<b "_s, state.range(0)), [](const QString &s) { return sanitizeMessageHtml(s); });
}

// The chat's link finder: many links, many mentions, and both drawn as rich text.
void BM_ChatLinksMany(benchmark::State &state)
{
    run(state, repeated(u"https://a.vn/x "_s, state.range(0)), [](const QString &s) { return parseLinkable(s).size(); });
}

void BM_ChatMentionsMany(benchmark::State &state)
{
    run(state, repeated(u"@Bình\u200b "_s, state.range(0)), [](const QString &s) { return parseLinkable(s).size(); });
}

// "@" with no end: each used to look for its U+200B up to the next "@".
void BM_ChatMentionsUnended(benchmark::State &state)
{
    run(state, repeated(u"@a "_s, state.range(0)), [](const QString &s) { return parseLinkable(s).size(); });
}

void BM_ChatLinkableHtml(benchmark::State &state)
{
    const QList<LinkPiece> pieces = parseLinkable(repeated(u"xem https://a.vn/x @Bình\u200b "_s, state.range(0)));
    const auto plain = [](const QString &t) { return t.toHtmlEscaped(); };
    for (auto _ : state)
        benchmark::DoNotOptimize(linkableHtml(pieces, plain, u"#1565c0"_s, u"#2e7d32"_s));
    state.SetBytesProcessed(qint64(state.iterations()) * state.range(0) * 1024 * 2);
}

// A comment of many short mention lines, and one of many links.
void BM_CommentHtmlMentionLines(benchmark::State &state)
{
    run(state, repeated(u"@Bình\u200b ơi\n"_s, state.range(0)),
        [](const QString &s) { return commentContentHtml(s, u"#1565c0"_s, u"#2e7d32"_s); });
}

void BM_CommentHtmlLinks(benchmark::State &state)
{
    run(state, repeated(u"https://a.vn <"_s, state.range(0)),
        [](const QString &s) { return commentContentHtml(s, u"#1565c0"_s, u"#2e7d32"_s); });
}

// A comment's attachment list: objects, and bare links.
void BM_CommentAttachmentObjects(benchmark::State &state)
{
    const QString one = u"{\"url\":\"https://cdn.vn/f/1.png\",\"type\":\"image\",\"name\":\"a.png\",\"size\":123456}"_s;
    run(state, u"["_s + repeated(one + u","_s, state.range(0), one) + u"]"_s,
        [](const QString &s) { return parseCommentAttachments(s).size(); });
}

void BM_CommentAttachmentUrls(benchmark::State &state)
{
    run(state, u"["_s + repeated(u"\"https://cdn.vn/f/1.png\","_s, state.range(0), u"\"x\""_s) + u"]"_s,
        [](const QString &s) { return parseCommentAttachments(s).size(); });
}

// The call window's snapshot with many remote people, and a long list of who speaks.
QString bigSnapshot(qsizetype kib)
{
    CallWindowSnapshot s;
    s.callId = u"c"_s;
    s.groupId = u"g"_s;
    s.phase = u"active"_s;
    qsizetype size = 0;
    for (qint64 uid = 1; size < kib * 1024; ++uid) {
        s.remoteUids.append(uid);
        s.remoteVideoOnUids.append(uid);
        s.remoteParticipants.append(CallWindowParticipant{uid, u"Người %1"_s.arg(uid), u"https://cdn.vn/a/%1.png"_s.arg(uid)});
        size += 90;
    }
    s.remoteCount = s.remoteUids.size();
    return s.encode();
}

void BM_CallSnapshotDecode(benchmark::State &state)
{
    run(state, bigSnapshot(state.range(0)), [](const QString &s) { return CallWindowSnapshot::decode(s).has_value(); });
}

void BM_CallSnapshotEncode(benchmark::State &state)
{
    const CallWindowSnapshot snapshot = *CallWindowSnapshot::decode(bigSnapshot(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(snapshot.encode());
    state.SetBytesProcessed(qint64(state.iterations()) * state.range(0) * 1024 * 2);
}

void BM_CallSpeakingDecode(benchmark::State &state)
{
    QString s = u"["_s;
    for (qint64 uid = 1000000; s.size() < state.range(0) * 1024; ++uid)
        s += QString::number(uid) + u',';
    s += u"0]"_s;
    run(state, s, [](const QString &t) { return decodeSpeaking(t).has_value(); });
}

// The update manifest: many fractions, and a version of many parts.
void BM_ManifestFractions(benchmark::State &state)
{
    const QByteArray raw = (u"{\"versionCode\":1,\"x\":["_s + repeated(u"1.5,"_s, state.range(0), u"2.5e3"_s) + u"]}"_s).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(readManifestJson(raw).isObject());
    state.SetBytesProcessed(qint64(state.iterations()) * raw.size());
}

void BM_ManifestBuildCode(benchmark::State &state)
{
    run(state, u"1.2.3."_s + repeated(u"1"_s, state.range(0)), [](const QString &s) { return fourPartCode(s).has_value(); });
}

void BM_AgentMarkdownQuoteRuns(benchmark::State &state)
{
    run(state, repeated(u">"_s, state.range(0)), [](const QString &t) { return assistant::agentMarkdownHtml(t, false); });
}

void BM_AgentMarkdownQuoteLines(benchmark::State &state)
{
    run(state, repeated(u"> > > a\n"_s, state.range(0)), [](const QString &t) { return assistant::agentMarkdownHtml(t, false); });
}

// Topic text with styled stretches back to back, and stars that never pair.
void BM_TopicContentAdjacentRanges(benchmark::State &state)
{
    run(state, repeated(u"**b**__u__*i*~~s~~"_s, state.range(0)), [](const QString &s) { return topics::styledMarkdownHtml(s); });
}

void BM_TopicContentStarRuns(benchmark::State &state)
{
    run(state, repeated(u"*"_s, state.range(0)), [](const QString &s) { return topics::styledMarkdownHtml(s); });
}

} // namespace

#define KV_SIZES ->Arg(100)->Arg(1024)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_HtmlFilterOpenBrackets) KV_SIZES;
BENCHMARK(BM_HtmlFilterOneCloseBracket) KV_SIZES;
BENCHMARK(BM_MessagePreviewOpenBrackets) KV_SIZES;
BENCHMARK(BM_PostRestyleOpenTags) KV_SIZES;
BENCHMARK(BM_PostCleanOpenStyleBlocks) KV_SIZES;
BENCHMARK(BM_PostHtmlWhole) KV_SIZES;
BENCHMARK(BM_TopicContentOpenSpans) KV_SIZES;
BENCHMARK(BM_TopicContentManyRanges) KV_SIZES;
BENCHMARK(BM_AdsIdsNamesOnOneLine) KV_SIZES;
BENCHMARK(BM_AdsIdsLinesWithoutIds) KV_SIZES;
BENCHMARK(BM_PollOptionPairing) KV_SIZES;
BENCHMARK(BM_BackendJsonPath) KV_SIZES;
BENCHMARK(BM_BackendSelect) KV_SIZES;
BENCHMARK(BM_TaskDescriptionDistinctPictures) KV_SIZES;
BENCHMARK(BM_TaskDescriptionNestedReferences) KV_SIZES;
BENCHMARK(BM_AgentMarkdownWebLinks) KV_SIZES;
BENCHMARK(BM_AgentMarkdownWwwLinks) KV_SIZES;
BENCHMARK(BM_AgentMarkdownEmails) KV_SIZES;
BENCHMARK(BM_AgentMarkdownBrackets) KV_SIZES;
BENCHMARK(BM_AgentMarkdownNestedQuotes) KV_SIZES;
BENCHMARK(BM_AgentMarkdownParagraphsAtTheBound) KV_SIZES;
BENCHMARK(BM_AgentMarkdownLineShapes) KV_SIZES;

BENCHMARK(BM_HtmlFilterBracketRuns) KV_SIZES;
BENCHMARK(BM_HtmlFilterUnendedTags) KV_SIZES;
BENCHMARK(BM_ChatLinksMany) KV_SIZES;
BENCHMARK(BM_ChatMentionsMany) KV_SIZES;
BENCHMARK(BM_ChatMentionsUnended) KV_SIZES;
BENCHMARK(BM_ChatLinkableHtml) KV_SIZES;
BENCHMARK(BM_CommentHtmlMentionLines) KV_SIZES;
BENCHMARK(BM_CommentHtmlLinks) KV_SIZES;
BENCHMARK(BM_CommentAttachmentObjects) KV_SIZES;
BENCHMARK(BM_CommentAttachmentUrls) KV_SIZES;
BENCHMARK(BM_CallSnapshotDecode) KV_SIZES;
BENCHMARK(BM_CallSnapshotEncode) KV_SIZES;
BENCHMARK(BM_CallSpeakingDecode) KV_SIZES;
BENCHMARK(BM_ManifestFractions) KV_SIZES;
BENCHMARK(BM_ManifestBuildCode) KV_SIZES;
BENCHMARK(BM_AgentMarkdownQuoteRuns) KV_SIZES;
BENCHMARK(BM_AgentMarkdownQuoteLines) KV_SIZES;
BENCHMARK(BM_TopicContentAdjacentRanges) KV_SIZES;
BENCHMARK(BM_TopicContentStarRuns) KV_SIZES;

BENCHMARK_MAIN();
