#include "catalogue/PaymentCondition.h"

#include "core/QorvanGlobalProcs.h"
#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"

#include <QJsonArray>

namespace {

constexpr auto StoredFields = std::tuple{
    Field{"pc_MaturityDate", &TDC_PaymentCondition::MaturityDate},
    Field{"pc_type", &PaymentTerms::pc_type},
    Field{"pc_count", &PaymentTerms::pc_count},
    Field{"pc_datetype", &PaymentTerms::pc_datetype},
    Field{"pc_disdayscount", &PaymentTerms::pc_daycount},
    Field{"pc_disper", &PaymentTerms::pc_disper},
    Field{"pc_disval", &PaymentTerms::pc_disval},
};

}  // namespace

void TDC_PaymentCondition::Assgin(const TDC_PaymentCondition& from)
{
    ForEachField(StoredFields, [&](const auto& field) { this->*field.Member = from.*field.Member; });
}

void TDC_PaymentCondition::SetPaymentConditionVal(const PaymentTerms& terms)
{
    if (terms.pc_count != 0 && terms.pc_type != PaymentRule::CashOnly) {
        PaymentTerms::operator=(terms);
        return;
    }
    PaymentTerms::operator=({.pc_type = terms.pc_type,
                             .pc_AllowPaperNote = terms.pc_AllowPaperNote,
                             .Pc_PaperNoteDayslimit = terms.Pc_PaperNoteDayslimit});
    MaturityDate = {};
}

void TDC_PaymentCondition::LoadPaymentCondition(int origin, int originId)
{
    Clear();
    LoadFields(*this,
               FSession->Connection->Query(
                   Sql("select {} from payment_conditions where pc_Orgin = {} and pc_Orginid = {} order by pc_id",
                       FieldColumns(StoredFields), origin, originId)),
               StoredFields);
}

void TDC_PaymentCondition::ResortPaymentCondition(Tu_session& session)
{
    constexpr int StandAlone = 3;
    session.Connection->Execute(Sql(R"(update payment_conditions
                                       inner join (select pc_id, row_number() over (order by pc_id) as number
                                                   from payment_conditions where pc_Orgin = {}) as numbered using (pc_id)
                                       set pc_Orginid = number)",
                                    StandAlone));
}

QJsonValue TDC_PaymentCondition::MembersToJson() const
{
    const auto items = [](const QString& list) { return list.split(u' ', Qt::SkipEmptyParts); };
    const QStringList days = items(pc_daycount), percents = items(pc_disper), values = items(pc_disval);
    QJsonArray tiers;
    for (qsizetype tier = 0; tier < days.size(); ++tier) {
        tiers.append(QJsonObject{{"pc_daycount", StripOuterChars(days[tier])},
                                 {"pc_disper", StripOuterChars(percents.value(tier))},
                                 {"pc_disval", StripOuterChars(values.value(tier))}});
    }
    return QJsonObject{{"conditions", tiers},
                       {"pc_AllowPaperNote", int(pc_AllowPaperNote)},
                       {"pc_type", pc_type},
                       {"pc_count", pc_count},
                       {"pc_datetype", pc_datetype},
                       {"Pc_PaperNoteDayslimit", Pc_PaperNoteDayslimit},
                       {"MaturityDate_day", MaturityDate.Day()},
                       {"MaturityDate_month", MaturityDate.Month()},
                       {"MaturityDate_year", MaturityDate.Year()}};
}
