// The means and parties of payment: currencies, banks, payment types and insurers.
#include "accounts/AccFunctions.h"
#include "find/Lookup.h"

namespace {

Lookup FindCurrencies(const Search& search)
{
    const auto& options = search.Options.Currencies;
    const Sql rate = TBc_AccFunctions::GetCurrBulletinEqual("Cur_Equal");
    Lookup lookup{
        .Keys = {"Cur_id", "Cur_Name", "Cur_Code", "Cur_Equal"},
        .Columns = {Shown("Cur_Name", 3763_tag), Shown("Cur_Code", 1640_tag),
                    Shown(Sql("{} as Cur_Equal", rate), 276_tag), Hidden("currency.Cur_id"), Hidden("IsBasic")},
        .From = "currency" + TBc_AccFunctions::AddCurrBulletinjoin(options.CurrencyDate, "currency.cur_id"),
        .Match = options.DefCurId != 0 ? Sql("currency.Cur_id = {}", options.DefCurId)
                                       : search.Like({"concat(Cur_Code, ' ', Cur_Name)"}),
        .Order = "currency.Cur_id",
        .NarrowBy = {"Cur_Code"},
        .SelectionId = "currency.Cur_id",
    };
    if (search.Company.ShowCurEqualInsedOfRate) {
        lookup.Columns[2].Visible = false;
        lookup.Columns << Shown(Sql("round(1 / {}, {}) as cur_rate", rate, search.Functions.GetRoundPriceDigits()),
                                1307_tag);
    }
    return lookup;
}

Lookup FindBanks(const Search& search)
{
    const auto& options = search.Options.Banks;
    Lookup lookup = Named(search, {.Table = "banks",
                                   .Id = "bank_id",
                                   .Name = "bank_name",
                                   .LatinName = "bank_ename",
                                   .Caption = 2482_tag,
                                   .Width = 150,
                                   .AlwaysContains = true});
    lookup.Columns << Hidden("bank_accid");
    lookup.Filter = search.Branch.adbranshConditionForCardToSql("banks_brid") +
                    SqlIf(options.JustBanksThatHAveAccounts, "and bank_accid <> 0") +
                    OnlyIds("bank_id", options.SpecailBankList);
    return lookup;
}

Lookup FindPaymentTypes(const Search& search)
{
    Lookup lookup = Named(search, {.Table = "paytype",
                                   .Id = "pt_id",
                                   .Name = "pt_name",
                                   .Caption = 177_tag,
                                   .Width = 150,
                                   .Filter = search.Functions.AddGeneralPayTypeCondtions(),
                                   .Order = NameList::ById,
                                   .Narrows = true});
    lookup.Columns << Hidden("pt_accid") << Hidden("pt_chargeaccid") << Hidden("pt_chargeval") << Hidden("pt_chargeper")
                   << Hidden("pt_chargelimit") << Hidden("pt_type");
    return lookup;
}

Lookup FindCustomPayments(const Search& search)
{
    const int pos = search.Options.CustomPaymentPosId;
    return {
        .Keys = {"cp_id", "cp_name"},
        .Columns = {Hidden("cp_id"), Shown(search.Name("cp_arname", "cp_enname", "cp_name"), 3408_tag, 150)},
        .From = "tbl_custom_payments",
        .Match = search.Contains("cp_arname", "cp_enname"),
        .Filter = search.WithinLevel("pre_level") + SqlIf(pos != 0, Sql("and pos_id in (0, {})", pos)) +
                  search.Branch.addbranshConditionToSql("branch_id", "or branch_id = 0"),
    };
}

Lookup Insurers(const Search& search, int width)
{
    Lookup lookup = Named(search, {.Table = "insurance_comp",
                                   .Id = "inscomp_id",
                                   .Name = "inscomp_name",
                                   .LatinName = "inscomp_ename",
                                   .Caption = 2644_tag,
                                   .Width = width,
                                   // An insurer above the user's level is not offered to him, as it is not
                                   // shown to him on a bill.
                                   .Filter = search.Branch.adbranshConditionForCardToSql("inscomp_brid") +
                                             search.WithinLevel("insurance_comp.per_level"),
                                   .Order = NameList::ExactThenId,
                                   .Narrows = true});
    lookup.Columns << Hidden("inscomp_accid");
    return lookup;
}

Lookup FindInsuranceCompanies(const Search& search)
{
    Lookup lookup = Insurers(search, 90);
    lookup.Filter += ExceptId("inscomp_id", search.Options.ExceptInsComp);
    return lookup;
}

Lookup FindInsuranceClasses(const Search& search)
{
    Lookup lookup = Insurers(search, 60);
    lookup.Columns.insert(2, Shown(search.Name("ic_Name", "ic_eName"), 3782_tag, 35));
    lookup.Columns << Hidden("ic_ID");
    lookup.From += "join insurance_class on ic_inscomp_id = inscomp_id";
    lookup.Match = search.Like({"concat(inscomp_name, ' ', ic_Name)", "concat(inscomp_ename, ' ', ic_eName)"});
    return lookup;
}

}  // namespace

TagTable PaymentTags()
{
    return {
        {SearchTag::Currencies, FindCurrencies},
        {SearchTag::Banks, FindBanks},
        {SearchTag::BankGroups,
         [](const Search& s) { return CodedGroups(s, "bank_group", "Group_Name", s.Options.ExceptBankGroupId); }},
        {SearchTag::PaymentTypes, FindPaymentTypes},
        {SearchTag::CustomPayments, FindCustomPayments},
        {SearchTag::InsuranceCompanies, FindInsuranceCompanies},
        {SearchTag::InsuranceClasses, FindInsuranceClasses},
    };
}
