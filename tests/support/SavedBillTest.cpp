#include "support/SavedBillTest.h"

#include "accounts/papers/PaperNote.h"

void TypedPercents::PercentTyped(const TBC_bill& bill, bool discount)
{
    (discount ? Discount : Addition) = discount ? Typed{bill.BillDiscountPercent(), bill.BillDiscount()}
                                                : Typed{bill.BillAddPercent(), bill.BillAdd()};
}

void TypedPercents::ExpectAgree(const TBC_bill& bill, const std::string& when) const
{
    // Where the prices include the VAT, a percent is of the lines as the client pays for them.
    const Extended lines = bill.AdjustmentBase();
    EXPECT_GE(double(lines), 0) << when << ": bill " << bill.bill_id;
    if (lines == 0)
        return;
    const auto expect = [&](const char* what, Extended percent, Extended value, const std::optional<Typed>& typed) {
        if (typed && typed->Percent == percent && typed->Value == value)
            return;
        EXPECT_AMOUNT(bill.Round(percent * lines / 100), double(value))
            << when << ": bill " << bill.bill_id << ", " << what << " percent of " << double(percent) << " on "
            << double(lines);
    };
    expect("a discount", bill.BillDiscountPercent(), bill.BillDiscount(), Discount);
    expect("an addition", bill.BillAddPercent(), bill.BillAdd(), Addition);
}

void SavedBillTest::TearDown()
{
    ExpectSoundBooks(Db);
    SessionTest::TearDown();
}

void SavedBillTest::BuyStock()
{
    Save(Template::OpeningStockBill, NoClient, {{oil, 100, 10}, {rice, 50, 6}});
}

SavedBillTest::Bill SavedBillTest::Save(int type, int party, const QList<LineSpec>& lines)
{
    Bill bill = company.NewBill(type, party, lines);
    EXPECT_TRUE(bill->SaveData());
    return bill;
}

SavedBillTest::Bill SavedBillTest::From(int type, const TBC_bill& origin)
{
    Bill bill = company.NewBill(type, NoClient);
    IntArray kept;
    bill->LoadRef({origin.bill_id}, kept);
    return bill;
}

Extended SavedBillTest::Cost(const TBC_bill& bill, int material)
{
    return Db.RunSelect(Sql("select costBuyprice from bill_detail where Bill_ID = {} and Process_Material_ID = {}",
                            bill.bill_id, material),
                        -1.0L);
}

QStringList BooksSnapshot(Tconnection& db)
{
    static const QStringList Renewed{
        "alteruid", "alterdatetime", "Bill_Detail_ID",  "Process_Id",    "Create_Date",  "MM_Id",     "bp_id",
        "bamm_id",  "Bn_CTime",      "bill_changed_at", "bn_changed_at", "bill_changes", "bn_changes"};
    static const QList<Sql> Sources{
        "* from bill",
        "* from bill_detail",
        "* from bill_paymentsdet",
        "* from bill_addmmdetails",
        "billref_orginbillid, billref_subbillid from bill_references",
        "* from acc_bonds",
        "* from acc_moneymoves",
        "br_fbn_id, br_sbn_id, br_value from bond_relations",
        "pc_Orginid, pc_value, pc_MaturityDate, pc_Bnid from payment_conditions",
        "Acc_Id, acc_madeanBal, acc_daenBal from acc_account where acc_madeanBal != 0 or acc_daenBal != 0",
        "* from mat_balancing where mat_inamount != 0 or mat_outamount != 0 or mat_totalprice != 0",
    };
    QStringList texts;
    for (const Sql& source : Sources) {
        const TQuery rows = db.Query(Sql("select {}", source));
        for (const Row& row : rows) {
            QStringList values;
            for (const TField& field : rows.Fields) {
                const QString value = row[field.FieldName].AsString();
                if (!value.isEmpty() && value != "0" && !Renewed.contains(field.FieldName, Qt::CaseInsensitive))
                    values << field.FieldName + u'=' + value;
            }
            texts << values.join(u' ');
        }
    }
    return texts;
}

std::string RowChanges(const QStringList& before, QStringList after)
{
    QString changes;
    for (const QString& row : before)
        if (!after.removeOne(row))
            changes += "- " + row + u'\n';
    for (const QString& row : after)
        changes += "+ " + row + u'\n';
    return changes.toStdString();
}

std::shared_ptr<TBC_PaperNote> NewCheque(Tu_session& session, const TestClient& client)
{
    auto cheque = std::make_shared<TBC_PaperNote>(session);
    cheque->SetPaperTypeId(Template::Cheque);
    cheque->pn_number = "701";
    cheque->pn_value = 1000;
    cheque->pn_fto_accid = client.Account;
    cheque->pn_ClientId = client;
    cheque->pn_Client_accid = client.AccountLink;
    return cheque;
}
