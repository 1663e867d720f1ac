// A note's outward forms: the variables of a printout, and the JSON that it is exchanged in.
#include "accounts/AccFunctions.h"
#include "accounts/papers/PaperNoteFields.h"
#include "accounts/types/PaperNoteType.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/RepVariables.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/MereonRtti.h"

namespace {

struct PrintVariable
{
    const char* Name;
    Tag Caption;
    QString Value;
};

QList<PrintVariable> PrintVariables(const Tu_session& session, const TDC_PaperNote& note)
{
    const TBc_Functions& functions = *session.Functions;
    const auto bank = [&](int id) { return session.StorFunctions->GetBankName(id).Name; };
    return {
        {"PaperNoteInfo_tid", 4375_tag, QString::number(note.pn_tid)},
        {"PaperNoteInfo_dispname", 251_tag, note.PaperNoteType->Display_Name},
        {"PaperNoteInfo_pnnumber", 2593_tag, note.pn_number},
        {"PaperNoteInfo_entnumber", 2595_tag, note.pnt_enternalnum},
        {"PaperNoteInfo_Releasedate", 2564_tag, functions.Date2Str(note.pn_releasedate)},
        {"PaperNoteInfo_Matdate", 7547_tag, functions.Date2Str(note.pn_MaturityDate)},
        {"PaperNoteInfo_Bankename", 2482_tag, bank(note.pnt_bankid)},
        {"PaperNoteInfo_SourceBanke", 2566_tag, bank(note.pnt_exporterbankid)},
        {"PaperNoteInfo_Payee", 2565_tag, note.pn_payee},
        {"PaperNoteInfo_Note", 105_tag, note.pn_note},
        {"PaperNoteInfo_PnValue", 529_tag, functions.Format_price_thousand(note.pn_value)},
        {"PaperNoteInfo_RestVal", 4381_tag, functions.Format_price_thousand(note.pn_remainVal)},
        {"PaperNoteInfo_Drawer", 2596_tag, note.pn_drawer},
        {"PaperNoteInfo_Drawee", 2597_tag, note.pn_drawee},
    };
}

// The members that the exchange form repeats under names of its own.
constexpr auto ExchangeKeys = std::tuple{
    Field{"pn_customer_manipulateid", &PaperNoteRecord::pn_Client_accid},
    Field{"pn_receiptnumber", &PaperNoteRecord::pnt_enternalnum},
};

int ReadInteger(const QJsonValue& json)
{
    int number = 0;
    FromJsonValue(json, number);
    return number;
}

void WriteDate(QJsonObject& json, const QString& prefix, DateTime date)
{
    json[prefix + "Year"] = date.Year();
    json[prefix + "Month"] = date.Month();
    json[prefix + "Day"] = date.Day();
}

DateTime ReadDate(const QJsonObject& json, const QString& prefix)
{
    return DateTime::FromDate(ReadInteger(json[prefix + "Year"]), ReadInteger(json[prefix + "Month"]),
                              ReadInteger(json[prefix + "Day"]));
}

}  // namespace

void TBC_PaperNote::AddPrintPaperInfo(TQorvanRepVariables& variables) const
{
    variables.AddParentVar("PaperNoteInfo", FSession.Text(4374_tag));
    for (const PrintVariable& variable : PrintVariables(FSession, *this))
        variables.AddVar(variable.Name, FSession.Text(variable.Caption), variable.Value);
    variables.UpParent();
}

void TBC_PaperNote::AddPrintPaperInfo(QStringList& lines) const
{
    lines << "||" + FSession.Text(4374_tag);
    for (const PrintVariable& variable : PrintVariables(FSession, *this))
        lines << FSession.Text(variable.Caption) + u'|' + variable.Value;
}

QJsonValue TDC_PaperNote::MembersToJson() const
{
    QJsonObject json = TMereonRtti::WriteMembers(*this, PaperNoteFields::All);
    json["PaperCustomFieldsVal"] = QJsonArray::fromStringList(PaperCustomFieldsVal);
    return json;
}

void TDC_PaperNote::MembersFromJson(const QJsonValue& json)
{
    TMereonRtti::ReadMembers(
        *this, json,
        std::tuple_cat(PaperNoteFields::All,
                       std::tuple{Field{"PaperCustomFieldsVal", &TDC_PaperNote::PaperCustomFieldsVal}}));
}

QJsonObject TDC_PaperNote::AsMereonJson() const
{
    QJsonObject json = MembersToJson().toObject();
    ForEachField(ExchangeKeys, [&](const auto& field) { json[field.Name] = ToJsonValue(this->*field.Member); });
    json["pn_typeid"] = PaperTypeId();
    WriteDate(json, "date", pn_releasedate);
    WriteDate(json, "matdate", pn_MaturityDate);
    return json;
}

void TDC_PaperNote::FromMereonJson(const QJsonObject& json)
{
    PaperNoteType->LoadPaperType(ReadInteger(json["pn_typeid"]));
    LoadCustomFieldsType();
    Clear();
    MembersFromJson(json);
    pn_MaturityDate = ReadDate(json, "matdate");
    pn_releasedate = ReadDate(json, "date");
    FieldsFromJson(*this, json, ExchangeKeys);
    pn_uid = FSession.user->UserID;
    if (pn_fto_accid == 0)
        pn_fto_accid = FSession.AccFunctions->GetClientAccid(pn_ClientId);
}
