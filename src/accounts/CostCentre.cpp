#include "accounts/CostCentre.h"

#include "accounts/AccFunctions.h"
#include "accounts/TreeCodes.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/Attachments.h"
#include "session/writers/CostCentreWriter.h"

namespace {

constexpr auto CentreFields = std::tuple{
    Field{"CC_Id", &CostCentreRecord::CC_Id},         Field{"CC_Name", &CostCentreRecord::CC_Name},
    Field{"CC_eName", &CostCentreRecord::CC_eName},   Field{"cc_Code", &CostCentreRecord::cc_Code},
    Field{"cc_uuid", &CostCentreRecord::cc_uuid},     Field{"CC_Note", &CostCentreRecord::CC_Note},
    Field{"per_level", &CostCentreRecord::per_level}, Field{"cc_Fatherid", &CostCentreRecord::cc_Fatherid},
    Field{"cc_Sons", &CostCentreRecord::cc_Sons},     Field{"cc_type", &CostCentreRecord::cc_type},
};

// The number of the cost-centre table in the replication settings.
constexpr int CostCentreCards = 5;

}  // namespace

bool TDC_cc::DialogMsg(const QString& question, bool defaultResult) const
{
    return FDialogMsg ? FDialogMsg(question, true) : defaultResult;
}

void TDC_cc::Clear(bool setDefaults)
{
    const int father = cc_Fatherid;
    static_cast<CostCentreRecord&>(*this) = {};
    if (!setDefaults)
        return;
    cc_Fatherid = father;
    cc_uuid = FSession.Functions->GetNewUuid(true);
    cc_Code = GeneratCCCode(father);
}

void TDC_cc::Load(int id)
{
    Tconnection& connection = *FSession.Connection;
    Clear();
    LoadFields(*this, connection.Query(Sql("select * from acc_costcenter where CC_Id = {}", id)), CentreFields);
    if (cc_type == GroupType)
        SubCCs = connection.SelectIds(Sql("select ccs_ccId from cc_sons where ccs_FId = {} order by ccs_Id", id));
}

void TDC_cc::CheckWritable() const
{
    FSession.Functions->CheckReadOnlymod();
    FSession.Functions->CheckInUpCard(CostCentreCards);
}

bool TDC_cc::CheckData(OPerationMode mode) const
{
    CheckWritable();
    if (CC_Name.trimmed().isEmpty())
        FSession.Refuse(4301, 2880_tag, 535_tag);
    if (cc_Code.trimmed().isEmpty())
        FSession.Refuse(243, 2880_tag, 535_tag);
    if (FSession.Connection->CheckIfQueryHaveResult(
            Sql("select 1 from acc_costcenter where CC_Name = {} and CC_Id <> {}", QuotedSqlStr(CC_Name), CC_Id)))
        FSession.Refuse(4302, FSession.Text(2899_tag) + " ( " + FSession.Text(43_tag) + ")");
    if (cc_type == GroupType && SubCCs.isEmpty())
        FSession.Refuse(4303, 2880_tag, 43_tag);
    if (mode == Myedit && cc_Fatherid != 0 && FSession.Functions->IsInBranch(cc_Fatherid, CC_Id, Tree::CostCentres))
        FSession.Refuse(4304, 3534_tag);
    return true;
}

bool TDC_cc::SaveData(OPerationMode mode, bool checkData)
{
    if (cc_type == GroupType)
        RemoveIntArrayDuplicates(SubCCs);
    else
        SubCCs.clear();

    BooksTransaction transaction(*FSession.Connection);
    FUndo.Restore(transaction, CC_Id, cc_uuid);
    if (checkData)
        CheckData(mode);
    Write(mode);
    transaction.Commit();

    if (cc_Fatherid > 0 && FSession.Options->ReEncodeAccCode)
        OfferToRenumberSiblings();
    return true;
}

void TDC_cc::Write(OPerationMode mode)
{
    if (AsksForNewUuid(cc_uuid))
        cc_uuid = FSession.Functions->GetNewUuid(true);
    CC_Id = insup_acc_costcenter(FSession, {.CC_Id = mode == MyInsert ? 0 : CC_Id,
                                            .CC_Name = CC_Name,
                                            .CC_Note = CC_Note,
                                            .CC_CTime = Now(),
                                            .CC_UId = FSession.user->UserID,
                                            .per_level = per_level,
                                            .cc_Fatherid = cc_Fatherid,
                                            .cc_Code = cc_Code,
                                            .CC_eName = CC_eName,
                                            .cc_uuid = cc_uuid,
                                            .cc_type = cc_type});

    Tconnection& connection = *FSession.Connection;
    connection.Execute(Sql("delete from cc_sons where ccs_FId = {}", CC_Id));
    for (const int member : SubCCs)
        if (member > 0 && member != CC_Id)
            connection.Execute(Sql("insert into cc_sons set ccs_FId = {}, ccs_ccId = {}", CC_Id, member));
}

void TDC_cc::OfferToRenumberSiblings()
{
    Tconnection& connection = *FSession.Connection;
    if (IsCodeAsLongAsSiblings(connection, Coded::CostCentres, CC_Id) || !DialogMsg(FSession.Text(3533_tag), false))
        return;
    BooksTransaction transaction(connection);
    FUndo.Restore(transaction, cc_Code);
    ReEncodeTree(connection, Coded::CostCentres, cc_Fatherid, CC_Id);
    cc_Code = connection.RunSelect(Sql("select cc_Code from acc_costcenter where CC_Id = {}", CC_Id), "");
    transaction.Commit();
}

bool TDC_cc::Delete()
{
    CheckWritable();
    Tconnection& connection = *FSession.Connection;
    BooksTransaction transaction(connection);
    FUndo.Restore(transaction, static_cast<CostCentreRecord&>(*this));

    const auto exists = [&](const Sql& rows) {
        return connection.CheckIfQueryHaveResult(Sql("select 1 from {} limit 1", rows));
    };
    if (exists(Sql("acc_sons where acc_ccid in {}", FSession.AccFunctions->Get_CCsons(CC_Id))))
        FSession.Refuse(4305, 3536_tag);
    if (exists(Sql("acc_costcenter where cc_Fatherid = {}", CC_Id)))
        FSession.Refuse(4304, 3537_tag);
    if (exists(Sql("acc_moneymoves where MM_CC = {}", CC_Id)))
        FSession.Refuse(4305, 3538_tag);

    TDC_Attachments::Del_Attachments(FSession, {.Origin = AttachmentOrigin::CostCentre, .OriginId = CC_Id});
    FSession.StorFunctions->Change_SonsCount(CC_Id, Tree::CostCentres, "cc_Sons", false);
    connection.Execute(Sql(R"(delete from cc_acc where cc_id = {};
                              delete from cc_sons where ccs_FId = {};
                              delete from acc_costcenter where CC_Id = {})",
                           CC_Id, CC_Id, CC_Id));
    Clear();
    transaction.Commit();
    return true;
}

QString TDC_cc::GeneratCCCode(int fatherId) const
{
    return GenerateTreeCode(*FSession.Connection, Coded::CostCentres, fatherId);
}

void TDC_cc::ReEncodeCC(int id)
{
    ReEncodeTree(*FSession.Connection, Coded::CostCentres, id);
}

QString TDC_cc::get_cc_name(Tu_session& session, int id)
{
    return session.AccFunctions->Getccname(id);
}
