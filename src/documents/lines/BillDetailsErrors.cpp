#include "documents/lines/BillDetailsErrors.h"

#include "documents/Bill.h"
#include "documents/lines/BillDetail.h"

namespace {

void Announce(TBillDetailsErrorClass& error, int event)
{
    if (error.bill_detail->FEnabelEvent)
        error.bill_detail->Bill().DoBillEvent(&error, event);
}

}  // namespace

void TBillDetailsErrorList::AddError(int group, int code, const QString& message, TDc_bill_detail& line)
{
    TBillDetailsErrorClass* error = FindError(code, line);
    if (!error)
        error = FItems.emplace_back(new TBillDetailsErrorClass{&line, code, {}, group}).get();
    error->Error_Msg = message;
    Announce(*error, LineEvent::ErrorAdded);
}

TBillDetailsErrorClass* TBillDetailsErrorList::FindError(int code, const TDc_bill_detail& line) const
{
    for (const auto& error : FItems)
        if (error->bill_detail == &line && error->Error_Code == code)
            return error.get();
    return nullptr;
}

QList<TBillDetailsErrorClass*> TBillDetailsErrorList::GetBillDetailsErrorList(const TDc_bill_detail& line) const
{
    QList<TBillDetailsErrorClass*> errors;
    for (const auto& error : FItems)
        if (error->bill_detail == &line)
            errors << error.get();
    return errors;
}

void TBillDetailsErrorList::DeleteBillDetails(const TDc_bill_detail& line, int group)
{
    for (int index = Count() - 1; index >= 0; index = std::min(index, Count()) - 1)
        if (const auto& error = FItems[index];
            error->bill_detail == &line && (group == LineErrorGroup::All || error->Error_Group == group))
            DeleteBillDetailsError(index);
}

void TBillDetailsErrorList::Clear()
{
    while (!FItems.empty())
        DeleteBillDetailsError(0);
}

// The entry has left the list when the screen hears of it, so that a redraw no longer finds it.
void TBillDetailsErrorList::DeleteBillDetailsError(int index)
{
    const std::unique_ptr<TBillDetailsErrorClass> error = std::move(FItems[index]);
    FItems.erase(FItems.begin() + index);
    Announce(*error, LineEvent::ErrorDeleted);
}
