// Sample requests that show another program what the exchange formats look like.
#include "accounts/AccFunctions.h"
#include "accounts/papers/PaperNote.h"
#include "accounts/vouchers/Bond.h"
#include "catalogue/Client.h"
#include "session/MereonRtti.h"

#include <QJsonDocument>

namespace {

QJsonObject Sample(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

QJsonObject BillTemplate()
{
    return Sample(R"({
        "billdata": {"billtype": 11, "customerid": 1, "customerManipulateid": 0, "note": "Sample Text",
                     "receiptid": "123456", "iscash": 0, "currencyid": 1, "warehouseid": 1, "discountamount": 10.0,
                     "salesmanid": 0, "dateYear": 2019, "dateMonth": 5, "dateDay": 26, "dateHour": 15,
                     "dateMinute": 25, "CheckDataValidation": 0},
        "billdetaildata": [
            {"itemid": 1, "itemprice": 1000, "quantity": 5, "vatvalue": 12.5, "discountvalue": 10, "unitid": 1},
            {"itemid": 2, "itemprice": 1000, "bonus": 1, "vatvalue": 12.5, "discountvalue": 10, "unitid": 1}]})");
}

QJsonValue VoucherTemplate(Tu_session& session)
{
    const int currency = session.AccFunctions->GetBasicCurrencyId();
    TDC_Bond bond(session);
    for (const Extended value : {1000, -1000}) {
        bond.Acc_moneymovesList.Add(
            {.FMM_Acc_Id = session.Connection->RunSelect("select Acc_Id from acc_account order by rand() limit 1", 0),
             .FMM_Val = value,
             .FMM_Note = "Note",
             .FCur_Id = currency,
             .FCur_Equal = session.AccFunctions->GetCurEqual(currency, Today()),
             .Fm_amount = 1000,
             .Fmm_date = Now()});
    }
    return TMereonRtti::serialize(bond);
}

}  // namespace

QJsonValue TMereonRtti::ExtractTemplate(Tu_session& session, const QString& className)
{
    if (className == "TBC_Bond")
        return VoucherTemplate(session);
    if (className == "TDC_PaperNote")
        return serialize(TDC_PaperNote(session), true);
    if (className == "TBC_Client")
        return serialize(TBC_Client(session));
    if (className == "TBC_bill")
        return BillTemplate();
    return {};
}

QJsonObject TMereonRtti::GetBillPaymentTemplate()
{
    return Sample(R"({"billid": 122, "bondtypeid": 1, "billpayment": 4500.0, "dateYear": 2019, "dateMonth": 5,
                      "dateDay": 26, "dateHour": 15, "dateMinute": 25, "delid": 0, "note": "",
                      "pn_receiptnumber": ""})");
}

QJsonObject TMereonRtti::GetBillPNPaymentTemplate()
{
    return Sample(R"({"billid": 122, "pntypeid": 1, "pnnumber": 1, "billpayment": 4500.0, "matdateYear": 2019,
                      "matdateMonth": 5, "matdateDay": 26, "dateYear": 2019, "dateMonth": 5, "dateDay": 26, "delid": 0,
                      "pn_receiptnumber": "", "note": ""})");
}

QJsonObject TMereonRtti::GetQuickVoucherTemplate()
{
    return Sample(R"({"customerid": 122, "customerManipulateid": 0, "bondtypeid": 1, "paymentaccount": 0,
                      "value": 4500.0, "dateYear": 2019, "dateMonth": 5, "dateDay": 26, "currency": 1,
                      "currencyequal": 1, "pn_receiptnumber": "", "delid": 0, "note": "Sample text"})");
}

QJsonObject TMereonRtti::GetPaymentVoucherTemplate()
{
    return Sample(R"({
        "paymentdata": {"bondtypeid": 1, "customerid": 3, "customerManipulateid": 3, "value": "100", "currency": 1,
                        "currencyequal": 1, "dateYear": 2019, "dateMonth": 10, "dateDay": 5, "note": "SampleText",
                        "paymentaccount": 57, "delid": 1, "pn_receiptnumber": "ReceiptNumber"},
        "billspayments": [{"billid": 50, "paymentval": 55}, {"billid": 51, "paymentval": 160}],
        "papernotes": [{"matdateYear": 2019, "matdateMonth": 10, "matdateDay": 5, "dateYear": 2019, "dateMonth": 10,
                        "dateDay": 5, "pnnumber": "PnNumber", "value": 15, "delid": 0, "note": "Note",
                        "pn_receiptnumber": "ReceiptNumber", "ccid": 0, "iscash": 0, "ComValue": 0, "bankid": 0,
                        "expbankid": 0, "drawer": "", "drawee": "", "duedate": 0, "co": 0, "FPOnly": 0, "payee": ""}],
        "cashpaymentslist": [{"accid": 57, "curid": 1, "curequal": 1, "delid": 0, "note": "Note", "paymentval": 20}]})");
}
