#include "reports/sales/targets/TargetAchievement.h"

namespace {

// Without the binary noise of a sum, which would put sales that just meet a limit on the wrong side of it.
Extended Exact(Extended sum)
{
    return std::round(sum * 1e8L) / 1e8L;
}

std::optional<int> PeriodOf(const QList<TargetPeriod>& periods, DateTime day)
{
    const auto period = std::ranges::lower_bound(periods, day, {}, &TargetPeriod::To);
    if (period == periods.end() || day < period->From)
        return {};
    return int(period - periods.begin());
}

struct Tally
{
    void AddLine(const TargetLine& line, const SoldLine& sold, Extended rate)
    {
        const Extended limit = line.Maximum * line.UnitFactor;
        const auto capped = [&](Extended quantity) { return limit == 0 ? quantity : std::min(quantity, limit); };
        CappedValue += (capped(Quantity + sold.Quantity) - capped(Quantity)) * sold.UnitPrice * rate;
        Value += sold.Quantity * sold.UnitPrice * rate;
        Quantity += sold.Quantity;
    }

    // The value is that of the whole bill, once.
    void AddBill(const SoldLine& sold, Extended rate)
    {
        Quantity += sold.Quantity;
        if (std::exchange(LastBill, sold.BillId) != sold.BillId)
            CappedValue = Value += sold.BillTotal * rate;
    }

    Extended Quantity = 0;
    Extended Value = 0;
    Extended CappedValue = 0;
    int LastBill = 0;
};

std::map<int, Tally> TallyByPeriod(const TargetHolder& holder, const TargetLine& line, const QList<SoldLine>& sales)
{
    const bool isAll = line.Scope == TargetScope::AllMaterials;
    std::map<int, Tally> tallies;
    for (const SoldLine& sold : sales) {
        if (line.Materials.contains(sold.MaterialId) == isAll || sold.Day <= holder.RewardedUpTo)
            continue;
        const std::optional<int> period = PeriodOf(holder.Held.Periods, sold.Day);
        if (!period)
            continue;
        const Extended rate = sold.CurrencyId == holder.CurrencyId ? 1 : sold.Rate / holder.Rate;
        isAll ? tallies[*period].AddBill(sold, rate) : tallies[*period].AddLine(line, sold, rate);
    }
    return tallies;
}

Extended Reached(const Achievement& achieved)
{
    return achieved.Line->IsQuantity() ? achieved.Quantity : achieved.Value;
}

bool IsInBracket(const Achievement& achieved, bool isAccumulated)
{
    const Extended reached = Reached(achieved);
    const TargetLine& line = *achieved.Line;
    return reached >= line.Minimum && (reached <= line.Maximum || isAccumulated);
}

// Brackets include both ends, as 1 to 100 and 101 to 200 do.
Extended CountedShare(const Achievement& achieved, bool isAccumulated)
{
    const Extended reached = Reached(achieved);
    const TargetLine& line = *achieved.Line;
    if (isAccumulated)
        return std::max<Extended>(0, std::min(reached, line.Maximum) - line.Minimum + 1);
    return reached <= line.Maximum ? reached : 0;
}

// `valueBase` is what a percentage is taken of.
TargetReward RewardOf(const Achievement& achieved, bool isAccumulated, Extended& valueBase)
{
    const TargetLine& line = *achieved.Line;
    TargetReward reward{.Line = &line,
                        .Quantity = achieved.Quantity,
                        .Value = achieved.Value,
                        .SoldQuantity = achieved.Quantity,
                        .SoldValue = achieved.Value};
    valueBase = achieved.Value;
    if (Reached(achieved) < line.Minimum)
        return reward;

    const Extended counted = CountedShare(achieved, isAccumulated);
    if (!line.IsQuantity()) {
        valueBase = reward.Value = counted;
    } else if (counted != achieved.Quantity) {
        reward.Quantity = counted;
        valueBase = achieved.Quantity == 0 ? 0 : Exact(achieved.Value / achieved.Quantity * counted);
    }
    reward.Amount = line.Fixed != 0     ? line.Fixed
                    : line.PerUnit != 0 ? line.PerUnit * reward.Quantity
                                        : line.Percent * valueBase / 100;
    return reward;
}

}  // namespace

std::map<int, QList<Achievement>> MeasureSales(const TargetHolder& holder, const QList<SoldLine>& sales,
                                               bool onlyReached)
{
    std::map<int, QList<Achievement>> periods;
    for (const TargetLine& line : holder.Held.Lines) {
        std::map<int, Tally> tallies = TallyByPeriod(holder, line, sales);
        if (tallies.empty() && !onlyReached && line.Scope != TargetScope::AllMaterials)
            tallies[0] = {};
        for (const auto& [period, tally] : tallies) {
            const Achievement achieved{&line, Exact(tally.Quantity / line.UnitFactor), Exact(tally.Value),
                                       Exact(tally.CappedValue)};
            if (!onlyReached || IsInBracket(achieved, holder.Held.IsAccumulated))
                periods[period] << achieved;
        }
    }
    return periods;
}

QList<TargetReward> RewardsOf(const QList<Achievement>& achievements, bool isAccumulated)
{
    QList<TargetReward> rewards;
    Extended valueBase = 0;
    for (const Achievement& achieved : achievements) {
        const TargetLine& line = *achieved.Line;
        const TargetLine* before = rewards.isEmpty() ? nullptr : rewards.last().Line;
        const bool isNextTier = before && before->Scope == line.Scope && before->ItemId == line.ItemId;
        const Extended lowerTier = isNextTier ? valueBase : 0;

        rewards << RewardOf(achieved, isAccumulated, valueBase);
        if (line.IsQuantity() && achieved.CappedValue != Exact(achieved.Value - lowerTier))
            rewards.last().TierValue = achieved.CappedValue - lowerTier;
    }
    return rewards;
}
