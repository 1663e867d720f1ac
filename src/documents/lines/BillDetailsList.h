// The lines of a bill in their order, or the sub-lines of one line. The list owns them.
//
//     for (const auto& line : *bill.bill_detailsList)
//         total += line->NetPrice();
#pragma once

#include "documents/lines/BillDetailsErrors.h"
#include "documents/lines/LineTypes.h"

#include <QJsonArray>

class Row;
class TBC_bill;
class Tu_session;

struct PricedLines
{
    bool SetItems = true;
    bool SetProcessDetails = false;
};

class TDc_bill_detailsList
{
public:
    TDc_bill_detailsList(Tu_session& session, TBC_bill& bill);
    ~TDc_bill_detailsList();
    Q_DISABLE_COPY_MOVE(TDc_bill_detailsList)

    // The line fires no event until it is added.
    std::unique_ptr<TDc_bill_detail> CreateBillDetail();
    // Always at the end: `afterItem` is only the sender of the event. The bill's offers are worked out again.
    TDc_bill_detail& Add(std::unique_ptr<TDc_bill_detail> item, bool executeAddEvent = false,
                         TDc_bill_detail* afterItem = nullptr);
    TDc_bill_detail& Add(const StoredBillLine& stored);
    TDc_bill_detail& Copy(const TDc_bill_detail& from, bool executeAddEvent = false);
    void Delete(const TDc_bill_detail* line, bool executeEvent = false);
    // Deletes the line from the bill but hands it back, so that it can be put in its place again (see LinesSnapshot);
    // null for a line that is not here.
    std::unique_ptr<TDc_bill_detail> Remove(const TDc_bill_detail* line, bool executeEvent = false);
    void Clear();

    // These move lines without an event or a recalculation. Take answers null for a line that is not here.
    std::unique_ptr<TDc_bill_detail> Take(const TDc_bill_detail* line);
    TDc_bill_detail& Insert(int index, std::unique_ptr<TDc_bill_detail> line);
    void ExchangeItmesIndex(int fromIndex, int toIndex);

    int Count() const { return int(FList.size()); }
    int RecordCount() const;  // with the sub-lines of every depth
    TDc_bill_detail& GetItem(int index) const { return *FList.at(index); }
    TDc_bill_detail& operator[](int index) const { return GetItem(index); }
    int IndexOf(const TDc_bill_detail* line) const;
    TDc_bill_detail* BillDetailById(int billDetailId) const;
    TDc_bill_detail* BillDetailByMatId(int materialId) const;
    TDc_bill_detail* BillDetailByObjectId(qint64 objectId) const;
    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }
    // For a loop that changes quantities or prices, which may split a line and so add others.
    QList<TDc_bill_detail*> Items() const;
    // The same, each line followed by its sub-lines.
    QList<TDc_bill_detail*> ItemsWithProcessDetails() const;

    void ApplyPriceStrategy(int kind, PricedLines lines = {});
    void SetAllConsumedMatDefaultPrices();
    void SetMatDefaultStor();
    // Ends a totals run: checks the warnings of the lines added since the last one.
    void CheckNewLines();

    // `billRow` is the stored header, joined with its type.
    void LoadBillDetails(int billId, const Row& billRow, LineLoading loading);
    QJsonArray AsMereonJson() const;
    QJsonObject ToJson() const;

    // Only the flag of the bill's own list counts; it silences the sub-lines too.
    bool EnabelEvent = true;
    TBillDetailsErrorList ErrorList;

private:
    void ForgetErrors(const TDc_bill_detail& line);

    friend class LinesSnapshot;

    Tu_session& FSession;
    TBC_bill& FBill;
    std::vector<std::unique_ptr<TDc_bill_detail>> FList;
    QList<TDc_bill_detail*> FTempNewAddList;
};

// The bill's lines as they stand, to be put back after an entry that the bill may not keep: the same lines in their
// order, with their quantities, units, prices, batches and offers, and without the lines that the entry split off.
//
//     LinesSnapshot before(*bill.bill_detailsList);
//     line.SetUnitItem(unit);
//     if (refused)
//         before.Restore();
class LinesSnapshot
{
public:
    explicit LinesSnapshot(TDc_bill_detailsList& list);
    ~LinesSnapshot();
    Q_DISABLE_COPY_MOVE(LinesSnapshot)

    // A line that left the list since must have been given back to it first. The lines that were not there are handed
    // over, so that a screen can let go of them before they go.
    std::vector<std::unique_ptr<TDc_bill_detail>> Restore();

private:
    struct Kept
    {
        TDc_bill_detail* Line;
        std::unique_ptr<TDc_bill_detail> Figures;
    };
    TDc_bill_detailsList& FList;
    std::vector<Kept> FKept;
    std::vector<std::pair<std::pair<int, bool>, std::pair<Extended, Extended>>> FOfferCounts;
};
