// A voucher's two outward forms: its members as the converter writes them, and its own text.
#include "accounts/vouchers/BondFields.h"
#include "platform/Exception.h"
#include "session/MereonRtti.h"
#include "session/records/CustomFields.h"

#include <QJsonDocument>

namespace {

using Line = TDc_Acc_moneymoves;

constexpr auto LineKeys = std::tuple{
    Field{"MM_Acc_Id", &Line::FMM_Acc_Id},
    Field{"MM_Val", &Line::FMM_Val},
    Field{"MM_CC", &Line::FMM_CC},
    Field{"MM_Note", &Line::FMM_Note},
    Field{"MM_BD_ID", &Line::FMM_BD_ID},
    Field{"Cur_Id", &Line::FCur_Id},
    Field{"Cur_Equal", &Line::FCur_Equal},
    Field{"Client_accid", &Line::FClient_accid},
    Field{"IS_Basic", &Line::FIS_Basic},
    Field{"m_amount", &Line::Fm_amount},
    Field{"mm_date", &Line::Fmm_date},
    Field{"mm_Rid", &Line::Fmm_Rid},
    Field{"mm_RAcc_id", &Line::Fmm_RAcc_id},
    Field{"mm_pr_level", &Line::Fmm_pr_level},
    Field{"mm_mm_delid", &Line::Fmm_mm_delid},
    Field{"mm_racc_autoset", &Line::Fmm_racc_autoset},
    // A text written before the mark was carried has none: its postings are all of the voucher's own currency.
    Field{"mm_curdiff", &Line::Fmm_curdiff},
};

constexpr auto DetailKeys = std::tuple{
    Field{"mmdet_val", &TDc_Acc_mmdet::mmdet_val},
    Field{"mmdet_date", &TDc_Acc_mmdet::mmdet_date},
};

// In the text a date is a count of days, and a missing key is 0, empty or false.
template <class Record, class Fields>
QJsonObject ToText(const Record& record, const Fields& fields)
{
    QJsonObject json;
    ForEachField(fields, [&]<class Owner, class T>(const Field<Owner, T>& field) {
        if constexpr (std::is_same_v<T, DateTime>)
            json[field.Name] = (record.*field.Member).Days();
        else
            json[field.Name] = ToJsonValue(record.*field.Member);
    });
    return json;
}

template <class Record, class Fields>
void FromText(Record& record, const QJsonObject& json, const Fields& fields)
{
    ForEachField(fields, [&]<class Owner, class T>(const Field<Owner, T>& field) {
        record.*field.Member = T();
        if (json.contains(field.Name))
            TMereonRtti::DeSerialize(record.*field.Member, json[field.Name]);
    });
}

}  // namespace

QJsonValue TDC_Bond::MembersToJson() const
{
    QJsonObject json = TMereonRtti::WriteMembers(*this, BondFields::All);
    json["Bond_Type_ID"] = FBond_Type_ID;
    json["BondCustomFieldsVal"] = QJsonArray::fromStringList(BondCustomFieldsVal);
    json["Acc_moneymovesList"] = Acc_moneymovesList.MembersToJson();
    return json;
}

void TDC_Bond::MembersFromJson(const QJsonValue& json)
{
    TMereonRtti::ReadMembers(*this, json, BondFields::All);
    SetBond_Type_ID(json["Bond_Type_ID"].toInt(FBond_Type_ID));
    TMereonRtti::ReadMembers(*this, json,
                             std::tuple{Field{"BondCustomFieldsVal", &TDC_Bond::BondCustomFieldsVal},
                                        Field{"Acc_moneymovesList", &TDC_Bond::Acc_moneymovesList}});
}

QString TBC_Bond::GetAsString()
{
    QJsonObject json = ToText(*this, BondFields::All);
    json["Bond_Type_ID"] = Bond_Type_ID();
    for (int index = 0; index < BondCustomField->Count; ++index)
        json[BondCustomField->FieldsArr[index].FieldNAme] = BondCustomFieldsVal.value(index);

    QJsonArray lines;
    for (const Line& line : Acc_moneymovesList) {
        QJsonArray details;
        for (const TDc_Acc_mmdet& detail : line.Fmm_Det)
            details.append(ToText(detail, DetailKeys));
        QJsonObject item = ToText(line, LineKeys);
        item["mm_De"] = details;
        lines.append(item);
    }
    json["Acc_moneymoves"] = lines;

    Acc_moneymovesList.LoadAddInfo();
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

void TBC_Bond::SetAsString(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        throw EConvertError("The text is not a voucher");
    const QJsonObject json = document.object();

    Clear();
    FromText(*this, json, BondFields::All);
    SetBond_Type_ID(json["Bond_Type_ID"].toInt());
    BondCustomFieldsVal.clear();
    for (const CustomFielsRec& field : BondCustomField->FieldsArr)
        FromJsonValue(json[field.FieldNAme], BondCustomFieldsVal.emplace_back());

    for (const QJsonValue& item : json["Acc_moneymoves"].toArray()) {
        Line& line = Acc_moneymovesList.Add({});
        FromText(line, item.toObject(), LineKeys);
        for (const QJsonValue& detail : item["mm_De"].toArray())
            FromText(line.Fmm_Det.emplace_back(), detail.toObject(), DetailKeys);
    }
}
