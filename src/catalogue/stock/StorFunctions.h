// The session's stock functions, reached as session.StorFunctions: how much of a material lies where, what it cost and
// what it sells for, with the SQL, id lists and lookups that documents and reports share. The bodies lie beside this
// header, by subject. A condition begins with "and", or is empty.
#pragma once

#include "catalogue/stock/StockTypes.h"
#include "catalogue/stock/lookups/LookupTypes.h"
#include "catalogue/stock/prices/PriceTypes.h"
#include "core/ColDataType.h"
#include "core/sql/Query.h"
#include "session/functions/FunctionTypes.h"

#include <optional>

class QImage;
class TBC_Options;
class TBc_Functions;
class Tu_session;
struct EquationInputs;
struct TQorvanEquationElement;
struct TreeTable;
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
    // Without the store and the material; of whatever section, where asked.
    Sql BalanceRowCondition(const StockKey& key, bool ofAnySection = false) const;
    int GetMAtBalancingINdex(const StockKey& key) const;
    Sql addmatbalancecond(const SectionValues& sections) const;
    static Sql GetMatBalancingAmountField(bool forSell);
    static Sql GetMatBalancingTotalField(bool forSell);
    Sql addMatLimitTb(const LimitJoin& join) const;
    Extended GetMatMinMaxLimt(int materialId, int storeId, LimitChoice choice) const;

    // Costs.
    CostAndAmount GetMatCostPrice(const StockKey& key, const PriceBasis& basis, AverageCostOptions options = {}) const;
    // The same with the amount, for several lots in one statement, in their order.
    QList<CostAndAmount> GetMatCostPrices(const QList<std::pair<StockKey, PriceBasis>>& lots) const;
    // The running average, and the base quantity before the bill. Asked the same again within two seconds, it goes on
    // from its last answer: so the lines of one save build on each other before they are written.
    CostAndAmount GetMatCostPriceBeforeBill(const StockKey& key, const PriceBasis& basis, BillPosition bill,
                                            CostBeforeBillOptions options = {}) const;
    // The base quantity that the lot of an average held before the bill's next line: the bills before it and the
    // lines of the bill written so far. Read afresh each time.
    Extended AmountBeforeNextLine(const StockKey& key, BillPosition bill) const;
    // Where the company keeps no sections now and materials hold stock that sections kept, the cost of a base unit of
    // each (`key_material`, `lastVal`) as of `upTo`, in the base currency, as the balance rows cost it; empty where no
    // material holds such stock. `wanted` begins with "where" and names the lines' columns.
    Sql CostOfAllSectionsByMaterialSql(const Sql& wanted, DateTime upTo) const;
    // The lines of the lot of an average beside the bill's own; `unitCost` is of a base unit in the basic currency,
    // compared with the lines' `costColumn`.
    LotBeside LinesBesideBill(const StockKey& key, BillPosition bill, Extended unitCost, const Sql& costColumn) const;
    // The running average of `before` (of a base unit in the basic currency, and its base quantity) with a receipt
    // of `addAmount` base units worth `addValue` in the basic currency, as the cost of a unit of the basis. A receipt's
    // first save and its edit work it out alike, from the last cost at the ten decimals that the stock keeps.
    Extended AverageWithReceipt(CostAndAmount before, const PriceBasis& basis, Extended addAmount,
                                Extended addValue) const;
    Extended getActualMatMedAvg(const StockKey& key, const PriceBasis& basis, ActualAverageOptions options = {}) const;
    // Of the last receipt before the bill, else of the oldest one: its net price, or the stock cost recorded with it.
    // `withoutTheBill` leaves the bill's own receipts out of both, whatever their day.
    Extended GetLAstCostBuyPRiceBeforeBill(const StockKey& key, const PriceBasis& basis, BillPosition bill,
                                           bool getCostPrice, bool withoutTheBill = false) const;
    // For a save that was undone: its lines must not count in the next attempt.
    void ForgetRecentCosts();
    // The cost of a unit of the line, in its currency; kept in the base currency and unit as the receipts give it.
    void UpdateMatLastCost(const StockKey& key, Extended cost, const PriceBasis& basis) const;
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

    QString GetUtName(int unitId) const;
    // Makes each material's most sold unit the one proposed for selling.
    void UpdateUnitsDefaultsBySellings() const;

    // The price of one unit; 0 when there is none, or the user may not see that kind:
    //     GetMatPriceWithPS(PriceKind::LastBuy, {.Material = id}, {.Unit = box}, {.IgnorBillId = billId})
    Extended GetMatPriceWithPS(int kind, const StockKey& key, const PriceBasis& basis,
                               const PriceOptions& options = {}) const;
    Extended GetMatLastPrice(int kind, const StockKey& key, const PriceBasis& basis,
                             const LastPriceOptions& options = {}) const;
    // These two take one of the two average kinds, and one of the four highest and lowest.
    Extended GetMedPrice(int kind, const StockKey& key, const PriceBasis& basis,
                         bool ignorPricePrivilage = false) const;
    Extended GetMaxMinPrice(int kind, const StockKey& key, const PriceBasis& basis, int ignorBillId = 0) const;

    // The standard kinds are the six prices of the unit card.
    static bool CheckIfStandardPr(int kind);
    static int GetPriceId(int kind) { return kind; }
    static Sql GetPriceFieldByIndex(int kind);
    Sql GetPriceColNameByIndex(int kind, bool checkPermissions = true) const;  // without a comma
    Sql GetStandardPrField(int kind, const StandardPriceField& field = {}) const;
    // All six under their own names, over `units` and the material's `currency`.
    Sql AddStandardPricessToSql(const StandardPriceColumns& columns) const;
    // Only the kinds that the user may see.
    CodedChoices FillListWithPrice(const PriceKindChoices& choices = {}) const;
    QString PriceIndexToPriceName(int kind) const;

    // What a branch or its fathers set in place of the card's figures. Branch 0 is the login branch.
    bool HaveBranchSpecialPrice() const;
    // The left join of branch_matprice to `units`; empty outside a branch.
    Sql AddBranchPriceJoin(int branchId) const;
    Extended GetBranshSpecialPrice(int branchId, int kind, const PriceBasis& basis, Extended fallback = 0) const;
    // Nothing where the material's own VAT holds.
    std::optional<MaterialVat> GetBranshSpecialVat(int branchId, int materialId, PriceCurrency material,
                                                   PriceCurrency bill) const;

    // The client's own price, else its group's, else the branch's, else the default.
    Extended CheckclientspecialPr(const ClientPriceRequest& request, const PriceBasis& basis) const;
    // The campaign that holds now, by the server's clock.
    MaterialDiscount GetMatDiscount(int materialId, const DiscountRequest& request) const;
    bool CheckIfBillMustRePriceForNewClient(const IdList& materials, int oldClientId, int newClientId) const;
    bool CheckIfBillMustReDiscountForNewClient(const IdList& materials, const IdList& classes, int oldClientId,
                                               int newClientId) const;
    QList<TQorvanEquationElement> GetCalcEquationElements(const EquationInputs& line) const;

    // The prices of many materials at once, for reports.
    PriceListSql getLastPriceslist(int kind, const PriceListFilter& filter, LastPriceListOptions options = {}) const;
    PriceListSql GetMedPriceList(int kind, const PriceListFilter& filter) const;
    PriceListSql GetActualMedPriceList(const PriceListFilter& filter, bool seperateCostForStor) const;
    PriceListSql GetMaxMinPricePriceslist(int kind, const PriceListFilter& filter) const;
    Sql GetMatMax(const LimitColumn& column) const;
    Sql GetMatMin(const LimitColumn& column) const;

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
    // Of the latest of the lines, or of those of them that `ofLines` holds for, which give the average that they store.
    Sql GetLastCostSql(int curId, Extended curEqual, const Sql& alias, bool addComma = false,
                       const Sql& ofLines = {}) const;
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

    // The codes of materials and classes. A father of 0 or -1 asks for a top code.
    QString GeneratMAtCode(int classId) const;
    QString GeneratClassCode(int fatherId) const;
    // Numbers the class's materials and all below it anew, in their present order, if the user may. All or nothing.
    void ReEncodeMatClasses(int classId) const;
    // Counts the node in or out of the sons of its father.
    void Change_SonsCount(int id, const TreeTable& tree, const QString& sonsColumn, bool inc) const;
    // The material's code within a scale's barcode; any other text stays as it is.
    QString GetMatBarcode(const QString& text) const;

    // How much of a dish may still be sold. A limit is given in the selling unit, and counts from the next bill on.
    void SetResturantmatLimit(int materialId, Extended limit) const;
    void ReesetResturantmatLimit(int materialId) const;
    // In base units, and negative once it is exceeded; nothing for a material without a limit.
    std::optional<Extended> GetResturantMatLimit(int materialId, const IdList& exceptBills = {}) const;
    Extended RemainderOfLimit(int materialId, Extended permitted, int afterBillId,
                              const IdList& exceptBills = {}) const;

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

    // Names by id, in the interface language; empty for a row that is missing or above the user's level.
    QString GetCostCenterName(int id) const;
    QString GetDelName(int id) const;
    QString GetIndustryCardName(int id) const;
    QString GetBtypeName(int id) const;
    QString GetBNtypeName(int id) const;
    QString UserPerTempName(int id) const;
    QString GetPosName(int id) const;
    QString GetAssetClassName(int id) const;
    QString GetAssetName(int id) const;
    QString GetGarsonName(int id) const;
    QString GetSectionName(int id) const;
    QString GetCustReportName(int id) const;
    QString GetSelectQuestionName(int id) const;
    QString GetCustomPaymentName(int id) const;
    QString GetCustomFieldsGroupName(int id) const;
    QString GetStoragename(int id) const;
    QString GetStorageKeeper(int id) const;
    QString GetDriverName(int id) const;
    QString GetPeriodname(int id) const;
    QString Getcollationname(int id) const;
    QString GetOrdername(int id) const;
    QString GetModifierTemplateName(int id) const;
    QString GetClientGroupName(int id) const;
    QString GetMatServiceName(int id) const;
    QString GetTbCode(int id) const;
    QString GetTbSectionName(int id) const;
    QString GetUserName(int id) const;
    QString GetMatGroupName(int id) const;
    QString GetPocketName(int id) const;
    QString GetEmailReportName(int id) const;
    QString GetBankGroupName(int id) const;
    QString GetTaskSchedulername(int id) const;
    QString GetReplicationServername(int id) const;
    QString GetDelWayename(int id) const;
    QString GetDelTargetname(int id) const;
    QString GetDriverTargetname(int id) const;
    QString GetClientTargetname(int id) const;
    QString GetMatRepricename(int id) const;
    QString GetSyncname(int id) const;
    QString GetCalcUtName(int id) const;
    QString GetPosOfferName(int id) const;
    QString GetClientMail(int id) const;
    QString GetHotelResClientRoom(int id) const;
    QString GetMatname(int id, bool withCode = false) const;
    QString GetClassname(int id, bool withCode = false) const;
    QString GetMatCode(int id) const;  // "0" for a missing material

    // Other values by id.
    bool IsProducedMaterial(int id) const;
    DelegateInfo GetDelegateInfo(int id) const;
    NameAndAccount GetBankName(int id) const;
    NameAndAccount GetInsuranceCompName(int id) const;
    AssetLocationInfo GetAssetLocationName(int id) const;
    int GetDelByUserId(int userId) const;
    int GetMatClassID(int materialId) const;
    int GetClassColor(int classId) const;
    IdList GetMatClasslist(int materialId) const;  // {0} when it is in no class
    // The classes with all above and below them.
    IdList GetClassSerieslist(const IdList& classes) const;
    IdList GetClassSerieslist(const QString& classes) const;
    // `clientAccId` picks one row of client_accs.
    ClientInfo GetClientName(int clientId, int clientAccId = 0) const;
    OrderCaption GetOrderN(int orderId) const;
    BillCaption GetBillN(int billId, BillCaptionOptions options = {}) const;
    PayTypeInfo GetPayTypeInfo(int payTypeId) const;
    // Who last did that to the document.
    TransactionActivity GetTransactionActivity(const QString& uuid, int windowId, int activityType) const;
    // An id of 0 stands for the first company or class.
    InsuranceInfo GetInsuranceCompNameWithLCalss(int companyId, int insuranceClassId) const;
    // Whatever the user's level: a stored bill books its insurer's part on it, shown to him or not.
    int GetInsurerAccount(int companyId) const;
    // The insurer's name, whatever became of its classes; none where it lies above the user's level or is gone.
    std::optional<QString> GetShownInsurerName(int companyId) const;
    // The material's own discount, else its class's.
    Extended GetMatInsurance(int materialId, int insuranceClassId, int matClassId = 0) const;
    // None while sections serve as quantities, unless they are asked for then too.
    TMatSecAr GetAddMatSec(bool ignorcheckut = false) const;

    // Captions of fixed codes.
    QString GetUnitDefCap(int defaultUse) const;
    QString getoperationkindname(int kind, bool checkShowOption = false) const;
    QString GetBarcodeFieldName(int partKind) const;
    // Empty parts are left out, so that the later ones are read back one place forward.
    static QString MakeClientDelivaryAddress(const DeliveryAddress& address);
    static DeliveryAddress GetClientDelivaryAddressDetails(const QString& text, int customFieldCount = 0);

    // A bill table, or its point-of-sale twin when that is asked for and such bills are not posted at once.
    Sql GetPOsBilltblName(bool usePosBill) const;
    Sql GetPOsBillDettblName(bool usePosBill) const;
    Sql GetPOsAddTbName(bool usePosBill) const;
    Sql GetPosBillDeliveryTbName(bool usePosBill) const;
    Sql GetPosBillMMdetailsTbName(bool usePosBill) const;
    Sql GetPOsPaymentDettblName(bool usePosBill) const;
    Sql GetPOsReferenceDettblName(bool usePosBill) const;

private:
    // The average cost's columns and the rest of its select, and their answer.
    Sql MatCostPriceSql(const StockKey& key, const PriceBasis& basis) const;
    Sql MatCostColumnsSql(const PriceBasis& basis) const;
    // What follows the material in the select's conditions.
    Sql MatCostConditionsSql(const StockKey& key) const;
    CostAndAmount CostOfRow(const Row& average, const PriceBasis& basis, bool withAmount) const;
    CostAndAmount CostOfSums(Extended average, Extended amount, const PriceBasis& basis, bool withAmount) const;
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
