// What a made-up material consumes: its recipe, the answers to its select questions, and its modifiers.
#include "catalogue/modifiers/BillDetailModifiers.h"
#include "documents/lines/LineContext.h"
#include "documents/lines/MaterialRow.h"

namespace {

// What a select question is bound to, in select_question_mats.
constexpr int BoundToMaterial = 1;
constexpr int BoundToClass = 2;

Sql PriceChangeColumn(const TBC_bill& bill)
{
    return Sql(R"(round(sqd_pricechange * currency.Cur_Equal / if(currency.Cur_id = {}, currency.Cur_Equal, {}), 4)
                  as sqd_pricechange)",
               bill.cur_id(), bill.Cur_Equal());
}

// The answer of that name that changes the line's price. One bound to the material wins over one bound to its class.
TQuery PricedAnswer(const TDc_bill_detail& line, const QString& name)
{
    return line.Bill().Connection().Query(
        Sql(R"(select sqd_id, {}
               from select_question_det
               join select_question_mats on select_question_mats.sq_id = select_question_det.sq_id
               join units on units.Ut_Id = sqd_unit_id
               join material on material.Material_id = sqd_mat_ID
               join currency on currency.Cur_id = material.Cur_Id
               where {} = {} and sqd_pricechange != 0
                     and ((sqm_mat_ID = {} and sqm_mat_type = {}) or (sqm_mat_ID = {} and sqm_mat_type = {}))
               order by sqm_mat_type, sqd_id limit 1)",
            PriceChangeColumn(line.Bill()), line.Session().NameColumn("Material_aname", "Material_ename"),
            QuotedSqlStr(name), line.Material_ID, BoundToMaterial, line.Material_Class_ID, BoundToClass));
}

// The material's own template, else its class's.
void LoadModifierTemplate(TDC_ModifierTemplate& modifiers, const TDc_bill_detail& line)
{
    const TQuery card = line.Bill().Connection().Query(Sql(
        R"(select coalesce(nullif(material_modifiertemplate_id, 0), material_class_modifiertemplate_id) as id, Cur_Id
               from material left join material_class on material_class.Material_Class_ID = {}
               where Material_id = {})",
        line.Material_Class_ID, line.Material_ID));
    modifiers.LoadModifierTemplate(card["id"].AsInteger(), card["Cur_Id"].AsInteger(), line.Bill().cur_id(),
                                   line.Bill().Cur_Equal());
}

Extended ConsumedPrice(const TDc_bill_detail& component)
{
    const TBC_bill& bill = component.Bill();
    switch (const int kind = bill.bill_type->bill_type_Consumedmatprindex) {
    case PriceKind::Buy:
        return component.Ut_BuyPrice;
    case PriceKind::Sell:
        return component.Ut_Sell_Price;
    case PriceKind::HalfWholesale:
        return component.Ut_HG_Price;
    case PriceKind::Wholesale:
        return component.Ut_G_Price;
    case PriceKind::Export:
        return component.Ut_Exp_Price;
    case PriceKind::Distributor:
        return component.Ut_Dis_Price;
    default:
        return bill.Session().StorFunctions->GetMatPriceWithPS(
            kind, {.Material = component.Material_ID, .Store = bill.StorId()},
            {component.Unit_ID(), bill.cur_id(), bill.Cur_Equal()}, {.ClientId = bill.Client_ID()});
    }
}

// Where `need` base units of a component come from. What the stock lacks falls on the first batch.
TMatDividArr ComponentBatches(const TBC_bill& bill, const Row& component, Extended need)
{
    const TBc_StorFunctions& stock = *bill.Session().StorFunctions;
    const int store = component["component_store"].AsInteger();
    TMatDividArr batches;
    if (bill.Options().BillAudit)
        batches = stock.Amount_Divider({.Batches = {.Mat_ID = component["Material_id"].AsInteger(),
                                                    .Expire = component["Material_Expired_Date"].AsBoolean(),
                                                    .UpDate = bill.Movement_Date(),
                                                    .HasSn = component["material_hassn"].AsBoolean()},
                                        .Store_ID = store,
                                        .Amount = need,
                                        .UtEqual = component["Ut_Equal"].AsFloat()});
    if (batches.isEmpty()) {
        Mat_Amt& only = batches.emplace_back();
        only.Storage_ID = store;
        only.Storage_Name = stock.GetStoragename(store);
        only.Expire_Date = Now();
    }
    for (const Mat_Amt& batch : std::as_const(batches))
        need -= batch.Material_Amount;
    batches.first().Material_Amount += need;
    return batches;
}

}  // namespace

TDc_bill_detail& TDc_bill_detail::AddProcessDetail(std::unique_ptr<TDc_bill_detail> item)
{
    item->ProcessParent = this;
    item->ProcessDetAmount = item->Amount() / SafeDivisor(FAmount);
    // The bill's list may have made it.
    item->FParentList = &ProcessDetails;
    return ProcessDetails.Add(std::move(item));
}

void TDc_bill_detail::SetDefaultProcessDetails(RecipeKinds kinds)
{
    if (Is_Process)
        AddProcessDetails(Material_ID, SafeDivisor(UnitAmount()), kinds);
}

void TDc_bill_detail::AddProcessDetails(int processId, Extended multiplier, RecipeKinds kinds)
{
    if (!FBill.AddProcessConsumption)
        return;
    CalcBracket bracket(FBill);
    AddRecipe(processId, multiplier, kinds, {});
}

// Over material, material_class, units and currency.
Sql TDc_bill_detail::ComponentColumns() const
{
    Sql store("{}", Options().UseServiceStoreForItems ? Stor_Id() : FBill.StorId());
    if (!Options().UseServiceStoreForItems && Type().UseClassStr)
        store = Sql("if(Material_Class_DefStor > 0, Material_Class_DefStor, {})", store);
    return Sql("{}, {} as Mat_Name, material.is_pr, units.Ut_Id, {}, {} as component_store", MaterialRowColumns(),
               Session().NameColumn("material.Material_aname", "material.Material_ename"),
               Stock().AddStandardPricessToSql({.Currency = {FBill.cur_id(), FBill.Cur_Equal()}}), store);
}

// Recipes within recipes are flattened. `within` holds those above, so that one that contains itself comes to an end.
void TDc_bill_detail::AddRecipe(int processId, Extended multiplier, RecipeKinds kinds, IdList within)
{
    if (within.contains(processId))
        return;
    within << processId;

    const TQuery recipe = FBill.Connection().Query(Sql(R"(select {}, Material_Ammount, prd_type
                                                          from process_details
                                                          join material on material.Material_id = process_details.Material_Id
                                                          join material_class on material_class.Material_Class_ID = material.Material_Class_ID
                                                          join units on units.Ut_Id = Material_Unit_ID
                                                          join currency on currency.Cur_id = material.Cur_Id
                                                          where process_details.Process_ID = {}
                                                          order by Process_Details_ID)",
                                                       ComponentColumns(), processId));
    const QList<bool> wanted{kinds.AddGeneralMats, kinds.AddExternalMats, kinds.AddEnternalMats};
    for (const Row& row : recipe)
        if (const int kind = row["prd_type"].AsInteger(); !row["is_pr"].AsBoolean() && wanted.value(kind))
            AddProcessMaterial(row, row["Material_Ammount"].AsFloat() * multiplier, kind);
    for (const Row& row : recipe)
        if (row["is_pr"].AsBoolean())
            AddRecipe(row["Material_id"].AsInteger(),
                      row["Ut_Equal"].AsFloat() * row["Material_Ammount"].AsFloat() * multiplier, {}, within);
}

// `quantity` is in the component's unit, for one base unit of this line.
void TDc_bill_detail::AddProcessMaterial(const Row& row, Extended quantity, int kind)
{
    const Extended lineFactor = SafeDivisor(FUt_Equal);
    for (const Mat_Amt& batch : ComponentBatches(FBill, row, lineFactor * quantity * row["Ut_Equal"].AsFloat())) {
        auto component = ProcessDetails.CreateBillDetail();
        ReadMaterialRow(*component, row);
        component->AssginUnit({row["Ut_Id"].AsInteger(),
                               component->FUt_Name,
                               component->FUt_Count,
                               {},
                               component->FUt_Equal,
                               row["Ut_Sell_Price"].AsFloat(),
                               row["Ut_BuyPrice"].AsFloat(),
                               row["Ut_HG_Price"].AsFloat(),
                               row["Ut_G_Price"].AsFloat(),
                               row["Ut_Dis_Price"].AsFloat(),
                               row["Ut_Exp_Price"].AsFloat()});
        component->Material_EName = component->Material_AName;
        component->Mat_VatUsePercent = true;
        component->ProcessDetType = kind;
        component->FStor_Id = batch.Storage_ID;
        component->FStor_Name = batch.Storage_Name;
        component->FExpire_Date = component->Material_HasExpiredDate ? batch.Expire_Date : DateTime();
        component->Fm_sn = component->material_hassn ? batch.m_Sn : QString();
        component->DoSetAmount(RoundToDigits(batch.Material_Amount, -6));
        component->DoSetPrice(ConsumedPrice(*component));
        // A line without a quantity was counted as one of its units.
        AddProcessDetail(std::move(component)).ProcessDetAmount =
            batch.Material_Amount / (FAmount != 0 ? FAmount : lineFactor);
    }
}

void TDc_bill_detail::UpdateProcessDetailsTypes()
{
    for (const auto& component : ProcessDetails) {
        component->ProcessDetType = FBill.Connection().RunSelect(
            Sql("select prd_type from process_details where Process_ID = {} and Material_Id = {}", Material_ID,
                component->Material_ID),
            0);
        component->UpdateProcessDetailsTypes();
    }
}

bool TDc_bill_detail::AddSelectQuestion(int questionDetailId)
{
    if (!Is_Process)
        return false;
    CalcBracket bracket(FBill);
    const TQuery answer = FBill.Connection().Query(Sql(R"(select {}, sqd_MatQuant, {}
               from select_question_det
               join units on units.Ut_Id = sqd_unit_id
               join material on material.Material_id = sqd_mat_ID
               join currency on currency.Cur_id = material.Cur_Id
               left join material_class on material_class.Material_Class_ID = material.Material_Class_ID
               where sqd_id = {})",
                                                       ComponentColumns(), PriceChangeColumn(FBill), questionDetailId));
    QStringList names = SplitText(SelectQuestions(), ",");
    for (const Row& row : answer) {
        if (row["is_pr"].AsBoolean())
            AddProcessDetails(row["Material_id"].AsInteger(), 1);
        else if (FBill.AddProcessConsumption)
            AddProcessMaterial(row, row["sqd_MatQuant"].AsFloat(), RecipeRow::General);
        names << row["Mat_Name"].AsString();
        SelectQuestionArr << questionDetailId;
        DoSetPrice(FPrice + std::max(row["sqd_pricechange"].AsFloat(), 0.0L));
    }
    SetSelectQuestions(names.join(u','));
    return true;
}

Extended TDc_bill_detail::SelectQuestionsPrice() const
{
    Extended price = 0;
    for (const QString& name : SplitText(SelectQuestions(), ","))
        price += PricedAnswer(*this, name)["sqd_pricechange"].AsFloat();
    return price;
}

QString TDc_bill_detail::SelectQuestions() const
{
    return FAcc_Notes.left(std::max<qsizetype>(FAcc_Notes.indexOf(u'\n'), 0));
}

QString TDc_bill_detail::Modifiers() const
{
    const qsizetype lineFeed = FAcc_Notes.indexOf(u'\n');
    return FAcc_Notes.mid(lineFeed + (lineFeed > 0 ? 2 : 1));
}

void TDc_bill_detail::SetSelectQuestions(const QString& value)
{
    if (value != SelectQuestions())
        SetNoteParts(value, Modifiers());
}

void TDc_bill_detail::SetModifierStr(const QString& value)
{
    if (value != Modifiers())
        SetNoteParts(SelectQuestions(), value);
}

void TDc_bill_detail::SetNoteParts(const QString& questions, const QString& modifiers)
{
    SetAcc_Notes(questions + (questions.isEmpty() || modifiers.isEmpty() ? "\n" : "\n,") + modifiers);
}

void TDc_bill_detail::SetModifiers(const TModifiersArr& modifiers, const QString& note)
{
    if (modifiers.isEmpty() && Modifiers().isEmpty() && note.isEmpty())
        return;
    TDC_ModifierTemplate offered(Session());
    LoadModifierTemplate(offered, *this);
    TDC_BillDetailModifiers chosen(offered);
    chosen.SetAsString(Modifiers());
    const Extended oldPrice = chosen.Price();

    chosen.clear();
    ModifiersArr = modifiers;
    for (const TModifierChoice& choice : modifiers)
        chosen.SelectModifiers(choice.Modifier_id, choice.ModifierQuestion_id);
    chosen.SetNotes(note);
    ModifiersNote = chosen.Notes();
    if (chosen.AsString() == Modifiers())
        return;
    SetModifierStr(chosen.AsString());
    if (const Extended difference = chosen.Price() - oldPrice; Functions().RoundVal(difference) != 0)
        DoSetPrice(FPrice + difference);
}

void TDc_bill_detail::LoadModifiersFromNotes()
{
    SelectQuestionArr.clear();
    ModifiersArr.clear();
    if (!Modifiers().isEmpty()) {
        TDC_ModifierTemplate offered(Session());
        LoadModifierTemplate(offered, *this);
        TDC_BillDetailModifiers chosen(offered);
        chosen.SetAsString(Modifiers());
        ModifiersNote = chosen.Notes();
        for (const TDC_BillDetailModifier& item : chosen.Items())
            ModifiersArr.append({item.Modifier->modifier_id(),
                                 item.MOdifierQuestion ? item.MOdifierQuestion->ModifierQuestion_id() : 0});
    }
    for (const QString& name : SplitText(SelectQuestions(), ","))
        for (const Row& answer : PricedAnswer(*this, name))
            SelectQuestionArr << answer["sqd_id"].AsInteger();
}
