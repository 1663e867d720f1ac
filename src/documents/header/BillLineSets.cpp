// What a bill does to its lines as a whole: fitting them to the stock, and grouping them by serial number.
#include "documents/header/BillParts.h"

#include <ranges>

namespace {

// The last first, so that deleting or splitting one leaves the others in place.
QList<TDc_bill_detail*> Backwards(const TDc_bill_detailsList& list)
{
    QList<TDc_bill_detail*> lines = list.Items();
    std::ranges::reverse(lines);
    return lines;
}

bool IsStocked(const TDc_bill_detail& line)
{
    return line.Material_ID > 0 && !line.Is_Process;
}

bool JoinsSerialRun(const TDc_bill_detail& line, const TDc_bill_detail& first)
{
    return line.Material_ID > 0 && !line.m_sn().isEmpty() && line.SnList.Count() == 0 &&
           line.Material_ID == first.Material_ID && line.Stor_Id() == first.Stor_Id() &&
           line.NetPrice() == first.NetPrice();
}

}  // namespace

void TBC_bill::Delete(TDc_bill_detail& line)
{
    (line.ProcessParent ? line.ProcessParent->ProcessDetails : *bill_detailsList).Delete(&line);
}

void TBC_bill::DeleteunAvailabeItems()
{
    const CalcBracket bracket(*this);
    for (TDc_bill_detail* line : Backwards(*bill_detailsList)) {
        if (!IsStocked(*line))
            continue;
        if (const Extended available = line->GetAvilabelAmount(); available <= 0)
            bill_detailsList->Delete(line, true);
        else if (available < line->UnitAmount())
            line->DoSetUnitAmount(available);
    }
    CorrectExpdate();
}

void TBC_bill::AddNotAvilabeItemsToReqList()
{
    for (const TDc_bill_detail* line : Backwards(*bill_detailsList)) {
        if (!IsStocked(*line))
            continue;
        if (const Extended shortfall = line->UnitTotalAmount() - std::max(0.0L, line->GetAvilabelAmount());
            shortfall > 0)
            line->AddToRequiredList(shortfall);
    }
}

void TBC_bill::CorrectExpdate()
{
    if (!(bill_type->BType_Has_Store || bill_type->btype_usestockres) || !bill_type->BType_RefloadLoasdExp)
        return;
    const CalcBracket bracket(*this);
    for (TDc_bill_detail* line : Backwards(*bill_detailsList))
        if (line->Material_ID > 0 && line->Material_HasExpiredDate)
            line->CorrectExpdate();
}

void TBC_bill::groupMatbySn(bool group)
{
    IsGroupedBySn = group;
    const CalcBracket bracket(*this);
    TDc_bill_detailsList& lines = *bill_detailsList;
    for (int index = 0; index < lines.Count(); ++index) {
        if (!group) {
            while (lines[index].SnList.Count() > 0)
                UngroupSerialLine(index);
            continue;
        }
        int end = index;
        while (end < lines.Count() && JoinsSerialRun(lines[end], lines[index]))
            ++end;
        if (end - index > 1)
            GroupSerialLines(index, end - index);
    }
}

void TBC_bill::GroupSerialLines(int first, int count)
{
    TDc_bill_detailsList& lines = *bill_detailsList;
    auto group = lines.CreateBillDetail();
    group->Assgin(lines[first]);
    Extended amount = 0, gift = 0;
    QStringList serials;
    for (int taken = 0; taken < count; ++taken) {
        TDc_bill_detail& line = lines[first];
        amount += line.Amount();
        gift += line.Mat_Gift();
        serials << line.m_sn();
        FireBillEvent(&line, BillEvent::SerialLineAbsorbed);
        group->SnList.Insert(taken, lines.Take(&line));
    }
    group->DoSetAmount(amount);
    group->DoSetMat_Gift(gift);
    group->DoSetm_sn(serials.join(u'-'));
    group->FEnabelEvent = true;
    FireBillEvent(&lines.Insert(first, std::move(group)), BillEvent::SerialGroupMade);
}

void TBC_bill::UngroupSerialLine(int index)
{
    TDc_bill_detailsList& lines = *bill_detailsList;
    TDc_bill_detail& group = lines[index];
    for (TDc_bill_detail* line : group.SnList.Items())
        FireBillEvent(&lines.Insert(index++, group.SnList.Take(line)), BillEvent::SerialLineRestored);
    lines.Delete(&group, true);
}
