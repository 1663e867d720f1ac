// The fixed entries of the main menu, which every company gets in the same order and nesting, and the places among
// them where the builder puts the entries that it makes from the company's document types, languages and tools.
#pragma once

#include <span>

enum class MenuPlace
{
    Entry,
    Separator,
    BondTypes,
    PaperNoteTypes,
    CustomPayments,
    BillTypes,  // those without a menu name; the named groups follow N_Bills in N_Bill
    PointsOfSale,
    OrderTypes,
    CustomReports,  // those without a menu name; the named groups follow N_CustRep in N_Report
    Languages,
    ExternalTools,
    Plugins,  // the menus of the loaded plug-ins, at the root
};

struct FixedMenuEntry
{
    int Depth;
    MenuPlace Place;
    const char* Name = "";
    int MenuId = 0;
    int FormId = 0;
    int Tag = 0;  // of the caption; -1 where an option names the entry
    bool IsMainMenu = false;
    bool ShowOnWeb = false;
    int Condition = 0;
    const char* ShortCut = "";
};

std::span<const FixedMenuEntry> FixedMenuEntries();
