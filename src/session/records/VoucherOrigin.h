// The codes by which vouchers, postings and paper notes name what they belong to.
#pragma once

// Bn_Orgin2. Bn_OrginId is the id of the record named here.
enum class VoucherOrigin
{
    None = 0,
    Installment = 2,
    BillPayment = 3,  // the bill that is paid
    CurrencyDifference = 56,
    PaperNote = 57,
    CommissionSettlement = 61,  // of a delegate's commission, on his account
    PaymentCondition = 62,
    EarlyPaymentDiscount = 63,  // the discounted voucher
    Bill = 65,                  // bn_extref1 is the bill type
    DelegateCommission = 66,
    CustomPayment = 67,
    ClientTargetDiscount = 74,
    PaperOperation = 75,  // the note; bn_extref1 is the operation type
    DriverCommission = 77,
};

// pn_orgin. pn_orginid is the id of the record named here.
enum class PaperOrigin
{
    NoVoucher = -1,
    None = 0,
    Group = 1,  // a group number
    BillPayment = 2,
    ClientPoints = 3,
    Voucher = 4,
};

// Values of MM_BD_ID that are no id.
namespace PostingLink {
constexpr int Paper = -1;  // the line of a paper voucher that does not carry the note's id
constexpr int Discount = -1;
constexpr int Commission = -2;
constexpr int Vat = -53;
// Brings a bill's voucher in another currency to the cent in the basic one, where it alone counts (mm_curdiff).
constexpr int BasicCents = -59;
}  // namespace PostingLink
