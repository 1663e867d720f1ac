#include "documents/lines/BillDetailsList.h"

#include "documents/lines/LineContext.h"
#include "documents/offers/GroupOffers.h"

#include <QScopedValueRollback>

namespace {

template <class Test>
TDc_bill_detail* FindLine(const TDc_bill_detailsList& list, Test test)
{
    const auto found = std::ranges::find_if(list, [&](const auto& line) { return test(*line); });
    return found != list.end() ? found->get() : nullptr;
}

void ApplyPrice(TDc_bill_detail& line, int kind, PricedLines lines)
{
    if (line.ProcessParent ? lines.SetProcessDetails : lines.SetItems)
        line.ApplyPriceStrategy(kind);
    if (line.Is_Process)
        for (TDc_bill_detail* component : line.ProcessDetails.Items())
            ApplyPrice(*component, kind, lines);
}

}  // namespace

TDc_bill_detailsList::TDc_bill_detailsList(Tu_session& session, TBC_bill& bill) : FSession(session), FBill(bill) {}

TDc_bill_detailsList::~TDc_bill_detailsList() = default;

std::unique_ptr<TDc_bill_detail> TDc_bill_detailsList::CreateBillDetail()
{
    return std::make_unique<TDc_bill_detail>(FSession, this, FBill);
}

TDc_bill_detail& TDc_bill_detailsList::Add(std::unique_ptr<TDc_bill_detail> item, bool executeAddEvent,
                                           TDc_bill_detail* afterItem)
{
    item->LoadMatGroupId();
    item->FEnabelEvent = true;
    TDc_bill_detail& line = Insert(Count(), std::move(item));
    if (executeAddEvent)
        FBill.FireBillEvent(afterItem, LineEvent::Added);
    if (!line.ProcessParent)
        FTempNewAddList << &line;
    FBill.MatGrouOfferList->CheckGroupOfferForBillDetails(line);
    return line;
}

TDc_bill_detail& TDc_bill_detailsList::Add(const StoredBillLine& stored)
{
    auto line = CreateBillDetail();
    line->SetBDval(stored);
    return Add(std::move(line));
}

TDc_bill_detail& TDc_bill_detailsList::Copy(const TDc_bill_detail& from, bool executeAddEvent)
{
    CalcBracket bracket(FBill);
    TDc_bill_detail& line = Add(CreateBillDetail());
    line.Assgin(from);
    if (executeAddEvent)
        FBill.FireBillEvent(&line, LineEvent::Added);
    return line;
}

void TDc_bill_detailsList::Delete(const TDc_bill_detail* line, bool executeEvent)
{
    Remove(line, executeEvent);
}

std::unique_ptr<TDc_bill_detail> TDc_bill_detailsList::Remove(const TDc_bill_detail* line, bool executeEvent)
{
    const int index = IndexOf(line);
    if (index < 0)
        return nullptr;
    CalcBracket bracket(FBill);
    const int offer = line->FMG_ID;
    const bool isGroup = line->FISGroup;
    if (executeEvent)
        FBill.FireBillEvent(&GetItem(index), LineEvent::Deleting);
    // The screen may have deleted it in its answer to the event.
    std::unique_ptr<TDc_bill_detail> taken = Take(line);
    if (taken)
        FBill.MatGrouOfferList->CheckGroupOfferForGroup(offer, isGroup);
    return taken;
}

void TDc_bill_detailsList::Clear()
{
    ErrorList.Clear();
    for (const auto& line : FList)
        ForgetErrors(*line);
    FTempNewAddList.clear();
    FList.clear();
}

// The bill's own list holds the errors of the sub-lines too.
void TDc_bill_detailsList::ForgetErrors(const TDc_bill_detail& line)
{
    FBill.bill_detailsList->ErrorList.DeleteBillDetails(line);
    for (const TDc_bill_detailsList* subLines : {&line.ProcessDetails, &line.SnList})
        for (const auto& subLine : *subLines)
            ForgetErrors(*subLine);
}

std::unique_ptr<TDc_bill_detail> TDc_bill_detailsList::Take(const TDc_bill_detail* line)
{
    if (IndexOf(line) < 0)
        return nullptr;
    ForgetErrors(*line);
    FTempNewAddList.removeAll(line);
    const auto place = FList.begin() + IndexOf(line);
    std::unique_ptr<TDc_bill_detail> taken = std::move(*place);
    FList.erase(place);
    return taken;
}

TDc_bill_detail& TDc_bill_detailsList::Insert(int index, std::unique_ptr<TDc_bill_detail> line)
{
    return **FList.insert(FList.begin() + std::clamp(index, 0, Count()), std::move(line));
}

void TDc_bill_detailsList::ExchangeItmesIndex(int fromIndex, int toIndex)
{
    std::swap(FList.at(fromIndex), FList.at(toIndex));
}

int TDc_bill_detailsList::RecordCount() const
{
    return int(ItemsWithProcessDetails().size());
}

int TDc_bill_detailsList::IndexOf(const TDc_bill_detail* line) const
{
    const auto found = std::ranges::find(FList, line, &std::unique_ptr<TDc_bill_detail>::get);
    return found != FList.end() ? int(found - FList.begin()) : -1;
}

TDc_bill_detail* TDc_bill_detailsList::BillDetailById(int billDetailId) const
{
    return FindLine(*this, [&](const TDc_bill_detail& line) { return line.Bill_Detail_ID == billDetailId; });
}

TDc_bill_detail* TDc_bill_detailsList::BillDetailByMatId(int materialId) const
{
    return FindLine(*this, [&](const TDc_bill_detail& line) { return line.Material_ID == materialId; });
}

TDc_bill_detail* TDc_bill_detailsList::BillDetailByObjectId(qint64 objectId) const
{
    return FindLine(*this, [&](const TDc_bill_detail& line) { return line.ObjectId() == objectId; });
}

QList<TDc_bill_detail*> TDc_bill_detailsList::Items() const
{
    QList<TDc_bill_detail*> items;
    for (const auto& line : FList)
        items << line.get();
    return items;
}

QList<TDc_bill_detail*> TDc_bill_detailsList::ItemsWithProcessDetails() const
{
    QList<TDc_bill_detail*> items;
    for (const auto& line : FList)
        items << line.get() << line->ProcessDetails.ItemsWithProcessDetails();
    return items;
}

void TDc_bill_detailsList::ApplyPriceStrategy(int kind, PricedLines lines)
{
    CalcBracket bracket(FBill);
    for (int index = Count() - 1; index >= 0; --index)
        ApplyPrice(GetItem(index), kind, lines);
}

void TDc_bill_detailsList::SetAllConsumedMatDefaultPrices()
{
    ApplyPriceStrategy(FBill.bill_type->bill_type_Consumedmatprindex, {.SetItems = false, .SetProcessDetails = true});
}

void TDc_bill_detailsList::SetMatDefaultStor()
{
    for (TDc_bill_detail* line : Items())
        line->SetMatDefaultStor();
}

void TDc_bill_detailsList::CheckNewLines()
{
    while (!FTempNewAddList.isEmpty())
        FTempNewAddList.takeFirst()->CheckWarnings({.Amount = true, .Price = true, .Expiry = true});
}

LinesSnapshot::LinesSnapshot(TDc_bill_detailsList& list) : FList(list)
{
    for (const auto& line : list) {
        auto figures = list.CreateBillDetail();
        figures->Assgin(*line);
        FKept.push_back({line.get(), std::move(figures)});
    }
    for (const auto& offer : *list.FBill.MatGrouOfferList)
        FOfferCounts.push_back({{offer->Mg_Id, offer->ISGroup}, {offer->Mg_count, offer->Mg_AllowAmount}});
}

LinesSnapshot::~LinesSnapshot() = default;

std::vector<std::unique_ptr<TDc_bill_detail>> LinesSnapshot::Restore()
{
    TBC_bill& bill = FList.FBill;
    CalcBracket bracket(bill);
    // The offers stand as they were, and are not worked out again over lines that are only half back.
    const QScopedValueRollback pause(bill.FPauseGroupOffer, true);
    std::vector<std::unique_ptr<TDc_bill_detail>> dropped;
    for (const TDc_bill_detail* line : FList.Items())
        if (std::ranges::find(FKept, line, &Kept::Line) == FKept.end())
            dropped.push_back(FList.Take(line));
    for (int index = 0; index < int(FKept.size()); ++index) {
        const Kept& kept = FKept[index];
        const int now = FList.IndexOf(kept.Line);
        if (now < 0)
            continue;
        if (now != index)
            FList.Insert(index, FList.Take(kept.Line));
        kept.Line->Assgin(*kept.Figures);
    }
    for (const auto& offer : *bill.MatGrouOfferList) {
        const auto before = std::ranges::find(FOfferCounts, std::pair(offer->Mg_Id, offer->ISGroup),
                                              [](const auto& count) { return count.first; });
        std::tie(offer->Mg_count, offer->Mg_AllowAmount) =
            before != FOfferCounts.end() ? before->second : std::pair<Extended, Extended>();
    }
    return dropped;
}
