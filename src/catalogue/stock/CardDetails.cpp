// What cards, forms and printed bills ask for: pictures, addresses, accounts, unit choices and side tables.
#include "catalogue/stock/StorFunctions.h"

#include "core/Images.h"
#include "core/ReportTable.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

#include <QDir>
#include <QFile>

namespace {

constexpr int BillOriginOfInstallments = 3;
constexpr int BillOriginOfPaperNotes = 2;

// The path of a material's picture without its extension; empty for a code that would leave the folder.
QString PictureBase(const QString& folder, const QString& code)
{
    if (code.contains(u'/') || code.contains(u'\\'))
        return {};
    const bool needsSeparator = !folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(QDir::separator());
    return (needsSeparator ? folder + QDir::separator() : folder) + code;
}

// A table that fills itself, when asked, with the rows of the bill that its first parameter names.
TReportTable BillSideTable(const Tu_session& session, Tag caption, const QList<Tag>& columns, const Sql& rowsOfBill,
                           const Sql& order)
{
    QStringList captions;
    for (Tag column : columns)
        captions << session.Text(column);

    const auto cell = [&session](const DbValue& value) {
        if (value.Kind() == FieldKind::Float)
            return session.Functions->Format_price_thousand(value.AsFloat());
        const bool isDate = value.Kind() == FieldKind::Date || value.Kind() == FieldKind::DateTime;
        return isDate ? session.Functions->Date2Str(value.AsDateTime()) : value.AsString();
    };
    const auto fill = [=, &session](T2DStringArray& table, const QVariantList& params) {
        const int billId = params.value(0).toInt();
        if (billId == 0)
            return;
        table.resize(2);
        for (const Row& row : session.Connection->Query(Sql("{} = {} order by {}", rowsOfBill, billId, order))) {
            table.append(QStringList());
            for (int column = 0; column < columns.size(); ++column)
                table.last() << cell(row[column]);
        }
    };
    return {session.Text(caption), {QStringList(columns.size(), QString()), captions}, fill, {}};
}

}  // namespace

QString TBc_StorFunctions::GetMatPicPAth(const QString& code, bool getOrginal) const
{
    const QString base = PictureBase(Options().MPIcPath, code);
    if (base.isEmpty())
        return {};
    const QString original = PictureBase(Options().MPIcPath, "org_" + code) + ".jpg";
    return getOrginal && QFile::exists(original) ? original : base + ".jpg";
}

QImage TBc_StorFunctions::LoadMatPic(const QByteArray& stored, const QString& code) const
{
    if (Options().SAveMPicInDB)
        return LoadPictureFromField(stored);
    const QString base = PictureBase(Options().MPIcPath, code);
    if (Options().MPIcPath.trimmed().isEmpty() || base.isEmpty())
        return {};
    // The format is told from the content, so a JPEG named .bmp loads too.
    return QImage(QFile::exists(base + ".jpg") ? base + ".jpg" : base + ".bmp");
}

std::optional<AddressNames> TBc_StorFunctions::GetClientAddressDetails(int addressId) const
{
    return Functions().GetClientAddressDetails(addressId);
}

QString TBc_StorFunctions::GetClientAddressFull(int addressId) const
{
    const AddressNames address = GetClientAddressDetails(addressId).value_or(AddressNames{});
    QString line = address.Country;
    for (const QString& part : {address.City, address.Street, address.Region})
        line = QString(line + u' ' + part).trimmed();
    return line;
}

Tmat_accs TBc_StorFunctions::Get_Mat_Allaccount(int materialId, int storeId, int billTypeId) const
{
    const TQuery row = Connection().Query(Sql(R"(select * from mat_account
               where mat_bill_type_id = {}
                 and ((recordtype = 0 and mat_id = {})
                      or (recordtype = 1 and mat_id = (select Material_Class_ID from material where Material_id = {}))
                      or (recordtype = 2 and mat_id = {}))
               order by recordtype, id limit 1)",
                                              billTypeId, materialId, materialId, storeId));
    if (row.IsEmpty())
        return {};

    const auto id = [&](const char* column) { return row[column].AsInteger() != 0 ? row[column].AsInteger() : -1; };
    return {.m_acc = id("mat_acc_mat"),
            .m_sup_acc = id("mat_acc_sup"),
            .m_dic = id("mat_acc_disc"),
            .m_dic2 = id("mat_acc_disc2"),
            .m_add = id("mat_acc_add"),
            .m_gift = id("mat_acc_gift"),
            .m_addgift = id("mat_acc_add_gift"),
            .m_acccost = id("mat_acc_Cost"),
            .m_accstor = id("mat_acc_Storage"),
            .m_cc = id("mat_cc"),
            .m_vat = id("mat_acc_vat")};
}

TColDataType TBc_StorFunctions::GetBillQntFieldType() const
{
    return Options().PreventCommaForQty ? dtInteger : dtFloat;
}

int TBc_StorFunctions::GetDefBranshForType(BranchRecordType type, int typeId) const
{
    return FSession.Branch->GetDefBranshForTypeSessionBranchIfMultiDefaults(type, typeId);
}

CodedChoices TBc_StorFunctions::GetUnitsList(UnitChoices choices) const
{
    CodedChoices list;
    if (choices.ShowAllUnits)
        list.append({FSession.Text(2069_tag), UnitChoiceCode::AllUnits});
    list.append({FSession.Text(choices.DefaultUntiName == Tag{} ? 3677_tag : choices.DefaultUntiName), 1});
    if (choices.AddSellUt)
        list.append({FSession.Text(4802_tag), UnitOrder::DefaultForSales});
    if (choices.AddbuyUt)
        list.append({FSession.Text(4803_tag), UnitOrder::DefaultForPurchases});

    const int last = Connection().RunSelect("select max(UT_Order) from units", 0);
    for (int position = choices.AddFirstUnit ? 1 : 2; position <= last; ++position)
        list.append({FSession.Text(501_tag) + u' ' + QString::number(position), position});

    if (choices.GetVariableUnits && Options().MatSecAsVariableut) {
        int code = UnitChoiceCode::BeforeFirstSection;
        for (const QString& name : Connection().SelectTexts("select Sec_Name from mat_sections order by Mat_SecId"))
            list.append({name, ++code});
    }
    return list;
}

void TBc_StorFunctions::AddBillINstallmentToReport(TReportTables& tables, int billId, int curId,
                                                   Extended curEqual) const
{
    const Sql rows(R"(select Ind_Value, Ind_date from installment join installment_details on Ind_Ins_Id = Ins_id
                      where Ins_Orgin = {} and Ins_OrginId)",
                   BillOriginOfInstallments);
    tables << BillSideTable(FSession, 491_tag, {365_tag, 3205_tag}, rows, "Ins_id, Ind_Id");
    tables.last().Params = {billId, curId, double(curEqual)};
}

void TBc_StorFunctions::AddBillPaperNoteToReport(TReportTables& tables, int billId, int curId, Extended curEqual) const
{
    const Sql rows("select pn_number, pn_value, pn_MaturityDate from paper_note where pn_orgin = {} and pn_orginid",
                   BillOriginOfPaperNotes);
    tables << BillSideTable(FSession, 377_tag, {537_tag, 529_tag, 7547_tag}, rows, "pn_id");
    tables.last().Params = {billId, curId, double(curEqual)};
}
