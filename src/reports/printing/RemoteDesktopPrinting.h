// Printing on the user's own computer from inside a remote-desktop session, through a channel of that session. Linux
// has no such channel: a host that has one supplies it.
#pragma once

#include "core/HostTypes.h"

#include <memory>

class VirtualChannel
{
public:
    virtual ~VirtualChannel() = default;

    virtual bool Open(const QByteArray& name) = 0;
    virtual bool Close() = 0;
    // The number of bytes written.
    virtual qint64 Write(const QByteArray& bytes) = 0;
    // Empty when nothing came in time.
    virtual QByteArray Read(int mostBytes, int milliseconds) = 0;
};

// Nothing connects by itself: call Connect first.
class TMereon_RDP
{
public:
    TMereon_RDP(std::unique_ptr<VirtualChannel> channel, const QByteArray& channelName);
    ~TMereon_RDP() { Disconnect(); }

    bool Connect();
    void Disconnect();
    bool Connected() const { return FConnected; }

    bool InternalSendStream(const QByteArray& orderName, const QByteArray& payload);
    // The answer; empty when the request was not sent or nothing came. Waiting keeps events going, and gives up after
    // about two minutes.
    QByteArray SendAndReciveStreams(const QByteArray& orderName, const QByteArray& payload, bool waitForResponse);

private:
    QByteArray ReadAnswer();

    std::unique_ptr<VirtualChannel> FChannel;
    QByteArray FChannelName;
    bool FConnected = false;
};

class TMereon_PrintServer : public TMereon_RDP
{
public:
    explicit TMereon_PrintServer(std::unique_ptr<VirtualChannel> channel) : TMereon_RDP(std::move(channel), "Mereon") {}

    QString GetPrintersList();
    bool DoPrintStream(const QByteArray& stream) { return InternalSendStream("PrintFromStream", stream); }
    // Without an answer the response stays as it is; an answer that is no JSON object makes it rsFailed.
    bool GetRequest(const RemoteRequest& request, RemoteResponse& response, bool waitForResponse);
};
