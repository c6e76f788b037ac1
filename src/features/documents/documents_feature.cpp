/*
 * Builds the descriptor of the documents branch, holding one page: its component name, QML
 * resource address and Vietnamese title.
 */
#include "features/documents/documents_feature.h"

namespace kv {

FeatureDescriptor documentsFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("documents");
    d.pages.append({QStringLiteral("DocumentsPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Documents/DocumentsPage.qml")),
                    QStringLiteral("Tài liệu")});
    return d;
}

} // namespace kv
