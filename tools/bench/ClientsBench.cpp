// Opening the clients screen among 5,000 clients, up to its first picture, against its query alone.
#include "app/clients/ClientsForm.h"
#include "app/visits/DelegateVisit.h"
#include "bench/Bench.h"
#include "bench/LargeCompany.h"

namespace {

const Benchmark Clients("clients", [] {
    UseBenchServer();
    TDataModule1 app;
    BenchLogIn(app.Session, CompanySize::Small);
    app.Visit = std::make_shared<TBC_DelegateVisit>(app.Session);
    app.SetPosition({"24.7", "46.7", true});
    app.Session.Connection->Execute(
        "update client set Client_Latitude = 24.5 + Client_ID mod 71 / 200, Client_Longitude = 46.5 + Client_ID mod 73 / 200");

    Compare(
        "clients",
        [&] {
            TfrmClients screen(app);
            screen.setGeometry(0, 0, 1280, 800);
            screen.show();
            QApplication::processEvents();
        },
        [&] { ClientList(app).Select({}); });
});

}  // namespace
