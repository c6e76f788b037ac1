#pragma once

#include "features/settings/profile/profile_page_state.h"

#include <QQmlParserStatus>
#include <QtQml/qqml.h>

namespace kv {

class PortalFilePicker;

// The profile page as its view declares it: finds its window's providers, shows its messages as toasts
// and asks the desktop's file chooser for a picture.
class ProfilePageModel : public kv::ProfilePageState, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ProfilePageModel)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit ProfilePageModel(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;

private:
    PortalFilePicker *m_picker = nullptr;
};

} // namespace kv
