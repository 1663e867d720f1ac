#include "catalogue/modifiers/ModifierTemplate.h"

#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/MereonRtti.h"
#include "session/options/Options.h"
#include "session/writers/ModifierWriters.h"

namespace {

// The codes of the broken rules.
constexpr int BadTemplate = 1700;
constexpr int BadGroup = 1701;
constexpr int BadQuestion = 1702;
constexpr int BadModifier = 1703;

template <class Record>
[[noreturn]] void Refuse(Record* record, int code, const QString& message)
{
    throw EAccountException(message, code, record, record);
}

template <class Item>
void CheckNamesDiffer(const Tu_session& session, const ModifierList<Item>& list, int code)
{
    session.Functions->CheckReadOnlymod();
    QStringList names;
    for (Item* item : list.Items()) {
        if (item->Deleted() || item->Name().isEmpty())
            continue;
        if (names.contains(item->Name()))
            Refuse(item, code, session.Text(2899_tag));
        names << item->Name();
    }
}

// The rows of one owner. Those without a position come last.
TQuery RowsInOrder(const Tu_session& session, const Sql& select, const Sql& table, const Sql& ownerColumn, int ownerId)
{
    if (ownerId == 0)
        return session.Connection->CreateQuery();
    return session.Connection->Query(Sql("{} where {} = {} order by {}_index = -1, {}_index, {}_id", select,
                                         ownerColumn, ownerId, table, table, table));
}

Sql DeleteModifiers(const Sql& condition)
{
    return Sql(R"(delete modifier, modifierquestion
                  from modifier left join modifierquestion on modifierquestion.modifier_id = modifier.modifier_id
                  where {};)",
               condition);
}

Sql DeleteGroups(const Sql& condition)
{
    return DeleteModifiers(
               Sql("modifier_group_id in (select modifiergroup_id from modifiergroup where {})", condition)) +
           Sql("delete from modifiergroup where {};", condition);
}

}  // namespace

bool TDC_ModifierTemplateQuestion::CheckData()
{
    ModifierRecord::CheckData();
    if (IsBlank())
        Refuse(this, BadQuestion, FSession.Text(2880_tag, 3781_tag));
    return true;
}

bool TDC_ModifierTemplateQuestion::Delete()
{
    for (const TDC_Modifier* modifier : FTemplate.AllModifiers())
        for (TDC_ModifierQuestion* answer : modifier->ModifierQuestions.Items())
            if (answer->ModifierTemplateQuestion == this)
                answer->Delete();
    return ModifierRecord::Delete();
}

QJsonValue TDC_ModifierTemplateQuestion::AsMereonJson() const
{
    return HeadingJson("modifiertemplatequestion");
}

int TDC_ModifierTemplateQuestion::WriteRow() const
{
    return insup_modifiertemplatequestion(*FSession.Connection, {FId, FTemplate.ModifierTemplate_Id(), Index, Name()});
}

Sql TDC_ModifierTemplateQuestion::DeleteSql() const
{
    return Sql("delete from modifiertemplatequestion where modifiertemplatequestion_id = {}", FId);
}

TDC_ModifierTemplateQuestion& TDC_ModifierTemplateQuestions::AddRecord(int id, const QString& name, int index)
{
    return Add(std::make_unique<TDC_ModifierTemplateQuestion>(FSession, FTemplate, id, name, index));
}

void TDC_ModifierTemplateQuestions::Loadmodifiertemplatequestions()
{
    clear();
    for (const Row& row : RowsInOrder(FSession, "select * from modifiertemplatequestion", "modifiertemplatequestion",
                                      "modifiertemplatequestion_template_id", FTemplate.ModifierTemplate_Id()))
        AddRecord(row["modifiertemplatequestion_id"].AsInteger(), row["modifiertemplatequestion_name"].AsString(),
                  row["modifiertemplatequestion_index"].AsInteger());

    // Answers that are loaded already must not point at the questions that are gone.
    for (TDC_Modifier* modifier : FTemplate.AllModifiers())
        modifier->ModifierQuestions.LoadMdifierQuestions();
}

TDC_ModifierTemplateQuestion* TDC_ModifierTemplateQuestions::ItemById(int id) const
{
    for (TDC_ModifierTemplateQuestion* question : Items())
        if (question->modifiertemplatequestion_id() == id)
            return question;
    return nullptr;
}

bool TDC_ModifierTemplateQuestions::CheckData()
{
    DeleteBlanks();
    CheckNamesDiffer(FSession, *this, BadQuestion);
    return ModifierList::CheckData();
}

void TDC_ModifierQuestion::Clear()
{
    ModifierRecord::Clear();
    ModifierTemplateQuestion = nullptr;
    ModifierQuestion_price = 0;
    FLoaded = {};
}

QJsonValue TDC_ModifierQuestion::AsMereonJson() const
{
    return QJsonObject{
        {"ModifierQuestion_id", FId},
        {"FModifierQuestion_price", ToJsonValue(ModifierQuestion_price)},
        {"modifiertemplatequestion_id",
         ModifierTemplateQuestion ? ModifierTemplateQuestion->modifiertemplatequestion_id() : 0},
        {"show", int(!IsOrphan())},
    };
}

int TDC_ModifierQuestion::WriteRow() const
{
    return insup_modifierquestion(
        *FSession.Connection, {FId, Modifier.modifier_id(), ModifierTemplateQuestion->modifiertemplatequestion_id(),
                               Modifier.ModifierGroup.ModifierTemplate.PriceToStore(ModifierQuestion_price, FLoaded)});
}

Sql TDC_ModifierQuestion::DeleteSql() const
{
    return Sql("delete from modifierquestion where modifierquestion_id = {}", FId);
}

TDC_ModifierQuestion& TDC_ModifierQuestions::AddRecord(int id, TDC_ModifierTemplateQuestion* question, Extended price)
{
    TDC_ModifierQuestion& answer = Add(std::make_unique<TDC_ModifierQuestion>(FSession, FModifier, id));
    answer.ModifierTemplateQuestion = question;
    answer.ModifierQuestion_price = price;
    return answer;
}

void TDC_ModifierQuestions::LoadMdifierQuestions()
{
    clear();
    if (FModifier.modifier_id() == 0)
        return;
    const TDC_ModifierTemplate& owner = FModifier.ModifierGroup.ModifierTemplate;
    for (const Row& row : FSession.Connection->Query(
             Sql("{} where modifier_id = {} order by modifierquestion_id",
                 owner.SelectWithPrice("modifierquestion", "modifierquestion_price"), FModifier.modifier_id()))) {
        const LoadedPrice price{row["modifierquestion_price"].AsFloat(), row["curprice"].AsFloat()};
        const auto question = owner.modifiertemplatequestions.ItemById(row["modifiertemplatequestion_id"].AsInteger());
        AddRecord(row["modifierquestion_id"].AsInteger(), question, price.Converted).FLoaded = price;
    }
}

TDC_ModifierQuestion*
TDC_ModifierQuestions::ItemByModifierTemplateQuestion(const TDC_ModifierTemplateQuestion* question) const
{
    for (TDC_ModifierQuestion* answer : Items())
        if (question && answer->ModifierTemplateQuestion == question)
            return answer;
    return nullptr;
}

QString TDC_Modifier::GetModifierCaption(const TDC_ModifierTemplateQuestion* question) const
{
    if (!question)
        return Name();
    if (FSession.Options->Res_ShowMOdifierAdterQuestion)
        return question->Name() + u' ' + Name();
    return Name() + u' ' + question->Name();
}

void TDC_Modifier::Clear()
{
    NamedModifierRecord::Clear();
    ModifierQuestions.clear();
    modifier_price = 0;
    FLoaded = {};
}

bool TDC_Modifier::CheckData()
{
    ModifierRecord::CheckData();
    if (IsBlank())
        Refuse(this, BadModifier, FSession.Text(2880_tag, 535_tag));
    return true;
}

bool TDC_Modifier::Delete()
{
    ModifierQuestions.DeleteAll(false);
    return ModifierRecord::Delete();
}

QJsonValue TDC_Modifier::AsMereonJson() const
{
    QJsonObject json = HeadingJson("modifier");
    json["modifier_price"] = ToJsonValue(modifier_price);
    json["ModifierQuestions"] = TMereonRtti::serialize(ModifierQuestions.Items());
    return json;
}

int TDC_Modifier::WriteRow() const
{
    return insup_modifier(*FSession.Connection,
                          {FId, ModifierGroup.Modifiergroup_id(), Index,
                           ModifierGroup.ModifierTemplate.PriceToStore(modifier_price, FLoaded), Name()});
}

Sql TDC_Modifier::DeleteSql() const
{
    return DeleteModifiers(Sql("modifier.modifier_id = {}", FId));
}

TDC_Modifier& TDC_Modifiers::AddRecord(int id, const QString& name, int index, Extended price)
{
    TDC_Modifier& modifier = Add(std::make_unique<TDC_Modifier>(FSession, FGroup, id, name, index));
    modifier.modifier_price = price;
    modifier.ModifierQuestions.LoadMdifierQuestions();
    return modifier;
}

void TDC_Modifiers::LoadModifiers()
{
    clear();
    for (const Row& row : RowsInOrder(FSession, FGroup.ModifierTemplate.SelectWithPrice("modifier", "modifier_price"),
                                      "modifier", "modifier_group_id", FGroup.Modifiergroup_id())) {
        const LoadedPrice price{row["modifier_price"].AsFloat(), row["curprice"].AsFloat()};
        TDC_Modifier& modifier = AddRecord(row["modifier_id"].AsInteger(), row["modifier_name"].AsString(),
                                           row["modifier_index"].AsInteger(), price.Converted);
        modifier.FLoaded = price;
    }
}

int TDC_Modifiers::VaildsCount() const
{
    return int(std::ranges::count_if(
        Items(), [](const TDC_Modifier* modifier) { return !modifier->Deleted() && !modifier->Name().isEmpty(); }));
}

bool TDC_Modifiers::CheckData()
{
    CheckNamesDiffer(FSession, *this, BadModifier);
    return ModifierList::CheckData();
}

QJsonValue TDC_Modifiers::AsMereonJson() const
{
    return TMereonRtti::serialize(Items());
}

bool TDC_ModifierGroup::HaveModifierTemplateQuestion(const TDC_ModifierTemplateQuestion* question) const
{
    return std::ranges::any_of(Modifiers.Items(), [&](const TDC_Modifier* modifier) {
        return modifier->ModifierQuestions.ItemByModifierTemplateQuestion(question) != nullptr;
    });
}

void TDC_ModifierGroup::Clear()
{
    NamedModifierRecord::Clear();
    Modifiers.clear();
}

bool TDC_ModifierGroup::CheckData()
{
    ModifierRecord::CheckData();
    if (!IsBlank())
        return true;
    if (Modifiers.VaildsCount() > 0)
        Refuse(this, BadGroup, FSession.Text(2880_tag, 2383_tag));
    return Delete();
}

bool TDC_ModifierGroup::Delete()
{
    Modifiers.DeleteAll(false);
    return ModifierRecord::Delete();
}

QJsonValue TDC_ModifierGroup::AsMereonJson() const
{
    QJsonObject json = HeadingJson("modifiergroup");
    json["modifiers"] = Modifiers.AsMereonJson();
    return json;
}

int TDC_ModifierGroup::WriteRow() const
{
    return insup_modifiergroup(*FSession.Connection, {FId, ModifierTemplate.ModifierTemplate_Id(), Index, Name()});
}

Sql TDC_ModifierGroup::DeleteSql() const
{
    return DeleteGroups(Sql("modifiergroup_id = {}", FId));
}

TDC_ModifierGroup& TDC_ModifierGroups::AddRecord(int id, const QString& name, int index)
{
    TDC_ModifierGroup& group = Add(std::make_unique<TDC_ModifierGroup>(FSession, FTemplate, id, name, index));
    group.Modifiers.LoadModifiers();
    return group;
}

void TDC_ModifierGroups::LoadModifierGroups()
{
    clear();
    for (const Row& row : RowsInOrder(FSession, "select * from modifiergroup", "modifiergroup",
                                      "modifiergroup_template_id", FTemplate.ModifierTemplate_Id()))
        AddRecord(row["modifiergroup_id"].AsInteger(), row["modifiergroup_name"].AsString(),
                  row["modifiergroup_index"].AsInteger());
}

bool TDC_ModifierGroups::CheckData()
{
    CheckNamesDiffer(FSession, *this, BadGroup);
    return ModifierList::CheckData();
}

TDC_ModifierTemplate::TDC_ModifierTemplate(Tu_session& session)
    : ModifierRecord(session, 0), modifiertemplatequestions(session, *this), ModifierGroups(session, *this),
      FUuid(session.Functions->GetNewUuid())
{
}

void TDC_ModifierTemplate::Clear()
{
    ModifierRecord::Clear();
    ModifierGroups.clear();
    modifiertemplatequestions.clear();
    FName.clear();
    FUuid = FSession.Functions->GetNewUuid();
    FTemplateCurId = FCurId = 1;
    FCurEqual = 1;
}

bool TDC_ModifierTemplate::LoadModifierTemplate(int id, int matCurId, int billCurId, Extended billCurEqual)
{
    Clear();
    FTemplateCurId = matCurId;
    FCurId = billCurId;
    FCurEqual = billCurEqual;
    const TQuery row =
        FSession.Connection->Query(Sql("select * from modifiertemplate where modifiertemplate_id = {}", id));
    if (row.IsEmpty())
        return false;

    FId = id;
    SetModifierTemplate_Name(row["modifiertemplate_name"].AsString());
    FUuid = row["modifiertemplate_uuid"].AsString();
    modifiertemplatequestions.Loadmodifiertemplatequestions();
    ModifierGroups.LoadModifierGroups();
    return true;
}

void TDC_ModifierTemplate::LoadAllModifierTemplate(TQuery& query)
{
    query.SQL += "select * from modifiertemplate";
    query.Open();
}

int TDC_ModifierTemplate::GetLastRecordId() const
{
    return int(FSession.Connection->maxindex("modifiertemplate", "modifiertemplate_id"));
}

int TDC_ModifierTemplate::MaxModifiersCount() const
{
    int most = 0;
    for (const TDC_ModifierGroup* group : ModifierGroups.Items())
        most = std::max(most, group->Modifiers.Count());
    return most;
}

QList<TDC_Modifier*> TDC_ModifierTemplate::AllModifiers() const
{
    QList<TDC_Modifier*> modifiers;
    for (const TDC_ModifierGroup* group : ModifierGroups.Items())
        modifiers += group->Modifiers.Items();
    return modifiers;
}

std::optional<TDC_BillDetailModifier> TDC_ModifierTemplate::FindModifier(int modifierId, int answerId) const
{
    for (const TDC_Modifier* modifier : AllModifiers()) {
        if (modifierId <= 0 || modifier->modifier_id() != modifierId)
            continue;
        for (const TDC_ModifierQuestion* answer : modifier->ModifierQuestions.Items())
            if (answerId > 0 && answer->ModifierQuestion_id() == answerId)
                return TDC_BillDetailModifier{modifier, answer};
        return TDC_BillDetailModifier{modifier};
    }
    return {};
}

std::optional<TDC_BillDetailModifier> TDC_ModifierTemplate::FindStringModifier(const QString& caption) const
{
    for (const TDC_Modifier* modifier : AllModifiers()) {
        if (modifier->Name() == caption)
            return TDC_BillDetailModifier{modifier};
        for (const TDC_ModifierQuestion* answer : modifier->ModifierQuestions.Items())
            if (const TDC_BillDetailModifier choice{modifier, answer}; choice.Caption() == caption)
                return choice;
    }
    return {};
}

bool TDC_ModifierTemplate::CheckData()
{
    ModifierRecord::CheckData();
    if (FName.isEmpty())
        Refuse(this, BadTemplate, FSession.Text(2880_tag, 2858_tag));
    if (FSession.Connection->CheckIfQueryHaveResult(
            Sql("select 1 from modifiertemplate where modifiertemplate_name = {} and modifiertemplate_id <> {}", FName,
                FId)))
        Refuse(this, BadTemplate, FSession.Text(2899_tag));
    return true;
}

void TDC_ModifierTemplate::CheckChildren()
{
    ModifierGroups.CheckData();
    modifiertemplatequestions.CheckData();
}

QJsonValue TDC_ModifierTemplate::ToJson() const
{
    return QJsonObject{
        {"ModifierTemplate_Id", FId},
        {"ModifierTemplate_Name", FName},
        {"Modifiertemplate_uuid", FUuid},
        {"ModifierGroups", TMereonRtti::serialize(ModifierGroups.Items())},
        {"modifiertemplatequestions", TMereonRtti::serialize(modifiertemplatequestions.Items())},
    };
}

Sql TDC_ModifierTemplate::SelectWithPrice(const Sql& table, const Sql& priceColumn) const
{
    return Sql(R"(select {}.*, round({} * Cur_Equal / if(Cur_id = {}, Cur_Equal, {}), 4) as curprice
                  from {} join currency on Cur_id = {})",
               table, priceColumn, FCurId, FCurEqual, table, FTemplateCurId);
}

Extended TDC_ModifierTemplate::PriceToStore(Extended price, const LoadedPrice& loaded) const
{
    if (price == loaded.Converted)
        return loaded.Stored;
    if (FCurId == FTemplateCurId || FCurEqual == 0)
        return price;
    return FSession.Connection->RunSelect(
        Sql("select {} * {} / Cur_Equal from currency where Cur_id = {}", price, FCurEqual, FTemplateCurId), price);
}

int TDC_ModifierTemplate::WriteRow() const
{
    return insup_modifiertemplate(*FSession.Connection, {FId, FName, FUuid});
}

void TDC_ModifierTemplate::WriteChildren(ModifierSave& save)
{
    // A new question needs its id before its answers are written.
    modifiertemplatequestions.Write(save);
    ModifierGroups.Write(save);
}

Sql TDC_ModifierTemplate::DeleteSql() const
{
    return DeleteGroups(Sql("modifiergroup_template_id = {}", FId)) +
           Sql(R"(delete from modifiertemplatequestion where modifiertemplatequestion_template_id = {};
                  delete from modifiertemplate where modifiertemplate_id = {})",
               FId, FId);
}
