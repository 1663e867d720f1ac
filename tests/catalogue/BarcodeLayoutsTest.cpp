#include "catalogue/BarcodeLayouts.h"
#include "catalogue/stock/StorFunctions.h"
#include "session/options/Options.h"
#include "support/SessionTest.h"

using enum BarcodePart;

class BarcodeLayouts : public SessionTest
{
protected:
    void AddLayout(const QString& startCode, const QList<TDc_BarcodeItem>& items)
    {
        const int group = company.Insert("barcode_groups", Sql("bgroup_startcode = {}", startCode));
        for (const TDc_BarcodeItem& item : items) {
            company.Insert("barcode_combination",
                           Sql(R"(Bc_groupid = {}, bc_type = {}, bc_startcode = {}, bc_endcode = {}, bc_StartIndex = {},
                                  bc_EndIndex = {}, bc_length = {})",
                               group, item.Fieldtype, item.StartCode, item.EndCode, item.StartIndex, item.EndIndex,
                               item.Length));
        }
        LoginAsAdmin();
    }

    ScannedLabel Scan(const QString& text) { return session.Options->BarcodeSection->sparateMat_wigth(text); }
};

TEST_F(BarcodeLayouts, PartsOfFixedLengthFollowEachOther)
{
    AddLayout("2", {{.Length = 2},
                    {.Fieldtype = MaterialCode, .Length = 5},
                    {.Fieldtype = Weight, .Length = 2},
                    {.Fieldtype = WeightDecimals, .Length = 3}});
    AddLayout("21", {{MaterialCode}});
    const ScannedLabel label = Scan("2100042012507");
    EXPECT_TRUE(label);
    EXPECT_EQ(label.CurBarcode, "00042");
    EXPECT_EQ(label.CurWieght, 1.25);
    EXPECT_EQ(label.Price, -1);

    const ScannedLabel malformed = Scan("210004207x50");
    EXPECT_FALSE(malformed);
    EXPECT_EQ(malformed.CurBarcode, "210004207x50");
    EXPECT_EQ(malformed.CurWieght, 1);
    EXPECT_EQ(session.StorFunctions->GetMatBarcode("2100042012507"), "00042");
    EXPECT_EQ(session.StorFunctions->GetMatBarcode("6100042012507"), "6100042012507");
}

TEST_F(BarcodeLayouts, NeighboursShareTheirSeparators)
{
    const int red = company.Insert("mat_specdef", "msd_sectionid = 0, msd_code = 'R', msd_name = 'Red'");
    AddLayout("", {{MaterialCode, "", "*"}, {Price, "", "*"}, {Color, "", "*"}, {SerialNumber}});
    const ScannedLabel label = Scan("A17*12.5*R*SN9");
    EXPECT_EQ(label.CurBarcode, "A17");
    EXPECT_EQ(label.Price, 12.5);
    EXPECT_EQ(label.MatSpec.ColorId, red);
    EXPECT_EQ(label.Sn, "SN9");
    EXPECT_EQ(Scan("A17").CurBarcode, "A17");
}

TEST_F(BarcodeLayouts, AnExpiryDateMustExist)
{
    const FixedClock clock(DateTime::FromDate(2024, 1, 1));
    AddLayout("e", {{MaterialCode, "", "", 2, 3},
                    {ExpiryYear, "", "", 4, 5},
                    {ExpiryMonth, "", "", 6, 7},
                    {ExpiryDay, "", "", 8, 9}});
    EXPECT_EQ(Scan("E77260228").ExpireDate, DateTime::FromDate(2026, 2, 28));
    EXPECT_TRUE(Scan("E77260231"));
    EXPECT_TRUE(Scan("E77260231").ExpireDate.IsZero());
    for (const char* bad : {"E77261301", "E77260100", "E77260132", "E77000101"})
        EXPECT_FALSE(Scan(bad)) << bad;
}
