// The session's stock functions, reached as session.StorFunctions: how much of a material lies where, what it cost and
// what it sells for, with the SQL, id lists and lookups that documents and reports share. The bodies lie beside this
// header, by subject. A condition begins with "and", or is empty.
#pragma once

#include "catalogue/stock/StockTypes.h"
#include "core/ColDataType.h"
#include "core/sql/Query.h"
#include "session/functions/FunctionTypes.h"

class QImage;
class TBC_Options;
class TBc_Functions;
class Tu_session;
struct TReportTable;
enum class BranchRecordType;

class TBc_StorFunctions
{
public:
    explicit TBc_StorFunctions(Tu_session& session) : FSession(session) {}

    // Quantities summed from bill lines.
    Extended GetmatAmount(int materialId, int afterBillId = 0, const IdList& exceptBills = {},
                          const Sql& lines = "bill_detail") const;
    Extended GetSnAmount(const StockKey& key, const IdList& exceptBills = {}) const;
    Extended GetMatAmtBeforCurBill(const StockKey& key, BillPosition bill, AmountBefore options = {}) const;
    // Moves the window over later receipts until it covers the request, or there is none left.
    StockWindow CorrectBillIdForRequestAMt(const StockKey& key, StockWindow window, Extended requestAmt,
                                           int ignorBillId) const;
    // The batches in stock, the earliest expiry first and then by serial number.
    TMatDividArr Material_Amount_In_Part(const BatchFilter& filter) const;
    static void SortMy_int_Array(TMatDividArr& batches);
    TMatDividArr Amount_Divider(const AmountSplit& split) const;
    IdList GetReserveStor() const;
    bool CheckIFBillHasStorMoves(int billId, bool usePosReference = false) const;
    bool CheckIFReturnBill(int billId) const;
    bool CheckIfThereSn() const;
    bool CheckIfTThereIsBillTypeUseConInv() const;

    // The balance rows, and the limits of a material's stock. A store includes its sub-stores; all stores are -1 for
    // Get_mat_balance and 0 too for Material_Amount_In_Storage, which ignores the serial.
    MatBalance Get_mat_balance(const StockKey& key, const IdList& exceptBills = {}) const;
    Extended Material_Amount_In_Storage(StockKey key, const IdList& exceptBills = {}) const;
    Sql GetMAtBalancingCondtion(const StockKey& key) const;  // without the store
    int GetMAtBalancingINdex(const StockKey& key) const;
    Sql addmatbalancecond(const SectionValues& sections) const;
    static Sql GetMatBalancingAmountField(bool forSell);
    static Sql GetMatBalancingTotalField(bool forSell);
    Sql addMatLimitTb(const LimitJoin& join) const;
    Extended GetMatMinMaxLimt(int materialId, int storeId, LimitChoice choice) const;

    // Costs.
    CostAndAmount GetMatCostPrice(const StockKey& key, const PriceBasis& basis, AverageCostOptions options = {}) const;
    // The running average, and the base quantity before the bill. Asked the same again within two seconds, it goes on
    // from its last answer: so the lines of one save build on each other before they are written.
    CostAndAmount GetMatCostPriceBeforeBill(const StockKey& key, const PriceBasis& basis, BillPosition bill,
                                            CostBeforeBillOptions options = {}) const;
    Extended getActualMatMedAvg(const StockKey& key, const PriceBasis& basis, ActualAverageOptions options = {}) const;
    // Of the last receipt before the bill, else of the oldest one: its net price, or the stock cost recorded with it.
    Extended GetLAstCostBuyPRiceBeforeBill(const StockKey& key, const PriceBasis& basis, BillPosition bill,
                                           bool getCostPrice) const;
    // For a save that was undone: its lines must not count in the next attempt.
    void ForgetRecentCosts();
    void UpdateMatLastCost(const StockKey& key, Extended cost) const;
    void UpdateMatLastCostForBill(const LastCostScope& scope) const;
    static Sql GetBillDetailStorIdSql(bool getFrmStore);
    int get_pack_list(int billId) const;
    void ActualMBToList(CodedChoices& list) const;

    // First in, first out. Bill 0 means now.
    Extended Get_Mat_FifoPriceBeforBill(const StockKey& key, const PriceBasis& basis, BillPosition bill,
                                        const FifoRequest& request) const;
    Extended Get_Mat_FifoPrice(const StockKey& key, const PriceBasis& basis, const FifoRequest& request) const;
    void AddFiFoToList(CodedChoices& list) const;

    // Prices and units.
    Extended GetUtEqual(int unitId) const;  // 1 for a missing unit
    // The factor of the basis, as given or looked up; never 0.
    Extended UnitFactor(const PriceBasis& basis) const;

    // The money values of bills and their lines. They read 0 for a user below the level of the bill's type.
    static Sql CorrectBillValForCurrency(const Sql& curField, const Sql& curEqualField, const Sql& value,
                                         const BillCurrencyColumns& columns = {});
    static Sql CorrectBillValForCurrency(int curId, Extended curEqual, const Sql& value,
                                         const BillCurrencyColumns& columns = {});
    static Sql CorrectOrderValForCurrency(const Sql& curField, const Sql& curEqualField, const Sql& value);
    static Sql CorrectOrderValForCurrency(int curId, Extended curEqual, const Sql& value);
    Sql GetBillItemDiscount(const LineValue& line = {}) const;
    Sql GetBillItemAdd(const LineValue& line = {}) const;
    Sql GetBillItemVat(const LineValue& line = {}) const;
    Sql CorrectBilltotalPrivilage(const BillTotalExpression& total = {}) const;
    Sql CorrectCostbuyPricePrivilage(LineCostExpression cost = {}) const;
    Sql GetcostbuypriceField() const;
    // The cost of a base unit on the latest selected line, whose unit must be joined as units1.
    Sql GetLastCostSql(int curId, Extended curEqual, const Sql& alias, bool addComma = false) const;
    Sql AddBillGeneralConDtions(const BillRowScope& scope = {}) const;
    // Raises 1367 for a bill or voucher that a cash close includes.
    bool CheckCashClose(CashCloseCheck check) const;

    // Specifications, serial numbers and barcodes.
    bool checkMAtSpecificationUse(int section) const;
    // Whether the section has values in mat_specdef, whatever EnabelMultiItemSpecification says.
    bool HasSpecValues(int section) const;
    std::optional<SpecType> GetSpecType(int section) const;
    static Sql GetBillDetailsSpecificationFieldByType(int section);
    static Sql GetMat_balancingSpecificationFieldByType(int section);
    QString GetMatSpecificationName(int specId) const;
    SpecValue GetSepcByCode(const QString& code, int section, bool checkName = false) const;
    void GetSpecifcationsByIds(TMatSpec& spec) const;
    static void InitMatSpec(TMatSpec& spec);  // clears only the ids
    static void InitMatDimntion(TMatDiminstion& dimensions) { dimensions = {}; }
    static void AssignMatSpec(const TMatSpec& from, TMatSpec& to) { to = from; }
    Sql AddMatSpecificationConditionSql(const SpecIds& ids, const SpecColumns& columns = LineSpecColumns()) const;
    Sql AddItemSpecificationGroupToSQl(const SpecColumns& columns, bool addComma = true) const;
    Sql GetMatSepcCondtion(const SpecCondition& condition) const;
    Sql AddMatSpecificationConditionByFram(bool billTable, const SpecFilter& filter) const;
    std::optional<SerialMatch> GetMatBySn(const QString& serial, int materialId = 0) const;
    // Without "and".
    Sql GetMatBarocdeCondition(const QString& searchText, bool useLike, const Sql& column) const;
    Sql GetBarcodeField(const Sql& column, const BarcodeColumn& as = {}) const;
    Sql GetMatBarcodeField(const BarcodeColumn& as = {}) const;

    // The six free sections: attributes of a line or, with MatSecAsVariableut, quantities.
    bool CheckMatSection(bool alsoAsQuantities = false) const;
    static Sql Get_Sql_MatSecAmt(int section, const Sql& fallback);
    TQuery GetMatSection() const;
    // ",Mat_Col1 ... ,Mat_Col6"
    static Sql Get_SQl_MAtAddCol(bool useMatSec, bool matSecAsVariableut, SectionColumns columns);
    Sql addmatcolres(SectionColumns columns = {}) const;
    Sql addmatcolcondition(const SectionValues& values, const Sql& table = "bill_detail", bool addIfNull = false) const;
    Sql addmatcolcondition(const std::array<Sql, 6>& fields, const Sql& table, bool addIfNull = false) const;

    // Document types.
    TQuery GetBilltypesList(const BillTypeFilter& filter = {}) const;
    TQuery GetOrdertypesList(const IdList& specialIds = {}, int direction = AnyDirection) const;
    TQuery GetAssetsList(const IdList& specialIds = {}) const;
    TQuery GetPaymentTypes() const;
    TQuery GetSalesBill() const;
    TQuery GetSubBillList(int billId, const Sql& bills = "bill", const Sql& references = "bill_references") const;
    TQuery GetCustomReport(int reportId) const;
    static Sql AddSellBillTypesConditions(BillSideOptions options = {});
    Sql AddBuyBillTypesConditions(BillSideOptions options = {}) const;
    QString GetVatStatCap(int vatState) const;
    Sql Get_Sql_OperationKindName() const;

    // Small questions about documents.
    int GetLastPosPOstedBill() const;
    QString GetBillUUid(int billId, const Sql& bills = "bill") const;
    int GetBillBillTypeId(int billId) const;
    int GetMatUnitId(int materialId) const;
    qint64 GetNewOrderId(int orderTypeId) const;
    Sql GetNewPOsBillTIdSql(int typeId, int branchId, const Sql& variable = {}) const;
    // Gives no row, and leaves the variable alone, when no bill follows the last till close.
    Sql GetNewPOsBillRIdSql(int typeId, int branchId, const Sql& variable = {}) const;
    qint64 GetNewPOsBillTId(int typeId, int branchId) const;
    bool CheckIfCcIsLocked(int costCentreId) const;
    bool CheckIFBillMatsConfermity(int billId) const;
    void DeleteBillMatsConfirmity(int billId) const;
    bool CheckIfThereExpireDate() const;
    bool CheckIFThereIsPaperForOrgin(int origin, int originId) const;
    bool CheckGarsonBranchAccess(int waiterId, int branchId) const;
    // `remainder` receives the order's open lines. CheckOrderStatus also stores the answer in the order.
    bool CheckIsOrderISClosed(int orderId, TQuery* remainder = nullptr, bool justpostive = true) const;
    bool CheckOrderStatus(int orderId, TQuery* remainder = nullptr) const;

    // Id lists. A list of materials that finds none holds -1; class 0 and group 0 give an empty one.
    IdList GetSubClassForClasslist(const IdList& classes) const;
    IdList GetSubClassForClasslist(const QString& classes) const;
    IdList GetSubClassForClasslist(int classId) const { return GetSubClassForClasslist(IdList{classId}); }
    IdList GetSubStorForStorlist(const IdList& stores) const;
    IdList GetProMAterialClass(const IdList& classes) const;
    IdList GetClassItemsList(int classId) const;
    IdList GetItemGruopItems(const IdList& groups) const;
    IdList GetItemGruopItems(int groupId) const;
    Sql AddMatGroupCondition(const IdList& groups, const Sql& materialColumn, const Sql& condition = "in") const;
    Sql AddMatGroupCondition(int groupId, const Sql& materialColumn, const Sql& condition = "in") const;
    TreeAncestor GetSpecificLevelOFMatClassSon(int classId, int wantedLevel) const;
    int GetClassDefStor(int classId) const;
    // The store and all below it, remembered until the session's caches are cleared.
    static IdList GetCashStorSons(const Tu_session& session, int storeId);
    static void ClearCashStorSons();

    // What cards, forms and printed bills ask for.
    QString GetMatPicPAth(const QString& code, bool getOrginal = false) const;  // empty for a code that is a path
    QImage LoadMatPic(const QByteArray& stored, const QString& code) const;     // null when there is none
    std::optional<AddressNames> GetClientAddressDetails(int addressId) const;
    QString GetClientAddressFull(int addressId) const;
    // The material's own row, else its class's, else the store's.
    Tmat_accs Get_Mat_Allaccount(int materialId, int storeId, int billTypeId) const;
    TColDataType GetBillQntFieldType() const;
    int GetDefBranshForType(BranchRecordType type, int typeId) const;
    CodedChoices GetUnitsList(UnitChoices choices = {}) const;
    void AddBillINstallmentToReport(QList<TReportTable>& tables, int billId, int curId, Extended curEqual) const;
    void AddBillPaperNoteToReport(QList<TReportTable>& tables, int billId, int curId, Extended curEqual) const;

private:
    // The last answer to a statement, which serves again while calls follow each other within two seconds.
    template <class T>
    struct RecentAnswer
    {
        Sql Statement;
        DateTime Time;
        std::optional<T> Value;

        std::optional<T> For(const Sql& statement) const
        {
            return statement == Statement && qAbs(Time.MillisecondsTo(Now())) < 2000 ? Value : std::nullopt;
        }
    };

    Tconnection& Connection() const;
    const TBC_Options& Options() const;
    const TBc_Functions& Functions() const;

    Tu_session& FSession;
    mutable RecentAnswer<Extended> FLastCost;
    mutable RecentAnswer<CostAndAmount> FMatCostPriceBeforeBill;
};

using TDc_StorFunctions = TBc_StorFunctions;
