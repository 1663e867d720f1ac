// Print servers on other computers of the network: found by a UDP broadcast, and spoken to over TCP.
#pragma once

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUdpSocket>
#include <functional>
#include <memory>
#include <vector>

using TOnError = std::function<void(const QString& error)>;

// Its requests wait for the answer, at most TimeOut milliseconds. A failure goes to the error callback.
class TNetPrintServer
{
public:
    struct Address
    {
        quint16 Port = 0;
        QString Ip;
        QString MacAddress;
        QString ComputerName;
    };

    // Connects at once, and raises when it cannot.
    TNetPrintServer(Address address, int timeOut, TOnError onError);

    void Update(const Address& address);
    void Connect();
    bool Connected() const { return FSocket.state() == QAbstractSocket::ConnectedState; }

    // A JSON text; empty on a failure.
    QString getPrinters();
    bool print(const QByteArray& stream);

    quint16 Port() const { return FAddress.Port; }
    const QString& IPAddress() const { return FAddress.Ip; }
    const QString& MacAddress() const { return FAddress.MacAddress; }
    const QString& ComputerName() const { return FAddress.ComputerName; }

    int TimeOut;

private:
    // Sends the request and runs the reader; false after a failure of either.
    bool Exchange(const QByteArray& request, const std::function<void(QDeadlineTimer)>& read);
    void Await(QDeadlineTimer deadline, const std::function<bool()>& isThere);

    Address FAddress;
    TOnError FOnError;
    QTcpSocket FSocket;
};

class TNetPrintServers
{
public:
    explicit TNetPrintServers(int timeOut, TOnError onError = {});

    // Asks once who is there; answers are taken whenever they arrive.
    void Connect();

    const std::vector<std::unique_ptr<TNetPrintServer>>& Servers() const { return FServers; }
    TNetPrintServer* GetServerByIP(const QString& ip) const;
    TNetPrintServer* GetServerByName(const QString& name) const;

    std::function<void(const TNetPrintServer&, bool isNew)> OnGetServer;

    // The whole network, unless the environment variable TARVO_PRINT_SERVERS names one address.
    QHostAddress DiscoveryAddress;
    quint16 DiscoveryPort = 2728;
    quint16 ListenPort = 3728;

private:
    void Take(const QNetworkDatagram& datagram);
    TNetPrintServer* Find(const QString& (TNetPrintServer::*property)() const, const QString& value) const;

    int FTimeOut;
    TOnError FOnError;
    std::vector<std::unique_ptr<TNetPrintServer>> FServers;
    QUdpSocket FListener;
};
