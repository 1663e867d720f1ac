#include "app/shared/Figures.h"

#include "accounts/AccFunctions.h"
#include "catalogue/Client.h"
#include "core/QorvanGlobalProcs.h"
#include "platform/Pictures.h"
#include "reports/BC_Report.h"
#include "reports/sales/targets/TargetRows.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

#include <cmath>

namespace {

constexpr int SubjectControl = 2;

Extended BalanceOrZero(Tu_session& session, int accountId)
{
    try {
        const TBc_AccFunctions& accounts = *session.AccFunctions;
        const int currency = accounts.GetBasicCurrencyId();
        BalanceFilter filter;
        filter.Acc_ID = accountId;
        filter.DFrom = DateTime::FromDate(1899, 12, 31);
        filter.DTo = Now();
        filter.Pr_Id = currency;
        filter.Pr_equal = accounts.GetCurrencyEqual(currency);
        filter.AddBranchConditions = filter.GetPostedBn = true;
        return accounts.Teacher_BookF(filter);
    } catch (const Exception&) {
        return 0;
    }
}

}  // namespace

QString RoundFloatToStr(Extended value)
{
    return FloatToStr(RoundToDigits(value, -2));
}

QString AmountText(const Tu_session& session, Extended value)
{
    return session.Functions->Format_price_thousand(value);
}

QString AmountInputText(const Tu_session& session, Extended value)
{
    return AmountText(session, value).remove(u',');
}

QString QuantityText(const Tu_session& session, Extended value)
{
    return session.Functions->Format_count_thousand(value);
}

// A company that does not round to its own decimals keeps amounts at more places than its picture writes, so the
// picture shows them, as the formatted amounts do; the picture alone would round a half of its last place up.
QString AmountPicture(const Tu_session& session)
{
    QString picture = session.Options->Format_price_thousand;
    if (!session.Options->roundafet_comma && picture.contains(u'.'))
        picture += u"######";
    return picture;
}

void FillClientBalanceLines(Tu_session& session, int clientId, QStringList& lines)
{
    QStringList values{"-", "-", "-", "-", ""};
    if (clientId > 0) {
        const TBC_Client client(session, clientId);
        values = {client.ShownName(), client.Client_TEL, client.Client_Mobile, client.FullAddress(),
                  session.Functions->Format_price_print(BalanceOrZero(session, client.Client_Acc_ID)) + u' ' +
                      session.AccFunctions->GetBasicCurrencyCode()};
    }
    for (const Tag label : {134_tag, 240_tag, 536_tag, 239_tag, 82_tag})
        lines << session.Text(label) + u'|' + values.takeFirst();
}

std::optional<int> TargetProgress(Tu_session& session, int reportId, int subjectId)
{
    QJsonObject result;
    try {
        TBC_Report report(session, reportId, {.ControlsLevel = 50, .ColsLevel = 100});
        report.get_param_search();
        report.json.GetCat(0)->GetControl(SubjectControl)->SetValue(subjectId);
        report.DoSearch(&result);
    } catch (const std::exception&) {
        return {};
    }
    const QJsonValue rows = result.value("DATA");
    return rows.isArray() ? std::optional(TargetProgress(rows.toArray())) : std::nullopt;
}
