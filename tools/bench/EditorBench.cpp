// Changing the quantity of a line in the bill editor until the screen is painted again, on a bill of 500 lines and on
// one of 5,000 against one of 50; and the time of that change at 5,000 lines against one frame.
#include "app/DataModule.h"
#include "app/documents/bills/BillForm.h"
#include "app/visits/DelegateVisit.h"
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "documents/finder/MaterialFinder.h"
#include "documents/lines/BillDetail.h"

namespace {

// A stored credit sale of that many lines, one piece of each of the first materials. It is kept, in the company that
// no other measure reads.
int StoredSale(Tu_session& session, int lines)
{
    TBC_bill bill(session, 1);
    bill.SetClient(BenchCompany::RegularClient);
    bill.Setpay_type(false);
    TFindBillMatList finder(bill);
    IdList materials;
    for (int material = 1; material <= lines; ++material)
        materials << material;
    finder.GetMats({.SearchBy = {.All = true}, .Matlist = materials, .GetAllMat = true});
    for (const auto& found : finder)
        found->SetWantedAmt(1);
    finder.AddItemsToBillDetails();
    bill.SaveData();
    return bill.bill_id;
}

struct OpenEditor
{
    OpenEditor(TDataModule1& app, int billId) : Form(app, {.BillId = billId, .TypeId = 1})
    {
        Form.setGeometry(0, 0, 1280, 800);
        Form.show();
        QApplication::processEvents();
    }

    // Each round sets another quantity, so that every round changes the line.
    void ChangeQuantity()
    {
        TDc_bill_detail& line = Form.Bill().bill_detailsList->GetItem(Form.Bill().bill_detailsList->Count() / 2);
        line.SetUnitAmount(line.UnitAmount() == 2 ? 3 : 2);
        Form.repaint();
    }

    TFBill Form;
};

// Answers the median time of the edit of the large bill.
double CompareEdits(const QString& name, int lines)
{
    UseBenchServer();
    TDataModule1 app;
    BenchLogIn(app.Session, CompanySize::Kept);
    app.Visit = std::make_shared<TBC_DelegateVisit>(app.Session);
    const int large = StoredSale(app.Session, lines);
    const int small = StoredSale(app.Session, 50);

    OpenEditor many(app, large);
    OpenEditor few(app, small);
    return Compare(
               name, [&] { many.ChangeQuantity(); }, [&] { few.ChangeQuantity(); }, 21)
        .first;
}

const Benchmark EditorEdit("editor-edit", [] { CompareEdits("editor-edit", 500); });

const Benchmark Editor5000("editor-5000",
                           [] { PrintMeasure("editor-5000 frame", CompareEdits("editor-5000", 5'000), 16, "ms"); });

}  // namespace
