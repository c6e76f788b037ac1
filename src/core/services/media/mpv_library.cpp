#include "services/media/mpv_library.h"

#include "utils/log.h"

#include <QLibrary>

namespace kv {

namespace {

struct Loaded
{
    MpvLibrary api;
    bool ok = false;
    QString error;
};

template<typename Fn>
bool resolve(QLibrary &lib, const char *symbol, Fn &into, QString &error)
{
    into = reinterpret_cast<Fn>(lib.resolve(symbol));
    if (!into && error.isEmpty())
        error = QStringLiteral("libmpv thiếu hàm ") + QString::fromLatin1(symbol);
    return into != nullptr;
}

Loaded load()
{
    Loaded out;
    // The major version of the client API this program was built against names the library.
    QLibrary lib(QStringLiteral("mpv"), int(MPV_CLIENT_API_VERSION >> 16));
    if (!lib.load()) {
        out.error = lib.errorString();
        return out;
    }
    MpvLibrary &a = out.api;
    QString &e = out.error;
    bool ok = true;
#define KV_MPV_RESOLVE(member, symbol) ok = resolve(lib, #symbol, a.member, e) && ok;
    KV_MPV_FUNCTIONS(KV_MPV_RESOLVE)
#undef KV_MPV_RESOLVE
    if (ok && (a.client_api_version() >> 16) != (MPV_CLIENT_API_VERSION >> 16)) {
        e = QStringLiteral("libmpv có phiên bản API khác");
        ok = false;
    }
    // The library stays loaded for the life of the process: players may run until exit.
    out.ok = ok;
    return out;
}

const Loaded &loaded()
{
    static const Loaded instance = [] {
        Loaded l = load();
        // Start-up's media step, done at the first video instead: its failure reads the same.
        if (!l.ok)
            logLine(u"main: ", QStringLiteral("libmpv init lỗi (bỏ qua, video có thể không chạy): ") + l.error);
        return l;
    }();
    return instance;
}

} // namespace

const MpvLibrary *mpvLibrary()
{
    const Loaded &l = loaded();
    return l.ok ? &l.api : nullptr;
}

QString mpvLoadError()
{
    const Loaded &l = loaded();
    return l.ok ? QString() : l.error;
}

} // namespace kv
