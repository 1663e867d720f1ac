// The header values that a bill stores as it holds them and loads back unchanged: one list for both directions.
#pragma once

#include "documents/header/BillArguments.h"
#include "documents/header/BillHeader.h"

// A column of BillRow and the bill's value behind it, in BillHeaderFields or BillHeaderValues.
template <class Holder, class T>
struct BillRowField
{
    T BillRow::*InRow;
    T Holder::*InBill;
};
// Spelled out: not every compiler deduces the arguments of an aggregate.
template <class Holder, class T>
BillRowField(T BillRow::*, T Holder::*) -> BillRowField<Holder, T>;

// Not here, because the row and the bill hold them differently: the client and its account, the type, the number, the
// discount, VAT, totals, the delegate's percentage, the insurance and the user (see HeaderRow and Set_Bill_Variables).
inline constexpr auto BillRowCopiedFields = std::tuple{
    BillRowField{&BillRow::Create_Date, &BillHeaderFields::Create_Date},
    BillRowField{&BillRow::Notes, &BillHeaderValues::FNotes},
    BillRowField{&BillRow::Bill_Madeen_Acc, &BillHeaderFields::Bill_Madeen_Acc},
    BillRowField{&BillRow::Bill_Dean_Acc, &BillHeaderFields::Bill_Dean_Acc},
    BillRowField{&BillRow::Movement_Date, &BillHeaderValues::FMovement_Date},
    BillRowField{&BillRow::Operation_Kind, &BillHeaderValues::FOperation_Kind},
    BillRowField{&BillRow::Is_Audit, &BillHeaderFields::Is_Audit},
    BillRowField{&BillRow::Pay_Type, &BillHeaderValues::Fpay_type},
    BillRowField{&BillRow::R_ID, &BillHeaderValues::FR_ID},
    BillRowField{&BillRow::CC_ID, &BillHeaderValues::Fcc_id},
    BillRowField{&BillRow::Payment_Val, &BillHeaderValues::FPayment_Val},
    BillRowField{&BillRow::Cur_Id, &BillHeaderValues::FCur_Id},
    BillRowField{&BillRow::Cur_Equal, &BillHeaderValues::FCur_Equal},
    BillRowField{&BillRow::Bill_Orgin, &BillHeaderFields::Bill_Orgin},
    BillRowField{&BillRow::Bill_OrginId, &BillHeaderFields::Bill_OrginId},
    BillRowField{&BillRow::TB_ID, &BillHeaderFields::TB_ID},
    BillRowField{&BillRow::Create_Time, &BillHeaderFields::Create_Time},
    BillRowField{&BillRow::Bill_CheckTime, &BillHeaderValues::FBill_CheckTime},
    BillRowField{&BillRow::Del_id, &BillHeaderValues::FDel_id},
    BillRowField{&BillRow::Pos_id, &BillHeaderFields::Pos_id},
    BillRowField{&BillRow::pr_level, &BillHeaderValues::Fper_level},
    BillRowField{&BillRow::bill_brid, &BillHeaderValues::Fbill_brid},
    BillRowField{&BillRow::bill_resdetid, &BillHeaderValues::Fbill_resdetid},
    BillRowField{&BillRow::bill_vatstat, &BillHeaderValues::Fbill_vatstat},
    BillRowField{&BillRow::bill_uuid, &BillHeaderFields::bill_uuid},
    BillRowField{&BillRow::bill_tobrid, &BillHeaderValues::Fbill_tobrid},
    BillRowField{&BillRow::bill_extref1, &BillHeaderFields::bill_extref1},
    BillRowField{&BillRow::bill_extref2, &BillHeaderFields::bill_extref2},
};

// Hands `visit` the row's member and the bill's of each field. The bill passes itself twice: the values are a private
// base, which only the bill and its parts can reach.
template <class Row, class Fields, class Values, class Visit>
void ForEachCopiedField(Row& row, Fields& fields, Values& values, Visit visit)
{
    std::apply(
        [&](const auto&... field) {
            (..., [&]<class Holder, class T>(const BillRowField<Holder, T>& f) {
                if constexpr (std::is_same_v<Holder, BillHeaderFields>)
                    visit(row.*f.InRow, fields.*f.InBill);
                else
                    visit(row.*f.InRow, values.*f.InBill);
            }(field));
        },
        BillRowCopiedFields);
}

inline void CopyBillToRow(const BillHeaderFields& fields, const BillHeaderValues& values, BillRow& row)
{
    ForEachCopiedField(row, fields, values, [](auto& inRow, const auto& inBill) { inRow = inBill; });
}

inline void CopyRowToBill(const BillRow& row, BillHeaderFields& fields, BillHeaderValues& values)
{
    ForEachCopiedField(row, fields, values, [](const auto& inRow, auto& inBill) { inBill = inRow; });
}
