#include "accounts/types/BondType.h"

#include "accounts/vouchers/Bond.h"
#include "accounts/vouchers/Undo.h"
#include "core/QorvanGlobalProcs.h"
#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/Languages.h"
#include "session/options/Options.h"
#include "session/writers/RowWriter.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

constexpr auto TypeFields = std::tuple{
    Field{"bn_name", &BondTypeRecord::bn_name, Stored::Trimmed},
    Field{"bn_Ename", &BondTypeRecord::bn_Ename, Stored::Trimmed},
    Field{"bn_defacc", &BondTypeRecord::bn_defacc},
    Field{"bn_cost4allacc", &BondTypeRecord::bn_cost4allacc},
    Field{"bn_makebn4col", &BondTypeRecord::bn_makebn4col},
    Field{"bn_color1", &BondTypeRecord::bn_color1},
    Field{"bn_color2", &BondTypeRecord::bn_color2},
    Field{"bfooter", &BondTypeRecord::bfooter, Stored::Trimmed},
    Field{"MenuName", &BondTypeRecord::MenuName, Stored::Trimmed},
    Field{"MenuEName", &BondTypeRecord::MenuEName, Stored::Trimmed},
    Field{"WorkAsGeneralBn", &BondTypeRecord::WorkAsGeneralBn},
    Field{"WorkAsDailyBn", &BondTypeRecord::WorkAsDailyBn},
    Field{"bn_copycount", &BondTypeRecord::bn_copycount},
    Field{"bondType_order", &BondTypeRecord::bondType_order},
    Field{"WorkAsbillpayment", &BondTypeRecord::WorkAsbillpayment},
    Field{"bn_defcurid", &BondTypeRecord::bn_defcurid},
    Field{"bn_DefPerlevel", &BondTypeRecord::bn_DefPerlevel},
    Field{"bn_startbnid", &BondTypeRecord::bn_startbnid},
    Field{"Bntype_Defcc", &BondTypeRecord::Bntype_Defcc},
    Field{"Bntype_addclientdel", &BondTypeRecord::Bntype_addclientdel},
    Field{"Bntype_autopost", &BondTypeRecord::Bntype_autopost},
    Field{"Bntype_customfields", &BondTypeRecord::Bntype_customfields, Stored::Trimmed},
    Field{"Bntype_io", &BondTypeRecord::Bntype_io},
    Field{"Bntype_EnforceRid", &BondTypeRecord::Bntype_EnforceRid},
    Field{"Bntype_EnforceCC", &BondTypeRecord::Bntype_EnforceCC},
    Field{"Bntype_WorkAsBeginningBn", &BondTypeRecord::Bntype_WorkAsBeginningBn},
    Field{"Bntype_idformat", &BondTypeRecord::Bntype_idformat, Stored::Trimmed},
    Field{"Bntype_MultiPayments", &BondTypeRecord::Bntype_MultiPayments},
    Field{"Bntype_MultiPaymentsAccs", &BondTypeRecord::Bntype_MultiPaymentsAccs, Stored::Trimmed},
    Field{"WorkAsclientpayment", &BondTypeRecord::WorkAsclientpayment},
    Field{"bn_usevat", &BondTypeRecord::bn_usevat},
    Field{"bn_changevatper", &BondTypeRecord::bn_changevatper},
    Field{"Bntype_ShowPN", &BondTypeRecord::Bntype_ShowPN},
    Field{"Bntype_Pntid", &BondTypeRecord::Bntype_Pntid},
    Field{"bn_vat_Acc", &BondTypeRecord::bn_vat_Acc},
};

constexpr int Yellow = 0xFFFF;

int RandomLightColour()
{
    int colour = 0;
    for (const int shift : {0, 8, 16})
        colour |= QRandomGenerator::global()->bounded(155, 255) << shift;
    return colour;
}

}  // namespace

QString TDC_bond_type::Display_Name() const
{
    return FSession->Name(bn_name, bn_Ename);
}

void TDC_bond_type::Clear()
{
    static_cast<BondTypeRecord&>(*this) = {};
    bn_color2 = RandomLightColour();
    InitFOrRepeatBondType();
}

void TDC_bond_type::InitFOrRepeatBondType()
{
    Fbn_typeid = 0;
    bntype_uuid = FSession->Functions->GetNewUuid(true);
}

int TDC_bond_type::GetNewTypeId() const
{
    return int(FSession->Connection->maxindex("bond_type", "bn_typeid")) + 1;
}

void TDC_bond_type::LoadBondType(int id, bool loadForBond)
{
    const TQuery row =
        FSession->Connection->Query(Sql("select * from bond_type where bn_typeid = {} and bn_typeid <> 0", id));
    if (row.IsEmpty())
        return Clear();
    Fbn_typeid = id;
    LoadFields(*this, row, TypeFields);
    bntype_uuid = row["bntype_uuid"].AsString();
    bn_color1 = StrToIntDefEx(row["bn_color1"].AsString(), WindowColour);
    bn_color2 = StrToIntDefEx(row["bn_color2"].AsString(), Yellow);
    if (loadForBond)
        LimitForVoucher();
}

void TDC_bond_type::LimitForVoucher()
{
    Bntype_MultiPayments = Bntype_MultiPayments && WorkAsclientpayment;
    Bntype_ShowPN = Bntype_ShowPN && WorkAsclientpayment && Bntype_io != BondDirection::Neither && Bntype_Pntid != 0;
    if (!Bntype_ShowPN)
        Bntype_Pntid = 0;
    bn_usevat = bn_usevat && FSession->Options->EnableVat && bn_vat_Acc != 0;
}

bool TDC_bond_type::CheckData()
{
    FSession->Functions->CheckReadOnlymod();
    if (!WorkAsGeneralBn && bn_defacc == 0)
        FSession->Refuse(1600, 2880_tag, 3520_tag);
    if (bn_name.trimmed().isEmpty())
        FSession->Refuse(1601, 2880_tag, 1535_tag);
    if (WorkAsclientpayment && Bntype_io == BondDirection::Neither)
        FSession->Refuse(1602, 3521_tag);
    if (FSession->Connection->CheckIfQueryHaveResult(
            Sql("select 1 from bond_type where {} and bn_typeid not in (0, {})",
                TBC_Languages::GetAndFieldname("bn_name", "bn_Ename", bn_name), Fbn_typeid)))
        FSession->Refuse(1601, 2899_tag);
    if (!CheckIdFormat())
        FSession->Refuse(1604, 5633_tag);
    if (Bntype_MultiPayments && !WorkAsclientpayment)
        FSession->Refuse(1605, 5633_tag);
    if (Bntype_ShowPN && Bntype_Pntid == 0)
        FSession->Refuse(1606, 5633_tag);
    return true;
}

bool TDC_bond_type::CheckIdFormat()
{
    static const QRegularExpression valid("^[Yy]*[Mm]*[Dd]*#*$");
    Bntype_idformat = Bntype_idformat.trimmed();
    return valid.match(Bntype_idformat).hasMatch();
}

void TDC_bond_type::DropWhatNeedsADirection()
{
    if (WorkAsGeneralBn || WorkAsDailyBn)
        Bntype_io = BondDirection::Neither;
    if (Bntype_io != BondDirection::Neither)
        return;
    WorkAsclientpayment = WorkAsbillpayment = Bntype_MultiPayments = Bntype_ShowPN = false;
    Bntype_Pntid = 0;
}

bool TDC_bond_type::SaveData(bool checkDataValidation)
{
    if (checkDataValidation)
        CheckData();
    DropWhatNeedsADirection();
    Fbn_typeid = WriteRow(*FSession->Connection, {"bond_type", "bn_typeid", Fbn_typeid},
                          AssignFields(*this, TypeFields), Sql("bntype_uuid = {}", UuidOrNew(bntype_uuid)));
    TDC_Bond::ClearCashBondType();
    return Fbn_typeid != 0;
}

bool TDC_bond_type::CheckDelete() const
{
    FSession->Functions->CheckReadOnlymod();
    if (FSession->Connection->CheckIfQueryHaveResult(
            Sql("select 1 from acc_bonds where Bn_Type = 1 and Bond_Type_ID = {} limit 1", Fbn_typeid)))
        FSession->Refuse(1603, 3522_tag);
    return true;
}

bool TDC_bond_type::Delete()
{
    // Row 0 is the journal entry, not this object's.
    if (!IsEditMode())
        return false;
    BooksTransaction transaction(*FSession->Connection);
    CheckDelete();
    FSession->Connection->Execute(Sql("delete from bond_type where bn_typeid = {}", Fbn_typeid));
    transaction.Commit();
    TDC_Bond::ClearCashBondType();
    Clear();
    return true;
}
