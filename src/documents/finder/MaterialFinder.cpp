#include "documents/finder/MaterialFinder.h"

#include "catalogue/BarcodeLayouts.h"
#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/sql/Fields.h"
#include "documents/Bill.h"
#include "documents/BillType.h"
#include "documents/lines/MaterialRow.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr int SearchMatchOption = 2001;

using Found = TFindBillMat;
constexpr auto FoundFields = std::tuple{
    Field{"Material_Class_Name", &Found::Material_Class_Name},
    Field{"Material_Class_DefStor", &Found::FStor_Id},
    Field{"Material_chemical", &Found::Material_Chemical},
    Field{"Manufactured_BY", &Found::Manufactured_BY},
    Field{"Material_Note", &Found::material_note},
    Field{"mat_alternatecode", &Found::mat_alternatecode},
    Field{"measure_type", &Found::Mat_MesureType},
    Field{"mat_index", &Found::mat_index},
    Field{"Material_Unit2", &Found::Statistics_Unit},
    Field{"Material_Gift", &Found::Material_Gift},
    Field{"Material_Gift_Num", &Found::Material_Gift_Num},
    Field{"Material_Point", &Found::Material_Point},
    Field{"GMaterial_Point", &Found::Material_pointG},
    Field{"mat_vatper", &Found::mat_vatper},
    Field{"VatVal", &Found::mat_vatval},
    Field{"mat_usevatper", &Found::Mat_VatUsePercent},
    Field{"Material_Max", &Found::Material_Max},
    Field{"Material_Min", &Found::Material_Min},
    Field{"Cur_Id", &Found::cur_id},
    Field{"Cur_Equal", &Found::Cur_Equal},
};

constexpr auto SpecFields = std::tuple{
    Field{"Mcolor", &TMatSpec::color},     Field{"Mcolorid", &TMatSpec::ColorId},
    Field{"Msize", &TMatSpec::Size},       Field{"Msizeid", &TMatSpec::SizeId},
    Field{"MSource", &TMatSpec::Source},   Field{"MSourceid", &TMatSpec::SourceId},
    Field{"MPercent", &TMatSpec::Percent}, Field{"MPercentid", &TMatSpec::PercentId},
};

QString Cleaned(QString text)
{
    return text.remove(u'\\').remove(QStringLiteral("\r\n")).trimmed();
}

template <class... T>
void CopyMembers(TBillMat& to, const TBillMat& from, T... members)
{
    ((to.*members = from.*members), ...);
}

template <class... T>
void CopyUnlessZero(TBillMat& to, const TBillMat& from, T... members)
{
    ((to.*members = from.*members != 0 ? from.*members : to.*members), ...);
}

void TakeSerial(ScannedLabel& label, const SerialMatch& serial)
{
    label.MatSpec = serial.MatSpec;
    label.MatDiminstion = serial.MatDiminstion;
    label.ExpireDate = serial.MatExpDate;
}

}  // namespace

TFindBillMat::TFindBillMat(TFindBillMatList& finder)
    : TBillMat(finder.FSession, finder.FBill.MatCustomField.get()), FFinder(finder)
{
}

Extended TFindBillMat::WantedAmt() const
{
    const Extended ofSpecs = GetTotalMatSpecAMount();
    return ofSpecs != 0 ? ofSpecs : Mat_WantedAmt;
}

void TFindBillMat::SetWantedAmt(Extended amount)
{
    if (GetTotalMatSpecAMount() == 0)
        Mat_WantedAmt = amount;
}

void TFindBillMat::Select()
{
    if (Selected())
        return;
    if (FFinder.FSetup.SelectOneItem)
        FFinder.UNSelectAll();
    SetWantedAmt(1);
}

void TFindBillMat::UnSelect()
{
    Mat_WantedAmt = 0;
    if (FMatSpecList)
        for (TFindBillMatSpec& spec : *FMatSpecList)
            spec.Amount = 0;
}

TFindBillMatSpecList* TFindBillMat::GetMatSpecList()
{
    if (!Session().Options->ShowItemSpecInItemSearch)
        return nullptr;
    if (!FMatSpecList)
        FMatSpecList = FFinder.LoadMatSpecList(Material_ID);
    return &*FMatSpecList;
}

Extended TFindBillMat::GetTotalMatSpecAMount() const
{
    Extended total = 0;
    for (const TFindBillMatSpec& spec : FMatSpecList.value_or(TFindBillMatSpecList()))
        total += spec.Amount;
    return total;
}

void TFindBillMat::AssginMatSpec(const TMatSpec& spec)
{
    const std::array names{spec.color, spec.Size, spec.Source, spec.Percent};
    for (int section = 0; section < SpecSection::Specifications; ++section) {
        if (!UsesSpec(section))
            continue;
        SpecId(section) = spec.Ids()[section];
        SpecName(section) = names[section];
    }
}

TFindBillMatList::TFindBillMatList(TBC_bill& bill, FinderSetup setup)
    : FBill(bill), FSession(bill.Session()), FSetup(setup),
      FSearchMatch(TextMatch(FSession.Options->ReadUserOption(SearchMatchOption, "0").toInt()))
{
}

void TFindBillMatList::SetSearchMatch(TextMatch match)
{
    if (std::exchange(FSearchMatch, match) != match)
        FSession.Options->WriteUserOption(SearchMatchOption, QString::number(int(match)));
}

void TFindBillMatList::Clear(bool clearSelectedItems)
{
    std::erase_if(FList, [&](const auto& found) { return clearSelectedItems || !found->Selected(); });
}

int TFindBillMatList::SelectedCount() const
{
    return int(std::ranges::count_if(FList, &TFindBillMat::Selected));
}

IdList TFindBillMatList::GetSelectedMats() const
{
    IdList materials;
    for (const auto& found : FList)
        if (found->Selected())
            materials.Add(found->Material_ID);
    return materials;
}

void TFindBillMatList::UNSelectAll()
{
    for (const auto& found : FList)
        found->UnSelect();
}

void TFindBillMatList::GetMats(MaterialSearch search)
{
    FLoadSelectedItems = !search.BillMatList;
    if (search.BillMatList) {
        search.Text = search.Text2 = {};
        search.GetMatBalance = search.ShowAllSotrList = false;
        search.GetAllMat = true;
        FindChosen(search);
    } else {
        search.Text = Cleaned(search.Text);
        search.Text2 = Cleaned(search.Text2);
        FindText(search);
    }
    if (search.AfterExecProc)
        search.AfterExecProc();
}

MaterialQuery TFindBillMatList::QueryFor(const MaterialSearch& search) const
{
    return {FBill, search, FSearchMatch, FSetup.LoadPicture, search.ClearSelected ? IdList() : GetSelectedMats()};
}

void TFindBillMatList::FindChosen(const MaterialSearch& search)
{
    IdList materials, units;
    for (const auto& chosen : *search.BillMatList)
        chosen->FUnit_ID != 0 ? units.Add(chosen->FUnit_ID) : materials.Add(chosen->Material_ID);
    const MaterialQuery query = QueryFor(search);
    DataSet byMaterial = materials.isEmpty() ? DataSet() : FBill.Connection().Query(query.ByMaterials(materials));
    DataSet byUnit = units.isEmpty() ? DataSet() : FBill.Connection().Query(query.ByUnits(units));

    Clear(search.ClearSelected);
    for (const auto& chosen : *search.BillMatList) {
        const bool hasUnit = chosen->FUnit_ID != 0;
        DataSet& rows = hasUnit ? byUnit : byMaterial;
        if (rows.Locate(hasUnit ? "Ut_Id" : "Material_ID", hasUnit ? chosen->FUnit_ID : chosen->Material_ID) &&
            rows["Material_ID"].AsInteger() == chosen->Material_ID)
            TakeChosenValues(AddFound(rows), *chosen);
    }
}

void TFindBillMatList::FindText(MaterialSearch& search)
{
    const MaterialQuery query = QueryFor(search);
    const bool tryToMatch = search.TryToMatch && (search.ClearSelected || SelectedCount() == 0);
    TQuery rows = FBill.Connection().CreateQuery();
    const auto run = [&](const Sql& select) {
        rows.SQL = select;
        rows.ExecuteAndTryMatch(query.MatchColumns(), search.Text, tryToMatch);
    };

    const QString typed = search.Text;
    std::optional<ScannedLabel> label;
    if (search.SeperateTextForBarcode && !typed.isEmpty()) {
        label = FSession.Options->BarcodeSection->sparateMat_wigth(typed);
        search.Text = label->CurBarcode;
    }
    run(query.ByText());
    if (label && label->Matched && rows.RecordCount() > 1) {
        label = ScannedLabel();
        search.Text = typed;
        run(query.ByText());
    }
    if (search.TryMatBySn && rows.IsEmpty() && !search.Text.isEmpty()) {
        if (const auto serial = FSession.StorFunctions->GetMatBySn(search.Text)) {
            TakeSerial(label ? *label : label.emplace(), *serial);
            label->Sn = search.Text;
            run(query.ByMaterials(serial->Materials));
        }
    }

    Clear(search.ClearSelected);
    for (const Row& row : rows) {
        TFindBillMat& found = AddFound(row);
        if (!label)
            continue;
        // Several materials may have had the same serial number.
        if (search.TryMatBySn && !label->Sn.isEmpty() && rows.RecordCount() > 1)
            if (const auto serial = FSession.StorFunctions->GetMatBySn(label->Sn, found.Material_ID))
                TakeSerial(*label, *serial);
        TakeLabel(found, *label, rows.RecordCount() == 1);
    }
}

TFindBillMat& TFindBillMatList::AddFound(const Row& row)
{
    TFindBillMat& found = Add();
    ReadMaterialRow(found, row);
    LoadFields(found, row, FoundFields);
    const TBillMatUnit unit = PricedUnitSql::Read(row);
    found.AssginUnit(unit);
    found.FMaterial_BarCode = unit.Ut_Barcode;
    found.Quoi = row["is_pr"].AsBoolean() ? TBillMat::ProcessItem : TBillMat::PlainMaterial;
    // The first name is the one in the interface language.
    const QString arabic = row["Material_AName"].AsString();
    found.Material_EName = found.Material_AName == arabic ? row["Material_EName"].AsString() : arabic;
    if (FSetup.FillItemsDefaluts)
        found.FCalcUt_id = row["mat_calcUtid"].AsInteger();
    if (row.Has("Storage_ID")) {
        found.FStor_Id = row["Storage_ID"].AsInteger();
        found.FStor_Name = row["Storage_Name"].AsString();
    }
    if (row.Has("cstrbal")) {
        found.StrBal = row["cstrbal"].AsFloat();
        found.AllStrBal = row["allstrbal"].AsFloat();
    }
    if (FSetup.LoadPicture)
        found.Material_Pic = FSession.StorFunctions->LoadMatPic(row["Material_Pic"].AsBytes(), found.Material_Code);
    FBill.MatCustomField->FillCustomFieldsArrayFrmQry(found.MatCustomFieldsVal, row, true);
    return found;
}

void TFindBillMatList::TakeChosenValues(TFindBillMat& found, const TBillMat& chosen) const
{
    using M = TBillMat;
    CopyMembers(found, chosen, &M::SelectQuestions, &M::Modifiers, &M::ModifiersArr, &M::ModifiersNote,
                &M::ProcessDetailsAdd, &M::FMat_col, &M::Mat_totalPrice, &M::Mat_WantedAmt, &M::Fm_sn,
                &M::Material_giftAmount, &M::FColorid, &M::FSizeid, &M::FSourceid, &M::FPercentid, &M::Fcolor,
                &M::Fsize, &M::Fsource, &M::Fpercent, &M::Fm_length, &M::Fm_width, &M::Fm_height, &M::Fm_count,
                &M::FStatistics_Amount, &M::FAcc_Notes, &M::bd_Notes, &M::FRefId, &M::BdDetailsFieldsVal);
    CopyUnlessZero(found, chosen, &M::FStor_Id, &M::FToStor_Id, &M::bd_delvstor, &M::FMat_serviceId, &M::Fbd_dicountper,
                   &M::FMatDiscount, &M::Fbd_dicountper2, &M::FMatDiscount2, &M::FMatAddPer, &M::FMatAdd,
                   &M::Fbd_insurper, &M::Fbd_insurval, &M::Fbd_pofferid, &M::Fbd_ccid, &M::Fbd_sellprice,
                   &M::mat_vatper);
    if (!FSetup.FillItemsDefaluts || chosen.FPrice > 0)
        found.FPrice = chosen.FPrice;
    if (found.Material_HasExpiredDate)
        found.FExpire_Date = chosen.FExpire_Date;
    if (chosen.FCalcUt_id > 0)
        found.FCalcUt_id = chosen.FCalcUt_id;
}

void TFindBillMatList::TakeLabel(TFindBillMat& found, const ScannedLabel& label, bool isOnlyRow) const
{
    if (found.Material_HasExpiredDate)
        found.FExpire_Date = label.ExpireDate;
    found.Fm_sn = label.Sn;
    found.FRefId = label.refval;
    found.AssginMatSpec(label.MatSpec);
    found.Fm_length = label.MatDiminstion.Length;
    found.Fm_width = label.MatDiminstion.Width;
    found.Fm_height = label.MatDiminstion.Height;
    found.Fm_count = label.MatDiminstion.Count;
    found.FStatistics_Amount = label.SQuan;
    if (label.Price != -1)
        found.FPrice = label.Price;
    if (isOnlyRow)
        found.SetWantedAmt(label.CurWieght);
    if (label.totalPrice > 0) {
        const Extended price = found.FPrice == 0 && FSetup.FillItemsDefaluts ? DefaultPriceOf(found) : found.FPrice;
        found.SetWantedAmt(FSession.Functions->RoundCount(label.totalPrice / (price != 0 ? price : 1)));
    }
}

TFindBillMatSpecList TFindBillMatList::LoadMatSpecList(int materialId) const
{
    QList<Sql> sections, known;
    for (int section = 0; section < SpecSection::Specifications; ++section) {
        const Sql column = BalanceSpecColumns()[section];
        const bool used = FSession.StorFunctions->HasSpecValues(section);
        sections << Sql("{} as {}", used ? column : Sql("0"), column);
        known << SqlIf(used, Sql("{} <> 0", column));
    }
    TFindBillMatSpecList list;
    for (const Row& row : FBill.Connection().Query(Sql(
             R"(select cstrbal, allstrbal {}
                    from (select {}, sum(if(storage_id = {}, mat_amount, 0)) as cstrbal, sum(mat_amount) as allstrbal
                          from mat_balancing
                          where mat_id = {} and {} and storage_id in (select Storage_ID from storage where true {})
                          group by 1, 2, 3, 4) as stock
                    {} {}
                    order by mat_colorid, mat_sizeid, mat_Sourceid, mat_percentid)",
             AddSpecDefColumnsSql(FSession), Sql::Join(sections), FBill.StorId(), materialId, AnyOf(known << "false"),
             FSession.Functions->AddGeneralStorCondtions(), AddSpecDefJoinsSql(FSession, BalanceSpecColumns()),
             SqlIf(FBill.bill_type->BType_hidemptyitems, "where cstrbal > 0")))) {
        TFindBillMatSpec& spec = list.emplace_back();
        LoadFields(spec.MatSpec, row, SpecFields);
        spec.StorBal = row["cstrbal"].AsFloat();
        spec.AllStorBal = row["allstrbal"].AsFloat();
    }
    return list;
}
