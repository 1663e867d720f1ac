#include "session/records/Currency.h"

#include "accounts/vouchers/Undo.h"
#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"

#include <array>

namespace {

// In the order of the arguments of acc_insup_currency.
constexpr auto CurrencyFields = std::tuple{
    Field{"Cur_id", &TDC_currency::Cur_id},
    Field{"Cur_Code", &TDC_currency::Cur_Code, Stored::Trimmed},
    Field{"Cur_Name", &TDC_currency::Cur_Name, Stored::Trimmed},
    Field{"Cur_Equal", &TDC_currency::Cur_Equal},
    Field{"IsBasic", &TDC_currency::IsBasic, Stored::Trimmed},
    Field{"Cur_Tafkit_Index", &TDC_currency::Cur_Tafkit_Index, Stored::Trimmed},
    Field{"FracInPlural", &TDC_currency::FracInPlural, Stored::Trimmed},
    Field{"FracInsingle", &TDC_currency::FracInsingle, Stored::Trimmed},
    Field{"CurrInPlural", &TDC_currency::CurrInPlural, Stored::Trimmed},
    Field{"CurrInsingle", &TDC_currency::CurrInsingle, Stored::Trimmed},
    Field{"eFracInsingle", &TDC_currency::eFracInsingle, Stored::Trimmed},
    Field{"eCurrInsingle", &TDC_currency::eCurrInsingle, Stored::Trimmed},
    Field{"Cur_Parts", &TDC_currency::Cur_Parts, Stored::Trimmed},
    Field{"cur_origin", &TDC_currency::cur_origin, Stored::Trimmed},
    Field{"cur_eorigin", &TDC_currency::cur_eorigin, Stored::Trimmed},
    Field{"cur_defroundval", &TDC_currency::cur_defroundval},
    Field{"cur_uuid", &TDC_currency::cur_uuid, Stored::Trimmed},
    Field{"FracsInUnit", &TDC_currency::FracsInUnit},
};

// The results -1 to -10 of acc_insup_currency, which raise the codes from 503 on.
constexpr int FirstSaveRefusal = 503;
constexpr std::array SaveRefusals{2911_tag, 2920_tag, 2921_tag, 2912_tag, 2913_tag,
                                  2914_tag, 2915_tag, 2899_tag, 2922_tag, 2923_tag};

enum DeleteResult
{
    Deleted = 1,
    IsTheBasicCurrency = -1,
    IsInUse = -2,
};

}  // namespace

void TDC_currency::SetCurInfo(int id)
{
    LoadFields(*this, FConnection->Query(Sql("select * from currency where Cur_id = {}", id)), CurrencyFields);
}

int TDC_currency::SaveData()
{
    Transaction transaction(*FConnection);
    const int result = FConnection->RunSelect(Sql("call acc_insup_currency({}, {}, @myres); select @myres",
                                                  int(Cur_id <= 0), FieldValues(*this, CurrencyFields)),
                                              0);
    transaction.Commit();
    return result;
}

int TDC_currency::Delete_currency()
{
    BooksTransaction transaction(*FConnection);
    const int result = FConnection->RunSelect(Sql("call acc_delete_currency({}, @lvres); select @lvres", Cur_id), 0);
    transaction.Commit();
    return result;
}

DataSet TDC_currency::get_all_currency(Tconnection& connection)
{
    return connection.Query("select * from currency order by Cur_id");
}

int TBC_currency::Save()
{
    const int result = SaveData();
    if (const int refusal = -result - 1; refusal >= 0 && refusal < int(SaveRefusals.size()))
        FParentSession->Refuse(FirstSaveRefusal + refusal, SaveRefusals[refusal]);
    return result;
}

bool TBC_currency::Delete()
{
    if (Cur_id <= 0)
        FParentSession->Refuse(500, 2880_tag, 2917_tag);
    const int result = Delete_currency();
    if (result == IsTheBasicCurrency)
        FParentSession->Refuse(501, 2918_tag);
    if (result == IsInUse)
        FParentSession->Refuse(502, 2919_tag);
    return result == Deleted;
}
