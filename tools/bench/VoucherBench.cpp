// Saving a receipt in the large company, against the same in the small one.
#include "accounts/vouchers/Bond.h"
#include "bench/Bench.h"
#include "bench/LargeCompany.h"

namespace {

constexpr int Receipt = 1;
constexpr int CashAccount = 16;

// Undone afterwards, so that the company stays as the other benchmarks expect it.
void SaveReceipts(Tu_session& session)
{
    const Transaction undone(*session.Connection);
    for (int count = 0; count < 20; ++count) {
        TBC_Bond receipt(session);
        receipt.Clear();
        receipt.SetBond_Type_ID(Receipt);
        receipt.Acc_moneymovesList.Add({.FMM_Acc_Id = BenchCompany::AccountOf(BenchCompany::RegularClient),
                                        .FMM_Val = -100,
                                        .FClient_accid = BenchCompany::RegularClient});
        receipt.Acc_moneymovesList.Add({.FMM_Acc_Id = CashAccount, .FMM_Val = 100});
        receipt.CheckData();
        receipt.SaveData();
    }
}

const Benchmark VoucherHistory("voucher-history", [] {
    Tu_session& large = BenchSession(CompanySize::Large);
    Tu_session& small = BenchSession(CompanySize::Small);
    Compare(
        "voucher-history", [&] { SaveReceipts(large); }, [&] { SaveReceipts(small); });
});

}  // namespace
