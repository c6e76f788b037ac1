/*
 * Describes the viewers to the shell: three pages with their QML sources and titles, and an
 * install step that connects them to the media services and the chat. Building the descriptor
 * changes no settings; that waits until install is called.
 */
#include "features/viewers/viewers_feature.h"

#include "features/chat/image_preview/image_preview.h"
#include "features/media/actions/media_fetch.h"
#include "features/viewers/preview/send_preview_session.h"
#include "services/media/video_tuning.h"

namespace kv {

FeatureDescriptor viewersFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("viewers");
    d.pages.append({QStringLiteral("ChatMediaPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Viewers/ChatMediaPage.qml")),
                    QStringLiteral("Phương tiện, tệp & liên kết")});
    d.pages.append({QStringLiteral("SendImagePreviewPage"),
                    QUrl(QStringLiteral("qrc:/Kestrovane/Viewers/SendImagePreviewPage.qml")), QStringLiteral("Gửi ảnh")});
    d.pages.append({QStringLiteral("VideoPlayerPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Viewers/VideoPlayerPage.qml")),
                    QStringLiteral("Video")});
    d.install = [](ShellSources &) {
        // The local backend keeps its files on plain http at the loopback address.
        media_fetch::allowLoopbackHttpForLocalDeployment();
        // Reads back the setting made just above, so the order matters: the video side gets the
        // same loopback rule as the fetcher.
        setLoopbackVideoAllowed(media_fetch::loopbackHttpAllowed());
        // Chat code reaches the preview through this hook.
        setImagePreviewOpener(showSendPreview);
    };
    return d;
}

} // namespace kv
