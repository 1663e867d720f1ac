// The items of the lists that reports share. Nothing is selected unless a comment says so, and then a list reads 0.
#pragma once

#include "reports/form/ReportForm.h"

class DataSet;
struct PriceKindChoices;
enum class DocumentTypes;

// An item for each row, whose first two columns are the id and the name.
TControlItems ItemsOfRows(const DataSet& rows, const IdList& selected = {});
// The same items with exactly these values selected.
TControlItems Selecting(TControlItems items, const IdList& selected);

TControlItems FillOrderTypeList(const ReportForm& form);            // -1 all, then the operation kinds 0 to 3
TControlItems FillStoreTransferStatusList(const ReportForm& form);  // 0 all, 1 transferred, 2 pending
TControlItems FillAccTransferStatusList(const ReportForm& form);    // the same
TControlItems FillAmountConditionList(const ReportForm& form);      // the codes of GetOPeration
TControlItems FillPeriodEveryList(const ReportForm& form);          // TRepeatDateType; months selected
TControlItems FillColSortTypeList(const ReportForm& form);          // 0 selected
TControlItems FillBillAccsList(const ReportForm& form);             // the codes of FilterBondForSpecialBillAcss
TControlItems FillBillPayTypeList(const ReportForm& form);          // 0 all, 1 cash, 2 credit
TControlItems FillPayMethodList(const ReportForm& form);            // -1 all, then pt_id
TControlItems FillBillSourceList(const ReportForm& form);           // 0 bills, 1 point-of-sale bills
TControlItems FillGiftList(const ReportForm& form);                 // 0 both, 1 quantity, 2 gifts
// Period::None is selected.
TControlItems FillPeriodsList(const ReportForm& form, bool withNonPeriod = true);
// Without a selection all are selected.
TControlItems FillDocTypesList(const ReportForm& form, DocumentTypes kind, const IdList& selection = {},
                               const IdList& specialIds = {});

struct UnitListOptions
{
    bool GetVariableUnits = true;
    bool AddFirstUnit = true;
    Tag DefaultUntiName = 3677_tag;
    bool AddSellUt = true;
    bool AddbuyUt = true;
};
TControlItems FillUnitsList(const ReportForm& form, int selected, UnitListOptions options = {});
TControlItems FillPriceTypeList(const ReportForm& form, int selected, const PriceKindChoices& choices);
