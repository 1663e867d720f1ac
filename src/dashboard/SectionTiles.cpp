// A currency's dated rates, and a group of the user's saved tiles of one report.
#include "accounts/AccFunctions.h"
#include "core/QorvanConnection.h"
#include "dashboard/Sections.h"
#include "reports/ReportTiles.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

#include <QDate>
#include <QJsonArray>

void TDC_CompSnapShot_CurrencyHistoryChart::Setuser_func_params(const QString& value)
{
    TDC_section::Setuser_func_params(value);
    CurId = Params()["curid"].toVariant().toInt();
}

// A currency without dated rates gives one point, at the start of the books.
void TDC_CompSnapShot_CurrencyHistoryChart::Do_new_Report()
{
    const Sql rate = TDc_AccFunctions::GetCurrBulletinEqual("Cur_Equal");
    Tq.SQL = Sql(R"(select Cur_id, Cur_Name, {} as Cur_eqaul, round(1 / {}, {}) as Cur_Rate,
                           date(ifnull(Currency_Bulletin.cb_Sdate, {})) as ChangeSartDate
                    from currency
                    left join Currency_Bulletin on currency.cur_id = Currency_Bulletin.cb_curid
                    where Cur_id = {}
                    order by ChangeSartDate)",
                 rate, rate, FSession.Functions->GetRoundPRiceExtraDigits(),
                 DateToSql(FSession.Options->AccFileStartDate), CurId);
    Tq.Open();
}

QString TDC_CompSnapShot_CurrencyHistoryChart::AsJson() const
{
    QJsonArray points;
    for (int at = 0; Tq.Active() && at < Tq.RecordCount(); ++at) {
        const Row row = Tq.RowAt(at);
        const QDate day = QDate::fromString(row["ChangeSartDate"].AsString().left(10), Qt::ISODate);
        points << QJsonObject{{"day", day.day()},
                              {"month", day.month()},
                              {"year", day.year()},
                              {"val", double(FSession.Functions->RoundVal(row["Cur_Rate"].AsFloat()))}};
    }
    return SafeJson(points);
}

QString TDC_CompSnapShot_CurrencyHistoryChart::get_params_as_JSstring() const
{
    return TDC_section::get_params_as_JSstring() + JsAssign("curid", qint64(CurId)) +
           JsAssign("cur_name", Sections::NameOf(FSession, "currency", "Cur_id", "Cur_Name", "Cur_Name", CurId));
}

void TDC_CompSnapShot_RTD::Setuser_func_params(const QString& value)
{
    TDC_section::Setuser_func_params(value);
    const QJsonObject params = Params();
    rtdtypeid = params["rtdtypeid"].toVariant().toInt();
    id_list = IdsOf(params["ids"]);
}

QString TDC_CompSnapShot_RTD::AsJson() const
{
    QJsonArray ids;
    for (const int id : id_list)
        ids << QJsonObject{{"value", QString::number(id)}};
    return SafeJson(QJsonObject{{"rtdids", ids}});
}

// Every tile of the report that the user owns: the chosen ones first, marked, then the others.
QString TDC_CompSnapShot_RTD::get_params_as_JSstring() const
{
    QString text = TDC_section::get_params_as_JSstring() + QStringLiteral("sec_data.id_list=[];") +
                   JsAssign("rtdtypeid", qint64(rtdtypeid));
    int next = 0;
    const auto entry = [&](int id, bool selected, const QString& name) {
        const QString at = QStringLiteral("id_list[%1]").arg(next++);
        text += QStringLiteral("sec_data.%1={};").arg(at) + JsAssign(at + ".id", qint64(id)) +
                JsAssign(at + ".isselected", qint64(selected ? 1 : 0)) + JsAssign(at + ".name", name);
    };
    for (const int id : id_list) {
        TBC_RTD tile(FSession);
        try {
            tile.LoadRTD(id);
        } catch (const EAccountException&) {
            continue;  // a tile deleted since
        }
        entry(id, true, tile.RTD_Name);
    }
    tbc_rtdlist tiles(FSession);
    tiles.getrtdlist(rtdtypeid);
    for (const TBC_RTD& tile : tiles.Items) {
        if (!id_list.contains(tile.RTD_ID))
            entry(tile.RTD_ID, false, tile.RTD_Name);
    }
    return text;
}
