#include "reports/form/ReportValues.h"

int ReportValues::Integer(const QString& name, int fallback) const
{
    return Json.GetControlValue(name, fallback).toInt();
}

Extended ReportValues::Number(const QString& name, Extended fallback) const
{
    const QVariant value = Json.GetControlValue(name);
    return value.isValid() ? StrToFloatDef(value.toString(), 0) : fallback;
}

bool ReportValues::Flag(const QString& name, bool fallback) const
{
    return Json.GetControlValue(name, fallback).toBool();
}

QString ReportValues::Text(const QString& name) const
{
    const TJsonControl* control = Json.GetControl(name);
    return control ? control->GetStrVal().trimmed() : QString();
}

DateTime ReportValues::Date(const QString& name, DateTime fallback) const
{
    return Json.GetControlValue(name, QVariant::fromValue(fallback)).value<DateTime>().Date();
}

DateTime ReportValues::Time(const QString& name) const
{
    return Json.GetControlValue(name).value<DateTime>().Time();
}

IdList ReportValues::Ids(const QString& name) const
{
    return ListedIntegers(Json.GetControlValue(name).toString());
}

bool ReportValues::IsChecked(const QString& list, int itemValue) const
{
    const TJsonControl* control = Json.GetControl(list);
    return control && control->IsItemChecked(itemValue);
}

int ReportValues::Extra(const QString& name) const
{
    const TJsonControl* control = Json.GetControl(name);
    return control ? control->ControlExtraInt1 : 0;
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
