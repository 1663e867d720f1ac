#include "reports/form/ReportValues.h"

#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanConnection.h"
#include "platform/Exception.h"
#include "reports/form/ChosenCards.h"
#include "session/BC_Usersession.h"
#include "session/records/CustomFields.h"

const TJsonControl* ReportValues::Declared(const QString& name) const
{
    if (!Json.Declares(name))
        throw Exception(QStringLiteral("The report reads the control %1, which its form does not declare").arg(name));
    return Json.GetControl(name);
}

namespace {

QVariant ValueOr(const TJsonControl* control, const QVariant& fallback)
{
    const QVariant value = control ? control->value() : QVariant();
    return value.isValid() ? value : fallback;
}

}  // namespace

IdList ReportValues::Seen(const TJsonControl* control, const IdList& ids) const
{
    const bool frame =
        control && (control->ControlType == ControlKind::Frame || control->ControlType == ControlKind::MultiFrame);
    const std::optional<RowsOf> cards = frame ? CardsOfSearch(control->ControlTag) : std::nullopt;
    return cards && !ids.isEmpty() ? SeenCards(Session, *cards, ids) : ids;
}

int ReportValues::Integer(const QString& name, int fallback) const
{
    const TJsonControl* control = Declared(name);
    const int value = ValueOr(control, fallback).toInt();
    return value > 0 ? Seen(control, {value}).value(0) : value;
}

Extended ReportValues::Number(const QString& name, Extended fallback) const
{
    const QVariant value = ValueOr(Declared(name), {});
    return value.isValid() ? StrToFloatDef(value.toString(), 0) : fallback;
}

bool ReportValues::Flag(const QString& name, bool fallback) const
{
    return ValueOr(Declared(name), fallback).toBool();
}

QString ReportValues::Text(const QString& name) const
{
    const TJsonControl* control = Declared(name);
    return control ? control->GetStrVal().trimmed() : QString();
}

DateTime ReportValues::Date(const QString& name, DateTime fallback) const
{
    return ValueOr(Declared(name), QVariant::fromValue(fallback)).value<DateTime>().Date();
}

DateTime ReportValues::Time(const QString& name) const
{
    return ValueOr(Declared(name), {}).value<DateTime>().Time();
}

IdList ReportValues::Ids(const QString& name) const
{
    const TJsonControl* control = Declared(name);
    return Seen(control, ListedIntegers(ValueOr(control, {}).toString()));
}

IdList ReportValues::Chosen(const QString& frame, const char* companion) const
{
    const TJsonControl* own = Declared(frame);
    IdList ids = Seen(own, GetFrameSelectionIds(own, nullptr));
    if (const TJsonControl* multi = companion ? Json.GetControl(companion) : nullptr)
        ids.Add(Seen(multi, GetFrameSelectionIds(nullptr, multi)));
    return ids;
}

bool ReportValues::IsChecked(const QString& list, int itemValue) const
{
    const TJsonControl* control = Declared(list);
    return control && control->IsItemChecked(itemValue);
}

int ReportValues::Extra(const QString& name) const
{
    const TJsonControl* control = Declared(name);
    const int extra = control ? control->ControlExtraInt1 : 0;
    const bool clientFrame =
        control && control->ControlType == ControlKind::Frame && CardsOfSearch(control->ControlTag) == RowsOf::Clients;
    if (!clientFrame || extra <= 0)
        return extra;
    // A client's sub-account, which stands for the client: one of a client whom the user may not see, or of another
    // client than the one chosen, selects nothing.
    const int owner =
        Session.Connection->RunSelect(Sql("select Client_Id from client_accs where Client_accId = {}", extra), 0);
    const int chosen = Integer(name);
    const bool seen =
        owner > 0 && (chosen == 0 || chosen == owner) && SeenCards(Session, RowsOf::Clients, {owner}).value(0) == owner;
    return seen ? extra : UnseenCard;
}

const TQuery& ReportValues::MaterialSections() const
{
    std::shared_ptr<const TQuery>& sections = FDefinitions->Sections;
    if (!sections)
        sections = std::make_shared<const TQuery>(Session.StorFunctions->GetMatSection());
    return *sections;
}

const TCustomField& ReportValues::CustomFields(int cardKind) const
{
    std::shared_ptr<const TCustomField>& fields = FDefinitions->CustomFields[cardKind];
    if (!fields) {
        auto loaded = std::make_shared<TCustomField>(Session);
        loaded->GetCustomFieldForCard(cardKind);
        fields = std::move(loaded);
    }
    return *fields;
}

IdList GetFrameSelectionIds(const TJsonControl* frame, const TJsonControl* multi)
{
    IdList ids;
    if (frame) {
        const int id = frame->value().toInt();
        ids = id ? QList<int>{id} : ListedIntegers(frame->GetMultiSelectVal());
        ids.removeAll(0);
    }
    if (multi)
        ids.Add(ListedIntegers(multi->value().toString()));
    return ids;
}
