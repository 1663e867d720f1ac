// The problems that the checks found with single lines. The screens show them beside the lines.
#pragma once

#include <QJsonObject>
#include <QList>
#include <memory>
#include <vector>

class TDc_bill_detail;

// Each check clears the errors of its own group.
namespace LineErrorGroup {
enum : int
{
    All = -1,
    Amount = 1,
    Price,
    Expiry
};
}

struct TBillDetailsErrorClass
{
    QJsonObject ToJson() const;

    TDc_bill_detail* bill_detail = nullptr;
    int Error_Code = 0;
    QString Error_Msg;
    int Error_Group = 0;
};

// At most one entry for a line and a code. Every addition and removal fires a bill event.
class TBillDetailsErrorList
{
public:
    // An entry that is there keeps its group and takes the message.
    void AddError(int group, int code, const QString& message, TDc_bill_detail& line);
    TBillDetailsErrorClass* FindError(int code, const TDc_bill_detail& line) const;
    bool CheckIfErrorExist(int code, const TDc_bill_detail& line) const { return FindError(code, line); }
    QList<TBillDetailsErrorClass*> GetBillDetailsErrorList(const TDc_bill_detail& line) const;
    void DeleteBillDetails(const TDc_bill_detail& line, int group = LineErrorGroup::All);
    void Clear();

    int Count() const { return int(FItems.size()); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    void DeleteBillDetailsError(int index);

    std::vector<std::unique_ptr<TBillDetailsErrorClass>> FItems;
};
