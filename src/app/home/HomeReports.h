// The reports that the main window offers. A report's number is also that of its privilege.
#pragma once

#include "core/Tag.h"

namespace HomeReport {
enum Id : int
{
    Inventory = 13,
    DailyJournal = 26,
    BillSearch = 42,
    AccountStatement = 63,
    ClientBalances = 187,
    PaperNoteSearch = 488,
    MaterialList = 710,
};
}

struct HomeReportEntry
{
    HomeReport::Id Id;
    Tag Title;
    const char* ButtonName;
    const char* Icon;
};

inline constexpr HomeReportEntry HomeReports[] = {
    {HomeReport::AccountStatement, 84_tag, "BtnAcc", "account_balance_wallet"},
    {HomeReport::BillSearch, 173_tag, "BtnBillsSearch", "receipt_long"},
    {HomeReport::DailyJournal, 1686_tag, "BtnDailyAcountBook", "menu_book"},
    {HomeReport::ClientBalances, 4794_tag, "BtnClientBalance", "account_balance"},
    {HomeReport::MaterialList, 2086_tag, "BtnMatsList", "list_alt"},
    {HomeReport::Inventory, 4149_tag, "BtnInventory", "inventory_2"},
    {HomeReport::PaperNoteSearch, 1928_tag, "BtnPaperNoteSearch", "request_quote"},
};
