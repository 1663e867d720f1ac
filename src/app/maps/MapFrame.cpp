#include "app/maps/MapFrame.h"

#include "app/DataModule.h"
#include "app/maps/Browser.h"
#include "touch/Touch.h"

namespace {

constexpr char Page[] = R"html(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="initial-scale=1.0, user-scalable=yes">
<style>html, body, #map_canvas { height: 100%; margin: 0 }</style>
<script src="%1"></script>
<script>
const maps = google.maps;
let map, geocoder, traffic, bicycling, markers = [];

function initialize() {
    geocoder = new maps.Geocoder();
    map = new maps.Map(document.getElementById("map_canvas"), {
        zoom: 13, center: {lat: 40.714776, lng: -74.019213}, mapTypeId: "roadmap", streetViewControl: false});
    traffic = new maps.TrafficLayer();
    bicycling = new maps.BicyclingLayer();
}
function codeAddress(address) {
    geocoder.geocode({address}, (results, status) => {
        if (status != "OK")
            return alert("Geocode was not successful for the following reason: " + status);
        const place = results[0].geometry.location;
        GotoLatLng(place.lat(), place.lng());
    });
}
function GotoLatLng(lat, lng) {
    map.setCenter({lat, lng});
    PutMarker(lat, lng, lat + "," + lng);
}
function PutMarker(lat, lng, message) {
    markers.push(new maps.Marker({position: {lat, lng}, map, title: `${message} (${lat},${lng})`}));
}
function ClearMarkers() { markers.splice(0).forEach(marker => marker.setMap(null)); }
function TrafficOn() { traffic.setMap(map); }
function TrafficOff() { traffic.setMap(null); }
function BicyclingOn() { bicycling.setMap(map); }
function BicyclingOff() { bicycling.setMap(null); }
function StreetViewOn() { map.set("streetViewControl", true); }
function StreetViewOff() { map.set("streetViewControl", false); }
</script>
</head>
<body onload="initialize()"><div id="map_canvas"></div></body>
</html>)html";

}  // namespace

TfraMap::TfraMap(const TDataModule1& app) : FBrowser(Browser::Create(app.Session.ApplicationFilesDir()))
{
    const auto toggle = [&](const QString& feature, ::Tag caption) {
        auto* button = Named("btn" + feature, new TQVButton(app.TranslateTag(caption), Styles::CheckButton()));
        connect(button, &TQVButton::OnCheckChange, this,
                [this, feature](bool on) { Run(ScriptCall(feature + (on ? "On" : "Off"))); });
        return button;
    };
    setLayout(Column({Row({toggle("Traffic", 9958_tag), toggle("StreetView", 9959_tag), Spacer()}), Grow(FBrowser)}));

    FBrowser->OnLoadEnd = [this](bool succeeded) {
        FInited = succeeded;
        Run(std::exchange(FWaiting, {}));
    };
    const QString& script = app.Settings.MapScript;
    FBrowser->LoadPage(QString(Page).arg(script.toHtmlEscaped()), script);
}

void TfraMap::GotoLocation(const QString& latitude, const QString& longitude)
{
    Run(ScriptCall("GotoLatLng", {latitude.toDouble(), longitude.toDouble()}));
}

void TfraMap::GotoAddress(const QString& address)
{
    Run(ScriptCall("codeAddress", {address.simplified()}));
}

void TfraMap::ClearMarkers()
{
    Run(ScriptCall("ClearMarkers"));
}

void TfraMap::Run(const QString& script)
{
    if (FInited)
        FBrowser->RunScript(script);
    else
        FWaiting += script;
}
