#include "dashboard/page/DashboardPage.h"

#include "core/QorvanConnection.h"
#include "dashboard/Dashboard.h"
#include "dashboard/Menu.h"
#include "platform/Pictures.h"
#include "reports/BC_Report.h"
#include "reports/ReportColumn.h"
#include "reports/ReportRegistry.h"
#include "reports/ReportTiles.h"
#include "reports/ReportUnit.h"
#include "session/AccountException.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QWebEngineView>

namespace {

void AddItems(QTreeWidgetItem* parent, QTreeWidget* tree, const TDC_MenuItems& items)
{
    for (int at = 0; at < items.Count(); ++at) {
        const TDC_Menu& entry = items.Get(at);
        if (!entry.Visible || entry.Caption == "-")
            continue;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, entry.GetCaption());
        AddItems(item, tree, entry.Items);
    }
}

// Draws each section from what it wrote: the rows of a grid, the bars, slices or columns of a chart, the tiles.
constexpr auto Renderer = R"js(
function text(value) { return value === undefined || value === null ? "" : String(value); }
// A figure as the company writes it, which the page was given beside the number.
function shown(row, field) { return row["@" + field] !== undefined ? row["@" + field] : text(row[field]); }
function el(tag, css, content) {
  const node = document.createElement(tag);
  if (css) node.className = css;
  if (content !== undefined) node.textContent = content;
  return node;
}
// A row's link to its statement, ledger or note carries the row's id for a page that opens them; this one opens
// nothing, so the ids are not shown as figures.
function isLink(column) { return /operation$/i.test(column.datafield || ""); }
function grid(box, result) {
  const columns = (result.columns || []).filter(c => !c.HIDDEN && c.canshow !== false && !isLink(c));
  const table = el("table"), head = el("tr");
  columns.forEach(c => head.appendChild(el("th", "", c.text)));
  table.appendChild(head);
  (result.DATA || []).forEach(row => {
    const line = el("tr");
    columns.forEach(c => line.appendChild(el("td", typeof row[c.datafield] === "number" ? "num" : "",
                                             shown(row, c.datafield))));
    table.appendChild(line);
  });
  box.appendChild(table);
}
// The largest size of a set of figures, against which each bar is drawn.
function largest(values) { return Math.max(0, ...values.map(v => Math.abs(v))) || 1; }
// One grid of label, bar and figure, so that every bar starts on the same line and has the same room; a bar is as
// long against that room as its figure is against `top`.
function bars(box, labels, values, texts, top) {
  const chart = el("div", "bars");
  labels.forEach((label, i) => {
    chart.appendChild(el("span", "label", label));
    const track = el("span", "track");
    const fill = el("span", values[i] < 0 ? "fill below" : "fill");
    fill.style.width = (100 * Math.abs(values[i]) / (top || largest(values))) + "%";
    track.appendChild(fill);
    chart.appendChild(track);
    chart.appendChild(el("span", "value", texts[i]));
  });
  box.appendChild(chart);
}
function pie(box, labels, values, texts) {
  const total = values.reduce((a, b) => a + Math.abs(b), 0) || 1;
  let angle = 0, stops = [];
  const colours = ["#1b6ca8", "#f39c12", "#27ae60", "#c0392b", "#8e44ad", "#16a085", "#7f8c8d"];
  values.forEach((v, i) => {
    const next = angle + 360 * Math.abs(v) / total;
    stops.push(colours[i % colours.length] + " " + angle + "deg " + next + "deg");
    angle = next;
  });
  const disc = el("div", "pie");
  disc.style.background = "conic-gradient(" + stops.join(",") + ")";
  box.appendChild(disc);
  const legend = el("div", "legend");
  labels.forEach((label, i) => {
    const key = el("div");
    const swatch = el("span", "swatch");
    swatch.style.background = colours[i % colours.length];
    key.appendChild(swatch);
    key.appendChild(el("span", "", label + "  "));
    key.appendChild(el("span", "value", texts[i]));
    legend.appendChild(key);
  });
  box.appendChild(legend);
}
function chart(box, result, kind) {
  if (Array.isArray(result)) {  // a currency's rates
    bars(box, result.map(p => p["@day"] !== undefined ? p["@day"] : p.year + "-" + p.month + "-" + p.day),
         result.map(p => p.val),
         result.map(p => shown(p, "val")));
  } else if (result.Type === "columns") {
    // The series of one section share one scale, so that they can be compared.
    const rows = result.data || [];
    const series = result.seriesfields || [];
    const top = largest([].concat(...series.map(name => rows.map(r => Number(r[name]) || 0))));
    series.forEach(name => {
      box.appendChild(el("div", "series", name));
      bars(box, rows.map(r => shown(r, result.catfiels)), rows.map(r => Number(r[name]) || 0),
           rows.map(r => shown(r, name)), top);
    });
  } else {
    const rows = result.data || [];
    const labels = rows.map(r => shown(r, result.Name)), values = rows.map(r => Number(r[result.Value]) || 0);
    (result.Type === "pie" ? pie : bars)(box, labels, values, rows.map(r => shown(r, result.Value)));
  }
}
// Each tile of the report that the user keeps; a chosen one also shows its figure, which the page was given.
function tiles(box, result) {
  const figures = {};
  (result.rtdids || []).forEach(tile => { if (tile["@figure"] !== undefined) figures[tile.value] = tile["@figure"]; });
  (sec_data.id_list || []).forEach(tile => {
    const node = el("div", tile.isselected ? "tile chosen" : "tile");
    node.appendChild(el("div", "name", tile.name));
    if (tile.isselected && figures[String(tile.id)] !== undefined)
      node.appendChild(el("div", "figure value", figures[String(tile.id)]));
    box.appendChild(node);
  });
  if (!(sec_data.id_list || []).length)
    (result.rtdids || []).forEach(tile => box.appendChild(el("div", "tile", tile.value)));
}
function section(display, kind, result) {
  const box = el("section", "section");
  box.appendChild(el("h2", "", sec_data.sec_caption));
  if (display === 1) grid(box, result); else if (display === 3) tiles(box, result); else chart(box, result, kind);
  document.getElementById("sections").appendChild(box);
  document.body.dataset.drawn = String(Number(document.body.dataset.drawn || 0) + 1);
}
)js";

constexpr auto Style = R"css(
body { font-family: "Noto Sans", "Noto Sans Arabic", sans-serif; margin: 12px; background: #f4f6f8; color: #1d2733; }
#sections { display: grid; grid-template-columns: repeat(auto-fill, minmax(360px, 1fr)); gap: 12px; }
.section { background: white; border-radius: 8px; padding: 10px 14px; box-shadow: 0 1px 3px #0002; }
h2 { font-size: 15px; margin: 2px 0 8px; color: #1b6ca8; }
table { border-collapse: collapse; width: 100%; font-size: 13px; }
th { background: #e8eef4; font-weight: 600; }
th, td { border-bottom: 1px solid #e3e7eb; padding: 3px 6px; text-align: start; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
/* A figure reads from the left in both directions, its sign in front as in print. */
td.num, .value { direction: ltr; unicode-bidi: isolate; }
.bars { display: grid; grid-template-columns: 34% minmax(0, 1fr) max-content; align-items: center;
        column-gap: 6px; row-gap: 3px; font-size: 13px; margin: 3px 0; }
.bars .label { overflow: hidden; white-space: nowrap; text-overflow: ellipsis; }
.bars .track { height: 12px; }
.bars .fill { display: block; height: 100%; background: #1b6ca8; border-radius: 3px; }
.bars .fill.below { background: #c0392b; }
.bars .value { font-variant-numeric: tabular-nums; text-align: end; }
.series { font-weight: 600; font-size: 13px; margin-top: 6px; }
.pie { width: 120px; height: 120px; border-radius: 50%; display: inline-block; vertical-align: middle; }
.legend { display: inline-block; vertical-align: middle; margin-inline-start: 14px; font-size: 13px; }
.swatch { display: inline-block; width: 10px; height: 10px; margin-inline-end: 6px; border-radius: 2px; }
.tile { display: inline-block; padding: 14px; margin: 4px; border-radius: 6px; background: #e8eef4; }
.tile.chosen { background: #1b6ca8; color: white; }
#empty { max-width: 640px; margin: 48px auto; background: white; border-radius: 8px; padding: 18px 24px;
         box-shadow: 0 1px 3px #0002; font-size: 15px; line-height: 1.6; }
#empty .option { white-space: nowrap; font-family: monospace; }
#empty h1 { font-size: 19px; margin: 0 0 10px; color: #1b6ca8; }
.tile .figure { font-size: 18px; font-weight: 600; margin-top: 4px; font-variant-numeric: tabular-nums; }
)css";

// Beside each figure of a section, under "@" and its field, the text that the company's number picture gives it: the
// amounts of a grid, the values of a chart and a currency's rates.
QJsonObject WithText(QJsonObject row, const QStringList& fields, const std::function<QString(Extended)>& format)
{
    for (const QString& field : fields)
        if (row[field].isDouble())
            row["@" + field] = format(row[field].toDouble());
    return row;
}

QJsonArray WithTexts(const QJsonArray& rows, const QStringList& fields, const std::function<QString(Extended)>& format)
{
    QJsonArray written;
    for (const QJsonValue& row : rows)
        written << (row.isObject() ? QJsonValue(WithText(row.toObject(), fields, format)) : row);
    return written;
}

// Beside each day that a section writes as the database does, under "@" and its field, the company's form of it.
QJsonArray WithDays(const QJsonArray& rows, const QStringList& fields, const Tu_session& session)
{
    static const QRegularExpression Day(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})([ T]00:00(:00)?)?$"));
    QJsonArray written;
    for (const QJsonValue& row : rows) {
        QJsonObject values = row.toObject();
        for (const QString& field : fields) {
            const QRegularExpressionMatch match = Day.match(values[field].toString());
            if (const QDate day = QDate::fromString(match.captured(1), Qt::ISODate); match.hasMatch() && day.isValid())
                values["@" + field] =
                    session.Functions->Date2Str(DateTime::FromDate(day.year(), day.month(), day.day()));
        }
        written << (row.isObject() ? QJsonValue(values) : row);
    }
    return written;
}

QString WithFigures(Tu_session& session, const QString& json)
{
    const auto amount = [&](Extended value) { return FormatFloat(session.Options->Format_price_thousand, value); };
    const auto rate = [&](Extended value) {
        return session.Functions->Format_price_thousand(value, {.AForCurrency = true});
    };
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (document.isArray()) {
        // A currency's rates, each on the day that it began, in the company's date picture.
        QJsonArray points = WithTexts(document.array(), {"val"}, rate);
        for (QJsonValueRef point : points) {
            QJsonObject written = point.toObject();
            if (const int year = written["year"].toInt(); year > 0)
                written["@day"] = session.Functions->Date2Str(
                    DateTime::FromDate(year, written["month"].toInt(), written["day"].toInt()));
            point = written;
        }
        return SafeJson(points);
    }
    QJsonObject result = document.object();
    if (result.contains("DATA")) {
        QJsonArray rows = result["DATA"].toArray();
        for (const QJsonValue& field : result["datafields"].toArray()) {
            const QString name = field["name"].toString(), picture = field["format"].toString();
            if (!picture.isEmpty() && field["itype"].toInt() == int(ColumnType::Amount))
                rows = WithTexts(rows, {name}, [&](Extended value) { return FormatFloat(picture, value); });
            else if (field["itype"].toInt() == int(ColumnType::Amount))
                rows = WithTexts(rows, {name}, amount);
            else if (field["itype"].toInt() == int(ColumnType::Rate))
                rows = WithTexts(rows, {name}, rate);
            else if (field["itype"].toInt() == int(ColumnType::Date))
                rows = WithDays(rows, {name}, session);
        }
        result["DATA"] = rows;
    } else if (result.contains("data")) {
        QStringList fields{result["Value"].toString()};
        for (const QJsonValue& series : result["seriesfields"].toArray())
            fields << series.toString();
        result["data"] = WithDays(WithTexts(result["data"].toArray(), fields, amount),
                                  {result["catfiels"].toString(), result["Name"].toString()}, session);
    } else {
        return json;
    }
    return SafeJson(result);
}

// Beside each chosen tile, under "@figure", its one value as the report gives it, in the company's number picture.
QString WithTileFigures(Tu_session& session, const QString& json)
{
    QJsonObject result = QJsonDocument::fromJson(json.toUtf8()).object();
    QJsonArray tiles = result["rtdids"].toArray();
    for (QJsonValueRef entry : tiles) {
        QJsonObject written = entry.toObject();
        TBC_RTD tile(session);
        try {
            tile.LoadRTD(written["value"].toVariant().toInt());
        } catch (const EAccountException&) {
            continue;  // a tile deleted since
        }
        // A report without a one value gives a tile no figure to show.
        const ReportUnit* report = FindReport(tile.RTD_Type);
        if (!report || report->OneValueTotal.isEmpty())
            continue;
        const QString figure = tile.ExecuteRtd();
        bool number = false;
        const double value = figure.toDouble(&number);
        written["@figure"] = number ? FormatFloat(session.Options->Format_price_thousand, value) : figure;
        entry = written;
    }
    result["rtdids"] = tiles;
    return SafeJson(result);
}

}  // namespace

void AddSampleSections(Tu_session& session)
{
    Tconnection& db = *session.Connection;
    const auto ids = [&](const Sql& select) {
        QStringList texts;
        for (const int id : db.SelectIds(select))
            texts << QString::number(id);
        return texts.join(u',');
    };
    const QString clients = ids("select Client_ID from client where IsSuplier = 'N' order by Client_ID limit 6");
    const QString accounts = ids("select Client_acc_id from client where IsSuplier = 'N' order by Client_ID limit 6");
    const QString books = R"("periodid":8)";
    // A tile of the sales analysis, whose one value is its net sales.
    constexpr int SalesAnalysis = 509;
    TBC_Report sales(session, SalesAnalysis);
    sales.get_param_search();
    TBC_RTD tile(session);
    tile.RTD_Name = session.Text(9709_tag);
    tbc_rtdlist kept(session);
    kept.getrtdlist(SalesAnalysis);
    for (const TBC_RTD& other : kept.Items)
        if (other.RTD_Name == tile.RTD_Name)
            tile.RTD_ID = other.RTD_ID;
    tile.RTD_Type = SalesAnalysis;
    tile.RTD_Params = sales.json.AsString(true);
    tile.saverecord();
    const QList<std::pair<int, QString>> sections{
        {9, books + R"(,"count":6)"},
        {21, books + R"(,"groupbydate":0)"},
        {12, R"("cur":1,"clients":[],"groups":[])"},
        {31, books + QString(R"(,"ids":[%1])").arg(clients)},
        {14, books + R"(,"count":6)"},
        {11, QString(R"("ids":[%1])").arg(accounts)},
        {25, R"("statustype":4,"fromval":-1000000,"toval":1000000,"mats":[],"classes":[])"},
        {13, R"("cur":1,"vendors":[])"},
        {21, R"("periodid":8,"groupbydate":1)"},
        {28, R"("curid":2)"},
        {29, R"("duration":60,"accid":0,"operationid":-1,"ids":[])"},
        {30, QString(R"("rtdtypeid":%1,"ids":[%2])").arg(SalesAnalysis).arg(tile.RTD_ID)},
    };
    TBC_db dashboard(session);
    for (const auto& [funcId, params] : sections) {
        // Without a caption of its own a section shows its name in the language of the moment.
        dashboard.add_section(funcId, {}, "{" + params + "}", "Y", 0, "");
    }
}

bool ShowsNoSection(Tu_session& session)
{
    TBC_db dashboard(session);
    dashboard.Load_Reports(false, 0);
    return dashboard.count() == 0;
}

DashboardPage::DashboardPage(Tu_session& session, QWidget* parent)
    : QSplitter(parent), FSession(session), FMenu(new QTreeWidget), FView(new QWebEngineView)
{
    setObjectName("DashboardPage");
    FMenu->setObjectName("DashboardMenu");
    FMenu->setHeaderHidden(true);
    FView->setObjectName("DashboardView");
    addWidget(FMenu);
    addWidget(FView);
    setStretchFactor(1, 3);
    setSizes({300, 1000});
}

QString DashboardPage::PageHtml(Tu_session& session)
{
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    QString scripts;
    TBC_db dashboard(session);
    dashboard.Load_Reports(false, 0);
    for (int at = 0; at < dashboard.count(); ++at) {
        TBC_section& section = dashboard.Get(at);
        if (section.user_snap_caption.isEmpty())
            section.user_snap_caption = section.get_sec_name();
        QString json = "null";
        try {
            if (section.user_snap_type == SectionDisplay::Tile) {
                json = WithTileFigures(session, section.AsJson());
            } else {
                section.Do_new_Report();
                json = WithFigures(session, section.AsJson());
            }
        } catch (const std::exception& error) {
            session.ErrorMsg(QString::fromUtf8(error.what()));
            continue;
        }
        // Both texts are safe inside a script element.
        // One pass of arg(), so that no stored text is read as a place marker.
        scripts += QStringLiteral("<script>%1\nsection(%2,%3,%4);</script>\n")
                       .arg(section.get_params_as_JSstring(), QString::number(int(section.user_snap_type)),
                            JsString(section.user_snap_chart_type), json);
    }
    // A user without sections is told what they would show and how he gets them, in place of an empty page. The
    // option is written whole and from the left, as it is typed.
    const QString empty = dashboard.count() > 0
                              ? QString()
                              : QStringLiteral("<div id=\"empty\"><h1>%1</h1><p>%2</p><p>%3</p></div>")
                                    .arg(session.Text(9964_tag).toHtmlEscaped(), session.Text(9965_tag).toHtmlEscaped(),
                                         session.Text(9966_tag).toHtmlEscaped().replace(
                                             "--sample", "<bdi class=\"option\" dir=\"ltr\">--sample</bdi>"));
    return QStringLiteral("<!DOCTYPE html><html dir=\"%1\"><head><meta charset=\"utf-8\"><style>%2</style>"
                          "<script>%3</script></head><body>%4<div id=\"sections\"></div>%5</body></html>")
        .arg(rightToLeft ? "rtl" : "ltr", Style, Renderer, empty, scripts);
}

void DashboardPage::Reload(const std::function<void(bool ok)>& loaded)
{
    FSession.Menu->BuildMenus({.ClearSingelFather = true});
    FMenu->clear();
    AddItems(nullptr, FMenu, *FSession.Menu);
    if (loaded)
        connect(
            FView, &QWebEngineView::loadFinished, this, [loaded](bool ok) { loaded(ok); }, Qt::SingleShotConnection);
    FView->setHtml(PageHtml(FSession), QUrl("about:blank"));
}
