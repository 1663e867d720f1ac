#include "support/PointOfSale.h"

#include "catalogue/stock/StorFunctions.h"
#include "documents/parts/BillPayments.h"
#include "session/BC_Usersession.h"
#include "session/Company.h"
#include "session/options/Options.h"
#include "support/Bills.h"

#include <QJsonDocument>
#include <QJsonObject>

int PointOfSale::AddSection(const QString& name, int branch)
{
    return FCompany.Insert("section", Sql("Sec_Name = {}, sec_brid = {}", name, branch));
}

int PointOfSale::AddTable(const QString& code, int section, bool temporary)
{
    return FCompany.Insert("tb", Sql("TB_Code = {}, TB_SecID = {}, Tb_Temp = {}", code, section, int(temporary)));
}

int PointOfSale::AddWaiter(const QString& name)
{
    return FCompany.Insert("garcon", Sql("garcon_Name = {}, garcon_EName = {}", name, name));
}

int PointOfSale::AddPoint(const QString& name)
{
    return FCompany.Insert("pos", Sql("POS_Name = {}, POS_EName = {}", name, name));
}

ServedBill PointOfSale::Serve(const Serving& serving)
{
    // A company that posts the bills of its points of sale at once gets them as ordinary bills.
    const bool posted = FSession.Options->AutoPostPosBills;
    TBC_bill bill(FSession, serving.Type, {.AUsePos_bill = !posted});
    const HostCallbacks& person = FSession.Host();
    bill.SetClassExternalEvents(
        {.ErrorMsg = person.ErrorMsg, .DialogMsg = person.DialogMsg, .InputDialoge = person.InputDialoge});
    if (serving.Client != 0)
        bill.SetClient(serving.Client, 0, {.CheckCLientValidation = false});
    bill.Setpay_type(serving.Cash);
    bill.SetMovement_Date(serving.Opened.Date());
    if (serving.Currency != 1)
        bill.Setcur_id(serving.Currency);
    bill.SetOperation_Kind(serving.OperationKind);
    if (serving.Branch != 0)
        bill.Setbill_brid(serving.Branch);
    if (serving.Delegate != 0)
        bill.SetDel_id(serving.Delegate);
    bill.Pos_id = serving.PointOfSale;
    bill.TB_ID = serving.Table;
    bill.AddTbInfo.garcon_id = serving.Waiter;
    bill.AddTbInfo.Person_num = serving.Persons;
    for (const LineSpec& line : serving.Lines)
        FCompany.AddLine(bill, line);
    if (serving.Discount != 0)
        bill.SetBillDiscount(serving.Discount);
    if (serving.DiscountPercent != 0)
        bill.SetBillDiscountPercent(serving.DiscountPercent);
    if (serving.Addition != 0)
        bill.SetBillAdd(serving.Addition);
    for (const PosPayment& payment : serving.Payments)
        bill.banklpayinfo->AddingCashPayment({.Id = payment.Currency, .Rate = payment.Rate}, payment.Value);
    EXPECT_TRUE(bill.SaveData({.GenerateNewRid = true}));

    // The program stamps the bill, its lines and its table as the orders come in and the table closes.
    Tconnection& db = FCompany.Db;
    const TBc_StorFunctions& stock = *FSession.StorFunctions;
    db.Execute(Sql("update {} set Create_Time = {} where Bill_ID = {}", stock.GetPOsBilltblName(true),
                   TimeToSql(serving.Opened), bill.bill_id));
    db.Execute(Sql("update {} set Bill_CreateTime = {} where Bill_ID = {}", stock.GetPOsBillDettblName(true),
                   serving.Opened, bill.bill_id));
    db.Execute(Sql("update {} set tb_opendt = {}, tb_Closedt = {} where Bill_id = {}", stock.GetPOsAddTbName(true),
                   serving.Opened, serving.Closed.IsZero() ? std::optional<DateTime>() : serving.Closed, bill.bill_id));
    return {bill.bill_id, bill.bill_uuid, serving.Table, serving.Waiter, serving.Delegate, bill.BillTotal()};
}

void PointOfSale::Close(const ServedBill& bill, DateTime at)
{
    FCompany.Db.Execute(Sql("update {} set tb_Closedt = {} where Bill_id = {}",
                            FSession.StorFunctions->GetPOsAddTbName(true), at, bill.Id));
}

void PointOfSale::WriteRestaurantRow(const Sql& assignments, const RestaurantEntry& entry)
{
    FCompany.Insert("res_activitylog",
                    Sql(R"({}, rml_recordtype = {}, rml_matid = {}, rml_Qnt = {}, rml_giftqnt = {}, rml_oldval = {},
                           rml_newval = {}, rml_newtbid = {}, rml_billstat = {}, rml_note = {}, rml_datetime = {},
                           rml_pcname = {}, rml_userid = {}, rml_adminid = {})",
                        assignments, entry.Action, entry.Material, entry.Quantity, entry.Gift, entry.Old, entry.New,
                        entry.NewTable, entry.BillState, entry.Note, entry.At, Computer, entry.User, entry.Admin));
}

void PointOfSale::Log(const ServedBill& bill, const RestaurantEntry& entry)
{
    WriteRestaurantRow(Sql("rml_billid = {}, rml_bill_uuid = {}, rml_tbid = {}, rml_garsonid = {}, rml_delid = {}, "
                           "rml_billval = {}",
                           bill.Id, bill.Uuid, bill.Table, bill.Waiter, bill.Delegate, bill.Total),
                       entry);
}

void PointOfSale::LogTable(int table, int waiter, const RestaurantEntry& entry)
{
    WriteRestaurantRow(Sql("rml_tbid = {}, rml_garsonid = {}", table, waiter), entry);
}

void PointOfSale::Log(const ServedBill& bill, const PosEntry& entry)
{
    FCompany.Insert("pos_activitylog",
                    Sql(R"(pml_recordtype = {}, pml_posid = {}, pml_bill_uuid = {}, pml_bill2_uuid = {}, pml_matid = {},
                           pml_oldval = {}, pml_newval = {}, pml_Qnt = {}, pml_giftqnt = {}, pml_userid = {},
                           pml_adminid = {}, pml_datetime = {}, pml_pcname = {})",
                        entry.Action, entry.PointOfSale, bill.Uuid, entry.Replacement, entry.Subject, entry.Old,
                        entry.New, entry.Quantity, entry.Gift, entry.User, entry.Admin, entry.At, Computer));
}

void PointOfSale::Queue(const ServedBill& bill, const KitchenPrintJob& job, int company)
{
    Tconnection& db = FCompany.Db;
    const QString table = db.RunSelect(Sql("select TB_Code from tb where TB_ID = {}", bill.Table), QString());
    const qint64 number = db.RunSelect(
        Sql("select bill_tid from {} where Bill_ID = {}", FSession.StorFunctions->GetPOsBilltblName(true), bill.Id),
        qint64(0));
    const QString user =
        db.RunSelect(Sql("select Name from user_permissions where User_Permissions_ID = {}", job.User), QString());
    // Compact, so that its pairs stand without blanks; the waiter's key follows the user's.
    const QJsonObject text{{"printername", job.Printer},          {"name", user},       {"tb_code", table},
                           {"bill_tid", QString::number(number)}, {"userid", job.User}, {"waiterid", bill.Waiter}};
    db.Execute(Sql(R"(insert into account_m.info_print
                      set info_print_val = {}, info_print_uuid = uuid(), info_print_compid = {}, info_print_adddt = {},
                          info_print_printdt = {}, info_print_printstat = {}, info_print_except = {},
                          info_print_billid = {}, info_print_userid = {}, info_print_garsonid = {}, info_print_tbid = {},
                          info_print_printername = {})",
                   QString::fromUtf8(QJsonDocument(text).toJson(QJsonDocument::Compact)),
                   company != 0 ? company : FSession.company->Comp_Id, job.Queued,
                   job.Printed.IsZero() ? std::optional<DateTime>() : job.Printed, job.State, job.Error, bill.Id,
                   job.User, bill.Waiter, bill.Table, job.Printer));
}
