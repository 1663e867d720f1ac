// A material search among 100,000 against one bare LIKE over the same columns, and a scanned barcode among 100,000
// materials against among 1,000, by the barcodes alone and together with the texts.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "find/Find.h"

namespace {

constexpr int Many = 100'000;
constexpr int Few = 1'000;

// While it lives, the session reads a database that holds nothing but that many materials with two units each.
class Catalogue
{
public:
    Catalogue(Tu_session& session, int count)
        : FConnection(*session.Connection), FCompany(FConnection.RunSelect("select database()", ""))
    {
        FConnection.Execute(Sql("use {}", Identifier(BenchServer(QString("catalogue_%1").arg(count)).Database)));
    }
    ~Catalogue() { FConnection.RunCommand(Sql("use {}", FCompany)); }

    void Fill(int count) const
    {
        FConnection.Execute(Sql(R"(
            create or replace table material like {}.material;
            create or replace table units like {}.units;
            insert into material (Material_id, Material_code, Material_aname, Material_ename, Material_Class_ID)
            select seq, lpad(seq, 6, '0'), concat('زيت زيتون ', seq), concat('Olive oil ', seq), 1 from seq_1_to_{};
            insert into units (Ut_Mat_ID, UT_Order, ut_Barcode)
            select Material_id, seq, concat('62', seq, lpad(Material_id, 10, '0')) from material, seq_1_to_2;
            analyze table material, units)",
                                FCompany, FCompany, count));
    }

private:
    Tconnection& FConnection;
    Identifier FCompany;
};

void Expect(const DataSet& rows, int count)
{
    if (rows.RecordCount() != count)
        throw Exception(QString("Found %1 rows instead of %2").arg(rows.RecordCount()).arg(count));
}

const Benchmark Lookup("lookup", [] {
    Tu_session& session = BenchSession(CompanySize::Small);
    TBC_Find finder(session, SearchTag::Materials);
    const Catalogue catalogue(session, Many);
    catalogue.Fill(Many);

    const QString text = "زيتون 7777";
    const Sql bare(R"(select Material_id, Material_code, Material_aname
                      from material
                      where concat_ws(' ', Material_code, Material_aname, Material_BarCode, Material_ename, Manufactured_By,
                                      Material_Color, Material_Note, Material_Size, Material_Chemical, Material_Source)
                            like {})",
                   SqlLikeStr(text));
    Compare(
        "lookup",
        [&] {
            finder.find(text);
            Expect(finder.QFind, 19);
        },
        [&] { Expect(session.Connection->Query(bare), 19); });
});

const Benchmark Barcode("barcode", [] {
    Tu_session& session = BenchSession(CompanySize::Small);
    TBC_Find finder(session, SearchTag::MaterialsByBarcode);
    finder.Set_STag_MatProcBarcode_Params({.MatchBarcode = true});
    for (const int count : {Many, Few})
        Catalogue(session, count).Fill(count);

    const auto scanAmong = [&](int count, int scans) {
        const Catalogue catalogue(session, count);
        for (int material = 1; material <= count; material += count / scans) {
            finder.find(QString("622%1").arg(material, 10, 10, QChar('0')));
            Expect(finder.QFind, 1);
        }
    };
    Compare(
        "barcode", [&] { scanAmong(Many, 200); }, [&] { scanAmong(Few, 200); });

    // Without MatchBarcode the texts of every material are searched as well, which no index can serve.
    finder.Set_STag_MatProcBarcode_Params({});
    Compare(
        "barcode-text", [&] { scanAmong(Many, 20); }, [&] { scanAmong(Few, 20); });
});

}  // namespace
