// tarvo: the field-sales program.
#include "app/home/MainForm.h"
#include "app/start/Application.h"
#include "app/start/StartUp.h"

int main(int argc, char** argv)
{
    TarvoApplication application(argc, argv);
    const std::unique_ptr<TDataModule1> app = StartProgram();
    if (!app)
        return 1;

    TFrmMain window(*app);
    QObject::connect(&window, &QDialog::finished, [] { QCoreApplication::exit(); });
    window.show();
    QTimer::singleShot(0, &window, &TFrmMain::Start);
    return application.exec();
}
