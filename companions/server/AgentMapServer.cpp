#include "AgentMapServer.h"

#include "Connection.h"
#include "Limits.h"

#include "core/ServiceSettings.h"
#include "platform/Files.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>

namespace {

constexpr qsizetype LongestRequest = 16 << 10;
// Once its request has come, as long as a visitor is given to take the answer.
constexpr std::chrono::seconds Patience{30};
// What is handed to the network at a time, and what the computer's buffers keep for one who does not read.
constexpr qint64 Piece = 64 << 10;
constexpr char DefaultTiles[] = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

constexpr char Page[] = R"html(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>%STYLE%</style>
<style>html, body, #map { height: 100%; margin: 0 } #map { background: #e8eef2 }</style>
<script>%SCRIPT%</script>
</head>
<body>
<div id="map" data-tiles="%1" inert></div>
<script>
const canvas = document.getElementById("map");
const map = L.map(canvas).fitWorld();
L.tileLayer(canvas.dataset.tiles, {maxZoom: 19, attribution: "&copy; OpenStreetMap contributors"}).addTo(map);
const markers = L.layerGroup().addTo(map);
const route = L.polyline([], {color: "#0f766e", weight: 4, dashArray: "8 8"}).addTo(map);
const pointsOf = (lats, lons) => lats.map((lat, index) => [lat, lons[index]]);

// The first point is the device.
function createsimplemarker(lats, lons, labels, names) {
    const points = pointsOf(lats, lons);
    markers.clearLayers();
    points.forEach((point, index) => {
        const name = Object.assign(document.createElement("bdi"), {textContent: names[index]});
        L.circleMarker(point, {radius: 11, color: "white", fillColor: index ? "#0f766e" : "#f59e0b", fillOpacity: 1})
            .bindTooltip(name, {permanent: points.length < 8, direction: "top", offset: [0, -10]})
            .bindPopup(labels[index])
            .addTo(markers);
    });
    map.invalidateSize().fitBounds(points, {padding: [60, 60], maxZoom: 17, animate: false});
}
function mereoncreateroute(lats, lons) { route.setLatLngs(pointsOf(lats, lons)); }
function IW_Unlock() { canvas.removeAttribute("inert"); }
</script>
</body>
</html>)html";

// The page's address holds the password, so the tile server is told the host alone.
QByteArray Response(const QByteArray& status, const QByteArray& type = "text/plain", const QByteArray& body = {})
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nCache-Control: no-store\r\nReferrer-Policy: origin\r\nConnection: close\r\n\r\n" + body;
}

// The files of the library, read once.
QByteArray Library(const QString& name)
{
    static QHash<QString, QByteArray> read;
    if (const auto known = read.constFind(name); known != read.cend())
        return *known;
    return read[name] = ReadWholeFile("/usr/share/javascript/leaflet/" + name);
}

// Every visitor's answer shares them.
QByteArray LibraryFile(const QString& name, const QByteArray& type)
{
    static QHash<QString, QByteArray> made;
    if (const auto known = made.constFind(name); known != made.cend())
        return *known;
    return made[name] = Response("200 OK", type, Library(name));
}

// The page holds the library's style sheet and script, so that a browser asks this server for nothing else: a port
// that lets few connections of its address in, or closes some for others, takes no part of the page from it. Every
// visitor's answer shares it, made again when the tiles' address has changed.
QByteArray PageFor(const QString& tiles)
{
    static QString madeFor;
    static QByteArray made;
    if (made.isNull() || tiles != madeFor) {
        QByteArray script;
        try {
            script = Library("leaflet.min.js");
        } catch (const Exception&) {
            script = Library("leaflet.js");
        }
        const QByteArray page = QString(Page).arg(tiles.isEmpty() ? DefaultTiles : tiles.toHtmlEscaped()).toUtf8();
        made = Response("200 OK", "text/html; charset=utf-8",
                        QByteArray(page).replace("%STYLE%", Library("leaflet.css")).replace("%SCRIPT%", script));
        madeFor = tiles;
    }
    return made;
}

QByteArray AgentPage(const QUrlQuery& query, const QHostAddress& from)
{
    const auto item = [&](const char* key) { return query.queryItemValue(key, QUrl::FullyDecoded); };
    if (item("op") != u"agentmode" || !CheckGpsLogin(item("user"), item("pwd"), from, item("token")))
        return Response("403 Forbidden");
    return PageFor(ServiceSetting("MapTiles"));
}

QByteArray Answer(const QByteArray& request, const QHostAddress& from)
{
    const QUrl target = QUrl::fromEncoded(request.split(' ').value(1));
    try {
        if (!request.startsWith("GET "))
            return Response("405 Method Not Allowed");
        if (target.path() == u"/$/start")
            return AgentPage(QUrlQuery(target), from);
        if (target.path() == u"/leaflet.js")
            return LibraryFile("leaflet.js", "text/javascript");
        if (target.path() == u"/leaflet.css")
            return LibraryFile("leaflet.css", "text/css");
        return Response("404 Not Found");
    } catch (const Exception&) {
        return Response("500 Internal Server Error");
    }
}

// One visitor of the page, which is a connection of the server as any other (Connection.h): its request must come
// within the time to log in, and its answer is handed to the network a piece at a time as it takes them, within its
// patience.
class Visitor : public Connection
{
public:
    explicit Visitor(QObject* port) : Connection(port)
    {
        setReadBufferSize(LongestRequest);
        OnSocket([this] { Receive(); }, [this] { Close(); }, [this](qint64) { Feed(); });
        FPatience.setSingleShot(true);
        FPatience.callOnTimeout(this, &Visitor::Close);
        FPatience.start(Limits().TimeToLogIn);
    }
    ~Visitor() override
    {
        disconnect(this, nullptr, this, nullptr);
        // What TLS took is given back to the system, as a connection of the other ports gives back what it held.
        if (mode() == SslServerMode)
            QMetaObject::invokeMethod(qApp, &Connection::GiveBackMemory);
    }
    Q_DISABLE_COPY_MOVE(Visitor)

    bool TakesItsAnswer() const override { return !FAnswer.isNull(); }

    void Close() override
    {
        FPatience.stop();
        FAnswer.clear();
        FBuffered = 0;
        Connection::Close();
    }

private:
    void Receive()
    {
        if (!Open() || state() != ConnectedState || !FAnswer.isNull())
            return;
        if (!Recount())
            return;
        if (!peek(LongestRequest).contains("\r\n\r\n"))
            return;
        FAnswer = Answer(readAll(), peerAddress());
        FPatience.start(Patience);
        Feed();
    }

    void Feed()
    {
        while (Open() && state() == ConnectedState && FSent < FAnswer.size() &&
               bytesToWrite() + encryptedBytesToWrite() < Piece) {
            const qint64 piece = std::min(Piece, FAnswer.size() - FSent);
            write(FAnswer.constData() + FSent, piece);
            FSent += piece;
        }
        // It ends once its visitor has taken the whole answer, so that nothing of it stays behind in the computer's
        // buffers; one who takes nothing is closed when its patience has run out.
        if (Recount() && state() == ConnectedState && !FAnswer.isNull() && FSent == FAnswer.size() &&
            bytesToWrite() + encryptedBytesToWrite() == 0 && Unsent() == 0)
            disconnectFromHost();
    }

    void Refresh() override { Feed(); }

    bool Recount()
    {
        if (!Open())
            return false;
        const qint64 buffered = bytesAvailable() + bytesToWrite() + encryptedBytesToWrite() + InKernel(true);
        FMemory->Change(buffered - std::exchange(FBuffered, buffered));
        if (!Fit(0, this))
            Close();
        return Open();
    }

    QTimer FPatience;
    QByteArray FAnswer;
    qint64 FSent = 0;
    qint64 FBuffered = 0;  // of FMemory: what has come and what waits to be sent
};

class MapListener : public QTcpServer
{
public:
    MapListener(QObject& owner, std::optional<QSslConfiguration> tls) : QTcpServer(&owner), FTls(std::move(tls)) {}
    // Its visitors end with it.
    ~MapListener() override { Connection::EndAll(this); }
    Q_DISABLE_COPY_MOVE(MapListener)

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* visitor = new Visitor(this);
        if (!visitor->setSocketDescriptor(descriptor) || !Connection::Admit(visitor, FTls.has_value())) {
            delete visitor;
            return;
        }
        visitor->LimitSending();
        if (FTls)
            visitor->Encrypt(*FTls);
    }

private:
    const std::optional<QSslConfiguration> FTls;
};

}  // namespace

int ServeAgentMap(QObject& owner, const QHostAddress& address, int port, const std::optional<QSslConfiguration>& tls)
{
    auto* server = new MapListener(owner, tls);
    server->setListenBacklogSize(Limits().ListenBacklog);
    if (!server->listen(address, quint16(port)))
        throw Exception(QString("Cannot listen on port %1: %2").arg(port).arg(server->errorString()));
    return server->serverPort();
}
