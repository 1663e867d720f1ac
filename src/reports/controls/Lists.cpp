#include "reports/controls/Lists.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "reports/controls/Filters.h"
#include "session/BC_Usersession.h"
#include "session/records/Periods.h"

namespace {

constexpr Tag All = 181_tag;

TControlItems ItemsOfChoices(const CodedChoices& choices, int selected)
{
    TControlItems items;
    for (const CodedChoice& choice : choices)
        items.append({choice.Text, choice.Code, choice.Code == selected});
    return items;
}

TControlItems ItemsOfColumns(const DataSet& rows, const char* id, const char* name)
{
    TControlItems items;
    for (const Row& row : rows)
        items.append({row[name].AsString(), row[id].AsInteger()});
    return items;
}

TQuery TypesOf(const Tu_session& session, DocumentTypes kind, const IdList& specialIds)
{
    if (kind == DocumentTypes::Bonds)
        return session.AccFunctions->GetBondtypesList(specialIds);
    if (kind == DocumentTypes::PaperNotes)
        return session.AccFunctions->GePaperNoteList(specialIds);
    return session.StorFunctions->GetBilltypesList(
        {.SpecialIds = specialIds, .OutBillOutRetrun = kind == DocumentTypes::SalesAndReturns});
}

}  // namespace

TControlItems ItemsOfRows(const DataSet& rows, const IdList& selected)
{
    TControlItems items;
    for (const Row& row : rows)
        items.append({row[1].AsString(), row[0].AsInteger()});
    return Selecting(items, selected);
}

TControlItems Selecting(TControlItems items, const IdList& selected)
{
    for (TControlItem& item : items)
        item.Itemselected = selected.contains(item.ItemValue);
    return items;
}

TControlItems FillOrderTypeList(const ReportForm& form)
{
    return form.Items({{All, -1}, {3038_tag, 0}, {3039_tag, 1}, {2138_tag, 2}, {2134_tag, 3}});
}

TControlItems FillStoreTransferStatusList(const ReportForm& form)
{
    return form.Items({{All, 0}, {5891_tag, 1}, {2608_tag, 2}});
}

TControlItems FillAccTransferStatusList(const ReportForm& form)
{
    return FillStoreTransferStatusList(form);
}

TControlItems FillAmountConditionList(const ReportForm& form)
{
    return form.Items({{"=", 0}, {"<>", 1}, {">", 2}, {">=", 3}, {"<", 4}, {"<=", 5}});
}

TControlItems FillPeriodEveryList(const ReportForm& form)
{
    return form.Items({{570_tag, RDTDaily}, {1366_tag, RDTMonthly}, {2274_tag, RDTYearly}}, {RDTMonthly});
}

TControlItems FillColSortTypeList(const ReportForm& form)
{
    return form.Items({{24_tag, 0}, {3776_tag, 1}}, {0});
}

TControlItems FillBillAccsList(const ReportForm& form)
{
    return form.Items({{All, 0}, {4959_tag, 1}, {4960_tag, 3}, {4961_tag, 2}});
}

TControlItems FillBillPayTypeList(const ReportForm& form)
{
    return form.Items({{All, 0}, {351_tag, 1}, {2135_tag, 2}});
}

TControlItems FillPayMethodList(const ReportForm& form)
{
    return form.Items({{All, -1}}) + ItemsOfColumns(form.Session.StorFunctions->GetPaymentTypes(), "pt_id", "pt_name");
}

TControlItems FillBillSourceList(const ReportForm& form)
{
    return form.Items({{41_tag, 0}, {1037_tag, 1}});
}

TControlItems FillGiftList(const ReportForm& form)
{
    return form.Items({{521_tag, 0}, {502_tag, 1}, {3497_tag, 2}});
}

TControlItems FillPeriodsList(const ReportForm& form, bool withNonPeriod)
{
    TBC_date dates(form.Session);
    dates.get_periods(withNonPeriod);
    return Selecting(ItemsOfColumns(dates.periods, "acper_id", "acper_name"), {Period::None});
}

TControlItems FillDocTypesList(const ReportForm& form, DocumentTypes kind, const IdList& selection,
                               const IdList& specialIds)
{
    TControlItems items = ItemsOfRows(TypesOf(form.Session, kind, specialIds), selection);
    for (TControlItem& item : items)
        item.Itemselected |= selection.isEmpty();
    return items;
}

TControlItems FillUnitsList(const ReportForm& form, int selected, UnitListOptions options)
{
    const UnitChoices choices{.GetVariableUnits = options.GetVariableUnits,
                              .AddFirstUnit = options.AddFirstUnit,
                              .DefaultUntiName = options.DefaultUntiName.Number ? options.DefaultUntiName : 3677_tag,
                              .AddSellUt = options.AddSellUt,
                              .AddbuyUt = options.AddbuyUt};
    return ItemsOfChoices(form.Session.StorFunctions->GetUnitsList(choices), selected);
}

TControlItems FillPriceTypeList(const ReportForm& form, int selected, const PriceKindChoices& choices)
{
    return ItemsOfChoices(form.Session.StorFunctions->FillListWithPrice(choices), selected);
}
