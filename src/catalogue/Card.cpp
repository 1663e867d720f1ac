#include "catalogue/Card.h"

#include "core/QorvanGlobalProcs.h"
#include "session/records/CustomFields.h"

#include <QColor>

QString CardColorToHex(int color)
{
    return ColorToHtmlHex(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
}

std::shared_ptr<TCustomField> LoadCustomFields(Tu_session& session, int cardKind)
{
    auto fields = std::make_shared<TCustomField>(session);
    fields->GetCustomFieldForCard(cardKind);
    return fields;
}

QJsonObject WithMembers(QJsonObject json, const QJsonObject& more)
{
    for (auto member = more.begin(); member != more.end(); ++member)
        json.insert(member.key(), member.value());
    return json;
}
