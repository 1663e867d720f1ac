// The fixture of the tests of bill lines: an open bill, lines made from the materials' cards, and the events heard.
#pragma once

#include "documents/lines/LineContext.h"
#include "documents/lines/MaterialRow.h"
#include "support/SessionTest.h"

#include <gmock/gmock.h>

class LineTest : public SessionTest
{
protected:
    using Figures = std::vector<std::vector<double>>;

    void Open(int type = Template::SalesBill)
    {
        bill = std::make_unique<TBC_bill>(session, type);
        bill->SetClassExternalEvents({.ErrorMsg = [this](const QString& text) { Messages << text; },
                                      .BillEvent = [this](void*, int id) { Events << id; }});
    }

    std::unique_ptr<TDc_bill_detail> NewLine(const TestMaterial& material, Extended price, int unit = 0)
    {
        if (!bill)
            Open();
        auto line = Lines().CreateBillDetail();
        ReadMaterialRow(*line, Db.Query(Sql(R"(select {}, Material_aname as Mat_Name
                                               from material join units on Ut_Mat_ID = Material_id where Ut_Id = {})",
                                            MaterialRowColumns(), material.Units[unit])));
        line->FUnit_ID = material.Units[unit];
        line->Mat_VatUsePercent = true;
        line->DoSetPrice(price);
        return line;
    }

    TDc_bill_detail& Add(const TestMaterial& material, Extended quantity, Extended price, int unit = 0)
    {
        auto created = NewLine(material, price, unit);
        TDc_bill_detail& line = Lines().Add(std::move(created));
        line.SetUnitAmount(quantity);
        return line;
    }

    TDc_bill_detailsList& Lines() const { return *bill->bill_detailsList; }

    // A row for each line, to six decimals.
    template <class... Readers>
    static Figures TableOf(const TDc_bill_detailsList& lines, Readers... readers)
    {
        Figures table;
        for (const auto& line : lines)
            table.push_back({double(RoundToDigits(std::invoke(readers, *line), -6))...});
        return table;
    }
    template <class... Readers>
    Figures Table(Readers... readers) const
    {
        return TableOf(Lines(), readers...);
    }

    using Line = TDc_bill_detail;
    std::unique_ptr<TBC_bill> bill;
    QList<int> Events;
};
