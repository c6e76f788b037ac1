/*
 * Checks the kit's decision functions and its toast, dialog and theme objects by calling them
 * directly, with no view loaded. Table-driven checks come in pairs: a slot ending in _data fills
 * rows, and Qt Test then runs the slot of the same name once per row, which reads its columns by
 * name with QFETCH. Toast and dialog controllers are built fresh inside each test and show or ask
 * only once a host is attached. Tests that depend on elapsed time install a FakeClock through
 * setClock, advance it by hand and set it back to null at the end. The theme is one instance
 * shared by the whole run, so a test that switches it must return it to light and to a text scale
 * of 1.0.
 */
#include "test_env.h"

#include "app_theme.h"
#include "app_tokens.h"
#include "dialog_controller.h"
#include "emoji.h"
#include "kit_logic.h"
#include "painted_patches.h"
#include "toast_controller.h"
#include "utils/clock.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include <qcoro/qcorotask.h>

using namespace kv;
using namespace Qt::Literals::StringLiterals;
using kv::emoji::Span;


// The decisions of the shared kit, without a scene: badge text, avatar colour and initials, emoji
// splitting, toast timing and replacement, the confirm answers, and the theme values.
class TestKitLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot once, before the first test, so the environment is set up ahead of
    // every check below.
    void initTestCase() { kv::test::initTestEnvironment(); }

    // The cap itself is still shown as a plain number and only a larger count gets the plus: with
    // a cap of 5, 5 gives "5" and 6 gives "5+". Zero and negative counts give an empty text, not
    // "0".
    void countBadgeText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("cap");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero shows nothing") << 0 << 5 << QString();
        QTest::newRow("negative shows nothing") << -3 << 5 << QString();
        QTest::newRow("at the cap") << 5 << 5 << QStringLiteral("5");
        QTest::newRow("above the cap") << 6 << 5 << QStringLiteral("5+");
        QTest::newRow("tag header cap") << 150 << 99 << QStringLiteral("99+");
    }
    // A shared picture is painted once for every item that asks for it, until the pictures are dropped
    // (pages left); a picture handed out before stays whole.
    void sharedPicturesUntilDropped()
    {
        int painted = 0;
        // Counts its own calls, which is how the test tells a cached picture from one painted
        // again. It draws in logical units: the 4 x 4 rectangle has to cover the whole picture at
        // any pixel ratio.
        const auto paint = [&painted](QPainter &p) {
            ++painted;
            p.fillRect(QRect(0, 0, 4, 4), Qt::red);
        };
        const QImage first = sharedPaintedImage(u"test-square"_s, QSize(4, 4), 2.0, paint);
        const QImage again = sharedPaintedImage(u"test-square"_s, QSize(4, 4), 2.0, paint);
        // One call for two requests shows that the second was answered from the cache. This needs
        // a key that nothing earlier in the run has used, or the count would stay at 0.
        QCOMPARE(painted, 1);
        QCOMPARE(again, first);
        // The size is in device pixels: 4 logical units at a ratio of 2.0 make 8.
        QCOMPARE(first.size(), QSize(8, 8));
        QCOMPARE(first.devicePixelRatio(), 2.0);
        // The last pixel in the corner is red only if the painter was scaled by the ratio.
        // Unscaled, the fill would stop at pixel 3.
        QCOMPARE(first.pixelColor(7, 7), QColor(Qt::red));
        dropSharedPaintedImages();
        // QImage shares its pixel data by reference count, so the copy held here keeps the data
        // alive after the cache lets go of its own.
        QCOMPARE(first.pixelColor(0, 0), QColor(Qt::red));
        sharedPaintedImage(u"test-square"_s, QSize(4, 4), 2.0, paint);
        QCOMPARE(painted, 2);
    }

    // Two different pictures never share a key: a shared key would show one picture for the other.
    void pictureKeysTellPicturesApart()
    {
        // Chains the parts in a fixed order, so two keys differ only through the values passed in.
        const auto key = [](QStringView a, QStringView b, const QColor &color, qreal x) {
            return PictureKey(u"test").add(a).add(b).add(color).add(x).key();
        };
        QCOMPARE(key(u"ab", u"c", Qt::red, 1.5), key(u"ab", u"c", Qt::red, 1.5));
        // Both sides join to "abc", so the key has to record where one text ends and the next
        // begins.
        QVERIFY(key(u"ab", u"c", Qt::red, 1.5) != key(u"a", u"bc", Qt::red, 1.5));
        // An unset colour and a fully transparent black are different inputs and must not fold
        // into one key.
        QVERIFY(key(u"ab", u"c", QColor(), 1.5) != key(u"ab", u"c", QColor(0, 0, 0, 0), 1.5));
        QVERIFY(key(u"ab", u"c", Qt::red, 1.5) != key(u"ab", u"c", Qt::red, 1.25));
        // The colours differ by a single step of alpha, 255 against 254, so the key must carry
        // alpha in full and not just red, green and blue.
        QVERIFY(key(u"ab", u"c", Qt::red, 1.5) != key(u"ab", u"c", QColor(255, 0, 0, 254), 1.5));
    }

    // The theme's text on the brand's tint (a chosen row, a dialog's header) stays readable in both
    // themes: the tint over the surface against the text, a contrast of 4.5 at least.
    void brandTintKeepsTextReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // Works out the contrast from the theme's real colours. The tint is translucent, so its own
    // colour says little: it is first blended over the surface, and the blend is what the text is
    // measured against.
    void brandTintKeepsTextReadable()
    {
        QFETCH(bool, dark);
        AppTheme *theme = AppTheme::instance();
        // Remembered because the theme object is shared with the later tests.
        const bool wasDark = theme->dark();
        theme->setDark(dark);
        const QColor tint = theme->brandTint();
        const QColor surface = theme->surface();
        // Blends one channel by the tint's alpha. With an alpha of 0.1, a tint channel of 0 over a
        // surface channel of 1 gives 0 * 0.1 + 1 * 0.9 = 0.9.
        const auto over = [&](qreal a, qreal b) { return a * tint.alphaF() + b * (1 - tint.alphaF()); };
        const QColor band = QColor::fromRgbF(over(tint.redF(), surface.redF()), over(tint.greenF(), surface.greenF()),
                                             over(tint.blueF(), surface.blueF()));
        // Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted,
        // with green counting most. The weights add up to 1, so white gives 1 and black 0.
        const auto luminance = [](const QColor &c) {
            const auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const qreal a = luminance(theme->textPrimary());
        const qreal b = luminance(band);
        // Larger over smaller, so the same line serves dark text on light and light text on dark.
        // Black on white gives 1.05 / 0.05 = 21, the highest possible value.
        const qreal contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        // Built while the tested theme is still active, since it reads the text colour again.
        // After the restore below it could name the other theme's colour.
        const QString shown = QStringLiteral("%1 on %2: %3").arg(theme->textPrimary().name(), band.name()).arg(contrast);
        // Must come before the check: a failing QVERIFY2 returns from the function at once and
        // would leave the wrong theme for the tests that follow.
        theme->setDark(wasDark);
        QVERIFY2(contrast >= 4.5, qPrintable(shown));
    }

    void countBadgeText()
    {
        QFETCH(int, count);
        QFETCH(int, cap);
        QFETCH(QString, text);
        QCOMPARE(widgets::countBadgeText(count, cap), text);
    }

    // Pinned values: the colour must not change between runs, machines or versions.
    void avatarColorIsStable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("An") << QStringLiteral("An") << 5;
        QTest::newRow("accents") << QStringLiteral("Nguyễn Văn An") << 6;
        QTest::newRow("Người dùng") << QStringLiteral("Người dùng") << 3;
        QTest::newRow("overflowing hash") << QStringLiteral("Phòng Kế toán và Tài chính tổng hợp năm 2025") << 4;
        // The name is used exactly as given: the trailing blank moves "Minh " to 2 while "Minh"
        // gives 6. A caller that trims in one place and not in another would show two colours for
        // one person.
        QTest::newRow("untrimmed differs") << QStringLiteral("Minh ") << 2;
        QTest::newRow("trimmed") << QStringLiteral("Minh") << 6;
    }
    void avatarColorIsStable()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QCOMPARE(widgets::avatarColorIndex(name), index);
        // The index is used on the palette directly, so avatarColor must pick the very entry that
        // avatarColorIndex names. The entries are ARGB values, hence fromRgba, which keeps the
        // alpha byte.
        QCOMPARE(widgets::avatarColor(name), QColor::fromRgba(widgets::kAvatarPalette[size_t(index)]));
    }

    // Initials are the first grapheme cluster of the first and of the last word, in capitals. For
    // "  lê   văn  an " the words are lê, văn and an; the middle one is skipped and the result is
    // "LA". A single word gives one initial, and a name with no words gives "?".
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("blanks only") << QStringLiteral("  \t ") << QStringLiteral("?");
        QTest::newRow("empty") << QString() << QStringLiteral("?");
        QTest::newRow("two words, extra blanks") << QStringLiteral("  lê   văn  an ") << QStringLiteral("LA");
        QTest::newRow("one accented word") << QStringLiteral("ánh") << QStringLiteral("Á");
        QTest::newRow("đ") << QStringLiteral("đức") << QStringLiteral("Đ");
        // The letter and its accent are two code points here. Taking one QChar would lose the
        // accent, so the split has to go by cluster.
        QTest::newRow("combining accent stays with its letter")
            << QStringLiteral("e\u0301mma") << QStringLiteral("E\u0301");
        // The hand and its skin tone form one cluster of four UTF-16 units, which must come
        // through uncut.
        QTest::newRow("emoji cluster") << QStringLiteral("👍🏽 team") << QStringLiteral("👍🏽T");
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(widgets::avatarInitials(name), initials);
    }

    void avatarMeasures()
    {
        // The results fit twice the product of the arguments, held between 1 and 1024: 1.0 * 20 *
        // 2 = 40, while 2.0 * 1000 * 2 = 4000 is cut to 1024. The lower bound keeps a tiny or zero
        // size from asking for a width of 0.
        QCOMPARE(widgets::avatarDecodeWidth(1.0, 20), 40);
        QCOMPARE(widgets::avatarDecodeWidth(2.0, 1000), 1024);
        QCOMPARE(widgets::avatarDecodeWidth(1.0, 0.1), 1);
        QCOMPARE(widgets::avatarDecodeWidth(1.0, 0), 1);
        // The ring is not a fixed share of the size: 2 of 16 is an eighth, 3 of 30 a tenth and 4
        // of 48 a twelfth.
        QCOMPARE(widgets::speakingRingWidth(16), 2.0);
        QCOMPARE(widgets::speakingRingWidth(30), 3.0);
        QCOMPARE(widgets::speakingRingWidth(48), 4.0);
    }

    void groupAvatarIcon_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("icon");
        QTest::newRow("bot") << QStringLiteral("bot") << QStringLiteral("chip");
        QTest::newRow("announcement") << QStringLiteral("announcement") << QStringLiteral("megaphone");
        QTest::newRow("topic") << QStringLiteral("topic") << QStringLiteral("hash");
        QTest::newRow("normal") << QStringLiteral("normal") << QStringLiteral("group");
        // A type without an icon of its own, such as "dm" or an unknown one, falls back to "group"
        // and not to an empty name.
        QTest::newRow("dm") << QStringLiteral("dm") << QStringLiteral("group");
        QTest::newRow("unknown") << QStringLiteral("x") << QStringLiteral("group");
    }
    void groupAvatarIcon()
    {
        QFETCH(QString, type);
        QFETCH(QString, icon);
        QCOMPARE(widgets::groupAvatarIcon(type), icon);
        // An icon name is of use only if the glyph tables know it, so a new icon needs an entry in
        // both the main and the fallback table.
        QVERIFY(!widgets::iconGlyph(icon).isEmpty());
        QVERIFY(!widgets::iconFallbackGlyph(icon).isEmpty());
    }

    void imageUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowHttp");
        QTest::addColumn<bool>("loadable");
        QTest::newRow("https") << QStringLiteral("https://cdn.example.com/a.png") << false << true;
        QTest::newRow("http refused") << QStringLiteral("http://127.0.0.1:54321/a.png") << false << false;
        QTest::newRow("http allowed") << QStringLiteral("http://127.0.0.1:54321/a.png") << true << true;
        // The rows from here on allow http, so their refusal cannot come from that flag. It has to
        // come from the scheme, the missing host or the empty text.
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << true << false;
        QTest::newRow("qrc") << QStringLiteral("qrc:/Kestrovane/App/MainWindow.qml") << true << false;
        QTest::newRow("data") << QStringLiteral("data:image/png;base64,AAAA") << true << false;
        QTest::newRow("empty") << QString() << true << false;
        QTest::newRow("no host") << QStringLiteral("https:///a.png") << true << false;
    }
    void imageUrls()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowHttp);
        QFETCH(bool, loadable);
        QCOMPARE(widgets::isLoadableImageUrl(url, allowHttp), loadable);
    }

    void looksLikeError_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("error");
        // Matching ignores case for accented Vietnamese capitals too, so lowering only ASCII
        // letters would not be enough.
        QTest::newRow("capitals are lowered") << QStringLiteral("Tải lên THẤT BẠI") << true;
        QTest::newRow("lỗi") << QStringLiteral("Lỗi mạng") << true;
        QTest::newRow("english") << QStringLiteral("Upload FAILED") << true;
        // A message about a limit counts as an error although it holds no word for failure.
        QTest::newRow("tối đa") << QStringLiteral("Tối đa 10 tệp") << true;
        QTest::newRow("success") << QStringLiteral("Đã lưu thay đổi") << false;
    }
    void looksLikeError()
    {
        QFETCH(QString, text);
        QFETCH(bool, error);
        QCOMPARE(widgets::looksLikeError(text), error);
    }

    void adaptiveHeightCap()
    {
        // With 0 as the second argument the cap is 85 % of the height: 800 * 0.85 = 680. A
        // positive value below that share, such as 300, becomes the cap itself.
        QCOMPARE(widgets::adaptiveDialogMaxHeight(800, 0), 680.0);
        QCOMPARE(widgets::adaptiveDialogMaxHeight(800, 300), 300.0);
        // The wide layout begins at exactly 900, with the bound included.
        QVERIFY(!widgets::isWideLayout(899.5));
        QVERIFY(widgets::isWideLayout(900));
    }

    // ---- emoji ----

    void emojiSpans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Span>>("spans");
        const QString wave = QStringLiteral("👋");
        QTest::newRow("between two words")
            << QStringLiteral("Chào 👋 bạn")
            << QList<Span>{{false, QStringLiteral("Chào ")}, {true, wave}, {false, QStringLiteral(" bạn")}};
        // Text around an emoji outside the set stays one single span; it is not broken up at the
        // emoji.
        QTest::newRow("unknown emoji stays text")
            << QStringLiteral("a 🦖 b") << QList<Span>{{false, QStringLiteral("a 🦖 b")}};
        // The plain thumb is in the set, but with a skin tone it is another cluster. Looking up
        // just its first code point would wrongly match.
        QTest::newRow("skin tone is one cluster, not in the set")
            << QStringLiteral("👍🏽") << QList<Span>{{false, QStringLiteral("👍🏽")}};
        // Membership is by exact text: the heart followed by the selector U+FE0F is known, and the
        // bare heart after it stays text.
        QTest::newRow("variation selector form is the member")
            << QStringLiteral("❤️❤") << QList<Span>{{true, QStringLiteral("❤️")}, {false, QStringLiteral("❤")}};
        // Neighbouring emoji are not merged, in contrast to text: each one gets its own span.
        QTest::newRow("adjacent glyphs")
            << QStringLiteral("😀😂") << QList<Span>{{true, QStringLiteral("😀")}, {true, QStringLiteral("😂")}};
        QTest::newRow("empty") << QString() << QList<Span>{};
    }
    void emojiSpans()
    {
        QFETCH(QString, text);
        QFETCH(QList<Span>, spans);
        const QList<Span> got = emoji::awareSpans(text);
        // Compared first because a failing QCOMPARE returns, which keeps the loop from reading
        // past the end of the shorter list.
        QCOMPARE(got.size(), spans.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].isEmoji, spans[i].isEmoji);
            QCOMPARE(got[i].text, spans[i].text);
        }
    }

    // The file name is made of the code points in lowercase hex, joined by underscores, with
    // U+FE0F left out. The thumb with a skin tone is U+1F44D and U+1F3FD, so it gives
    // emoji_u1f44d_1f3fd.svg.
    void emojiAssetPath_data()
    {
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("path");
        QTest::newRow("grinning") << QStringLiteral("😀") << QStringLiteral("assets/emoji/emoji_u1f600.svg");
        QTest::newRow("heart drops FE0F") << QStringLiteral("❤️") << QStringLiteral("assets/emoji/emoji_u2764.svg");
        QTest::newRow("skin tone joined")
            << QStringLiteral("👍🏽") << QStringLiteral("assets/emoji/emoji_u1f44d_1f3fd.svg");
    }
    void emojiAssetPath()
    {
        QFETCH(QString, emoji);
        QFETCH(QString, path);
        // The local string does not hide the namespace of the same name: in front of "::" the
        // compiler looks only for namespaces and types.
        QCOMPARE(emoji::assetPath(emoji), path);
    }

    // The picker's seven categories: their tabs, their sizes and entries at known places.
    void pickerList_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("smileys") << 0 << u"😀"_s << 96 << QStringList{u"😀"_s, u"😃"_s, u"😄"_s, u"😁"_s, u"😆"_s, u"😅"_s, u"😂"_s, u"🤣"_s} << u"🤖"_s;
        QTest::newRow("hands") << 1 << u"👍"_s << 44 << QStringList{u"👋"_s, u"🤚"_s, u"🖐️"_s, u"✋"_s} << u"💋"_s;
        QTest::newRow("hearts") << 2 << u"❤️"_s << 32 << QStringList{u"❤️"_s, u"🧡"_s, u"💛"_s, u"💚"_s} << u"💤"_s;
        QTest::newRow("animals") << 3 << u"🐶"_s << 48 << QStringList{u"🐶"_s, u"🐱"_s, u"🐭"_s, u"🐹"_s} << u"💧"_s;
        // The tab is not the first emoji here.
        QTest::newRow("food") << 4 << u"🍔"_s << 54 << QStringList{u"🍏"_s, u"🍎"_s, u"🍐"_s, u"🍊"_s} << u"🥤"_s;
        QTest::newRow("activities") << 5 << u"⚽"_s << 41 << QStringList{u"⚽"_s, u"🏀"_s, u"🏈"_s, u"⚾"_s} << u"🏠"_s;
        QTest::newRow("objects") << 6 << u"✅"_s << 47 << QStringList{u"✅"_s, u"❌"_s, u"⭕"_s, u"❎"_s} << u"🩹"_s;
    }
    // Checks the number of categories before taking one by index, and the number of items before
    // asking for the last, since at() and last() need the element to exist.
    void pickerList()
    {
        QFETCH(int, category);
        QFETCH(QString, tab);
        QFETCH(int, count);
        QFETCH(QStringList, first);
        QFETCH(QString, last);
        const auto &cats = emoji::pickerCategories();
        QCOMPARE(cats.size(), 7);
        const emoji::Category &c = cats.at(category);
        QCOMPARE(c.tab, tab);
        QCOMPARE(c.items.size(), count);
        // Compares only as many leading entries as the row lists, so rows may give four or eight.
        QCOMPARE(c.items.mid(0, first.size()), first);
        QCOMPARE(c.items.last(), last);
        // Every picker entry is exactly one grapheme cluster, and the known set is the picker's list.
        for (const QString &e : c.items) {
            QVERIFY2(emoji::graphemeClusters(e).size() == 1, qPrintable(e));
            QVERIFY(emoji::isKnown(e));
        }
    }

    void pickerListPlacesAndSet()
    {
        const auto &cats = emoji::pickerCategories();
        // 💯 stands among the hearts and the symbols; the known set counts it once.
        QCOMPARE(cats.at(2).items.indexOf(u"💯"_s), 30);
        QCOMPARE(cats.at(6).items.indexOf(u"💯"_s), 10);
        // The thumb and the burger are the tabs of their categories without standing first in
        // them, so a tab cannot be taken from the first item.
        QCOMPARE(cats.at(1).items.indexOf(u"👍"_s), 18);
        QCOMPARE(cats.at(4).items.indexOf(u"🍔"_s), 22);
        QCOMPARE(cats.at(0).items.indexOf(u"☹️"_s), 39);
        // The lists add up to 362 and one emoji is in two of them, which leaves 361. Adding an
        // emoji to a category changes this sum as well as that category's row in pickerList_data.
        QCOMPARE(emoji::knownSet().size(), 96 + 44 + 32 + 48 + 54 + 41 + 47 - 1);
        QVERIFY(!emoji::isKnown(u"🎃"_s)); // not offered by the picker
    }

    // ---- toasts ----

    void toastDurations_data()
    {
        QTest::addColumn<ToastController::ToastType>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("withCallback");
        QTest::addColumn<int>("duration");
        QTest::addColumn<bool>("hasAction");
        QTest::newRow("success") << ToastController::Success << QString() << false << 1600 << false;
        QTest::newRow("info") << ToastController::Info << QString() << false << 1600 << false;
        QTest::newRow("error") << ToastController::Error << QString() << false << 2600 << false;
        QTest::newRow("error with action stays 2.6 s")
            << ToastController::Error << QStringLiteral("Thử lại") << true << 2600 << true;
        QTest::newRow("success with action") << ToastController::Success << QStringLiteral("Mở") << true << 4000 << true;
        QTest::newRow("callback without label: no action")
            << ToastController::Success << QString() << true << 1600 << false;
    }
    void toastDurations()
    {
        QFETCH(ToastController::ToastType, type);
        QFETCH(QString, label);
        QFETCH(bool, withCallback);
        QFETCH(int, duration);
        QFETCH(bool, hasAction);

        // Declared before the controller, so it is destroyed after it and outlives any timer the
        // controller holds.
        FakeClock fake;
        setClock(&fake);
        ToastController toasts(nullptr);
        toasts.attachHost();
        toasts.showAppToast(QStringLiteral("Xong"), type, label,
                            withCallback ? std::function<void()>([] {}) : std::function<void()>());
        QVERIFY(toasts.isVisible());
        QCOMPARE(toasts.durationMs(), duration);
        QCOMPARE(!toasts.actionLabel().isEmpty(), hasAction);

        // Steps to both sides of the limit: for 1600 ms the toast is untouched at 1599 and closing
        // at 1600. Closing is a phase of its own in which the toast still counts as visible, until
        // kMotionMs more have passed.
        fake.advance(duration - 1);
        QVERIFY(toasts.isVisible());
        QVERIFY(!toasts.isClosing());
        fake.advance(1);
        QVERIFY(toasts.isClosing());
        fake.advance(ToastController::kMotionMs);
        QVERIFY(!toasts.isVisible());
        setClock(nullptr);
    }

    // Two ways to show nothing: a text of blanks only, which must not even emit toastChanged, and
    // a controller to which no host was attached.
    void blankToastShowsNothing()
    {
        ToastController toasts(nullptr);
        toasts.attachHost();
        QSignalSpy changed(&toasts, &ToastController::toastChanged);
        toasts.showAppError(QStringLiteral("   \n\t"));
        QVERIFY(!toasts.isVisible());
        QCOMPARE(changed.count(), 0);

        ToastController noHost(nullptr);
        noHost.showAppError(QStringLiteral("Lỗi"));
        QVERIFY(!noHost.isVisible());
    }

    // Follows three toasts along one time line. The first is closed at 100 ms and replaced at 200
    // ms while its exit motion may still be pending, so whatever was scheduled for it must no
    // longer act on its successor.
    void oneToastAtATime()
    {
        FakeClock fake;
        setClock(&fake);
        ToastController toasts(nullptr);
        toasts.attachHost();

        toasts.showAppSuccess(QStringLiteral("Một"));
        const int first = toasts.serial();
        fake.advance(100);
        toasts.close(); // tapped: the exit motion runs
        QVERIFY(toasts.isClosing());
        fake.advance(100);
        toasts.showAppError(QStringLiteral("Hai"));
        // Replaced at once; the first toast's late dismissal must not remove the second.
        QCOMPARE(toasts.serial(), first + 1);
        QCOMPARE(toasts.message(), QStringLiteral("Hai"));
        QVERIFY(!toasts.isClosing());
        fake.advance(500);
        QVERIFY(toasts.isVisible());
        QVERIFY(!toasts.isClosing());

        // A new toast also restarts the display time.
        fake.advance(2000);
        // The time is now 2700 ms and the second toast, shown at 200 ms, would start to close at
        // 2800. The third is shown here, so at 3700 it must still stand; its own 1600 ms end at
        // 4300.
        toasts.showAppInfo(QStringLiteral("Ba"));
        fake.advance(1000);
        QVERIFY(toasts.isVisible() && !toasts.isClosing());
        // One step covers both phases: the display time runs out after 600 ms, and the exit motion
        // that starts then has to finish within the same advance.
        fake.advance(600 + ToastController::kMotionMs);
        QVERIFY(!toasts.isVisible());
        setClock(nullptr);
    }

    // Running the action also closes the toast, and the closing state blocks a second run, so a
    // double tap calls back once. For a fling the sign decides: a negative velocity points upwards
    // and dismisses.
    void actionAndGestures()
    {
        FakeClock fake;
        setClock(&fake);
        ToastController toasts(nullptr);
        toasts.attachHost();
        int calls = 0;
        toasts.showAppSuccess(QStringLiteral("Đã tạo tài liệu"), QStringLiteral("Mở"), [&calls] { ++calls; });
        toasts.triggerAction();
        QCOMPARE(calls, 1);
        QVERIFY(toasts.isClosing());
        toasts.triggerAction(); // closing already: no second call
        QCOMPARE(calls, 1);
        fake.advance(ToastController::kMotionMs);
        QVERIFY(!toasts.isVisible());

        toasts.showAppInfo(QStringLiteral("Kéo"));
        toasts.fling(250); // downwards: stays
        QVERIFY(!toasts.isClosing());
        toasts.fling(0);   // no velocity: stays
        QVERIFY(!toasts.isClosing());
        toasts.fling(-250);
        QVERIFY(toasts.isClosing());
        setClock(nullptr);
    }

    // A text that reads as an error gives the Error type and anything else Success; Info is not
    // chosen for a plain message. The properties are read right after each call, so no clock is
    // needed.
    void showAppAutoPicksTheType()
    {
        ToastController toasts(nullptr);
        toasts.attachHost();
        toasts.showAppAuto(QStringLiteral("Gửi THẤT BẠI"));
        QCOMPARE(toasts.type(), ToastController::Error);
        toasts.showAppAuto(QStringLiteral("Đã gửi"));
        QCOMPARE(toasts.type(), ToastController::Success);
        // The text is shown unchanged, prefix and all.
        toasts.showAppAuto(QStringLiteral("Exception: lỗi"));
        QCOMPARE(toasts.message(), QStringLiteral("Exception: lỗi"));
    }

    // The snack depends on attachMessenger and not on attachHost, and a message sent before that
    // is dropped, not kept for later.
    void globalSnack()
    {
        FakeClock fake;
        setClock(&fake);
        ToastController toasts(nullptr);
        toasts.showGlobalSnack(QStringLiteral("Trước khi có ứng dụng"));
        QVERIFY(!toasts.isSnackVisible());

        toasts.attachMessenger();
        toasts.showGlobalSnack(QStringLiteral("Một"));
        fake.advance(2000);
        toasts.showGlobalSnack(QStringLiteral("Hai"));
        QCOMPARE(toasts.snackMessage(), QStringLiteral("Hai"));
        // The second message came at 2000 ms and gets its full 3000 ms, so it is still there at
        // 4999 and gone at 5000. The first one's end at 3000 must not take it away. Unlike a
        // toast, it has no closing phase to wait for.
        fake.advance(2999);
        QVERIFY(toasts.isSnackVisible());
        fake.advance(1);
        QVERIFY(!toasts.isSnackVisible());
        setClock(nullptr);
    }

    // ---- confirm ----

    void confirmWithoutHostIsNo()
    {
        DialogController dialogs(nullptr);
        QList<bool> answers;
        dialogs.showAppConfirm(QStringLiteral("Xoá"), QStringLiteral("Xoá tin nhắn?"), QStringLiteral("Xác nhận"), {},
                               [&answers](bool ok) { answers << ok; });
        QCOMPARE(answers, QList<bool>{false});
        QCOMPARE(dialogs.pendingCount(), 0);
    }

    void confirmAnswers()
    {
        DialogController dialogs(nullptr);
        dialogs.attachHost();
        QSignalSpy requested(&dialogs, &DialogController::confirmRequested);
        QList<bool> answers;
        const int id = dialogs.showAppConfirm(QStringLiteral("Xoá"), QStringLiteral("Xoá tin nhắn?"),
                                              QStringLiteral("Xác nhận"), {}, [&answers](bool ok) { answers << ok; });
        QCOMPARE(requested.count(), 1);
        // The signal carries the question's id first and its details second; the id is what
        // answerConfirm needs to find the question again.
        const QVariantMap request = requested.at(0).at(1).toMap();
        QCOMPARE(request.value(QStringLiteral("cancelLabel")).toString(), QStringLiteral("Huỷ"));
        QCOMPARE(request.value(QStringLiteral("destructive")).toBool(), false);
        // The first argument of showAppConfirm is the label of the confirming button, not the
        // heading. Swapping it with the third would still compile, as both are strings.
        QCOMPARE(request.value(QStringLiteral("confirmLabel")).toString(), QStringLiteral("Xoá"));
        QVERIFY(answers.isEmpty());

        dialogs.answerConfirm(id, true);
        // The first answer settles the question, so the callback runs once even if a button press
        // and a closing dialog both report.
        dialogs.answerConfirm(id, false); // a second answer is ignored
        QCOMPARE(answers, QList<bool>{true});

        // A host that goes away answers every open question with "no".
        dialogs.showAppConfirm(QStringLiteral("Rời nhóm"), QString(), QString(), {},
                               [&answers](bool ok) { answers << ok; });
        dialogs.detachHost();
        // The extra parentheses are needed: the preprocessor would otherwise split the macro's
        // arguments at the comma inside the braces.
        QCOMPARE(answers, (QList<bool>{true, false}));
    }

    // The awaitable form of the same question. The connected slot plays the host and says yes to
    // whatever is asked.
    void confirmCoroutine()
    {
        DialogController dialogs(nullptr);
        dialogs.attachHost();
        connect(&dialogs, &DialogController::confirmRequested, this, [&dialogs](int id, const QVariantMap &) {
            // The answer is posted, not given inside the signal, so it arrives from the event loop
            // that waitFor runs, once the emission has returned. Using the controller as context
            // drops the call if it is destroyed first.
            QTimer::singleShot(0, &dialogs, [&dialogs, id] { dialogs.answerConfirm(id, true); });
        });
        const bool ok = QCoro::waitFor(dialogs.confirm(QStringLiteral("Đồng ý"), QStringLiteral("?"), QStringLiteral("T")));
        QVERIFY(ok);
    }

    // ---- theme ----

    void themesAreFreshEqualValues()
    {
        const ThemeData a = AppTheme::lightTheme();
        const ThemeData b = AppTheme::lightTheme();
        QVERIFY(a == b);
        QVERIFY(&a != &b);
        QVERIFY(!(a == AppTheme::darkTheme()));
        QCOMPARE(a.palette.surfaceContainerLow, QColor(QStringLiteral("#F1F3F5")));
        QCOMPARE(AppTheme::darkTheme().palette.surfaceContainerLowest, QColor(QStringLiteral("#0B141A")));
        QCOMPARE(a.role(TextRoleId::BodyMedium).color, QColor(QStringLiteral("#6B7280")));
        QCOMPARE(AppTheme::darkTheme().role(TextRoleId::BodyMedium).color, QColor(QStringLiteral("#C3CDD4")));
        QVERIFY(!a.role(TextRoleId::BodyLarge).hasLetterSpacing);
    }

    // Entries not overridden follow the brand seed's hue.
    void seededEntriesFollowTheBrand()
    {
        const QColor brand = QColor::fromRgba(AppTheme::kBrand);
        const QColor lightOnSurfaceVariant = AppTheme::lightTheme().palette.onSurfaceVariant;
        const QColor darkOutlineVariant = AppTheme::darkTheme().palette.outlineVariant;
        // hslHue is in degrees. Two of them are allowed because rounding a colour's channels can
        // shift its hue slightly.
        QVERIFY(qAbs(lightOnSurfaceVariant.hslHue() - brand.hslHue()) <= 2);
        QVERIFY(qAbs(darkOutlineVariant.hslHue() - brand.hslHue()) <= 2);
    }

    void searchHighlights()
    {
        QColor strongLight = QColor::fromRgba(0xFFFBBF24);
        // The alpha is set the same way as a fraction because QColor keeps 16 bits a channel: 0.35
        // becomes 22937 of 65535, whereas the nearest 8-bit value, 89, would widen to 22873 and
        // compare unequal.
        strongLight.setAlphaF(0.35f);
        QColor faintDark = QColor::fromRgba(0xFFF59E0B);
        faintDark.setAlphaF(0.10f);
        QCOMPARE(AppTokens::searchHighlightFor(false), strongLight);
        QCOMPARE(AppTokens::searchHighlightFaintFor(true), faintDark);
    }

    // Counts on a light theme at the start, so that going dark is a real change with exactly one
    // signal.
    void darkSwitchRebuildsTheActiveTheme()
    {
        AppTheme *theme = AppTheme::instance();
        QSignalSpy changed(theme, &AppTheme::changed);
        theme->setDark(true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(theme->pageBackground(), QColor(QStringLiteral("#121B22")));
        theme->setTextScale(1.5);
        // The unscaled size is 16, and 16 * 1.5 = 24.
        QCOMPARE(theme->titleMedium().size, 24.0);
        theme->setTextScale(1.0);
        theme->setDark(false);
        // Equal only after both the scale and the dark switch have been undone, which also leaves
        // the shared theme as the next test expects it.
        QCOMPARE(theme->data(), AppTheme::lightTheme());
    }

    // The light/dark tokens follow the active theme and tell the views when it switches.
    void tokensFollowTheActiveTheme()
    {
        AppTokens tokens;
        QSignalSpy changed(&tokens, &AppTokens::changed);
        QCOMPARE(tokens.snackBackground(), QColor(QStringLiteral("#1F2937")));
        AppTheme::instance()->setDark(true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(tokens.snackBackground(), QColor(QStringLiteral("#E2E8F0")));
        AppTheme::instance()->setDark(false);
        QCOMPARE(changed.count(), 2);
    }
};

// Supplies main() with the application object that timers and the event loop rely on. The moc file
// is included after it because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_MAIN(TestKitLogic)
#include "tst_kit_logic.moc"
