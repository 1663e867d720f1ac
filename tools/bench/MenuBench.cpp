// Building the whole main menu for the logged-in user, against building one report's form.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "dashboard/Menu.h"
#include "reports/BC_Report.h"
#include "session/BC_Usersession.h"

namespace {

constexpr int StatementReport = 63;

const Benchmark Menu("menu", [] {
    Tu_session& session = BenchSession(CompanySize::Large);
    Compare(
        "menu", [&] { session.Menu->BuildMenus({.ClearSingelFather = true}); },
        [&] {
            TBC_Report report(session, StatementReport);
            report.get_param_search();
        });
});

}  // namespace
