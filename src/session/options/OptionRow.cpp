// Reads the row of acc_getoptions into the members of OptionColumns.
#include "core/QorvanConnection.h"
#include "core/QorvanGlobalProcs.h"
#include "session/options/Options.h"

namespace {

bool Flag(const DbValue& value)
{
    return value.Raw() == "1";
}
bool InvertedFlag(const DbValue& value)
{
    return value.Raw() == "0";
}
int Integer(const DbValue& value)
{
    return value.AsInteger();
}
Extended Decimal(const DbValue& value)
{
    return value.AsFloat();
}
double Double(const DbValue& value)
{
    return double(value.AsFloat());
}
QString Text(const DbValue& value)
{
    return value.AsString();
}
DateTime Time(const DbValue& value)
{
    return value.AsDateTime().Time();
}

struct OptionColumn
{
    const char* Name;
    void (*Read)(OptionColumns& options, const DbValue& value);
};

constexpr OptionColumn Columns[] = {
#include "session/options/OptionColumns.inc"
};

}  // namespace

void TDC_Options::ReadOptionRow(bool reload)
{
    const TQuery row = Connection().Query(Sql("call acc_getoptions({})", int(reload)));
    for (const OptionColumn& column : Columns)
        column.Read(*this, row[column.Name]);
    ProfitPercentage = RoundToDigits(ProfitPercentage, -2);
}
