// The kinds of price, and the named arguments and results of the stock functions that answer prices.
#pragma once

#include "catalogue/stock/StockTypes.h"

class WorkTables;

// The codes are stored, on bill types, clients and options. A line's price is the net one unless the name says gross.
namespace PriceKind {
enum : int
{
    All = -10,
    None = -1,
    Buy = 0,
    Sell,
    HalfWholesale,
    Wholesale,
    LastBuy,
    LastSell,
    AverageBuy,
    AverageSell,
    HighestBuy,
    LowestBuy,
    HighestSell,
    LowestSell,
    Fifo,
    Cost,  // offered in lists, but it has no value of its own
    LastBuyFromClient,
    LastSellToClient,
    ActualAverage,
    Export,
    Distributor,
    LastReceiptCost = 20,  // only in price lists
    LastBuyGross,
    LastSellGrossToClient,
};
}

// The currency in which prices are wanted.
struct PriceCurrency
{
    int Id = 1;
    Extended Rate = 1;
};

struct PriceOptions
{
    Extended requestAmt = 0;                // FIFO, in the unit asked for
    DateTime Uptodate = {};                 // last prices
    int ClientId = 0;                       // the kinds that name a client
    Extended ReturnAmt = 0;                 // FIFO
    bool IgnorPricePrivilage = false;       // never uncovers the six prices of the unit card
    int IgnorBillId = 0;                    // the bill being edited; FIFO is taken before it
    int SecondaryPrtype = PriceKind::None;  // stands in for a last price of 0
    bool GetLastCostIfNoAmount = false;     // the actual average
    int CurrentBillId = 0;                  // likewise
    DateTime CurrentBillMOvementDAta = {};  // FIFO and the actual average
    TFiFoList* FiFoList = nullptr;
    int BeforeBDId = 0;           // FIFO
    int BeforBillId = 0;          // the actual average
    Extended ReversedAmount = 0;  // FIFO
    // A cost that the company books (FIFO and the last purchase): read from every bill of the branch, whatever types
    // the user may use. Only what the user may see is shown to him, so no caller shows it.
    bool CompanyCost = false;
};

struct LastPriceOptions
{
    DateTime Uptodate = {};
    int ClientId = 0;
    int IgnorBillId = 0;
    bool GetCostPrice = true;  // the net price, else the gross one
    bool IgnorPricePrivilage = false;
    Sql SpecificField = {};  // the value of the line, in place of either
    bool TryLastYear = true;
    bool CompanyCost = false;  // read from every bill of the branch, whatever the user may use or see
};

struct StandardPriceField
{
    PriceCurrency Currency = {.Id = 0};  // 0: as stored
    bool AddBranchPrice = false;         // the query must join branch_matprice
    Sql UnitTbl = "units";
    Sql CurTbl = "currency";  // of the material
};

struct StandardPriceColumns
{
    PriceCurrency Currency = {};
    bool AddComma = false;
    bool ACheckPricePrivilage = true;
    bool SetBranchPrice = false;  // the query must join branch_matprice
};

// The ready-made selections of price kinds.
enum class PriceKindSet
{
    Usual,
    Buying,
    Selling,
    WithExtremes,
    WithFifo,
    WithStockCosts,
    UnitCard,
    OnlyStockCosts,
};

struct PriceKindChoices
{
    PriceKindSet PrType = PriceKindSet::Usual;
    bool WithActualMedBuyPrice = false;
    bool addclientsprice = false;
    bool ExceptCostPrice = false;
    bool AddAllPrices = false;
    bool AddNoPrice = false;
    QString NoPriceCap = {};
    QList<int> PriceList = {};  // further kinds; LastBuyGross brings LastBuy along, and All brings Fifo
};

// A material's VAT. When it is no percentage, mat_vatper holds the fixed amount in the material's currency.
struct MaterialVat
{
    bool mat_usevatper = true;
    Extended mat_vatper = 0;
    Extended VAtVal = 0;  // the fixed amount in the bill's currency

    bool operator==(const MaterialVat&) const = default;
};

struct ClientPriceRequest
{
    int Mid = 0;
    PriceCurrency MaterialCurrency = {};  // special prices are stored in it
    int ClinetId = 0;
    Extended DefVal = 0;
    int Pr_type = PriceKind::None;
    int Brid = 0;
};

struct DiscountRequest
{
    int posid = 0;
    int ABrId = 0;
    int prtpe = PriceKind::None;
    Extended BillCurEqual = 1;
    Extended ItemUtEQual = 1;
};

struct MaterialDiscount
{
    Extended Value = 0;  // a percentage, or a fixed amount for one unit of the line in the bill's currency
    int DiscountId = 0;
    bool IsFixedDiscount = false;

    bool operator==(const MaterialDiscount&) const = default;
};

// The materials that a price list holds, and the keys that give one material several rows. What is left out sets no
// limit. Stores are kept apart when the company separates their costs.
struct PriceListFilter
{
    PriceCurrency Currency = {};
    int matid = 0;
    // Both are ids of materials.
    std::optional<IdList> Children_MatClass = {};
    std::optional<IdList> MultiMat = {};
    int brid = 0;
    Sql ConDitionMateriaTb = {};  // a table with a column material_id
    // That table holds nearly every material: the last prices are found for every material and kept to those of the
    // table afterwards, which costs less than keeping each line to them.
    bool MaterialTableAfterLastLines = false;
    std::optional<IdList> BillTypes = {};  // the averages ignore it
    bool SeperateSn = false;
    bool SeperateColor = false;
    bool SeperateSize = false;
    bool SeperateSource = false;
    bool SeperatePercent = false;
    bool CheckPermissions = false;
    bool SeperateCC = false;
    bool SeperateBr = false;
};

struct LastPriceListOptions
{
    DateTime UptoDAte = {};
    bool getprocess = false;    // assembled materials instead of their components
    bool UseGivenRate = false;  // for every line, whatever the rate of its day
};

// MP, the price of a base unit, for each process_material_id and its keys: strid, mat_sn, bd_colorid, bd_sizeid,
// bd_Sourceid, bd_percentid, cc_id and bill_brid, as far as they were asked for. Open Select, or make the table.
struct PriceListSql
{
    // MatPr_temp, with a primary key on the material and the keys.
    void CreateTable(WorkTables& tables) const;

    Sql Select;
    QList<Sql> Keys;
};

// A select-list item of a material's stock limit. With limits by store the query must join them: addMatLimitTb.
struct LimitColumn
{
    Sql FIeld;  // the limit on the card
    Sql asfield = {};
    bool AddComma = false;
};
