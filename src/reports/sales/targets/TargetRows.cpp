#include "reports/sales/targets/TargetRows.h"

#include "core/QorvanGlobalProcs.h"
#include "reports/sales/targets/TargetHolders.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

namespace {

constexpr int QuantityTarget = 1;

// A report writes its figures as numbers, and its headings as texts.
Extended Number(const QJsonValue& value)
{
    return value.isString() ? StrToFloatDef(value.toString().remove(u','), 0) : FromDouble(value.toDouble());
}

// These stand in the holder's id.
constexpr int HolderHeading = -1;
constexpr int PeriodHeading = -2;
constexpr int PeriodTotal = -3;

class HolderRows
{
public:
    HolderRows(ReportResult& result, const TargetHolderKind& kind, const TargetHolder& holder)
        : FResult(result), FSession(result.Session), FKind(kind), FHolder(holder)
    {
    }

    void AddHeading() { AddRow(HolderHeading, FHolder.Name); }

    void AddPeriod(const TargetPeriod& period, const QList<TargetReward>& rewards)
    {
        const QString text = QStringList{FSession.Text(226_tag), FSession.Functions->Date2Str(period.From),
                                         FSession.Text(227_tag), FSession.Functions->Date2Str(period.To)}
                                 .join(u' ');
        AddRow(PeriodHeading, text)["mat_id"] = LastCompleteDay();
        for (const TargetReward& reward : rewards)
            AddLine(reward);
        AddTotal(text, rewards);
    }

private:
    QJsonObject& AddRow(int id, const QString& text)
    {
        QJsonObject& row = FResult.AddData();
        for (const ReportColumn& column : FResult.Columns)
            row[column.Field] = column.Type == ColumnType::Amount ? QJsonValue(0) : QJsonValue(QString());
        for (const char* key : {"acc_id", "cc_id", "Cur_id", "Cur_Equal", "target_typeId"})
            row[key] = "0";
        row[FKind.IdField()] = QString::number(id);
        row["target_type"] = text;
        return row;
    }

    void AddLine(const TargetReward& reward)
    {
        const TargetLine& line = *reward.Line;
        QJsonObject& row = AddRow(FHolder.Id, FSession.Text(line.IsQuantity() ? 128_tag : 577_tag));
        row["mat_type"] = QString::number(int(line.Scope));
        row["mat_id"] = QString::number(line.ItemId);
        row["acc_id"] = QString::number(line.AccountId);
        row["cc_id"] = QString::number(line.CostCentreId);
        row["Cur_id"] = QString::number(FHolder.CurrencyId);
        row["Cur_Equal"] = FloatToStr(FHolder.Rate);
        row["target_typeId"] = QString::number(line.Type);
        row["Mat_NAme"] = line.Name;
        row["Mat_code"] = line.Code;
        row["ut_name"] = line.UnitName;
        if (reward.TierValue)
            row["selled_value"] = FSession.Functions->Format_price_thousand(*reward.TierValue);
        row[FKind.RewardColumn("_perc")] = FResult.Cell(line.Percent);
        row[FKind.RewardColumn("_val")] = FResult.Cell(reward.Amount);
        PutSums(row, {reward});
        row[ReachedQuantityField] = FResult.Cell(reward.SoldQuantity);
        row[ReachedValueField] = FResult.Cell(reward.SoldValue);
    }

    void AddTotal(const QString& periodText, const QList<TargetReward>& rewards)
    {
        QJsonObject& row = AddRow(PeriodTotal, FSession.Text(1130_tag));
        row["mat_type"] = periodText;
        row["mat_id"] = LastCompleteDay();
        PutSums(row, rewards);
    }

    void PutSums(QJsonObject& row, const QList<TargetReward>& rewards) const
    {
        const auto sum = [&](auto figure) {
            Extended total = 0;
            for (const TargetReward& reward : rewards)
                total += std::invoke(figure, reward);
            return FResult.Cell(total);
        };
        row["selled_amt"] = sum(&TargetReward::Quantity);
        row["realv"] = sum(&TargetReward::Value);
        row["minimum_target"] = sum([](const TargetReward& reward) { return reward.Line->Minimum; });
        row["maximum_target"] = sum([](const TargetReward& reward) { return reward.Line->Maximum; });
        row[FKind.RewardField] = sum(&TargetReward::Amount);
    }

    QString LastCompleteDay() const
    {
        const QList<TargetPeriod>& periods = FHolder.Held.Periods;
        const auto last = std::find_if(periods.rbegin(), periods.rend(), std::mem_fn(&TargetPeriod::IsComplete));
        return last == periods.rend() ? QStringLiteral("0") : FSession.Functions->Date2Str(last->To);
    }

    ReportResult& FResult;
    const Tu_session& FSession;
    const TargetHolderKind& FKind;
    const TargetHolder& FHolder;
};

}  // namespace

ReportColumns TargetColumns(const TargetHolderKind& kind)
{
    return {KeyColumn(kind.IdField()),
            KeyColumn("mat_type"),
            KeyColumn("mat_id"),
            KeyColumn("acc_id"),
            KeyColumn("cc_id"),
            KeyColumn("Cur_id"),
            KeyColumn("Cur_Equal"),
            KeyColumn("target_typeId"),
            KeyColumn(ReachedQuantityField),
            KeyColumn(ReachedValueField),
            TextColumn("target_type", 4315_tag).AtLevel(5),
            TextColumn("Mat_NAme", 4326_tag).AtLevel(5),
            TextColumn("Mat_code", 243_tag).Hidden(),
            TextColumn("ut_name", 501_tag),
            AmountColumn("selled_amt", 4327_tag).AtLevel(5),
            AmountColumn("realv", 4328_tag),
            TextColumn("selled_value", 4329_tag).AtLevel(5),
            AmountColumn("minimum_target", 4316_tag),
            AmountColumn("maximum_target", 4317_tag),
            AmountColumn(kind.RewardColumn("_perc"), kind.PercentText),
            AmountColumn(kind.RewardColumn("_val"), kind.ValueText).AtLevel(5),
            AmountColumn(kind.RewardField, kind.RewardText).AtLevel(5)};
}

void AddTargetRows(ReportResult& result, const TargetHolderKind& kind, const TargetHolder& holder,
                   const QList<SoldLine>& sales, bool forVoucher)
{
    const std::map<int, QList<Achievement>> achieved = MeasureSales(holder, sales, forVoucher);
    if (achieved.empty())
        return;
    HolderRows writer(result, kind, holder);
    writer.AddHeading();
    for (const auto& [index, achievements] : achieved) {
        const TargetPeriod& period = holder.Held.Periods[index];
        if (period.IsComplete || !forVoucher)
            writer.AddPeriod(period, RewardsOf(achievements, holder.Held.IsAccumulated));
    }
}

int TargetProgress(const QJsonArray& rows)
{
    Extended sum = 0;
    int count = 0;
    for (const QJsonValue row : rows) {
        const Extended type = Number(row["target_typeId"]);
        if (type <= 0)
            continue;
        const Extended target = Number(row["minimum_target"]);
        const Extended reached = Number(row[type == QuantityTarget ? ReachedQuantityField : ReachedValueField]);
        sum += target > 0 ? std::min(reached, target) * 100 / target : 0;
        ++count;
    }
    // Returns can outweigh the sales.
    return count == 0 ? 0 : std::max(0, int(RoundToDigits(sum / count, 0)));
}
