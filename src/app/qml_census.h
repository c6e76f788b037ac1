#pragma once

#include <QHash>
#include <QString>

class QObject;

namespace kv {

// What the QML engine has built under a root object: the QML documents (files) that have objects
// alive there and the number of those objects. Start-up logs it at each screen's first frame when
// KESTROVANE_QML_CENSUS is set (bench/startup_bench reads it), each document's count too when it is
// "list".
struct QmlCensus
{
    int documents = 0;
    int objects = 0;
    QHash<QString, int> objectsByDocument;
};

QmlCensus takeQmlCensus(QObject *root);

} // namespace kv
