// The bill of the editor with what belongs to it beyond the screen: the visit's event, the paper note that pays it,
// the lines of its printout and the bills that it may be made from.
#pragma once

#include "core/sql/Sql.h"
#include "documents/Bill.h"
#include "reports/printing/ReportEngine.h"

#include <QStringList>

class TDataModule1;

// How the bill is paid, as the screen shows it.
enum class BillPayKind
{
    Cash,
    Later,
    Cheque,
};

struct BillPrintout
{
    BillPayKind PayKind = BillPayKind::Cash;
    QString CostCentreName = {};
};

class BillDocument
{
public:
    BillDocument(TDataModule1& app, int typeId, bool forVisit);
    Q_DISABLE_COPY_MOVE(BillDocument)

    bool IsStored() const { return Bill.bill_id != 0; }
    int TypeId() const { return Bill.Bill_Type_ID(); }

    // A new bill of the visit gets its event in the same transaction. A broken rule rises; a question answered with no
    // gives false. Either way the bill and the visit are as they were, and saving again works.
    bool Save();
    // With its paper note, and the events of both. Rises like Save.
    bool Delete();
    // The paper note made from this bill, or 0.
    int PaperNoteId() const;

    QStringList PrintVariables(const BillPrintout& printout) const;
    // The lines as the screen shows them, with what each booked where the bill carries VAT: its net after its share of
    // the bill's discount, addition and rounding, its VAT and the two together, in the bill's currency. `lines` holds
    // the line of each row, or null. Each line's total is at the cent, the last priced line taking the rest, so that
    // the column adds up to the lines' total.
    TReportGrid PrintedLines(TReportGrid shown, const QList<const TDc_bill_detail*>& lines) const;
    // Offered to the bill's own client.
    QString ClientMail() const;

    // The extra condition on the bills that this one may be made from; empty when there is none.
    Sql ReferenceCondition(bool editing) const;

    TBC_bill Bill;
    const bool ForVisit;

private:
    void PrintLineTotals(TReportGrid& shown, const QList<const TDc_bill_detail*>& lines) const;

    TDataModule1& FApp;
};
