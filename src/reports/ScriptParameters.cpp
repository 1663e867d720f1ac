#include "reports/ScriptParameters.h"

#include "platform/Pictures.h"
#include "reports/form/JsonHelper.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A client shows such a frame and its multi-selection companion as one control.
struct FramePair
{
    int Report;
    const char* Frame;
    const char* Companion;
};

constexpr FramePair FramePairs[] = {{13, "F_Material", "F_MULTISELECT1"},
                                    {10, "F_Material", "F_MultiSelMat"},
                                    {10, "F_Class", "F_MultiSelCalsses"},
                                    {25, "Frame_Acc1", "F_MultiSelect1"}};

TJsonControl* CompanionOf(const TJsonControl& frame, const TJsonHelper& form, int reportId)
{
    for (const FramePair& pair : FramePairs) {
        if (frame.WebMultiSelect && pair.Report == reportId && &frame == form.GetControl(pair.Frame))
            return form.GetControl(pair.Companion);
    }
    return nullptr;
}

QString ValueText(const TJsonControl& control)
{
    const QVariant value = control.value();
    const DateTime moment = value.value<DateTime>();
    switch (control.ControlType) {
    case ControlKind::Date:
        return moment.IsZero() ? "0" : DateToStr(moment);
    case ControlKind::Time:
        return moment.IsZero() ? "0" : TimeToStr(moment);
    case ControlKind::Float:
        return FloatToStr(value.toDouble());
    case ControlKind::CheckBox:
    case ControlKind::HiddenBoolean:
        return value.toBool() ? "True" : "False";
    default:
        return value.toString();
    }
}

QJsonObject EntryOf(const TJsonControl& control, const TJsonControl* companion)
{
    QStringList values;
    QStringList texts;
    if (companion && !companion->ControlExtraStr1.isEmpty()) {
        values << companion->GetStrVal();
        texts << companion->ControlExtraStr1;
    }
    if (control.ControlType != ControlKind::Frame) {
        values << ValueText(control);
    } else if (control.value().toInt() != 0) {
        values << ValueText(control);
        texts << control.GetStrVal();
    }
    return {{"type", control.ControlType},
            {"name", control.Controlname},
            {"val", values.join(u',')},
            {"extraval", texts.join(u',')}};
}

QString ParametersText(const QJsonArray& entries)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"controls", entries}}).toJson(QJsonDocument::Compact));
}

void ReadFrame(TJsonControl& frame, TJsonControl* companion, const QString& ids, const QString& texts)
{
    frame.SetValue(ids.section(u',', 0, 0));
    frame.SetStrVal(texts);
    if (companion && ids.contains(u',')) {
        companion->SetValue(ids.section(u',', 1));
        companion->ControlExtraStr1 = texts.section(u',', 1);
    }
}

// Programs write Gregorian dates whatever the company's calendar, and the year tells the two apart.
DateTime DateOf(const Tu_session& session, const QString& text)
{
    constexpr int AboveEveryHijriYear = 1800;
    if (text == u"0" || text.isEmpty())
        return {};
    const std::optional<DateTime> gregorian = TryStrToDate(text);
    return gregorian && gregorian->Year() > AboveEveryHijriYear ? *gregorian : session.Functions->Str2Date(text);
}

DateTime TimeOf(const QJsonObject& entry, const QString& text)
{
    const auto part = [&](const char* key) { return entry[key].toVariant().toInt(); };
    if (text == u"0")
        return {};
    if (entry.contains("valh"))
        return DateTime::FromTime(part("valh"), part("valm"), part("vals"));
    return TryStrToDateTime(text).value_or(DateTime()).Time();
}

}  // namespace

QString WriteScriptParameters(const TJsonHelper& form, int reportId)
{
    QJsonArray entries;
    for (int index = 0; index < form.CatCount(); ++index) {
        const TControlsCat& category = *form.GetCat(index);
        if (!category.visible || category.ControlCountByType(ControlKind::MultiFrame) == category.ControlCount())
            continue;
        for (const TJsonControl* control : category.Leaves()) {
            if (control->visible())
                entries << EntryOf(*control, CompanionOf(*control, form, reportId));
        }
    }
    return ParametersText(entries);
}

QString WriteRequestParameters(const TJsonHelper& form)
{
    QJsonArray entries;
    for (const TJsonControl* control : form.Leaves()) {
        entries << QJsonObject{
            {"name", control->Controlname}, {"type", control->ControlType}, {"val", ValueText(*control)}};
    }
    return ParametersText(entries);
}

void ReadScriptParameters(const Tu_session& session, const QString& parameters, TJsonHelper& form, int reportId)
{
    for (const QJsonValue& item : QJsonDocument::fromJson(parameters.toUtf8()).object().value("controls").toArray()) {
        const QJsonObject entry = item.toObject();
        TJsonControl* control = form.GetControl(entry["name"].toString());
        // The extra condition is SQL that only the program itself may write.
        if (!control || control->Controlname.compare("SpecailCondition", Qt::CaseInsensitive) == 0)
            continue;
        const QString text = entry["val"].toVariant().toString();
        switch (entry["type"].toVariant().toInt()) {
        case ControlKind::Frame:
            ReadFrame(*control, CompanionOf(*control, form, reportId), text, entry["extraval"].toString());
            break;
        case ControlKind::Float:
            control->SetValue(double(session.Functions->MyFloat(text)));
            break;
        case ControlKind::Date:
            control->SetValue(DateOf(session, text));
            break;
        case ControlKind::Time:
            control->SetValue(TimeOf(entry, text));
            break;
        default:
            control->SetValue(text);
        }
    }
}
