#include "session/Dc_Functions.h"
#include "session/writers/CustomFieldWriter.h"
#include "support/SessionTest.h"

namespace {

using enum CustomFieldType;

class CustomFields : public SessionTest
{
protected:
    int Define(CustomFieldRow field)
    {
        field.CardID = CustomCard::Client;
        const int id = insup_custom_fields(session, field);
        fields.GetCustomFieldForCard(CustomCard::Client);
        return id;
    }

    StrArray Stored(int clientId)
    {
        StrArray values;
        const Sql select("select Client_ID {} from client where Client_ID = {}",
                         TCustomField::AddCustomFieldsToQuery(session, CustomCard::Client), clientId);
        fields.FillCustomFieldsArrayFrmQry(values, Db.Query(select), true);
        return values;
    }

    QString Shown(int year, int month, int day)
    {
        return session.Functions->Date2Str(DateTime::FromDate(year, month, day));
    }

    TCustomField fields{session};
    const int client = company.AddClient();
};

struct FakeGrid : CustomFieldGrid
{
    void AddFieldColumn(const Column& column) override { Columns << column; }
    QString CellText(const QString& column, int row) const override { return Cells[{column, row}]; }
    void SetCellText(const QString& column, int row, const QString& text) override { Cells[{column, row}] = text; }

    QList<Column> Columns;
    QMap<std::pair<QString, int>, QString> Cells;
};

TEST_F(CustomFields, ValuesOfEveryTypeComeBackAsTheyWereSaved)
{
    Define({.FieldName = "order", .Type = Integer});
    Define({.FieldName = "remark", .Type = Text});
    Define({.Type = NoColumn, .Name = "A heading"});
    Define({.FieldName = "since", .Type = Date});
    Define({.FieldName = "opens", .Type = Time});
    Define({.FieldName = "share", .Type = Decimal});
    EXPECT_EQ(Stored(client), StrArray({"", "", "", "", "0"}));

    const StrArray values{"1200", "it's \\ fine", Shown(2024, 2, 29), "08:30:00", "12.25"};
    fields.SaveRecord(client, values);
    EXPECT_EQ(Stored(client), values);

    fields.SaveRecord(client, {});
    EXPECT_EQ(Stored(client), StrArray({"0", "", session.Functions->Date2Str(Today()), "00:00:00", "0"}));
}

TEST_F(CustomFields, LoadsTheChosenFieldsInTheirOrderWithDefaults)
{
    const int count = Define({.FieldName = "crates", .Type = Integer, .DefVal = "4", .GroupId = 2});
    Define({.FieldName = "due", .Type = Date, .DefVal = "3", .Index = 2});
    Define({.FieldName = "born", .Type = Date, .Required = true, .Index = 1});

    StrArray values;
    fields.SetCustomFieldsDefaluts(values);
    EXPECT_EQ(values, StrArray({Shown(1900, 1, 1), session.Functions->Date2Str(Db.NowServer().AddDays(3)), "4"}));
    fields.SetCustomFieldsDefaluts(values, true);
    EXPECT_EQ(values, StrArray({Shown(1900, 1, 1), "", ""}));

    for (const auto& [ids, expected] : {std::pair{QString("-"), 3}, {"", 0}, {QString::number(count), 1}}) {
        fields.GetCustomFieldForCard(CustomCard::Client, {TCustomField::ParseFieldIds(ids)});
        EXPECT_EQ(fields.Count, expected);
    }
    EXPECT_EQ(fields.FieldsArr[0].FieldQueryNAme, "clientcrates");
}

TEST_F(CustomFields, ChecksRequiredAndUniqueValues)
{
    Define({.FieldName = "licence", .Required = true, .Unique = true});
    fields.SaveRecord(client, {"L-1"});

    EXPECT_REFUSED(fields.CheckCustomFieldsData(0, {""}), 1410);
    EXPECT_REFUSED(fields.CheckCustomFieldsData(0, {"L-1"}), 1411);
    EXPECT_TRUE(fields.CheckCustomFieldsData(client, {"L-1"}) && fields.CheckCustomFieldsData(0, {"L-2"}));
}

TEST_F(CustomFields, AGridShowsAndSavesThem)
{
    Define({.FieldName = "size", .Type = Choice, .ENumValues = R"(Small'"Very large")"});
    fields.SaveRecord(client, {"Small"});
    FakeGrid grid;
    fields.CustomFieldToSGrid(grid, {.AddAfterCol = 2});
    EXPECT_EQ(grid.Columns.at(0).PickList, QStringList({"Small", "Very large"}));
    EXPECT_EQ(grid.Columns.at(0).Position, 3);

    fields.SetCustomFieldForSgRow(grid, 7, client);
    EXPECT_EQ(grid.CellText("clientsize", 7), "Small");
    grid.SetCellText("clientsize", 7, "Very large");
    fields.SaveRecord(client, grid, 7);
    EXPECT_EQ(Stored(client), StrArray({"Very large"}));
}

TEST_F(CustomFields, OnlyAChangeOfTypeEmptiesTheColumn)
{
    const int id = Define({.FieldName = "code"});
    fields.SaveRecord(client, {"abc"});
    Define({.Id = id, .FieldName = "code", .Name = "Code", .Length = 100});
    insup_custom_fields(session, {.Id = id, .Type = Integer, .Index = 4}, {.IndexOnly = true});
    EXPECT_EQ(Stored(client), StrArray({"abc"}));
    EXPECT_EQ(company.Count("custom_fields", "CustomFields_length = 256 and CustomFields_Index = 4"), 1);

    ExpectDatabaseError("too long");
    EXPECT_THROW(Define({.Id = id, .FieldName = "code", .Type = Integer, .Name = QString(300, u'x')}), EDatabaseError);
    EXPECT_EQ(Stored(client), StrArray({"abc"}));

    Define({.Id = id, .FieldName = "code", .Type = Integer});
    EXPECT_EQ(Stored(client), StrArray({""}));
    EXPECT_EQ(company.Count("transactions_log", "tran_orgin = 15 and tran_type = 2 and tran_uuid != ''"), 3);
}

TEST_F(CustomFields, ALineFieldIsMirroredInItsSiblingKinds)
{
    CustomFieldRow field{.CardID = CustomCard::BillLine, .FieldName = "batch_note"};
    field.Id = insup_custom_fields(session, field, {.WithSiblings = true});
    field.Name = "Batch";
    insup_custom_fields(session, field, {.WithSiblings = true});

    EXPECT_EQ(
        Db.SelectIds("select CustomFields_CardID from custom_fields where CustomFields_Name = 'Batch' order by 1"),
        IdList({7, 9, 10, 12}));
    EXPECT_EQ(company.Count("custom_fields"), 4);
    const int line = company.Insert("pos_bill_detail", "Bill_ID = 1");
    fields.GetCustomFieldForCard(CustomCard::PosBillLine);
    fields.SaveRecord(line, {"B7"});
    EXPECT_EQ(fields.FieldsArr.at(0).FieldId, field.Id);
    EXPECT_EQ(company.Count("pos_bill_detail", "batch_note = 'B7'"), 1);
}

TEST_F(CustomFields, NeverTouchTheProgramsOwnColumns)
{
    for (int kind = CustomCard::Material; kind <= CustomCard::PaperNote; ++kind) {
        const CardColumns columns = GetCardColumns(session, kind);
        EXPECT_EQ(columns.Custom, QStringList()) << "list them in CustomFieldColumns.cpp";
        EXPECT_TRUE(columns.BuiltIn.contains(GetCustomFieldsKeyField(kind).toLower())) << kind;
    }
    for (const char* name : {"CLIENT_NAME", "Client_Age", "a`; drop table bill", ""})
        EXPECT_REFUSED(Define({.FieldName = name}), 1412);

    // As an import brings them.
    for (const char* name : {"Client_Name", "a b", "imported"})
        company.Insert("custom_fields", Sql("CustomFields_CardID = 1, CustomFields_FieldName = {}", QString(name)));
    EXPECT_FALSE(SyncCustomFieldsColumns(session));
    fields.GetCustomFieldForCard(CustomCard::Client);
    ASSERT_EQ(fields.Count, 1);
    EXPECT_EQ(fields.FieldsArr[0].FieldNAme, "imported");
}

}  // namespace
