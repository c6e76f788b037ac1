#pragma once

// The search page's view types: its state, attached to its window's providers when complete, and the
// library types it hands to views.

#include "features/search/search_controller.h"
#include "features/search/search_links.h"

#include <QQmlParserStatus>
#include <QtQml/qqml.h>

namespace kv {

class SearchState : public kv::SearchController, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SearchState)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit SearchState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;

    // `text` escaped, with the query's occurrences in bold in `colorName`.
    Q_INVOKABLE QString highlighted(const QString &text, const QString &colorName) const;
    // `text` escaped for a styled text view, nothing highlighted.
    Q_INVOKABLE QString plain(const QString &text) const { return highlightedStyledText(text, {}, {}); }
};

struct SearchHitsModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::SearchHitsModel)
    QML_NAMED_ELEMENT(SearchHitsModel)
    QML_UNCREATABLE("Made by its page state")
};

struct SearchShownForeign
{
    Q_GADGET
    QML_FOREIGN(kv::SearchShown)
    QML_NAMED_ELEMENT(SearchShown)
    QML_UNCREATABLE("Only its enum is used")
};

struct SearchFilterForeign
{
    Q_GADGET
    QML_FOREIGN(kv::SearchFilterKind)
    QML_NAMED_ELEMENT(SearchFilter)
    QML_UNCREATABLE("Only its enum is used")
};

} // namespace kv
