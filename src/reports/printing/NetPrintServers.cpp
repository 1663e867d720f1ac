#include "reports/printing/NetPrintServers.h"

#include "platform/CodePage.h"
#include "platform/Exception.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QtEndian>

namespace {

constexpr qint64 LengthBytes = 4;
constexpr qint64 LongestAnswer = 1 << 20;

QString ValueOf(const QString& line)
{
    return line.mid(line.indexOf('=') + 1).trimmed();
}

}  // namespace

TNetPrintServer::TNetPrintServer(Address address, int timeOut, TOnError onError)
    : TimeOut(timeOut), FAddress(std::move(address)), FOnError(std::move(onError))
{
    FSocket.setProxy(QNetworkProxy::NoProxy);
    FSocket.setReadBufferSize(LengthBytes + LongestAnswer);
    Connect();
}

void TNetPrintServer::Update(const Address& address)
{
    FSocket.abort();
    FAddress.Port = address.Port;
    FAddress.Ip = address.Ip;
    if (!address.ComputerName.isEmpty())
        FAddress.ComputerName = address.ComputerName;
    try {
        Connect();
    } catch (const Exception&) {
        // The next request tries again.
    }
}

void TNetPrintServer::Connect()
{
    if (Connected())
        return;
    FSocket.abort();
    FSocket.connectToHost(FAddress.Ip, FAddress.Port);
    if (!FSocket.waitForConnected(TimeOut))
        throw Exception(FSocket.errorString());
}

void TNetPrintServer::Await(QDeadlineTimer deadline, const std::function<bool()>& isThere)
{
    while (!isThere()) {
        if (deadline.hasExpired() || !FSocket.waitForReadyRead(int(deadline.remainingTime())))
            throw Exception("The print server did not answer");
    }
}

bool TNetPrintServer::Exchange(const QByteArray& request, const std::function<void(QDeadlineTimer)>& read)
{
    try {
        Connect();
        const quint32 length = qToBigEndian(quint32(request.size()));
        FSocket.write(reinterpret_cast<const char*>(&length), LengthBytes);
        FSocket.write(request);
        while (FSocket.bytesToWrite() > 0) {
            if (!FSocket.waitForBytesWritten(TimeOut))
                throw Exception(FSocket.errorString());
        }
        read(QDeadlineTimer(TimeOut));
        return true;
    } catch (const Exception& error) {
        // A late answer must not be taken for the next request's.
        FSocket.abort();
        if (FOnError)
            FOnError(error.Message());
        return false;
    }
}

QString TNetPrintServer::getPrinters()
{
    QString printers;
    Exchange(ToAnsi(u"printers"), [&](QDeadlineTimer deadline) {
        Await(deadline, [this] { return FSocket.bytesAvailable() >= LengthBytes; });
        const qint64 length = qFromBigEndian<quint32>(FSocket.read(LengthBytes).constData());
        if (length > LongestAnswer)
            throw Exception("The print server's answer is too long");
        Await(deadline, [&] { return FSocket.bytesAvailable() >= length; });
        printers = FromAnsi(FSocket.read(length));
    });
    return printers;
}

bool TNetPrintServer::print(const QByteArray& stream)
{
    return Exchange(stream, [this](QDeadlineTimer deadline) {
        QByteArray line;
        while (line.isEmpty()) {
            Await(deadline, [this] { return FSocket.canReadLine(); });
            line = FSocket.readLine().trimmed();
        }
        if (line != "done")
            throw Exception(QString::fromLatin1(line));
    });
}

TNetPrintServers::TNetPrintServers(int timeOut, TOnError onError)
    : DiscoveryAddress(qEnvironmentVariable("TARVO_PRINT_SERVERS", "255.255.255.255")), FTimeOut(timeOut),
      FOnError(std::move(onError))
{
    QObject::connect(&FListener, &QUdpSocket::readyRead, &FListener, [this] {
        while (FListener.hasPendingDatagrams())
            Take(FListener.receiveDatagram());
    });
}

void TNetPrintServers::Connect()
{
    if (FListener.state() != QAbstractSocket::BoundState &&
        FListener.bind(QHostAddress::AnyIPv4, ListenPort,
                       QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        FListener.writeDatagram("server", DiscoveryAddress, DiscoveryPort);
}

void TNetPrintServers::Take(const QNetworkDatagram& datagram)
{
    const QString text = FromAnsi(datagram.data());
    if (!text.contains("MacAddress", Qt::CaseInsensitive))
        return;
    const QStringList lines = TextToLines(text);
    bool hasPort = false;
    const quint16 port = ValueOf(lines.value(0)).toUShort(&hasPort);
    const TNetPrintServer::Address address{hasPort ? port : quint16(datagram.senderPort()),
                                           datagram.senderAddress().toString(), ValueOf(lines.value(1)),
                                           ValueOf(lines.value(2))};

    TNetPrintServer* known = address.MacAddress.isEmpty() ? GetServerByName(address.ComputerName)
                                                          : Find(&TNetPrintServer::MacAddress, address.MacAddress);
    try {
        if (known)
            known->Update(address);
        else
            FServers.push_back(std::make_unique<TNetPrintServer>(address, FTimeOut, FOnError));
    } catch (const Exception&) {
        return;  // a server that cannot be reached is not listed
    }
    if (OnGetServer)
        OnGetServer(known ? *known : *FServers.back(), !known);
}

TNetPrintServer* TNetPrintServers::Find(const QString& (TNetPrintServer::*property)() const, const QString& value) const
{
    const auto found = std::ranges::find(FServers, value, property);
    return found == FServers.end() ? nullptr : found->get();
}

TNetPrintServer* TNetPrintServers::GetServerByIP(const QString& ip) const
{
    return Find(&TNetPrintServer::IPAddress, ip);
}

TNetPrintServer* TNetPrintServers::GetServerByName(const QString& name) const
{
    return Find(&TNetPrintServer::ComputerName, name);
}
