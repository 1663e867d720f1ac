#include "documents/parts/SideRecords.h"

#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"
#include "session/writers/RowWriter.h"

namespace {

using Line = StoredBillLine;
constexpr auto LineFields = std::tuple{
    Field{"Bill_Detail_ID", &Line::Bill_Detail_ID, Stored::NullIfZero},
    Field{"Process_Material_ID", &Line::Process_Material_ID},
    Field{"Price", &Line::Price},
    Field{"User_ID", &Line::User_ID},
    Field{"Is_Active", &Line::Is_Active},
    Field{"Create_Date", &Line::Create_Date, Stored::DateOnly},
    Field{"Acc_Notes", &Line::Acc_Notes},
    Field{"Is_Process", &Line::Is_Process},
    Field{"Process_Id", &Line::Process_Id},
    Field{"Amount", &Line::Amount},
    Field{"Store_From_ID", &Line::Store_From_ID},
    Field{"Store_To_ID", &Line::Store_To_ID},
    Field{"Expire_Date", &Line::Expire_Date, Stored::DateOnly},
    Field{"Unit_ID", &Line::Unit_ID},
    Field{"Statistics_Amount", &Line::Statistics_Amount},
    Field{"Mat_Gift", &Line::Mat_Gift},
    Field{"m_sn", &Line::m_sn, Stored::Trimmed},
    Field{"m_length", &Line::m_length},
    Field{"m_width", &Line::m_width},
    Field{"m_height", &Line::m_height},
    Field{"m_count", &Line::m_count},
    Field{"Matserv_id", &Line::Matserv_id},
    Field{"MatDiscount", &Line::MatDiscount},
    Field{"costprice", &Line::costprice},
    Field{"costBuyprice", &Line::costBuyprice},
    Field{"per_level", &Line::per_level},
    Field{"CalcUt_id", &Line::CalcUt_id},
    Field{"MatAdd", &Line::MatAdd},
    Field{"RefId", &Line::RefId, Stored::Trimmed},
    Field{"bd_colorid", &Line::bd_colorid},
    Field{"bd_sizeid", &Line::bd_sizeid},
    Field{"bd_Sourceid", &Line::bd_Sourceid},
    Field{"bd_percentid", &Line::bd_percentid},
    Field{"bd_vatper", &Line::bd_vatper},
    Field{"bd_vatval", &Line::bd_vatval},
    Field{"bd_dicountper", &Line::bd_dicountper},
    Field{"MatDiscount2", &Line::MatDiscount2},
    Field{"bd_dicountper2", &Line::bd_dicountper2},
    Field{"bd_insurper", &Line::bd_insurper},
    Field{"bd_insurval", &Line::bd_insurval},
    Field{"bd_buynewval", &Line::bd_buynewval},
    Field{"bd_ccid", &Line::bd_ccid},
    Field{"bd_delvstor", &Line::bd_delvstor},
    Field{"bd_delvtostor", &Line::bd_delvtostor},
    Field{"continuousinv_price", &Line::continuousinv_price},
    Field{"bd_sellprice", &Line::bd_sellprice},
    Field{"bd_pofferid", &Line::bd_pofferid},
};

constexpr auto PostingFields = std::tuple{
    Field{"bamm_acc_id", &ExtraPostingRow::bamm_acc_id},
    Field{"bamm_cc_id", &ExtraPostingRow::bamm_cc_id},
    Field{"bamm_val", &ExtraPostingRow::bamm_val},
    Field{"bamm_effect_cost", &ExtraPostingRow::bamm_effect_cost},
    Field{"bamm_date", &ExtraPostingRow::bamm_date},
    Field{"bamm_racc_id", &ExtraPostingRow::bamm_racc_id},
    Field{"bamm_cur_id", &ExtraPostingRow::bamm_cur_id},
    Field{"bamm_cur_Equal", &ExtraPostingRow::bamm_cur_Equal},
    Field{"bamm_note", &ExtraPostingRow::bamm_note, Stored::Trimmed},
    Field{"bamm_origin", &ExtraPostingRow::bamm_origin},
};

constexpr auto TableFields = std::tuple{
    Field{"Person_num", &AddTbInfoRec::Person_num},
    Field{"orcst_person", &AddTbInfoRec::orcst_person},
    Field{"orcst_tb", &AddTbInfoRec::orcst_tb},
    Field{"opentb_person", &AddTbInfoRec::opentb_person},
    Field{"section_tax", &AddTbInfoRec::SectionTaxPer},
    Field{"Nomainclasstax", &AddTbInfoRec::NomainclasstaxPer},
    Field{"bill_tax", &AddTbInfoRec::TaxPer},
    Field{"discount_val", &AddTbInfoRec::discount_val},
    Field{"garcon_id", &AddTbInfoRec::garcon_id},
    Field{"bill_taxvatval", &AddTbInfoRec::bill_taxvatval},
    Field{"bill_taxvatper", &AddTbInfoRec::bill_taxvatper},
    Field{"Nomainclasstaxval", &AddTbInfoRec::NomainclasstaxVal},
    Field{"section_taxval", &AddTbInfoRec::SectionTaxVal},
    Field{"bill_taxVal", &AddTbInfoRec::TaxValue},
    Field{"havetax", &AddTbInfoRec::havetax},
};

constexpr auto HotelFields = std::tuple{
    Field{"ho_fid", &HotelOperationRow::ho_fid},
    Field{"ho_resdetid", &HotelOperationRow::ho_resdetid},
    Field{"ho_date", &HotelOperationRow::ho_date, Stored::DateOnly},
    Field{"ho_value", &HotelOperationRow::ho_value},
    Field{"ho_curid", &HotelOperationRow::ho_curid},
    Field{"ho_CurEqual", &HotelOperationRow::ho_CurEqual},
    Field{"ho_type", &HotelOperationRow::ho_type},
    Field{"ho_orginid", &HotelOperationRow::ho_orginid},
    Field{"ho_Note", &HotelOperationRow::ho_Note, Stored::Trimmed},
    Field{"ho_percentage", &HotelOperationRow::ho_percentage},
    Field{"ho_uId", &HotelOperationRow::ho_uId},
    Field{"ho_create_datetime", &HotelOperationRow::ho_create_datetime},
};

constexpr auto DeliveryFields = std::tuple{
    Field{"Bdel_DriverId", &TDelivryRec::Bdel_DriverId},
    Field{"Bdel_value", &TDelivryRec::Bdel_value},
    Field{"Bdel_stat", &TDelivryRec::Bdel_stat},
    Field{"Bdel_clientaddress", &TDelivryRec::Bdel_clientaddress, Stored::Trimmed},
    Field{"Bdel_clienttel", &TDelivryRec::Bdel_clienttel, Stored::Trimmed},
    Field{"Bdel_clientcountry", &TDelivryRec::Bdel_clientcountry, Stored::Trimmed},
};

Sql MomentOrNull(DateTime moment)
{
    return moment > DateTime() ? DateTimeToSql(moment) : Sql("null");
}

int KeyFor(OPerationMode mode, int id)
{
    return mode == MyInsert ? 0 : id;
}

Sql ScriptStatement(const RowKey& key, const Sql& assignments)
{
    if (key.Id == 0)
        return Sql("insert into {} set {};", key.Table, assignments);
    return Sql("update {} set {} where {} = {};", key.Table, assignments, key.Column, key.Id);
}

Sql PostingColumns(const SqlValue& billId, const ExtraPostingRow& row)
{
    return Sql("bamm_bill_id = {}, {}", billId, AssignFields(row, PostingFields));
}

Sql NewTableColumns(const SqlValue& billId, const AddTbInfoRec& table, DateTime opened)
{
    return Sql("Bill_id = {}, tb_opendt = {}, tb_Closedt = {}, {}", billId, MomentOrNull(opened),
               MomentOrNull(table.tb_Closedt), AssignFields(table, TableFields));
}

Sql DeliveryColumns(const SqlValue& billId, const TDelivryRec& delivery)
{
    return Sql(
        "bdel_Billid = {}, Bdel_requestdatetime = {}, Bdel_Deliverdatetime = {}, Bdel_Delivereddatetime = {}, {}",
        billId, MomentOrNull(delivery.Bdel_requestdatetime), MomentOrNull(delivery.Bdel_Deliverdatetime),
        MomentOrNull(delivery.Bdel_Delivereddatetime), AssignFields(delivery, DeliveryFields));
}

}  // namespace

int insert_bill_detail(Tu_session& session, BillDetailRow row, const Sql& table)
{
    StoredBillLine& line = row.Line;
    line.costprice = row.CostPrice();
    line.bd_ccid = row.CostCentre();
    return session.Connection->ExecuteInsert(Sql(R"(insert into {}
               set Bill_ID = {}, bd_Ref_uuid = {}, mat_col = nullif({}, ''), Bill_CreateTime = {}, Bill_DelivTime = {},
                   {})",
                                                 table, row.Bill_ID, QuotedSqlStr(row.bd_Ref_uuid),
                                                 QuotedSqlStr(line.mat_col), MomentOrNull(line.Bill_CreateTime),
                                                 MomentOrNull(line.Bill_DelivTime), AssignFields(line, LineFields)),
                                             line.Bill_Detail_ID);
}

QList<int> insert_bill_details(Tu_session& session, QList<BillDetailRow> rows)
{
    if (rows.size() == 1)
        return {insert_bill_detail(session, rows.front())};
    QList<Sql> columns{"Bill_ID", "bd_Ref_uuid", "mat_col", "Bill_CreateTime", "Bill_DelivTime"};
    ForEachField(LineFields, [&](const auto& field) { columns << FieldDetail::Column(field.Name); });
    QList<Sql> values;
    for (BillDetailRow& row : rows) {
        StoredBillLine& line = row.Line;
        line.costprice = row.CostPrice();
        line.bd_ccid = row.CostCentre();
        QList<Sql> value{Sql("{}", row.Bill_ID), QuotedSqlStr(row.bd_Ref_uuid),
                         Sql("nullif({}, '')", QuotedSqlStr(line.mat_col)), MomentOrNull(line.Bill_CreateTime),
                         MomentOrNull(line.Bill_DelivTime)};
        ForEachField(LineFields,
                     [&](const auto& field) { value << Sql("{}", FieldDetail::ToSql(line.*field.Member, field.As)); });
        values << Sql("({})", Sql::Join(value));
    }
    Tconnection& connection = *session.Connection;
    connection.Execute(Sql("insert into bill_detail ({}) values {}", Sql::Join(columns), Sql::Join(values)));
    // The rows of one statement take rising keys in their order, after every key that the bill had.
    const IdList ids = connection.SelectIds(
        Sql("select Bill_Detail_ID from bill_detail where Bill_ID = {} and Bill_Detail_ID >= last_insert_id() "
            "order by Bill_Detail_ID",
            rows.front().Bill_ID));
    if (ids.size() != rows.size())
        throw Exception(QString("The bill's %1 lines took %2 keys").arg(rows.size()).arg(ids.size()));
    return ids;
}

int insup_bill_addmmdetails(Tu_session& session, OPerationMode mode, int billId, const ExtraPostingRow& row)
{
    return WriteRow(*session.Connection, {"bill_addmmdetails", "bamm_id", KeyFor(mode, row.bamm_id)},
                    PostingColumns(billId, row));
}

Sql insup_pos_bill_addmmdetails(OPerationMode mode, const Sql& billId, const ExtraPostingRow& row)
{
    return ScriptStatement({"pos_bill_addmmdetails", "bamm_id", KeyFor(mode, row.bamm_id)},
                           PostingColumns(billId, row));
}

void update_add_tb(Tu_session& session, const AddTbInfoRec& table)
{
    session.Connection->Execute(Sql("update add_tb set tb_Closedt = ifnull({}, tb_Closedt), {} where Addtb_id = {}",
                                    MomentOrNull(table.tb_Closedt), AssignFields(table, TableFields), table.Addtb_id));
}

int insert_add_tb(Tu_session& session, int billId, const AddTbInfoRec& table, DateTime opened)
{
    return WriteRow(*session.Connection, {"add_tb", "Addtb_id"}, NewTableColumns(billId, table, opened));
}

Sql insert_pos_add_tb(const Sql& billId, const AddTbInfoRec& table, DateTime opened)
{
    return ScriptStatement({"pos_add_tb", "Addtb_id"}, NewTableColumns(billId, table, opened));
}

int insup_hotel_operation(Tu_session& session, OPerationMode mode, const HotelOperationRow& row)
{
    const bool isNew = mode == MyInsert;
    if (isNew ? row.ho_value == 0 : row.ho_id == 0)
        return 0;
    return WriteRow(*session.Connection, {"hotel_operation", "ho_id", KeyFor(mode, row.ho_id)},
                    AssignFields(row, HotelFields), Sql("ho_id = {}", NullIfZero(row.ho_id)));
}

int insup_bill_Delivery(Tu_session& session, OPerationMode mode, int billId, const TDelivryRec& delivery)
{
    return WriteRow(*session.Connection, {"bill_Delivery", "bdel_id", KeyFor(mode, delivery.bdel_id)},
                    DeliveryColumns(billId, delivery));
}

Sql insup_pos_bill_Delivery(OPerationMode mode, const Sql& billId, const TDelivryRec& delivery)
{
    return ScriptStatement({"pos_bill_Delivery", "bdel_id", KeyFor(mode, delivery.bdel_id)},
                           DeliveryColumns(billId, delivery));
}
