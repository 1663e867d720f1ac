#include "documents/finder/MaterialSearch.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "documents/Bill.h"
#include "documents/BillType.h"
#include "documents/finder/BillMaterials.h"
#include "documents/lines/MaterialRow.h"
#include "documents/parts/BillOrigins.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

Sql LikePattern(const QString& text, TextMatch match)
{
    const QString words = text.trimmed();
    switch (match) {
    case TextMatch::StartsWith:
        return QuotedSqlStr(words + u'%');
    case TextMatch::EndsWith:
        return QuotedSqlStr(u'%' + words);
    default:
        return SqlLikeStr(words);
    }
}

MaterialQuery::MaterialQuery(const TBC_bill& bill, const MaterialSearch& search, TextMatch match, bool withPictures,
                             const IdList& leftOut)
    : FBill(bill), FSearch(search), FMatch(match), FWithPictures(withPictures), FLeftOut(leftOut)
{
}

Sql MaterialQuery::ByMaterials(const IdList& materials) const
{
    return Select(Sql("and material.Material_ID in {}", materials) + Limits());
}

Sql MaterialQuery::ByUnits(const IdList& units) const
{
    return Select(Sql("and units.Ut_Id in {}", units) + CommonLimits() +
                  SqlIf(!IdList::Parse(FBill.bill_type->BType_specialclasslist).isEmpty(), TypeLists()));
}

QStringList MaterialQuery::MatchColumns() const
{
    const SearchedFields& by = FSearch.SearchBy;
    QStringList columns;
    if (by.All || by.Name || by.Code)
        columns << "Material_Code";
    if (by.All || by.Name)
        columns << "Material_AName"
                << "Material_EName";
    if (by.All || by.Barcode)
        columns << "Material_BarCode";
    return columns;
}

bool MaterialQuery::WithBalances() const
{
    return FSearch.GetMatBalance || FBill.bill_type->BType_hidemptyitems;
}

Sql MaterialQuery::Select(const Sql& conditions) const
{
    const PricedUnitSql unit(FBill, FSearch.Text);
    const Sql limit = SqlIf(!FSearch.GetAllMat, "limit 50");
    Sql found(R"(select * from (select {}, {}, {}
                                from material
                                join material_class on material_class.Material_Class_ID = material.Material_Class_ID
                                join units on units.Ut_Mat_ID = material.Material_ID
                                join currency on currency.Cur_id = material.Cur_Id
                                {}
                                where material.Material_ID <> -1 {}) as found)",
              CardColumns(), unit.Columns, VatColumns(), unit.Join, conditions);
    // Stock is summed only for the rows that will be shown, unless it decides which those are.
    if (!limit.IsEmpty() && !FBill.bill_type->BType_hidemptyitems)
        found += Order() + limit;
    return WithStock(found) + Order() + SqlIf(FSearch.ShowAllSotrList, ", Storage_ID") + limit;
}

Sql MaterialQuery::CardColumns() const
{
    const Tu_session& session = FBill.Session();
    const Sql store = FBill.bill_type->UseClassStr
                          ? Sql("if(Material_Class_DefStor > 0, Material_Class_DefStor, {})", FBill.StorId())
                          : Sql("{}", FBill.StorId());
    return Sql::Join({Sql(R"({}, Material_AName, Material_EName, Manufactured_BY, Material_chemical, Material_Gift,
                Material_Gift_Num, Material_Note, Material_Min, Material_Max, Material_Unit2, material.Cur_Id,
                currency.Cur_Equal, Material_Point, GMaterial_Point, measure_type, mat_index, is_pr, mat_calcUtid,
                mat_alternatecode, {} as Material_Class_Name, {} as Mat_Name, {} as Material_Class_DefStor)",
                          MaterialRowColumns(), session.NameColumn("Material_Class_Name", "Material_Class_EName"),
                          session.NameColumn("Material_AName", "Material_EName"), store),
                      FBill.MatCustomField->QueryFields});
}

Sql MaterialQuery::VatColumns() const
{
    const bool restaurant = FBill.UseReturantVat();
    const Sql vat = restaurant ? Sql("{}", FBill.Options().ResVatPer) : Sql("material.mat_vatper");
    return Sql("{} as mat_vatper, {} as mat_usevatper, round({}, {}) as VatVal", vat,
               restaurant ? Sql("'Y'") : Sql("material.mat_usevatper"),
               TDc_AccFunctions::CorrectFieldCurrency({vat, "currency.Cur_id", "currency.Cur_Equal"},
                                                      {FBill.cur_id(), FBill.Cur_Equal()}, WithoutBulletin),
               FBill.Session().Functions->GetRoundPRiceExtraDigits());
}

Sql MaterialQuery::WithStock(const Sql& found) const
{
    const Tu_session& session = FBill.Session();
    const Sql visibleStores("(select Storage_ID from storage where true {})",
                            session.Functions->AddGeneralStorCondtions());
    const auto balanceIn = [&](const Sql& condition) {
        return Sql(R"((select ifnull(sum(mat_amount), 0) from mat_balancing
                       where mat_id = found.Material_ID and mat_balancing.storage_id in {} {}) / found.Ut_Equal)",
                   visibleStores, condition);
    };

    QList<Sql> columns{"found.*"};
    Sql stores;
    if (FSearch.ShowAllSotrList) {
        columns << Sql("storage.Storage_ID, {} as Storage_Name", session.NameColumn("Storage_Name", "Storage_EName"));
        stores =
            Sql("left join storage on storage.Storage_ID in {}", visibleStores) +
            SqlIf(WithBalances(),
                  "and storage.Storage_ID in (select storage_id from mat_balancing where mat_id = found.Material_ID)");
    }
    if (WithBalances()) {
        const Sql ofRow = SqlIf(FSearch.ShowAllSotrList, "and mat_balancing.storage_id = storage.Storage_ID");
        const Sql ofBill("and mat_balancing.storage_id in {}",
                         TBc_StorFunctions::GetCashStorSons(session, FBill.StorId()));
        columns << Sql("{} as cstrbal, {} as allstrbal", balanceIn(ofRow.IsEmpty() ? ofBill : ofRow), balanceIn(ofRow));
    }
    if (FWithPictures)
        columns << "(select Material_Pic from material where material.Material_ID = found.Material_ID) as Material_Pic";
    return Sql("select * from (select {} from ({}) as found {}) as stocked", Sql::Join(columns), found, stores) +
           SqlIf(FBill.bill_type->BType_hidemptyitems, "where cstrbal > 0 or is_pr = 'Y'");
}

Sql MaterialQuery::Order() const
{
    static const QList<Sql> keys{"Material_Code",   "Mat_Name",         "Material_Color",    "Material_Size",
                                 "Material_Source", "Material_Percent", "Material_chemical", "Material_Note"};
    const QString& text = FSearch.Text;
    const Sql exact("(Material_Code = {} or concat(Material_AName, Material_EName) = {} or {} or {}) desc,", text, text,
                    BarcodeIs("Material_BarCode"), BarcodeIs("Ut_Barcode"));
    return Sql("order by {} {}, Material_ID, Ut_Id", SqlIf(!text.isEmpty(), exact),
               keys.value(int(FSearch.StorBy), keys.first()));
}

Sql MaterialQuery::BarcodeIs(const Sql& column) const
{
    return FBill.Session().StorFunctions->GetMatBarocdeCondition(FSearch.Text, false, column);
}

Sql MaterialQuery::TextCondition() const
{
    const SearchedFields& by = FSearch.SearchBy;
    if (by.All)
        return WholeCardCondition();

    const Sql like("like {}", LikePattern(FSearch.Text, FMatch));
    const Sql equal("= {}", FSearch.Text);
    const Sql& name = FSearch.UseLikeForMatName ? like : equal;
    return "and" +
           AnyOf({"false",
                  SqlIf(by.Name,
                        Sql("concat(Material_AName, Material_EName) {} or Material_AName {} or Material_EName {}", name,
                            name, name)),
                  SqlIf(by.Barcode, BarcodeIs("material.Material_BarCode")),
                  SqlIf(by.Barcode, BarcodeIs("units.ut_barcode")), SqlIf(by.Code, "Material_Code" + equal),
                  SqlIf(by.Chemical, "Material_chemical" + like), SqlIf(by.Percent, "Material_Percent" + like),
                  SqlIf(by.Comp, "Manufactured_BY" + like), SqlIf(by.Color, "Material_Color" + like),
                  SqlIf(by.Size, "Material_Size" + like), SqlIf(by.Source, "Material_Source" + like),
                  SqlIf(by.Note, "Material_Note" + like)});
}

Sql MaterialQuery::WholeCardCondition() const
{
    const Sql card = Sql::Join({R"(Material_AName, material.Material_BarCode, Material_EName, Material_Class_Name,
                                   Material_Class_EName, Manufactured_BY, Material_Color, Material_Note, Material_Size,
                                   Material_chemical, Material_Source, units.ut_barcode)",
                                FBill.MatCustomField->GetFields(true, "material.")});
    return SqlIf(!FSearch.Text.isEmpty(),
                 Sql("and concat_ws('', Material_Code, ' ', {}) like {}", card, LikePattern(FSearch.Text, FMatch))) +
           SqlIf(!FSearch.Text2.isEmpty(), Sql("and concat_ws('', Material_Code, {}, Material_Code) like {}", card,
                                               LikePattern(FSearch.Text2, FMatch)));
}

Sql MaterialQuery::InClasses(const IdList& classes) const
{
    return SqlIf(!classes.isEmpty(), Sql("material.Material_Class_ID in {}",
                                         FBill.Session().StorFunctions->GetSubClassForClasslist(classes)));
}

Sql MaterialQuery::TypeLists() const
{
    const TDC_bill_type& type = *FBill.bill_type;
    const IdList materials = IdList::Parse(type.BType_specialmatlist);
    return Clause("and", AnyOf({InClasses(IdList::Parse(type.BType_specialclasslist)),
                                SqlIf(!materials.isEmpty(), Sql("material.Material_ID in {}", materials))}));
}

Sql MaterialQuery::CommonLimits() const
{
    const TBc_Functions& functions = *FBill.Session().Functions;
    Sql sql = functions.AddGeneralClassCondtions() + functions.AddGeneralMatCondtions({.FilterDisActiveItems = true});
    sql += SqlIf(FBill.bill_type->UseSellclasses, "and Material_Class_SellT = 'Y'");
    sql += "and" + NotIn("material.Material_ID", FLeftOut);
    if (FSearch.ClassId != 0)
        sql += "and" + (FSearch.GetSubClassItems ? InClasses({FSearch.ClassId})
                                                 : Sql("material.Material_Class_ID = {}", FSearch.ClassId));
    return sql + SqlIf(FSearch.Mat_Only != FSearch.Process_Only, Sql("and is_pr = {}", FSearch.Process_Only));
}

Sql MaterialQuery::Limits() const
{
    Sql sql = CommonLimits() + UnitCondition() + TypeLists() + Clause("and", InClasses(FSearch.Matclasslist));
    sql += SqlIf(FBill.ShowJustClientItems(), Sql("and Material_SupId = {}", FBill.Client_ID()));
    sql += SqlIf(FBill.bill_type->BType_showstoritem,
                 Sql("and material_class.Material_Class_DefStor = {}", FBill.StorId()));
    sql += SqlIf(!FSearch.Matlist.isEmpty(), Sql("and material.Material_ID in {}", FSearch.Matlist));
    sql += SqlIf(!FSearch.MatAlternatCode.isEmpty(), Sql("and mat_alternatecode = {} and material.Material_ID <> {}",
                                                         FSearch.MatAlternatCode, FSearch.BasciAlternatMatId));
    sql += SqlIf(FSearch.SpecialItemId != 0, Sql("and material.Material_ID = {}", FSearch.SpecialItemId));
    sql += SqlIf(FSearch.ExceptMatId != 0, Sql("and material.Material_ID <> {}", FSearch.ExceptMatId));
    if (FSearch.MatGroupId != 0)
        sql += FBill.Session().StorFunctions->AddMatGroupCondition(FSearch.MatGroupId, "material.Material_ID");
    return sql;
}

Sql MaterialQuery::UnitCondition() const
{
    if (FSearch.UtEqual != 0)
        return Sql("and units.Ut_Equal = {}", FSearch.UtEqual);
    // Ut_Def is 1 for selling, 2 for buying and 3 for both. A return offers those of the side that it returns: a
    // sales return brings goods in in the units that they are sold in. A unit is also found by its own barcode.
    const TDC_bill_type& type = *FBill.bill_type;
    const bool selling = type.WorkasResturn ? type.IsInBill() : type.IsOutBill();
    Sql units("units.Ut_Def in ({}, 3)", selling ? 1 : 2);
    // A return of named bills offers a material that they moved in the unit that they moved it in, whose price the
    // line then takes from them.
    const IdList& returned = FBill.BillOriginList->BillOriginList;
    if (type.WorkasResturn && !returned.isEmpty()) {
        const Sql moved(R"(select returned.Unit_ID from bill_detail returned
                           where returned.Bill_ID in {} and returned.Process_Material_ID = material.Material_ID)",
                        returned);
        units = Sql("if(exists ({}), units.Ut_Id in ({}), {})", moved, moved, units);
    }
    const bool byBarcode = !FSearch.Text.isEmpty() && (FSearch.SearchBy.Barcode || !FSearch.SearchBy.Code);
    return "and" + AnyOf({units, SqlIf(byBarcode, BarcodeIs("units.ut_barcode"))});
}
