/*
 * Builds the text of the shell script that replaces an installation directory after the program
 * has ended. swapScript walks a fixed template from left to right, copies its characters and puts
 * a value wherever one of six placeholders begins; shQuote turns each path or name among those
 * values into a single shell word. The result is only a string, so writing it to a file and
 * starting it are up to the caller.
 */
#include "features/updates/updater/swap_script.h"

#include <QList>
#include <QPair>

namespace kv {

// Between single quotes the shell takes every character literally except the quote itself, so a
// quote inside closes the run, adds an escaped quote and opens a new run: it's becomes 'it'\''s'.
// An empty text gives '', which still counts as one word.
QString shQuote(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// Quoted values may stand only at bare places in the template, because inside double quotes their
// single quotes would become part of the text. {pid} is a plain number and may therefore also
// appear within the echo line.
QString swapScript(const QString &appDir, const QString &exeName, const QString &newDir, const QString &stageDir,
                   qint64 pid, const QString &logPath)
{
    // The lines as they stand; {…} are filled in below, each value quoted for the shell (the pid is a number).
    static const char kTemplate[] = R"SCRIPT(#!/bin/sh
# Đổi chỗ thư mục cài của Kestrovane — file này do app tự sinh khi cập nhật,
# chạy sau khi app đã thoát. Xoá lúc nào cũng được.
set -u
# Ghi ĐÈ (không nối thêm) để file log khỏi phình mãi — chỉ cần lượt gần nhất.
exec >{log} 2>&1
echo "=== $(date '+%F %T') bắt đầu đổi chỗ (pid cũ {pid}) ==="

APP={app}
NEW={new}
STAGE={stage}
EXE={exe}
BAK="$APP.old"

# 1) Chờ app cũ thoát hẳn. Còn tiến trình cũ sống mà đã đổi thư mục thì nó ghi
#    tiếp vào bản cũ (cấu hình, log) rồi mất trắng khi xoá. Quá 20 giây coi như
#    treo → ép tắt.
i=0
while kill -0 {pid} 2>/dev/null; do
  i=$((i + 1))
  if [ "$i" -gt 100 ]; then
    echo "app cũ chưa thoát sau 20s → kill -9"
    kill -9 {pid} 2>/dev/null
    break
  fi
  sleep 0.2
done
sleep 0.3

# 2) Đổi chỗ. Cả ba thư mục nằm cùng phân vùng nên `mv` chỉ là đổi tên — gần như
#    tức thì, và hỏng giữa chừng thì hoàn nguyên được.
rm -rf "$BAK"
if mv "$APP" "$BAK"; then
  if mv "$NEW" "$APP"; then
    echo "đổi chỗ xong"
    rm -rf "$BAK" "$STAGE"
  else
    echo "LỖI: không đưa được bản mới vào chỗ cũ → hoàn nguyên"
    mv "$BAK" "$APP"
  fi
else
  echo "LỖI: không đổi tên được thư mục cài (thiếu quyền?) → giữ nguyên bản cũ"
  rm -rf "$STAGE"
fi

# 3) Mở lại app dù thành công hay không — người dùng không bao giờ bị mất app.
#    Trường hợp xấu nhất (đổi ra được nhưng không đưa bản mới vào, mà hoàn nguyên
#    cũng hỏng) thì bản cũ vẫn nằm ở "$BAK" → mở từ đó.
if [ -x "$APP/$EXE" ]; then
  echo "mở lại $APP/$EXE"
  cd "$APP" || true
  exec "$APP/$EXE"
elif [ -x "$BAK/$EXE" ]; then
  echo "CỨU HỘ: chỉ còn bản cũ ở $BAK → mở từ đó"
  cd "$BAK" || true
  exec "$BAK/$EXE"
else
  echo "LỖI NẶNG: không tìm thấy file thực thi nào để mở lại"
  exit 1
fi
)SCRIPT";
    const QString script = QString::fromUtf8(kTemplate);
    // One pass over the template, so a value that contains "{…}" is never filled in again.
    const QList<QPair<QString, QString>> values{
        {QStringLiteral("{log}"), shQuote(logPath)},
        {QStringLiteral("{pid}"), QString::number(pid)},
        {QStringLiteral("{app}"), shQuote(appDir)},
        {QStringLiteral("{new}"), shQuote(newDir)},
        {QStringLiteral("{stage}"), shQuote(stageDir)},
        {QStringLiteral("{exe}"), shQuote(exeName)},
    };
    QString out;
    out.reserve(script.size() + 256);
    qsizetype i = 0;
    while (i < script.size()) {
        bool replaced = false;
        if (script.at(i) == u'{') {
            for (const auto &[key, value] : values) {
                // Each key ends in its closing brace, so none is a prefix of another and the order
                // of the list does not matter.
                if (QStringView(script).sliced(i).startsWith(key)) {
                    out += value;
                    i += key.size();
                    replaced = true;
                    break;
                }
            }
        }
        // A brace that begins no key is copied like any other character.
        if (!replaced)
            out += script.at(i++);
    }
    return out;
}

} // namespace kv
