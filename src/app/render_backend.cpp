/*
 * Switches Qt Quick to its software renderer where OpenGL would be emulated on the processor: the
 * environment is read into a plain struct, a function without side effects decides from it, and
 * only a Software verdict changes anything.
 */
#include "app/render_backend.h"

#include "utils/log.h"

#include <QDir>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <fcntl.h>
#include <unistd.h>

namespace kv {

RenderBackend chooseRenderBackend(const RenderEnvironment &env)
{
    if (env.chosenByUser)
        return RenderBackend::Default;
    if (env.softwareGlForced || !env.hasRenderNode)
        return RenderBackend::Software;
    return RenderBackend::Default;
}

RenderEnvironment currentRenderEnvironment()
{
    RenderEnvironment env;
    env.chosenByUser = qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND");
    const QByteArray forced = qgetenv("LIBGL_ALWAYS_SOFTWARE");
    // Unset, empty, "0" and "false" in any letter case count as off; every other value, even "no",
    // counts as forced.
    env.softwareGlForced = !forced.isEmpty() && forced != "0" && forced.toLower() != "false";
    const QDir dri(QStringLiteral("/dev/dri"));
    // QDir lists device files only when System is asked for.
    for (const QString &node : dri.entryList({QStringLiteral("renderD*")}, QDir::System)) {
        // Opened rather than merely found: a node this user may not read and write does not count.
        const int fd = ::open(QFile::encodeName(dri.filePath(node)).constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            env.hasRenderNode = true;
            break;
        }
    }
    return env;
}

void applyRenderBackend()
{
    if (chooseRenderBackend(currentRenderEnvironment()) != RenderBackend::Software)
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    logLine(u"main: ", QStringLiteral("không có GPU: vẽ giao diện bằng bộ vẽ phần mềm"));
}

} // namespace kv
