// The application object, which keeps the program alive through an error that no screen has caught.
#pragma once

#include <QApplication>

class Tu_session;

class TarvoApplication : public QApplication
{
public:
    TarvoApplication(int& argc, char** argv);
    ~TarvoApplication() override;

    // An error that an event's handler lets go is logged and shown in the message dialog.
    bool notify(QObject* receiver, QEvent* event) override;

    // Errors also go to this session's central log; null for none.
    static void LogThrough(Tu_session* session);
    static void Log(const QString& error);
    static QString LogFileName();

private:
    void ReportLater(const std::exception& error);
    // Logs the error and shows it as the user reads it.
    void Report(const QString& error, const QString& shown);

    QStringList FUnseenErrors;
};
