#include "AgentMapServer.h"

#include "Limits.h"

#include "core/ServiceSettings.h"
#include "platform/Files.h"

#include <QSslServer>
#include <QUrlQuery>

namespace {

constexpr qsizetype LongestRequest = 16 << 10;
constexpr int PatienceMs = 30'000;
constexpr char DefaultTiles[] = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

constexpr char Page[] = R"html(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="stylesheet" href="/leaflet.css">
<style>html, body, #map { height: 100%; margin: 0 } #map { background: #e8eef2 }</style>
<script src="/leaflet.js"></script>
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

QByteArray AgentPage(const QUrlQuery& query, const QHostAddress& from)
{
    const auto item = [&](const char* key) { return query.queryItemValue(key, QUrl::FullyDecoded); };
    if (item("op") != u"agentmode" || !CheckGpsLogin(item("user"), item("pwd"), from, item("token")))
        return Response("403 Forbidden");
    const QString tiles = ServiceSetting("MapTiles");
    return Response("200 OK", "text/html; charset=utf-8",
                    QString(Page).arg(tiles.isEmpty() ? DefaultTiles : tiles.toHtmlEscaped()).toUtf8());
}

QByteArray Answer(const QByteArray& request, const QHostAddress& from)
{
    const QByteArray library = "/usr/share/javascript/leaflet/";
    const QUrl target = QUrl::fromEncoded(request.split(' ').value(1));
    try {
        if (!request.startsWith("GET "))
            return Response("405 Method Not Allowed");
        if (target.path() == u"/$/start")
            return AgentPage(QUrlQuery(target), from);
        if (target.path() == u"/leaflet.js")
            return Response("200 OK", "text/javascript", ReadWholeFile(library + "leaflet.js"));
        if (target.path() == u"/leaflet.css")
            return Response("200 OK", "text/css", ReadWholeFile(library + "leaflet.css"));
        return Response("404 Not Found");
    } catch (const Exception&) {
        return Response("500 Internal Server Error");
    }
}

void Attend(QTcpSocket* socket)
{
    socket->setReadBufferSize(LongestRequest);
    QTimer::singleShot(PatienceMs, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        if (socket->state() == QAbstractSocket::ConnectedState && socket->peek(LongestRequest).contains("\r\n\r\n")) {
            socket->write(Answer(socket->readAll(), socket->peerAddress()));
            socket->disconnectFromHost();
        }
    });
}

QTcpServer* NewServer(QObject& owner, const std::optional<QSslConfiguration>& tls)
{
    if (!tls)
        return new QTcpServer(&owner);
    auto* server = new QSslServer(&owner);
    server->setSslConfiguration(*tls);
    return server;
}

}  // namespace

int ServeAgentMap(QObject& owner, const QHostAddress& address, int port, const std::optional<QSslConfiguration>& tls)
{
    QTcpServer* server = NewServer(owner, tls);
    QObject::connect(server, &QTcpServer::pendingConnectionAvailable, server,
                     [server] { Attend(server->nextPendingConnection()); });
    if (!server->listen(address, quint16(port)))
        throw Exception(QString("Cannot listen on port %1: %2").arg(port).arg(server->errorString()));
    return server->serverPort();
}
