#include "bench/DemoScreens.h"

#include "app/start/Login.h"
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "demo/DemoCompany.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>

QString SizeName(QSize size)
{
    return size == Laptops.first() ? QString() : QString(" %1x%2").arg(size.width()).arg(size.height());
}

void Tap(QWidget& widget, QPoint spot)
{
    const QPointF global = widget.mapToGlobal(QPointF(spot));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(spot), global, Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(spot), global, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &release);
}

void Tap(QWidget& widget)
{
    Tap(widget, widget.rect().center());
}

QWidget& FindWidget(const QObject& root, const char* name)
{
    auto* found = root.findChild<QWidget*>(name);
    if (!found)
        throw Exception(QString("No widget is named %1").arg(name));
    return *found;
}

void Settle()
{
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
}

void DemoLogIn(TDataModule1& app)
{
    const ConnectionSettings server = BenchServer();
    // Half of it, because a whole one would be taken for a digest.
    const QString password = server.Password.left(16);
    Tu_session& session = app.Session;
    if (!session.CheckAccountServer(server.Server))
        throw Exception("The master database could not be made");
    session.ConnectToAccountM();
    int companyId = KeptCompany(session, Demo::CompanyName);
    if (companyId == 0) {
        std::fprintf(stderr, "Making the demo company\n");
        companyId = Demo::Create(session, password, password);
        StampCompany(session, *session.Connection);
    }
    if (!OpenCompany(app, companyId))
        throw Exception("The demo company cannot be opened");
    const LoginAnswer answer = LoginUser(app, Demo::DelegateLogin, password);
    if (answer.Outcome != LoginOutcome::LoggedIn)
        throw Exception("The delegate's login failed: " + answer.Message);
    app.SetPosition({QString::number(Demo::Latitude, 'f', 7), QString::number(Demo::Longitude, 'f', 7), true});
}

void ShowHome(TFrmMain& home, QSize size)
{
    home.setGeometry(QRect({0, 0}, size));
    home.show();
    home.InitAfterLogin();
    Settle();
}

QStringList OutputsOfNewProcesses(const QString& benchmark, const char* variable, const QString& value, int processes)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(BenchPortVariable, QString::number(BenchServer().Port));
    environment.insert(variable, value);
    QStringList outputs;
    for (int process = 0; process < processes; ++process) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {benchmark});
        if (!child.waitForFinished(300'000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            throw Exception(
                QString("A process of %1 failed: %2 %3")
                    .arg(benchmark, child.exitStatus() == QProcess::NormalExit ? "exit code" : "crashed, signal")
                    .arg(child.exitCode()));
        outputs << QString(child.readAllStandardOutput());
    }
    return outputs;
}

double FirstFigure(const QString& said)
{
    bool read = false;
    const double figure = said.split(u' ', Qt::SkipEmptyParts).value(0).trimmed().toDouble(&read);
    if (!read)
        throw Exception("A process told no time");
    return figure;
}
